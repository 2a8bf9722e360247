/*
 * Presents the controller's tree of FileSystemItem objects to Qt's views as one column. An index
 * carries a pointer to its item, so itemOf and indexOf convert between the two without a lookup
 * table, and an item has to live as long as indexes to it are in use. An invalid index becomes a
 * null item, which is how the controller is asked about the top level. For thumbnails,
 * decorationOf asks the loader while a row is painted and notes the item if its picture is still
 * loading; thumbnailReady later finds the item by path and has the row painted again.
 */
#include "ui/browser/QMFolderOutlineModel.h"

#include "document/FileSystemItem.h"
#include "document/QMMediaController.h"
#include "document/QMThumbnailLoader.h"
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

void QMFolderOutlineModel::setThumbnailLoader(QMThumbnailLoader* loader)
{
    // The old loader is disconnected before the two caches are emptied, so none of its signals can
    // reach the model once they hold entries for the new one.
    if (m_thumbnails)
        disconnect(m_thumbnails, nullptr, this, nullptr);
    m_thumbnails = loader;
    m_asked.clear();
    m_icons.clear();
    if (loader)
        connect(loader, &QMThumbnailLoader::thumbnailReady, this,
            [this](const QString& path, bool) { thumbnailReady(path); });
}

QModelIndex QMFolderOutlineModel::indexOf(FileSystemItem* item) const
{
    return item ? createIndex(item->indexInParent(), 0, item) : QModelIndex();
}

void QMFolderOutlineModel::thumbnailReady(const QString& path)
{
    // Taking the entry out means a path nobody waits for, or one reported a second time, is
    // ignored.
    FileSystemItem* item = m_asked.take(path);
    if (!item)
        return;
    const QImage image = m_thumbnails->thumbnail(path);
    if (!image.isNull())
        m_icons.insert(item, QIcon(QPixmap::fromImage(image)));
    // The row is announced as changed even when the image is null; decorationOf then falls back to
    // the file icon.
    const QModelIndex index = indexOf(item);
    emit dataChanged(index, index, { Qt::DecorationRole });
}

QVariant QMFolderOutlineModel::decorationOf(const FileSystemItem& item) const
{
    if (item.isFolder())
        return m_folderIcon;
    if (const auto known = m_icons.constFind(&item); known != m_icons.constEnd())
        return *known;
    if (m_thumbnails && QMThumbnailLoader::makesThumbnailOf(item.relativePath())) {
        const QString path = item.fullPath();
        const QImage image = m_thumbnails->thumbnail(path);
        if (!image.isNull())
            return m_icons.insert(&item, QIcon(QPixmap::fromImage(image))).value();
        // Only a path still loading is noted, since for any other state there is no later result
        // to wait for. The const_cast is needed because indexOf takes a non-const item.
        if (m_thumbnails->stateOf(path) == QMThumbnailLoader::State::loading)
            m_asked.insert(path, const_cast<FileSystemItem*>(&item));
    }
    return m_fileIcon;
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
    // The row in the new index is the parent's own place among its siblings, not the child's. An
    // item without a parent is the top one and gives an invalid index.
    const FileSystemItem* item = itemOf(index);
    if (!item || !item->parent())
        return {};
    FileSystemItem* parent = item->parent();
    return createIndex(parent->indexInParent(), 0, parent);
}

int QMFolderOutlineModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children. An invalid parent has column -1, passes this
    // test and stands for the top level.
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
        return decorationOf(*item);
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
    // An item that occurs in several indexes is written once, in the order of its first index.
    QList<const FileSystemItem*> items;
    for (const QModelIndex& index : indexes)
        if (const FileSystemItem* item = itemOf(index); item && !items.contains(item))
            items.append(item);
    auto data = std::make_unique<QMimeData>();
    QMMimeDataPasteboard pasteboard(*data);
    // If nothing could be written, the unique_ptr frees the data and the null result keeps the
    // view from starting a drag. Otherwise the caller takes ownership.
    if (!m_controller.writeItems(items, pasteboard))
        return nullptr;
    return data.release();
}
