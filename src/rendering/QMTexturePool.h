#pragma once
// The ordered set of pictures of one media track: a photo-library album, files and folders, the
// demo photos, the transparent placeholder or nothing. A process-wide cache lets every pool that
// needs the same picture at the same size share one texture, and a registry shares album pools.
// Also the import limit for dropped files and the choice of the next or a random movie when a
// movie ends.
#include "animation/QMObjectInterfaces.h"
#include "rendering/QMTexture.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class AlertPresenter;
class QMIPhotoController;
class QMProgressPanel;

class QMTexturePool : public QMObjectTexturePool, public std::enable_shared_from_this<QMTexturePool> {
public:
    QMTexturePool(); // init: no pictures, textureSize 128
    ~QMTexturePool() override;

    // A new pool of the files, folders walked ("Reading Files" panel); none when nothing loaded
    // or the user cancelled.
    static std::shared_ptr<QMTexturePool> sharedTexturePoolForFilenames(const QStringList& paths, int size);
    // n = 0: an empty pool; else exactly n demo photos, taken in turn ("Reading Demo Photos").
    static std::shared_ptr<QMTexturePool> sharedTexturePoolWithNumberOfDemoPhotos(
        int n, int textureSize, bool displayDialog = true);
    // Demo photos at size 64 for previews: no panel, not cached.
    static std::shared_ptr<QMTexturePool> privateTexturePoolWithNumberOfDemoPhotos(int n);
    static std::shared_ptr<QMTexturePool> sharedTexturePoolWithOneTransparentImageForSize(int size);
    static std::shared_ptr<QMTexturePool> emptyPool();

    // --- Album pools (QMTexturePoolAlbum.cpp) ---
    // The registered pool of the album at that size, else a newly loaded and registered one
    // (panel shown); none when the library does not know the album, a picture could not be read
    // or the user cancelled.
    static std::shared_ptr<QMTexturePool> poolForAlbum(const QString& albumName, int size);
    // Every cached picture of the photo at any photo size reads its file again.
    static void reloadChangedPhotoWithKey(const QString& key);
    // Unregisters every pool of the album; the next poolForAlbum loads it again.
    static void removeTexturePoolForAlbum(const QString& albumName);
    static void unbindAllTexturesOfAllTexturePools();
    void unbindAllTextures();
    // The library reader album pools read; none means the shared one.
    static void setIPhotoController(QMIPhotoController* controller);
    static QMIPhotoController* currentIPhotoController();
    // "%@___QM%d___": where an album picture is cached.
    static QString cacheKeyForPhoto(const QString& photoKey, int size);

    int count() const { return static_cast<int>(m_textureObjects.size()); }
    // The texture at index, or nullptr when there is none there (an empty pool included).
    QMTexture* objectAtIndex(int index) const;
    // The same texture with a share of its ownership, for an object's original texture.
    std::shared_ptr<QMTexture> sharedObjectAtIndex(int index) const;
    const QString& album() const { return m_albumNameX; }
    const QString& directory() const { return m_directory; }
    int textureSize() const { return m_textureSize; }

    // Fills the pool with the album's pictures, thumbnails up to size 256; false (no pool) when
    // the album is unknown, a picture could not be read or the user cancelled. Only a complete
    // shared pool is registered.
    bool loadPhotosForAlbum(
        const QString& albumName, int textureSize, bool usePrivateTextures, bool displayDialog);
    const QStringList& albumPhotoKeys() const { return m_albumPhotoKeys; }

    // Fills the pool from the files and folders; false (no pool) when cancelled or nothing loaded.
    // padding >= 1 makes exactly that many entries, repeating the files in turn.
    bool loadFilenames(const QStringList& paths, int textureSize, bool displayDialog, bool displayPath,
        int paddingToNumPhotos, bool usePrivateTextures);

    QMTexture* nextMovieTextureFromPoolForTexture(QMTexture* texture);
    QMTexture* randomMovieTextureFromPoolForTexture(QMTexture* texture);
    QMObjectTexture* nextMovieTexture(QMObjectTexture* current) override;
    QMObjectTexture* randomMovieTexture(QMObjectTexture* current) override;

    // False when the user declined to import this many files (or there are far too many).
    static bool numFilesIsBelowMax(const QStringList& paths, AlertPresenter& alerts);

    // The files a list of paths stands for: folders walked without dot-names, sorted
    // case-insensitively. With a limit, the walk stops once there are more files than that and
    // overLimit says so.
    static QStringList collectFiles(const QStringList& paths, int limit = -1, bool* overLimit = nullptr);

    // The panel that loading with a dialog reports to; none shows nothing and never cancels.
    static void setProgressPanel(QMProgressPanel* panel);
    static QMProgressPanel* currentProgressPanel() { return progressPanel(); }
    // Drops the process's cache of loaded pictures and every registered album pool; textures
    // still held by pools stay until those go. Needs the share group current.
    static void releaseCachedTextures();
    // The cached texture under a key (a file path), if any.
    static std::shared_ptr<QMTexture> cachedTextureForKey(const QString& key);
    // The files the last loading of file names could not read, each "path: reason". Main thread.
    static QStringList& lastLoadFailures();

private:
    using TextureCache = QHash<QString, std::shared_ptr<QMTexture>>;
    // Process-wide: a picture once loaded at a size is not decoded again until the last session
    // releases the cache.
    static TextureCache& loadedImagesDict();
    static QMProgressPanel*& progressPanel();

    // One picture to read: where its texture is cached and the file it comes from.
    struct PictureEntry {
        QString cacheKey;
        QString path;
    };
    // Reads the entries in order into the pool, decoding uncached images ahead on other threads
    // (an entry repeated in a shared pool is decoded once and found in the cache the second time).
    // onUnreadable(i) says whether reading goes on after entry i could not be read; onAdded(i)
    // follows every picture taken. False when the reading ended early, by that or the panel.
    bool loadPictures(const std::vector<PictureEntry>& entries, bool usePrivateTextures,
        QMProgressPanel* panel, const std::function<bool(int)>& onUnreadable,
        const std::function<void(int)>& onAdded);

    QMObjectTexture* nextMovie(const QMObjectTexture* current) const;
    QMObjectTexture* randomMovie(const QMObjectTexture* current) const;

    QStringList m_albumPhotoKeys;
    QString m_albumNameX;
    QString m_directory;
    int m_textureSize = 128;
    bool m_pictures = true; // false: its textures know only their sizes
    std::vector<std::shared_ptr<QMTexture>> m_textureObjects;
};
