#include "document/QMThumbnailLoader.h"

#include "document/QMDesktopThumbnailCache.h"
#include "media/QMImageDecoder.h"
#include "media/QMMovieStill.h"
#include "rendering/QMTexture.h"

#include <QThread>

#include <algorithm>
#include <climits>
#include <mutex>
#include <thread>

struct QMThumbnailLoader::Link {
    std::mutex mutex;
    QMThumbnailLoader* loader = nullptr;
};

QMThumbnailLoader::QMThumbnailLoader(int side, int threads, qsizetype cacheBytes, QObject* parent)
    : QObject(parent)
    , m_side(std::max(1, side))
    , m_cache(std::max<qsizetype>(1, cacheBytes))
    , m_link(std::make_shared<Link>())
    , m_pool(new QThreadPool)
{
    m_link->loader = this;
    QMImageDecoder::initialize();
    // Leaves a core to the interface and the scene view.
    const int cores = std::max(1, QThread::idealThreadCount() - 1);
    m_pool->setMaxThreadCount(threads > 0 ? threads : std::clamp(cores, 1, 4));
}

QMThumbnailLoader::~QMThumbnailLoader()
{
    {
        std::lock_guard lock(m_link->mutex);
        m_link->loader = nullptr;
    }
    m_pool->clear();
    if (m_pool->waitForDone(kEndWaitMilliseconds)) {
        delete m_pool;
        return;
    }
    // A decode blocked in opening a file would hold the end for ever: its pool is left to a
    // thread of its own, which deletes it once the decode returns, if ever.
    std::thread([pool = m_pool] {
        pool->waitForDone();
        delete pool;
    }).detach();
}

bool QMThumbnailLoader::makesThumbnailOf(const QString& path)
{
    return QMImageDecoder::isPictureFileName(path)
        || QMTexture::fileKindForPath(path) == QMTextureFileKind::Movie;
}

QImage QMThumbnailLoader::decodeThumbnail(const QString& path, int side)
{
    const auto fitted = [side](int width, int height) {
        if (width <= 0 || height <= 0)
            return QSize();
        if (width <= side && height <= side)
            return QSize(width, height);
        const double scale = std::min(double(side) / width, double(side) / height);
        return QSize(std::max(1, int(width * scale + 0.5)), std::max(1, int(height * scale + 0.5)));
    };
    if (QMTexture::fileKindForPath(path) == QMTextureFileKind::Movie) {
        const std::optional<QMImage> still = QMMovieStill::stillOfMovie(path);
        if (!still)
            return {};
        // The reader's alpha is not the movie's: every frame is opaque.
        const QImage frame(
            still->pixels.data(), still->width, still->height, still->width * 4, QImage::Format_RGBX8888);
        const QSize size = fitted(still->width, still->height);
        return frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const std::optional<QMImage> decoded = QMImageDecoder::decodeFile(path, fitted);
    if (!decoded || !decoded->isValid())
        return {};
    const QImage view(decoded->pixels.data(), decoded->width, decoded->height,
        decoded->width * decoded->bytesPerPixel(),
        decoded->hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The fastest form to paint, made here rather than on the interface's thread.
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage QMThumbnailLoader::decodeThumbnail(const QString& path, int side, const QMDesktopThumbnailCache& cache)
{
    const QMDesktopThumbnailCache::Size size = QMDesktopThumbnailCache::sizeFor(side);
    QImage image = cache.read(path, size);
    if (image.isNull()) {
        if (cache.hasFailed(path))
            return {};
        image = decodeThumbnail(path, int(size));
        if (image.isNull()) {
            cache.writeFailure(path);
            return {};
        }
        cache.write(path, size, image);
    }
    if (image.width() > side || image.height() > side) {
        const double scale = std::min(double(side) / image.width(), double(side) / image.height());
        image = image.scaled(std::max(1, int(image.width() * scale + 0.5)),
            std::max(1, int(image.height() * scale + 0.5)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage QMThumbnailLoader::thumbnail(const QString& path)
{
    if (const QImage* cached = m_cache.object(path))
        return *cached;
    // Later requests go first; the counter would wrap only after billions of requests.
    if (start(path, m_nextPriority < INT_MAX ? m_nextPriority + 1 : m_nextPriority))
        m_nextPriority = std::min(m_nextPriority + 1, INT_MAX);
    return {};
}

void QMThumbnailLoader::prefetch(const QString& path)
{
    // Equal priorities keep their order: prefetched pictures come in the order asked.
    if (!m_cache.contains(path))
        start(path, 0);
}

bool QMThumbnailLoader::start(const QString& path, int priority)
{
    if (m_pending.contains(path) || m_failed.contains(path) || path.isEmpty())
        return false;
    m_pending.insert(path);
    const int side = m_side;
    const QMDesktopThumbnailCache* cache = m_desktopCache;
    m_pool->start(
        [link = m_link, decoder = m_decoder, path, side, cache] {
            const QImage image = decoder ? decoder(path, side)
                : cache                  ? decodeThumbnail(path, side, *cache)
                                         : decodeThumbnail(path, side);
            // Under the lock the loader cannot go meanwhile; a call posted to it goes with it.
            std::lock_guard lock(link->mutex);
            if (QMThumbnailLoader* loader = link->loader) {
                QMetaObject::invokeMethod(
                    loader, [loader, path, image] { loader->finished(path, image); }, Qt::QueuedConnection);
            }
        },
        priority);
    return true;
}

QMThumbnailLoader::State QMThumbnailLoader::stateOf(const QString& path) const
{
    if (m_cache.contains(path))
        return State::ready;
    if (m_pending.contains(path))
        return State::loading;
    if (m_failed.contains(path))
        return State::failed;
    return State::notLoaded;
}

void QMThumbnailLoader::cancelPending()
{
    m_pool->clear();
    // Decodes in progress still deliver; only their bookkeeping is dropped here.
    m_pending.clear();
}

void QMThumbnailLoader::clear()
{
    cancelPending();
    m_cache.clear();
    m_failed.clear();
}

void QMThumbnailLoader::finished(const QString& path, const QImage& image)
{
    m_pending.remove(path);
    if (image.isNull()) {
        m_failed.insert(path);
    } else {
        m_failed.remove(path);
        m_cache.insert(path, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    }
    emit thumbnailReady(path, image.isNull());
}
