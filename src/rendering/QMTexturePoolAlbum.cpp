// Album pools: the pictures of a photo-library album, shared through a registry so that every
// track showing the album at a size uses the same pool.
#include "rendering/QMTexturePool.h"

#include "foundation/Log.h"
#include "media/QMIPhotoController.h"
#include "rendering/QMProgressPanel.h"
#include "rendering/QMTextureResidency.h"

#include <algorithm>

namespace {

const QString kKeyList = QStringLiteral("KeyList");
const QString kImageList = QStringLiteral("ImageList");
const QString kImagePath = QStringLiteral("ImagePath");
const QString kThumbPath = QStringLiteral("ThumbPath");
const QString kThumbs = QStringLiteral("Thumbs");
// Sizes up to and including this one read the small file; larger ones, such as 512, read the full
// picture.
constexpr int kLargestThumbnailSize = 256;
// The sizes that reloadChangedPhotoWithKey looks for; a new pool size must be added here or its
// textures are not reloaded.
constexpr int kPhotoSizes[] = { 64, 128, 256, 512, 1024, 2048, 4096 };

using AlbumPools = std::vector<std::shared_ptr<QMTexturePool>>;

// Process-wide, like the texture cache; emptied by releaseCachedTextures.
AlbumPools& texturePools()
{
    // The list is not deleted, so the pools and their textures are not torn down among other
    // statics at exit.
    static AlbumPools* pools = [] {
        auto* created = new AlbumPools;
        created->reserve(16);
        return created;
    }();
    return *pools;
}

QMIPhotoController*& iPhotoControllerOverride()
{
    static QMIPhotoController* controller = nullptr;
    return controller;
}

QMIPhotoController& iPhotoController()
{
    QMIPhotoController* controller = iPhotoControllerOverride();
    return controller ? *controller : QMIPhotoController::sharedIPhotoController();
}

// A path the library stored before it was moved, rebuilt under the current library folder:
// year, month, day (and the thumbnail folder) above the file name. Short paths are kept.
QString pathUnderLibrary(const QString& path, const QString& root)
{
    // When the library gives no root, the root is empty and matches here, so stored paths stay as
    // they are.
    if (path.startsWith(root))
        return path;
    const QStringList components = QMIPhotoController::pathComponents(path);
    if (components.size() <= 5)
        return path;
    // Counted from the end: old/Lib/x/2008/05/12/a.jpg keeps four parts and becomes
    // root/2008/05/12/a.jpg, while a path ending in 12/Thumbs/a.jpg keeps five. The check above
    // leaves at least six parts, so the slice stays inside the list.
    const qsizetype kept = components[components.size() - 2] == kThumbs ? 5 : 4;
    return root + QLatin1Char('/') + components.sliced(components.size() - kept).join(QLatin1Char('/'));
}

// Gives an empty string when the photo is unknown or has no path for this size; loadPhotosForAlbum
// still makes an entry for it.
QString photoPath(const Dictionary& photos, const QString& key, int size, const QString& root)
{
    const std::optional<Dictionary> photo = dict::dictionary(photos, key);
    if (!photo)
        return {};
    const std::optional<QString> path
        = dict::string(*photo, size <= kLargestThumbnailSize ? kThumbPath : kImagePath);
    return path ? pathUnderLibrary(*path, root) : QString();
}

} // namespace

// Photo IMG7 at 256 becomes IMG7___QM256___, so the same photo is cached separately for each size.
// Loading and reloadChangedPhotoWithKey both take their keys from here and must keep agreeing.
QString QMTexturePool::cacheKeyForPhoto(const QString& photoKey, int size)
{
    return photoKey + QStringLiteral("___QM") + QString::number(size) + QStringLiteral("___");
}

void QMTexturePool::setIPhotoController(QMIPhotoController* controller)
{
    iPhotoControllerOverride() = controller;
}

QMIPhotoController* QMTexturePool::currentIPhotoController()
{
    return iPhotoControllerOverride();
}

void QMTexturePool::releaseCachedTextures()
{
    // Pending decodings own their textures, so they go first; otherwise they would keep textures
    // alive after the pools and the cache let go.
    QMTextureResidency::shared().cancelDecoding();
    texturePools().clear();
    loadedImagesDict().clear();
}

std::shared_ptr<QMTexturePool> QMTexturePool::poolForAlbum(const QString& albumName, int size)
{
    // A pool loaded with pictures serves either setting; one loaded without them is passed over
    // once pictures are wanted.
    const bool pictures = QMTextureOptions::current().pictures;
    for (const std::shared_ptr<QMTexturePool>& pool : texturePools())
        if (pool->m_albumNameX == albumName && pool->m_textureSize == size && (pool->m_pictures || !pictures))
            return pool;
    // Must come from make_shared, because loadPhotosForAlbum registers the pool through
    // weak_from_this. A failed load registers nothing, so the next request tries again.
    auto pool = std::make_shared<QMTexturePool>();
    if (!pool->loadPhotosForAlbum(albumName, size, false, true))
        return nullptr;
    return pool;
}

bool QMTexturePool::loadPhotosForAlbum(
    const QString& albumName, int textureSize, bool usePrivateTextures, bool displayDialog)
{
    m_textureSize = textureSize;
    QMIPhotoController& library = iPhotoController();
    const QString root = library.iPhotoRootDirectory().value_or(QString());
    const std::optional<Dictionary> album = library.iPhotoAlbum(albumName);
    if (!album)
        return false;

    QStringList keys;
    for (const QVariant& key : dict::array(*album, kKeyList).value_or(QVariantList()))
        keys.append(key.toString());
    const Dictionary photos = dict::dictionary(*album, kImageList).value_or(Dictionary());
    const int n = static_cast<int>(keys.size());
    m_albumPhotoKeys = QStringList();
    m_albumPhotoKeys.reserve(n);
    m_textureObjects = {};
    m_textureObjects.reserve(static_cast<std::size_t>(n));

    QMProgressPanel* panel = displayDialog ? progressPanel() : nullptr;
    if (panel)
        panel->begin(QStringLiteral("Reading iPhoto Album '") + albumName + QLatin1Char('\''));

    std::vector<PictureEntry> entries;
    entries.reserve(static_cast<std::size_t>(n));
    // One entry per key in album order, even with an empty path, so the index given to the
    // callbacks fits both entries and keys.
    for (int i = 0; i < n; ++i)
        entries.push_back(
            { cacheKeyForPhoto(keys[i], textureSize), photoPath(photos, keys[i], textureSize, root) });
    // A picture that cannot be read ends the import where the loop meets it.
    const bool cancelled = !loadPictures(
        entries, usePrivateTextures, panel,
        [&](int i) {
            qmLog("can't read iphoto photo '%s', import of album '%s'canceled.",
                entries[static_cast<std::size_t>(i)].path.toUtf8().constData(),
                albumName.toUtf8().constData());
            return false;
        },
        [&](int i) { m_albumPhotoKeys.append(keys[i]); });
    // Ended before the result is tested, so a cancelled import does not leave the panel open.
    if (panel)
        panel->end();
    if (cancelled)
        return false;

    // Set after the load has succeeded, because poolForAlbum and removeTexturePoolForAlbum find
    // pools by this name.
    m_albumNameX = albumName;
    // Only a pool held by shared owners can be shared; a pool loaded again stays registered once.
    AlbumPools& pools = texturePools();
    if (std::shared_ptr<QMTexturePool> self = weak_from_this().lock();
        self && std::find(pools.begin(), pools.end(), self) == pools.end())
        pools.push_back(std::move(self));
    return true;
}

void QMTexturePool::reloadChangedPhotoWithKey(const QString& key)
{
    const TextureCache& cache = loadedImagesDict();
    for (const int size : kPhotoSizes)
        if (const std::shared_ptr<QMTexture> texture = cache.value(cacheKeyForPhoto(key, size)))
            texture->reloadTexture();
}

void QMTexturePool::removeTexturePoolForAlbum(const QString& albumName)
{
    AlbumPools& pools = texturePools();
    // Runs from the back so that erasing does not move entries still to be visited. The album's
    // pools go whatever their size; a track holding one keeps it alive.
    for (auto i = pools.size(); i-- > 0;)
        if (pools[i]->m_albumNameX == albumName)
            pools.erase(pools.begin() + static_cast<std::ptrdiff_t>(i));
}

void QMTexturePool::unbindAllTexturesOfAllTexturePools()
{
    for (const std::shared_ptr<QMTexturePool>& pool : texturePools())
        pool->unbindAllTextures();
}

void QMTexturePool::unbindAllTextures()
{
    for (const std::shared_ptr<QMTexture>& texture : m_textureObjects)
        texture->unbindTexture();
}
