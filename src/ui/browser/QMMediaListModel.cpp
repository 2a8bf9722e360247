/*
 * Presents one table of the media controller as a flat Qt list model. No rows are cached here:
 * counts, titles, icons and drag payloads are asked of the controller each time, so after its
 * lists change reload() must run for attached views to notice. The controller is held by reference
 * and has to outlive the model.
 */
#include "ui/browser/QMMediaListModel.h"

#include "foundation/PasteboardTypes.h"
#include "ui/browser/QMMediaIcons.h"
#include "ui/platform/QMMimeDataPasteboard.h"

#include <QMimeData>

#include <algorithm>

QMMediaListModel::QMMediaListModel(
    QMMediaController& controller, QMMediaController::Table table, QObject* parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
    , m_table(table)
{
}

void QMMediaListModel::reload()
{
    // The empty reset makes views discard their indexes and selection and read the rows afresh.
    beginResetModel();
    endResetModel();
}

int QMMediaListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : m_controller.numberOfRowsInTableView(m_table);
}

QVariant QMMediaListModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before the list shrank yields an empty value rather than a lookup past
    // the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool albums = m_table == QMMediaController::Table::albums;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return albums ? m_controller.albumTitleAtRow(index.row())
                      : QMMediaController::lightCameraEntry(index.row()).title;
    case Qt::DecorationRole:
        return qmMediaIcon(albums ? m_controller.albumIconAtRow(index.row())
                                  : QMMediaController::lightCameraEntry(index.row()).icon);
    default:
        return {};
    }
}

Qt::ItemFlags QMMediaListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList QMMediaListModel::mimeTypes() const
{
    if (m_table == QMMediaController::Table::albums)
        return { PasteboardTypes::mimeType(PasteboardTypes::iPhotoAlbum) };
    return { PasteboardTypes::mimeType(PasteboardTypes::light),
        PasteboardTypes::mimeType(PasteboardTypes::camera),
        PasteboardTypes::mimeType(PasteboardTypes::demo) };
}

QMimeData* QMMediaListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid())
            rows.append(index.row());
    // The first row of the drag is the one listed first.
    std::sort(rows.begin(), rows.end());
    auto data = std::make_unique<QMimeData>();
    QMMimeDataPasteboard pasteboard(*data);
    // When the controller declines the rows, the unique_ptr frees the data and the null result
    // means no drag starts.
    if (!m_controller.writeRows(m_table, rows, pasteboard))
        return nullptr;
    // The caller takes ownership.
    return data.release();
}
