/*
 * Keeps a folder tree that reads the disk only where someone looks. A root holds its full path; an
 * item below it holds just its name, its parent and its place among its siblings, and fullPath()
 * puts the path together by climbing to the root. Asking an item for its number of children, or
 * for a child at an index from 0 up, lists its folder once, and later answers come from that list.
 * Parents own their children, so a pointer to a child is good for as long as the root lives.
 */
#include "document/FileSystemItem.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Endings of folders that the desktop opens as a whole.
const QSet<QString>& packageSuffixes()
{
    // Kept in lower case without the dot, because isPackage() looks up the lower-cased suffix.
    static const QSet<QString> suffixes { QStringLiteral("app"), QStringLiteral("appdir"),
        QStringLiteral("bundle"), QStringLiteral("framework"), QStringLiteral("plugin"),
        QStringLiteral("kext"), QStringLiteral("pkg"), QStringLiteral("mpkg"), QStringLiteral("prefpane"),
        QStringLiteral("qlgenerator"), QStringLiteral("mdimporter"), QStringLiteral("saver"),
        QStringLiteral("wdgt"), QStringLiteral("rtfd"), QStringLiteral("xcodeproj"),
        QStringLiteral("photoslibrary"), QStringLiteral("photolibrary"), QStringLiteral("fcpbundle"),
        QStringLiteral("band"), QStringLiteral("logicx"), QStringLiteral("key"), QStringLiteral("pages"),
        QStringLiteral("numbers") };
    return suffixes;
}

} // namespace

FileSystemItem& FileSystemItem::rootItem()
{
    // Lives as long as the program: windows keep pointers into it.
    static FileSystemItem* root = new FileSystemItem(QDir::homePath());
    return *root;
}

FileSystemItem::FileSystemItem(const QString& folder)
    : FileSystemItem(lastPathComponent(folder), nullptr, QFileInfo(folder).isDir(), 0)
{
    m_rootPath = QDir::cleanPath(folder);
}

QString FileSystemItem::lastPathComponent(const QString& path)
{
    // Cleaning drops a closing slash, which would leave an empty file name: "/data/Pictures/"
    // gives "Pictures". For "/" the name is still empty, and the path itself is returned.
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? QDir::cleanPath(path) : name;
}

FileSystemItem::FileSystemItem(const QString& name, FileSystemItem* parent, bool isFolder, int indexInParent)
    : m_relativePath(name)
    , m_parent(parent)
    , m_isFolder(isFolder)
    , m_indexInParent(indexInParent)
{
}

QString FileSystemItem::fullPath() const
{
    if (!m_parent)
        return m_rootPath;
    // Climbs recursively to the root. A root of "/" already ends in a slash, so its child "usr"
    // becomes "/usr" and not "//usr".
    const QString parentPath = m_parent->fullPath();
    return parentPath.endsWith(QLatin1Char('/')) ? parentPath + m_relativePath
                                                 : parentPath + QLatin1Char('/') + m_relativePath;
}

bool FileSystemItem::isPackage(const QFileInfo& info)
{
    if (!info.isDir())
        return false;
    // A folder named "Talk.KEY" has the suffix "KEY" and matches "key".
    if (packageSuffixes().contains(info.suffix().toLower()))
        return true;
    // Catches folders laid out as a bundle whose ending is not in the set.
    return QFileInfo::exists(info.filePath() + QStringLiteral("/Contents/Info.plist"));
}

void FileSystemItem::readChildren()
{
    // Set before anything can return, so an empty or vanished folder is not listed again at each
    // request.
    m_childrenRead = true;
    const QString path = fullPath();
    // The folder may have gone since its parent was listed; the item then turns into a leaf.
    if (!m_isFolder || !QFileInfo(path).isDir()) {
        m_isFolder = false;
        return;
    }
    // Listed by name as the desktop's file manager shows them, so the tree reads the same on
    // every file system.
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    // An upper bound, since the loop leaves some entries out.
    m_children.reserve(static_cast<size_t>(entries.size()));
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) || isPackage(entry))
            continue;
        // The index is the count of children kept so far, so skipped entries leave no gaps: of
        // "a", ".b" and "c", "c" gets 1.
        m_children.push_back(std::unique_ptr<FileSystemItem>(
            new FileSystemItem(name, this, entry.isDir(), static_cast<int>(m_children.size()))));
    }
}

int FileSystemItem::numberOfChildren()
{
    if (!m_childrenRead)
        readChildren();
    // Tested after reading, which can clear m_isFolder. An empty folder gives 0, a leaf -1.
    return m_isFolder ? static_cast<int>(m_children.size()) : -1;
}

FileSystemItem* FileSystemItem::childAtIndex(int index)
{
    // numberOfChildren() also does the reading, and its -1 for a leaf rejects every index from 0
    // up.
    if (index < 0 || index >= numberOfChildren())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}
