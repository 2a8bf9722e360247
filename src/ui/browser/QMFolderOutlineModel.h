#pragma once
// The folder tree of a media controller: the home folder at the top, each folder read when it is
// first opened; a drag carries the full paths of the dragged entries as a file list. Pictures and
// movies show their thumbnails once a loader has made them, the file icon until then (and for good
// when the file could not be read).
#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

class FileSystemItem;
class QMMediaController;
class QMThumbnailLoader;

class QMFolderOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    QMFolderOutlineModel(
        QMMediaController& controller, QIcon folderIcon, QIcon fileIcon, QObject* parent = nullptr);

    // Where pictures' thumbnails come from (none: every file shows the file icon); it must outlive
    // the model.
    void setThumbnailLoader(QMThumbnailLoader* loader);
    // The index of an item of the tree, or an invalid one for none.
    QModelIndex indexOf(FileSystemItem* item) const;

    static FileSystemItem* itemOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    QVariant decorationOf(const FileSystemItem& item) const;
    void thumbnailReady(const QString& path);

    QMMediaController& m_controller;
    QMThumbnailLoader* m_thumbnails = nullptr;
    // Pictures whose thumbnails were asked for, by path, to tell their rows when one is made.
    mutable QHash<QString, FileSystemItem*> m_asked;
    mutable QHash<const FileSystemItem*, QIcon> m_icons;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
};
