/*
 * Turns a picture or movie file into a bitmap at the wanted texture size and keeps pixels, size
 * and proxy in step. initWithFile sorts paths by their ending: stills go through loadImageFile,
 * which decodes, makes a proxy and adopts the pixels, while movies need an opener installed
 * beforehand. The pixels of a still can be dropped and later read again from m_filename at
 * m_textureSize, so those two must go on describing the bitmap. The methods here that replace or
 * drop the bitmap finish with recount, which reports to the shared memory budget.
 */
#include "rendering/QMTexture.h"

#include "foundation/Log.h"
#include "media/QMImageDecoder.h"
#include "media/QMRegularFile.h"
#include "rendering/QMTextureResidency.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Tested in this order, as plain endings without a dot.
constexpr std::array<std::string_view, 10> kMovieEndings
    = { "m4v", "m4p", "3gp", "mp4", "dv", "avi", "mpg", "mpeg", "mov", "qt" };
// The platform's still kinds, then those libvips adds here.
constexpr std::array<std::string_view, 16> kImageEndings = { "psd", "tiff", "tif", "bmp", "gif", "jpg",
    "jpeg", "jpe", "jfif", "pict", "pct", "png", "webp", "heic", "heif", "avif" };

// A function-local static is built on first use, so an opener can be installed during start-up in
// any order. It starts empty, and initWithMovieFile tests for that.
QMTextureMovieOpener& movieOpener()
{
    static QMTextureMovieOpener opener;
    return opener;
}

// Halves round up: 11 gives 8, 12 gives 16, and 3 gives 0, which the caller turns into "nothing
// fits". Expects a value that is not negative.
int roundedToMultipleOf8(long long value)
{
    const long long remainder = value % 8;
    return static_cast<int>(value - remainder + (remainder >= 4 ? 8 : 0));
}

} // namespace

QMTexture::QMTexture(const QMTextureOptions& options)
    : m_options(options)
{
}

// Judges by the name alone, without opening the file. Lowering the case first lets "CLIP.MOV"
// match "mov".
QMTextureFileKind QMTexture::fileKindForPath(const QString& path)
{
    const QString lower = path.toLower();
    for (std::string_view ending : kMovieEndings) {
        if (lower.endsWith(QLatin1String(ending.data(), static_cast<qsizetype>(ending.size()))))
            return QMTextureFileKind::Movie;
    }
    for (std::string_view ending : kImageEndings) {
        if (lower.endsWith(QLatin1String(ending.data(), static_cast<qsizetype>(ending.size()))))
            return QMTextureFileKind::Image;
    }
    return QMTextureFileKind::None;
}

// With rectangle textures the long side becomes size and the other follows the proportions. At
// size 512, 1003 x 750 counts as 1000 x 750 and gives 512 x 384; 750 x 1000 counts as 744 x 1000,
// whose width of 380 rounds to 384, giving 384 x 512.
QSize QMTexture::textureSizeForPixelSize(int pixelWidth, int pixelHeight, int size, bool rectangleTextures)
{
    if (pixelWidth <= 0 || pixelHeight <= 0 || size < 0)
        return QSize(0, 0);
    QSize result;
    if (!rectangleTextures) {
        // The picture is stretched to a square here, and size 0 ends as 0 x 0 through the check
        // below.
        result = QSize(size, size);
    } else {
        // Widths under 8 become 0. Since the height is at least 1, they take the branch for tall
        // pictures, so the division by w8 further down never meets a zero. The 64-bit type keeps
        // the products with size from overflowing.
        const long long w8 = pixelWidth / 8 * 8;
        const long long h = pixelHeight;
        if (size == 0)
            result = QSize(static_cast<int>(w8), static_cast<int>(h));
        else if (h >= w8)
            result = QSize(roundedToMultipleOf8(w8 * size / h), size);
        else
            result = QSize(size, static_cast<int>(h * size / w8));
    }
    // A picture too narrow or too flat for one row or column of texture cannot be shown.
    if (result.width() <= 0 || result.height() <= 0)
        return QSize(0, 0);
    return result;
}

bool QMTexture::initWithFile(const QString& path, int size)
{
    // Set before the kind is known, so it holds the requested size even when loading fails.
    m_textureSize = size;
    switch (fileKindForPath(path)) {
    case QMTextureFileKind::Movie:
        return initWithMovieFile(path, size);
    case QMTextureFileKind::Image:
        // Only stills are logged here; a movie or an unknown ending leaves its cause in
        // m_failureReason for the caller.
        if (!loadImageFile(path, size)) {
            reportUnreadableImage(path, m_failureReason);
            return false;
        }
        return true;
    case QMTextureFileKind::None:
        m_failureReason = QStringLiteral("its ending is not one of a picture or movie");
        break;
    }
    return false;
}

bool QMTexture::loadImageFile(const QString& path, int size)
{
    m_textureSize = size;
    const bool rectangle = m_options.rectangleTextures;
    if (!m_options.pictures) {
        const std::optional<QSize> pixels = QMImageDecoder::pixelSizeOfFile(path, &m_failureReason);
        if (!pixels)
            return false;
        const QSize target = textureSizeForPixelSize(pixels->width(), pixels->height(), size, rectangle);
        if (target.isEmpty()) {
            m_failureReason = QStringLiteral("the picture is too small to show");
            return false;
        }
        // Must come before the new size is stored, because freeBitmap sets width and height to
        // zero.
        freeBitmap();
        m_filename = path;
        m_width = static_cast<std::uint32_t>(target.width());
        m_height = static_cast<std::uint32_t>(target.height());
        m_depth = m_width;
        return true;
    }
    // The decoder asks the callback for the target size once it knows the picture's own. On
    // failure the earlier bitmap and file name are still in place.
    std::optional<QMImage> image = QMImageDecoder::decodeFile(
        path, [size, rectangle](int w, int h) { return textureSizeForPixelSize(w, h, size, rectangle); },
        &m_failureReason);
    if (!image)
        return false;
    m_filename = path;
    // The proxy is scaled from the full pixels, so it has to be made before adoptImage moves them
    // away.
    makeProxy(*image);
    adoptImage(std::move(*image));
    // Allows dropHostCopy to give up the pixels and restoreBitmap to fetch them again.
    m_fromImageFile = true;
    return true;
}

// Scales the long side to kProxyEdge: 1024 x 768 gives 128 x 96. The short side is held to at
// least 1, since 2000 x 10 would otherwise round down to 0. If scaling fails, the proxy members
// stay as they were.
void QMTexture::makeProxy(const QMImage& image)
{
    // Small pictures cost little more than their proxies and are not held to the budget.
    if (std::max(image.width, image.height) <= 2 * kProxyEdge)
        return;
    const int w
        = image.width >= image.height ? kProxyEdge : std::max(1, image.width * kProxyEdge / image.height);
    const int h
        = image.width >= image.height ? std::max(1, image.height * kProxyEdge / image.width) : kProxyEdge;
    if (std::optional<QMImage> small = QMImageDecoder::scaleImage(image, w, h)) {
        m_proxyWidth = small->width;
        m_proxyHeight = small->height;
        m_proxyHasAlpha = small->hasAlpha;
        m_proxy = std::move(small->pixels);
    }
}

std::int64_t QMTexture::residentBytes() const
{
    // Four bytes per texel. The leading 4LL makes the whole product 64-bit, where two 32-bit
    // factors alone could wrap.
    const std::int64_t onGPU = m_textureName != 0 ? 4LL * m_width * m_height : 0;
    return static_cast<std::int64_t>(m_bitmap.size()) + onGPU;
}

// Call it after a change to the bitmap or its size, or the budget works with an old figure.
// Textures outside the budget skip it.
void QMTexture::recount()
{
    if (m_managed)
        QMTextureResidency::shared().changed(*this, m_countedBytes);
}

// Followers are held weakly, so pictures that follow each other in a ring do not keep one another
// alive. Null, the texture itself and duplicates are ignored.
void QMTexture::addFollower(const std::shared_ptr<QMTexture>& follower)
{
    if (!follower || follower.get() == this)
        return;
    for (const std::weak_ptr<QMTexture>& known : m_followers)
        if (known.lock() == follower)
            return;
    m_followers.push_back(follower);
}

QMTexture* QMTexture::firstFollower() const
{
    for (const std::weak_ptr<QMTexture>& follower : m_followers)
        if (!follower.expired())
            return follower.lock().get();
    // The pointer returned above does not own the follower; it stays valid only while something
    // else holds that texture.
    return nullptr;
}

// Moves the pixels out of decoded, which is left without a bitmap. A proxy already here is kept,
// and the decoded one is taken only when there is none.
void QMTexture::adoptDecoded(QMTexture& decoded)
{
    m_hasAlpha = decoded.m_hasAlpha;
    m_width = decoded.m_width;
    m_height = decoded.m_height;
    m_depth = decoded.m_depth;
    m_bitmap = std::move(decoded.m_bitmap);
    if (m_proxy.empty()) {
        m_proxy = std::move(decoded.m_proxy);
        m_proxyWidth = decoded.m_proxyWidth;
        m_proxyHeight = decoded.m_proxyHeight;
        m_proxyHasAlpha = decoded.m_proxyHasAlpha;
    }
    recount();
}

bool QMTexture::restoreBitmap()
{
    if (!m_bitmap.empty())
        return true;
    if (!m_fromImageFile)
        return false;
    // Reading into a separate texture leaves this one unchanged if the file has gone or cannot be
    // decoded. The proxy that fresh makes is discarded with it.
    QMTexture fresh(m_options);
    if (!fresh.loadImageFile(m_filename, m_textureSize)) {
        reportUnreadableImage(m_filename, fresh.failureReason());
        return false;
    }
    // The same file and size give the same pixels; a file changed since takes its new size.
    m_hasAlpha = fresh.m_hasAlpha;
    m_width = fresh.m_width;
    m_height = fresh.m_height;
    m_depth = fresh.m_depth;
    m_bitmap = std::move(fresh.m_bitmap);
    recount();
    return true;
}

void QMTexture::dropHostCopy()
{
    // Pixels that did not come from an image file, such as a movie's first frame, could not be
    // read again and so stay.
    if (m_fromImageFile && !m_keepsBitmap) {
        std::vector<std::uint8_t>().swap(m_bitmap); // "= {}" would keep the capacity
        recount();
    }
}

bool QMTexture::initWithMovieFile(const QString& path, int size)
{
    m_textureSize = size;
    // Set before anything can fail, so even an unopened movie reports media type 1; scene culling
    // leaves such objects drawn.
    m_mediaType = 1;
    if (!movieOpener()) {
        m_failureReason = QStringLiteral("movies cannot be read here");
        return false;
    }
    // The source stays local until its pictures prove usable, so the failures below leave m_movie
    // as it was.
    std::unique_ptr<QMTextureMovieSource> source = movieOpener()(path);
    if (!source) {
        // Opened just to choose the message: a readable file is not a usable movie, otherwise the
        // file's own error is reported.
        const QMRegularFile file(path);
        m_failureReason = file.isOpen() ? QStringLiteral("it is not a movie that can be read") : file.error();
        return false;
    }
    m_useCoreVideo = source->deliversTextures();
    if (m_useCoreVideo) {
        // Frames go straight to the reader's textures: no bitmap, only the size.
        const QSize movieSize = source->movieSize();
        // A negative size would wrap to a huge unsigned number, hence the clamp to 0.
        m_width = static_cast<std::uint32_t>(std::max(movieSize.width(), 0));
        m_height = static_cast<std::uint32_t>(std::max(movieSize.height(), 0));
        m_depth = m_width;
    } else if (std::optional<QMImage> frame = source->movieImageForTime(1)) {
        // The first frame stands in until the movie plays; the movie's own size (0).
        buildOpenGLTextureForImage(*frame, 0);
    } else {
        m_failureReason = QStringLiteral("its pictures cannot be read");
        return false;
    }
    // From here source is empty, so the duration and step are asked of m_movie.
    m_movie = std::move(source);
    m_movieDuration = m_movie->movieDuration();
    m_movieStep = m_movie->movieScaleForOneMillisecondUsingFps(25);
    m_filename = path;
    return true;
}

bool QMTexture::buildOpenGLTextureForImage(const QMImage& image, int size)
{
    // Dropping the old bitmap first means each early return below leaves none, with a size of 0 x
    // 0.
    freeBitmap();
    // These pixels come from memory, not from m_filename, so they must not be treated as readable
    // again.
    m_fromImageFile = false;
    if (!image.isValid()) {
        qmLog("image representation isn't bitmap.");
        return false;
    }
    const QSize target
        = textureSizeForPixelSize(image.width, image.height, size, m_options.rectangleTextures);
    if (target.isEmpty())
        return false;
    std::optional<QMImage> scaled = QMImageDecoder::scaleImage(image, target.width(), target.height());
    if (!scaled)
        return false;
    adoptImage(std::move(*scaled));
    return true;
}

void QMTexture::reportUnreadableImage(const QString& path, const QString& reason)
{
    qmLog("Can't load image file '%s", path.toUtf8().constData());
    if (!reason.isEmpty())
        qmLog("%s: %s", path.toUtf8().constData(), reason.toUtf8().constData());
}

// Affects movies opened afterwards; an empty opener makes later ones fail.
void QMTexture::setMovieOpener(QMTextureMovieOpener opener)
{
    movieOpener() = std::move(opener);
}

// 512 x 384 gives 0.75. Before a size is known the answer is 0 instead of a division by zero.
float QMTexture::heightToWidthRatio() const
{
    if (m_width == 0)
        return 0.0f;
    return static_cast<float>(m_height) / static_cast<float>(m_width);
}

float QMTexture::depthToWidthRatio() const
{
    if (m_width == 0)
        return 0.0f;
    // textureDepth returns the width, so this is 1 whenever there is a size.
    return static_cast<float>(textureDepth()) / static_cast<float>(m_width);
}

// Replaces pixels, size and alpha together so they cannot disagree. The file name and
// m_fromImageFile are left to the caller.
void QMTexture::adoptImage(QMImage&& image)
{
    m_hasAlpha = image.hasAlpha;
    m_width = static_cast<std::uint32_t>(image.width);
    m_height = static_cast<std::uint32_t>(image.height);
    m_depth = m_width;
    m_bitmap = std::move(image.pixels);
    recount();
}

void QMTexture::freeBitmap()
{
    // Width and height go with the pixels, so nothing ever reads past an empty bitmap.
    std::vector<std::uint8_t>().swap(m_bitmap);
    m_width = m_height = m_depth = 0;
    m_hasAlpha = false;
    // Comes last, since residentBytes depends on both the bitmap and the size.
    recount();
}
