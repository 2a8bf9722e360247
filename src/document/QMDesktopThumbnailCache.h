#pragma once
// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails), as file managers and image
// viewers use it: a PNG per file, named by the MD5 of the file's URI, that carries the URI and the
// file's modification time so a stale one is recognised. Files that could not be read get an
// entry under "fail" so they are not tried again until they change. Safe on any thread.
#include <QImage>
#include <QString>

class QMDesktopThumbnailCache {
public:
    // The cache's size classes: the longest side of their thumbnails.
    enum class Size { normal = 128, large = 256, xLarge = 512, xxLarge = 1024 };

    // root: the cache folder; empty for the user's ($XDG_CACHE_HOME/thumbnails, by default
    // ~/.cache/thumbnails).
    explicit QMDesktopThumbnailCache(QString root = {});

    const QString& root() const { return m_root; }
    // The smallest class whose thumbnails are at least side pixels (the largest beyond).
    static Size sizeFor(int side);
    static QString folderName(Size size);
    // The file:// URI the cache names a file by, and the thumbnail file of that URI.
    static QByteArray uriOf(const QString& path);
    QString thumbnailPath(const QString& path, Size size) const;
    QString failurePath(const QString& path) const;

    // The stored thumbnail when it was made from the file as it is now; else a null image.
    QImage read(const QString& path, Size size) const;
    // Stores a thumbnail of the file's present state (an image larger than the class is fitted
    // into it first). False when it could not be written or the file is the cache's own.
    bool write(const QString& path, Size size, const QImage& image) const;
    // Notes that the file, as it is now, could not be made into a thumbnail; hasFailed answers
    // true until the file changes.
    bool writeFailure(const QString& path) const;
    bool hasFailed(const QString& path) const;

private:
    bool isInside(const QString& path) const;
    bool store(const QString& target, const QString& path, QImage image) const;

    QString m_root;
};
