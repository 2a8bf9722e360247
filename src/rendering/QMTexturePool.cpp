/*
 * Turns paths into an ordered list of textures and picks movies from it. Factory functions make a
 * pool and run loadFilenames, which counts and sorts the files, then hands entries to
 * loadPictures; a failed load yields no pool. loadPictures plans decoding jobs first, then takes
 * results in entry order, so pool order follows entry order whichever thread finishes first.
 * Shared pools meet in one process-wide cache, while private ones bypass it. The failure list is
 * also process-wide and starts afresh with each loadFilenames call.
 */
#include "rendering/QMTexturePool.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Random.h"
#include "media/QMResources.h"
#include "rendering/QMProgressPanel.h"
#include "rendering/QMTextureDecodeQueue.h"
#include "rendering/QMTextureResidency.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {

constexpr int kAskAboveFiles = 250;
constexpr int kRefuseAboveFiles = 1000;

bool isDotName(const QString& name)
{
    return name.startsWith(QLatin1Char('.'));
}

// Walks a folder in name order. Folders and files whose names begin with "." are left out, with
// all inside them; links to folders are not followed, so a link cannot lead the walk in circles.
// Only regular files count, also at the end of a link: reading a device, FIFO or socket named like
// a picture would never end. visit(relativePath, isFile) is called for every folder and regular
// file met; returning false stops the walk.
bool walkFolder(const QString& folder, const QString& relative,
    const std::function<bool(const QString& relativePath, bool countsAsFile)>& visit)
{
    // An empty relative path means the top folder itself; deeper calls pass the path gathered so
    // far, so visit receives names relative to the top.
    const QDir dir(relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        if (entry.isDir()) {
            if (!visit(path, false))
                return false;
            // isDir() is also true for a link to a folder, hence the separate link test. A false
            // from a deeper level is passed up through every caller, which ends the whole walk.
            if (!isDotName(name) && !entry.isSymLink() && !walkFolder(folder, path, visit))
                return false;
        } else if (entry.isFile() && !visit(path, !isDotName(name))) {
            return false;
        }
    }
    return true;
}

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

} // namespace

// The cache is allocated once and not deleted, so process exit does not run the destructors of
// textures left in it, which make OpenGL calls.
QMTexturePool::TextureCache& QMTexturePool::loadedImagesDict()
{
    static TextureCache* cache = [] {
        auto* created = new TextureCache;
        created->reserve(250);
        return created;
    }();
    return *cache;
}

QStringList& QMTexturePool::lastLoadFailures()
{
    static QStringList failures;
    return failures;
}

QMProgressPanel*& QMTexturePool::progressPanel()
{
    static QMProgressPanel* panel = nullptr;
    return panel;
}

QMTexturePool::QMTexturePool() = default;

QMTexturePool::~QMTexturePool() = default;

// The pointer is kept without ownership, so the panel must outlive any load that shows it.
void QMTexturePool::setProgressPanel(QMProgressPanel* panel)
{
    progressPanel() = panel;
}

// Gives an empty pointer for an unknown key and does not add one to the cache. The size is not
// compared here, unlike in loadPictures.
std::shared_ptr<QMTexture> QMTexturePool::cachedTextureForKey(const QString& key)
{
    return loadedImagesDict().value(key);
}

std::shared_ptr<QMTexturePool> QMTexturePool::emptyPool()
{
    return std::make_shared<QMTexturePool>();
}

// When the load fails or is cancelled the half-filled pool is dropped, but textures already put in
// the cache stay there for a later load.
std::shared_ptr<QMTexturePool> QMTexturePool::sharedTexturePoolForFilenames(
    const QStringList& paths, int size)
{
    auto pool = std::make_shared<QMTexturePool>();
    if (!pool->loadFilenames(paths, size, true, true, 0, false))
        return nullptr;
    return pool;
}

std::shared_ptr<QMTexturePool> QMTexturePool::sharedTexturePoolWithNumberOfDemoPhotos(
    int n, int textureSize, bool displayDialog)
{
    // Zero is handled here because loadFilenames takes a padding of 0 as "no padding" and would
    // load each demo photo once.
    if (n == 0)
        return emptyPool();
    auto pool = std::make_shared<QMTexturePool>();
    if (!pool->loadFilenames(
            { qmResourcePath(QStringLiteral("PreviewPhotos")) }, textureSize, displayDialog, false, n, false))
        return nullptr;
    return pool;
}

// The last argument makes the textures private: they neither come from the cache nor enter it, so
// 64-pixel previews cannot displace larger textures cached under the same paths.
std::shared_ptr<QMTexturePool> QMTexturePool::privateTexturePoolWithNumberOfDemoPhotos(int n)
{
    if (n == 0)
        return emptyPool();
    auto pool = std::make_shared<QMTexturePool>();
    if (!pool->loadFilenames({ qmResourcePath(QStringLiteral("PreviewPhotos")) }, 64, false, false, n, true))
        return nullptr;
    return pool;
}

std::shared_ptr<QMTexturePool> QMTexturePool::sharedTexturePoolWithOneTransparentImageForSize(int size)
{
    auto pool = std::make_shared<QMTexturePool>();
    if (!pool->loadFilenames(
            { qmResourcePath(QStringLiteral("TransparentImage.tif")) }, size, false, false, 0, false))
        return nullptr;
    return pool;
}

// The pointer is borrowed: it is valid only while this pool or another owner holds the texture.
// Use sharedObjectAtIndex to keep it longer.
QMTexture* QMTexturePool::objectAtIndex(int index) const
{
    return sharedObjectAtIndex(index).get();
}

std::shared_ptr<QMTexture> QMTexturePool::sharedObjectAtIndex(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_textureObjects[static_cast<std::size_t>(index)];
}

QStringList QMTexturePool::collectFiles(const QStringList& paths, int limit, bool* overLimit)
{
    QStringList files;
    bool over = false;
    for (const QString& path : paths) {
        // A path that is not a folder is taken as it stands, even if it is missing or dot-named; a
        // missing one shows up later as a load failure.
        if (!isFolder(path)) {
            files.append(path);
        } else {
            walkFolder(path, QString(), [&](const QString& relativePath, bool countsAsFile) {
                if (countsAsFile)
                    files.append(path + QLatin1Char('/') + relativePath);
                // The walk goes on at exactly the limit and stops one past it: with 1000, the
                // 1001st file proves the excess and the rest of the folder stays unread.
                return limit < 0 || files.size() <= limit;
            });
        }
        if (limit >= 0 && files.size() > limit) {
            over = true;
            break;
        }
    }
    if (overLimit)
        *overLimit = over;
    // Paths differing only in case compare equal, and the stable sort leaves them in the order
    // they were gathered. After an overrun, the sorted list is only the part gathered so far.
    std::stable_sort(files.begin(), files.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return files;
}

bool QMTexturePool::loadFilenames(const QStringList& paths, int textureSize, bool displayDialog,
    bool displayPath, int paddingToNumPhotos, bool usePrivateTextures)
{
    // Earlier contents are let go before anything can fail, so a refused load leaves the pool
    // empty. The size must be stored before loadPictures, which reads it from the member.
    m_textureObjects = {};
    m_textureSize = textureSize;
    lastLoadFailures().clear();
    // Counted before anything is read: a folder of a hundred thousand photos is refused at once,
    // as an import of that many is, instead of filling the memory.
    bool tooMany = false;
    const QStringList files = collectFiles(paths, kRefuseAboveFiles, &tooMany);
    if (tooMany) {
        lastLoadFailures().append(
            QStringLiteral("%1: more than %2 media files. This is not supported by Quillmere.")
                .arg(paths.join(QStringLiteral(", ")))
                .arg(kRefuseAboveFiles));
        return false;
    }

    QMProgressPanel* panel = displayDialog ? progressPanel() : nullptr;
    if (panel)
        panel->begin(displayPath ? QStringLiteral("Reading Files") : QStringLiteral("Reading Demo Photos"));

    const int collected = static_cast<int>(files.size());
    // Padding sets the exact number of entries: 3 files padded to 5 give files 0, 1, 2, 0, 1, and
    // 3 padded to 2 give 0, 1. With no files n is 0, which also keeps the modulo below from
    // dividing by zero.
    const int n = collected == 0 ? 0 : (paddingToNumPhotos >= 1 ? paddingToNumPhotos : collected);
    std::vector<PictureEntry> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        entries.push_back({ files[i % collected], files[i % collected] });
    // An unreadable file is left out and the others still come.
    const bool complete = loadPictures(
        entries, usePrivateTextures, panel, [](int) { return true; }, [](int) {});
    if (panel)
        panel->end();
    // An empty pool without recorded failures means no files were found, so a reason is added for
    // the caller to show.
    if (m_textureObjects.empty() && lastLoadFailures().isEmpty())
        lastLoadFailures().append(
            QStringLiteral("%1: no picture or movie files").arg(paths.join(QStringLiteral(", "))));
    return complete && !m_textureObjects.empty();
}

bool QMTexturePool::loadPictures(const std::vector<PictureEntry>& entries, bool usePrivateTextures,
    QMProgressPanel* panel, const std::function<bool(int)>& onUnreadable,
    const std::function<void(int)>& onAdded)
{
    const int n = static_cast<int>(entries.size());
    const int textureSize = m_textureSize;
    const QMTextureOptions options = QMTextureOptions::current();
    m_pictures = options.pictures;
    TextureCache& cache = loadedImagesDict();
    // File keys carry no size, so the size has to be compared: a texture cached at 512 does not
    // serve a pool of 1024.
    auto cachedAtSize = [&](const QString& cacheKey) -> std::shared_ptr<QMTexture> {
        if (usePrivateTextures)
            return nullptr;
        std::shared_ptr<QMTexture> texture = cache.value(cacheKey);
        // A texture that knows only its size does not serve where pictures are wanted.
        const bool serves = texture && texture->textureSize() == textureSize
            && (texture->options().pictures || !options.pictures);
        return serves ? texture : nullptr;
    };

    // Images are decoded ahead on other threads but taken strictly in order, so order, cache and
    // cancellation behave as if read one by one. Movies open here, in order.
    std::vector<QMTextureDecodeQueue::Job> jobs;
    // -1 marks an entry without a decoding job: a movie, a picture already cached, or a repeat in
    // a shared pool. Shared images A, B, A get 0, 1, -1; in a private pool they get 0, 1, 2.
    std::vector<int> jobOfEntry(static_cast<std::size_t>(n), -1);
    QSet<QString> planned;
    for (int i = 0; i < n; ++i) {
        const PictureEntry& entry = entries[static_cast<std::size_t>(i)];
        if (QMTexture::fileKindForPath(entry.path) != QMTextureFileKind::Image
            || cachedAtSize(entry.cacheKey))
            continue;
        if (!usePrivateTextures) {
            if (planned.contains(entry.cacheKey))
                continue;
            planned.insert(entry.cacheKey);
        }
        // The number is taken before the job is appended, so it equals the position the job is
        // about to have.
        jobOfEntry[static_cast<std::size_t>(i)] = static_cast<int>(jobs.size());
        jobs.push_back({ entry.path, textureSize });
    }
    // Headers are read faster than threads start.
    const int threads
        = options.pictures ? QMTextureDecodeQueue::defaultThreadCount(static_cast<int>(jobs.size())) : 0;
    QMTextureDecodeQueue queue(std::move(jobs), options, threads);

    for (int i = 0; i < n; ++i) {
        if (panel)
            panel->progress(i + 1, n);
        const PictureEntry& entry = entries[static_cast<std::size_t>(i)];
        // Looked up again because an earlier turn of this loop may have cached the same picture;
        // this is how a repeated entry finds its texture.
        std::shared_ptr<QMTexture> texture = cachedAtSize(entry.cacheKey);
        if (!texture) {
            std::unique_ptr<QMTexture> made;
            QString reason;
            if (const int job = jobOfEntry[static_cast<std::size_t>(i)]; job >= 0) {
                made = queue.take(job, &reason);
                if (!made)
                    QMTexture::reportUnreadableImage(entry.path, reason);
            } else {
                // Movies come here, and so does a repeated image whose first reading failed and
                // left nothing in the cache.
                made = std::make_unique<QMTexture>();
                if (!made->initWithFile(entry.path, textureSize)) {
                    // The reason lives in the texture, so it is copied out before the texture is
                    // destroyed.
                    reason = made->failureReason();
                    made.reset();
                }
            }
            if (!made)
                lastLoadFailures().append(QStringLiteral("%1: %2").arg(entry.path, reason));
            if (made) {
                texture = std::move(made);
                if (!usePrivateTextures) {
                    // Replaces a texture cached under this key at another size; pools that hold
                    // the old one keep it through their own share.
                    cache.insert(entry.cacheKey, texture);
                    // Large pictures from files are held to the memory budget from now on.
                    if (texture->readsItsFileAgain() && texture->hasProxy())
                        QMTextureResidency::shared().manage(*texture);
                }
            } else if (!onUnreadable(i)) {
                queue.stop();
                return false;
            }
        }
        // An unreadable entry that was tolerated adds nothing, so the pool can be shorter than the
        // entries. onAdded therefore receives the entry's index, which may differ from the
        // texture's index in the pool.
        if (texture) {
            // In a pool's order, the picture after one drawn is the one likely drawn next.
            if (!m_textureObjects.empty())
                m_textureObjects.back()->addFollower(texture);
            // Appended only after the follower link is made, since back() must still be the
            // preceding texture there. The move leaves the local pointer empty.
            m_textureObjects.push_back(std::move(texture));
            onAdded(i);
        }
        // Checked after the entry is handled, so a cancel during the last picture still makes the
        // load fail.
        if (panel && panel->cancelled()) {
            queue.stop();
            return false;
        }
    }
    return true;
}

// Finds the movie after current in pool order, skipping photos and wrapping at the end: with
// movies A, B, C, current B gives C and current C gives A.
QMObjectTexture* QMTexturePool::nextMovie(const QMObjectTexture* current) const
{
    // Walks the pool in place: a movie ending mid-playback must not allocate.
    QMObjectTexture* first = nullptr;
    int movies = 0;
    bool takeNext = false;
    QMObjectTexture* next = nullptr;
    for (const std::shared_ptr<QMTexture>& texture : m_textureObjects) {
        if (texture->mediaType() != QMObjectTextureMediaTypeMovie)
            continue;
        QMObjectTexture* movie = texture.get();
        ++movies;
        if (!first)
            first = movie;
        // Tested before the comparison with current below; the other way round, current would be
        // picked as its own successor.
        if (takeNext && !next)
            next = movie;
        if (movie == current)
            takeNext = true;
    }
    // With fewer than two movies, or when current is not in the pool, the caller gets its own
    // pointer back, null included.
    if (movies < 2 || !takeNext)
        return const_cast<QMObjectTexture*>(current);
    return next ? next : first;
}

// Draws a position among the movies, walks to it, and draws again if it holds current.
QMObjectTexture* QMTexturePool::randomMovie(const QMObjectTexture* current) const
{
    int movies = 0;
    for (const std::shared_ptr<QMTexture>& texture : m_textureObjects)
        movies += texture->mediaType() == QMObjectTextureMediaTypeMovie ? 1 : 0;
    if (movies < 2)
        return const_cast<QMObjectTexture*>(current);
    for (;;) {
        int wanted = qmRandom() % movies;
        for (const std::shared_ptr<QMTexture>& texture : m_textureObjects) {
            // Photos fail the first test and leave wanted unchanged, so only movies count down.
            // With wanted at 2, two movies are passed over and the third is taken.
            if (texture->mediaType() != QMObjectTextureMediaTypeMovie || wanted-- > 0)
                continue;
            if (texture.get() != current)
                return texture.get();
            break;
        }
    }
}

QMTexture* QMTexturePool::nextMovieTextureFromPoolForTexture(QMTexture* texture)
{
    // The downcast holds because the result is either a texture of this pool or the argument
    // itself.
    return static_cast<QMTexture*>(nextMovie(texture));
}

QMTexture* QMTexturePool::randomMovieTextureFromPoolForTexture(QMTexture* texture)
{
    return static_cast<QMTexture*>(randomMovie(texture));
}

QMObjectTexture* QMTexturePool::nextMovieTexture(QMObjectTexture* current)
{
    // No downcast here: current may be of another class and can come back unchanged.
    return nextMovie(current);
}

QMObjectTexture* QMTexturePool::randomMovieTexture(QMObjectTexture* current)
{
    // A texture of another kind is not in this pool, so there is nothing to leave out.
    return randomMovieTextureFromPoolForTexture(dynamic_cast<QMTexture*>(current));
}

bool QMTexturePool::numFilesIsBelowMax(const QStringList& paths, AlertPresenter& alerts)
{
    int count = 0;
    bool asked = false;
    bool belowMax = true;
    auto checkCount = [&]() {
        // Runs at the 251st file, where count - 1 puts the round limit of 250 in the message. Once
        // the user continues, asked prevents the question from returning for later files or paths.
        if (count > kAskAboveFiles && !asked) {
            Alert alert;
            alert.title = QStringLiteral("Import Media");
            alert.message = QStringLiteral(
                "You're trying to import more than %1 media files. Do you really wish to continue?")
                                .arg(count - 1);
            alert.buttons = { QStringLiteral("Abort"), QStringLiteral("Continue") };
            // Button 0 is Abort, the first in the list above.
            if (alerts.runAlert(alert) == 0)
                return false;
            asked = true;
        }
        // Reached at the 1001st file, so exactly 1000 still pass. The walk ends here, however many
        // files remain.
        if (count > kRefuseAboveFiles) {
            Alert alert;
            alert.title = QStringLiteral("Import Media");
            alert.message = QStringLiteral(
                "You're trying to import more than %1 media files. This is not supported by Quillmere.")
                                .arg(count - 1);
            alert.buttons = { QStringLiteral("Abort") };
            alerts.runAlert(alert);
            return false;
        }
        return true;
    };
    for (const QString& path : paths) {
        // Loose files count towards the limits as the files of a folder do.
        if (!isFolder(path)) {
            ++count;
            if (!checkCount())
                return false;
            continue;
        }
        // The count runs on across all paths, so several small folders together can reach a limit.
        // Folders and dot-names are visited without raising it.
        belowMax = walkFolder(path, QString(), [&](const QString&, bool countsAsFile) {
            if (countsAsFile)
                ++count;
            return checkCount();
        });
        if (!belowMax)
            return false;
    }
    return true;
}
