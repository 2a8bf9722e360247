#include "ui/browser/QMFolderOutlineModel.h"

#include "document/FileSystemItem.h"
#include "document/QMMediaController.h"
#include "foundation/PasteboardTypes.h"
#include "ui/platform/QMMimeDataPasteboard.h"

#include <QMimeData>

QMFolderOutlineModel::QMFolderOutlineModel(
    QMMediaController& controller, QIcon folderIcon, QIcon fileIcon, QObject* parent)
    : QAbstractItemModel(parent)
    , m_controller(controller)
    , m_folderIcon(std::move(folderIcon))
    , m_fileIcon(std::move(fileIcon))
{
}

FileSystemItem* QMFolderOutlineModel::itemOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<FileSystemItem*>(index.internalPointer()) : nullptr;
}

QModelIndex QMFolderOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    FileSystemItem* child = m_controller.outlineChild(row, itemOf(parent));
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex QMFolderOutlineModel::parent(const QModelIndex& index) const
{
    const FileSystemItem* item = itemOf(index);
    if (!item || !item->parent())
        return {};
    FileSystemItem* parent = item->parent();
    return createIndex(parent->indexInParent(), 0, parent);
}

int QMFolderOutlineModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return std::max(0, m_controller.outlineNumberOfChildren(itemOf(parent)));
}

int QMFolderOutlineModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool QMFolderOutlineModel::hasChildren(const QModelIndex& parent) const
{
    // Answered without reading the folder, so showing a folder does not list its sub-folders.
    return parent.column() <= 0 && m_controller.outlineIsItemExpandable(itemOf(parent));
}

QVariant QMFolderOutlineModel::data(const QModelIndex& index, int role) const
{
    const FileSystemItem* item = itemOf(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_controller.outlineObjectValue(item);
    case Qt::ToolTipRole:
        return item->fullPath();
    case Qt::DecorationRole:
        return item->isFolder() ? m_folderIcon : m_fileIcon;
    default:
        return {};
    }
}

Qt::ItemFlags QMFolderOutlineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList QMFolderOutlineModel::mimeTypes() const
{
    return { PasteboardTypes::fileNames };
}

QMimeData* QMFolderOutlineModel::mimeData(const QModelIndexList& indexes) const
{
    QList<const FileSystemItem*> items;
    for (const QModelIndex& index : indexes)
        if (const FileSystemItem* item = itemOf(index); item && !items.contains(item))
            items.append(item);
    auto data = std::make_unique<QMimeData>();
    QMMimeDataPasteboard pasteboard(*data);
    if (!m_controller.writeItems(items, pasteboard))
        return nullptr;
    return data.release();
}
