#pragma once
// The folder tree of a media controller: the home folder at the top, each folder read when it is
// first opened; a drag carries the full paths of the dragged entries as a file list.
#include <QAbstractItemModel>
#include <QIcon>

class FileSystemItem;
class QMMediaController;

class QMFolderOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    QMFolderOutlineModel(
        QMMediaController& controller, QIcon folderIcon, QIcon fileIcon, QObject* parent = nullptr);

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
    QMMediaController& m_controller;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
};
