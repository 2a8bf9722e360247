/*
 * Keeps thumbnails as PNG files whose text chunks say which state of which file they were made
 * from. Every lookup goes the same way: the path becomes a URI, the MD5 of the URI becomes a file
 * name, and the entry found there counts only when its texts still match the file. Thumbnails and
 * failure marks share one writing routine, which adds those texts and replaces the entry in one
 * step. The root folder is the only state and stays fixed after construction.
 */
#include "document/QMDesktopThumbnailCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString kUriKey = QStringLiteral("Thumb::URI");
const QString kMTimeKey = QStringLiteral("Thumb::MTime");
const QString kSizeKey = QStringLiteral("Thumb::Size");
// Entries of failed files live in a folder of their program's own name and version.
const QString kFailureFolder = QStringLiteral("fail/quillmere-" QM_VERSION);

// Whole seconds since the epoch in decimal. Storing and checking both go through here, so the two
// texts can be compared as strings.
QString mtimeText(const QFileInfo& info)
{
    return QString::number(info.lastModified().toSecsSinceEpoch());
}

// Whether the stored entry was made from the file as it is now.
bool describes(const QImage& image, const QByteArray& uri, const QFileInfo& info)
{
    if (image.text(kUriKey).toUtf8() != uri || image.text(kMTimeKey) != mtimeText(info))
        return false;
    // The size text is optional: an entry without one passes on URI and time alone, while one that
    // has it must match the byte count exactly.
    const QString size = image.text(kSizeKey);
    return size.isEmpty() || size == QString::number(info.size());
}

QImage readEntry(const QString& file)
{
    // The PNG reader puts the entry's text chunks into the image.
    QImageReader reader(file, "png");
    // A missing or unreadable entry gives a null image, which the callers test before they look at
    // its texts.
    return reader.read();
}

} // namespace

QMDesktopThumbnailCache::QMDesktopThumbnailCache(QString root)
    : m_root(std::move(root))
{
    if (m_root.isEmpty())
        m_root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/thumbnails");
    // Removes a trailing slash and any dot parts, because isInside and the folder walk in store
    // compare paths with this text literally.
    m_root = QDir::cleanPath(m_root);
}

QMDesktopThumbnailCache::Size QMDesktopThumbnailCache::sizeFor(int side)
{
    // Tried in ascending order so that the first match is the smallest: 128 gives normal, 129
    // gives large, and 513 or 5000 falls through to xxLarge.
    for (Size size : { Size::normal, Size::large, Size::xLarge })
        if (side <= int(size))
            return size;
    return Size::xxLarge;
}

QString QMDesktopThumbnailCache::folderName(Size size)
{
    switch (size) {
    case Size::normal:
        return QStringLiteral("normal");
    case Size::large:
        return QStringLiteral("large");
    case Size::xLarge:
        return QStringLiteral("x-large");
    case Size::xxLarge:
        break;
    }
    return QStringLiteral("xx-large");
}

QByteArray QMDesktopThumbnailCache::uriOf(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

QString QMDesktopThumbnailCache::thumbnailPath(const QString& path, Size size) const
{
    const QByteArray md5 = QCryptographicHash::hash(uriOf(path), QCryptographicHash::Md5).toHex();
    return m_root + QLatin1Char('/') + folderName(size) + QLatin1Char('/') + QString::fromLatin1(md5)
        + QStringLiteral(".png");
}

QString QMDesktopThumbnailCache::failurePath(const QString& path) const
{
    // No size class takes part in this path, so one mark stands for the file at every size.
    const QByteArray md5 = QCryptographicHash::hash(uriOf(path), QCryptographicHash::Md5).toHex();
    return m_root + QLatin1Char('/') + kFailureFolder + QLatin1Char('/') + QString::fromLatin1(md5)
        + QStringLiteral(".png");
}

bool QMDesktopThumbnailCache::isInside(const QString& path) const
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps a sibling out: with the root /c/thumbnails, /c/thumbnails-old/a.png
    // does not count as inside.
    return absolute.startsWith(m_root + QLatin1Char('/'));
}

QImage QMDesktopThumbnailCache::read(const QString& path, Size size) const
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QImage image = readEntry(thumbnailPath(path, size));
    return !image.isNull() && describes(image, uriOf(path), info) ? image : QImage();
}

bool QMDesktopThumbnailCache::hasFailed(const QString& path) const
{
    const QFileInfo info(path);
    const QImage image = readEntry(failurePath(path));
    return !image.isNull() && describes(image, uriOf(path), info);
}

bool QMDesktopThumbnailCache::write(const QString& path, Size size, const QImage& image) const
{
    if (image.isNull())
        return false;
    const int side = int(size);
    // Either side may trigger the fitting, and the proportions are kept: 4000 x 3000 in the class
    // large becomes 256 x 192. A smaller image is stored as it is, never enlarged.
    QImage fitted = image.width() > side || image.height() > side
        ? image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    return store(thumbnailPath(path, size), path, std::move(fitted));
}

bool QMDesktopThumbnailCache::writeFailure(const QString& path) const
{
    // The single transparent pixel only gives the PNG a picture to hold; what hasFailed checks are
    // the texts that store adds.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return store(failurePath(path), path, std::move(mark));
}

bool QMDesktopThumbnailCache::store(const QString& target, const QString& path, QImage image) const
{
    const QFileInfo info(path);
    // Refusing the cache's own files keeps a program that browses the cache folder from making
    // thumbnails of thumbnails without end.
    if (!info.isFile() || isInside(path))
        return false;
    const QFileInfo targetInfo(target);
    // The cache is private to its user: folders 0700, files 0600.
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return false;
    // Walks upwards from the entry's folder and stops at the root: for a failure mark that is the
    // program's folder, then "fail", then the root. Folders above the root keep their permissions.
    for (QString folder = targetInfo.absolutePath(); folder.startsWith(m_root);
         folder = QFileInfo(folder).absolutePath()) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (folder == m_root)
            break;
    }
    // The texts must be set before the image is written, since the PNG writer takes its text
    // chunks from the image.
    image.setText(kUriKey, QString::fromUtf8(uriOf(path)));
    image.setText(kMTimeKey, mtimeText(info));
    image.setText(kSizeKey, QString::number(info.size()));
    image.setText(QStringLiteral("Software"), QStringLiteral("Quillmere " QM_VERSION));
    // Written beside its place and renamed over it, so a reader never sees half a thumbnail.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QImageWriter writer(&file, "png");
    // When writing fails, commit is not reached and QSaveFile drops its temporary file, so an
    // earlier entry stays in place.
    if (!writer.write(image) || !file.commit())
        return false;
    return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}
