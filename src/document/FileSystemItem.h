#pragma once
// One entry of the media browser's folder tree: a file or folder below the user's home folder,
// whose children are read on first request and kept. Hidden entries and packages are left out.
#include <QString>

#include <memory>
#include <vector>

class QFileInfo;

class FileSystemItem {
public:
    // The shared root: the user's home folder.
    static FileSystemItem& rootItem();

    // A root for the folder at this full path; its relative path is the folder's own name.
    explicit FileSystemItem(const QString& folder);
    FileSystemItem(const FileSystemItem&) = delete;
    FileSystemItem& operator=(const FileSystemItem&) = delete;

    const QString& relativePath() const { return m_relativePath; }
    FileSystemItem* parent() const { return m_parent; }
    int indexInParent() const { return m_indexInParent; } // 0 for a root
    QString fullPath() const;

    // -1 for a leaf (anything that is not a folder); lists the folder on first request.
    int numberOfChildren();
    FileSystemItem* childAtIndex(int index);
    // Whether it is a folder, answered without listing it.
    bool isFolder() const { return m_isFolder; }

    // Folders the desktop shows as one document or program rather than as a folder: application
    // and plug-in bundles, document packages, and any folder laid out as a bundle.
    static bool isPackage(const QFileInfo& info);

private:
    FileSystemItem(const QString& name, FileSystemItem* parent, bool isFolder, int indexInParent);
    void readChildren();
    // The name a folder is shown by: its last path component ("/" for the file system's root).
    static QString lastPathComponent(const QString& path);

    QString m_relativePath;
    QString m_rootPath; // a root's full path
    FileSystemItem* m_parent;
    bool m_isFolder;
    int m_indexInParent;
    bool m_childrenRead = false;
    std::vector<std::unique_ptr<FileSystemItem>> m_children;
};
