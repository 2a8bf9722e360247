/*
 * Builds the media browser: a source pop-up above a stack of three pages, for albums with their
 * photos, the folder tree, and lights and camera. The pop-up's entries carry page numbers, and
 * choosing one switches the stack. The pages read from one shared controller, whose reload handler
 * leads to reloadLists; selecting an album goes the other way, through albumSelectionDidChange to
 * the controller. The pane is also the photo table's delegate and answers it from a list of
 * thumbnail paths that reloadLists sizes and thumbnailPath fills on demand. The controller is a
 * member while the views and models are child objects, so the destructor has to take them down in
 * a set order.
 */
#include "ui/browser/QMMediaBrowserPane.h"

#include "document/FileSystemItem.h"
#include "ui/browser/QMFolderOutlineModel.h"
#include "ui/browser/QMMediaListModel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared set-up for the album list and the lights and camera list: entries can be dragged out as
// copies, but the list takes no drops and no editing.
QListView* makeList(const QString& name, QAbstractItemModel* model, QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setAccessibleName(name);
    list->setModel(model);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setDefaultDropAction(Qt::CopyAction);
    list->setIconSize(QSize(24, 24));
    list->setUniformItemSizes(true);
    return list;
}

constexpr int kFolderIconSide = 40;

int thumbnailSide(const QWidget& widget, int side = QMMediaTable::cellSize)
{
    // Converts a side in logical pixels to device pixels, rounding up so the picture is not too
    // small: 40 at a ratio of 1.5 gives 60. A ratio below 1 counts as 1.
    return static_cast<int>(std::ceil(side * std::max(1.0, widget.devicePixelRatioF())));
}

} // namespace

QMMediaBrowserPane::QMMediaBrowserPane(QMIPhotoController* library, QWidget* parent,
    NotificationCenter* center, FileSystemItem* root, const QString& thumbnailCache, const QString& pictures)
    : QWidget(parent)
    , m_controller(library, center, root)
    , m_thumbnails(thumbnailSide(*this))
    , m_desktopCache(thumbnailCache)
    , m_folderThumbnails(thumbnailSide(*this, kFolderIconSide))
{
    m_folderThumbnails.setDesktopCache(&m_desktopCache);
    setAccessibleName(QStringLiteral("Media"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    m_sourcePopUpButton = new QComboBox(this);
    m_sourcePopUpButton->setAccessibleName(QStringLiteral("Source"));
    m_sourcePopUpButton->setToolTip(QStringLiteral("What the media browser lists"));
    // The source's value travels as the entry's data, so the order of the entries need not match
    // the order of the pages.
    m_sourcePopUpButton->addItem(QStringLiteral("Photo Albums"), int(QMMediaController::albumSource));
    m_sourcePopUpButton->addItem(QStringLiteral("Folders"), int(QMMediaController::folderSource));
    m_sourcePopUpButton->addItem(
        QStringLiteral("Lights, Camera and Demo Photos"), int(QMMediaController::lightCameraSource));
    layout->addWidget(m_sourcePopUpButton);

    m_mediaTabView = new QStackedWidget(this);
    m_mediaTabView->setAccessibleName(QStringLiteral("Media sources"));
    layout->addWidget(m_mediaTabView, 1);

    // The source's value is used as the page index here and for the two pages below.
    // QStackedWidget appends a page whose index is past the end, so the pages have to go in by
    // ascending value.
    m_mediaTabView->insertWidget(QMMediaController::albumSource, buildAlbumPane());

    m_folderModel = new QMFolderOutlineModel(m_controller, style()->standardIcon(QStyle::SP_DirIcon),
        style()->standardIcon(QStyle::SP_FileIcon), this);
    m_fileSystemOutlineView = new QTreeView(m_mediaTabView);
    m_fileSystemOutlineView->setAccessibleName(QStringLiteral("Folders"));
    m_fileSystemOutlineView->setHeaderHidden(true);
    m_fileSystemOutlineView->setModel(m_folderModel);
    m_fileSystemOutlineView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileSystemOutlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fileSystemOutlineView->setDragEnabled(true);
    m_fileSystemOutlineView->setDragDropMode(QAbstractItemView::DragOnly);
    m_fileSystemOutlineView->setDefaultDropAction(Qt::CopyAction);
    m_fileSystemOutlineView->setUniformRowHeights(true);
    m_fileSystemOutlineView->setIconSize(QSize(kFolderIconSide, kFolderIconSide));
    m_folderModel->setThumbnailLoader(&m_folderThumbnails);
    // The home folder shows its entries from the start.
    m_fileSystemOutlineView->expand(m_folderModel->index(0, 0));
    m_mediaTabView->insertWidget(QMMediaController::folderSource, m_fileSystemOutlineView);

    m_lightCameraModel = new QMMediaListModel(m_controller, QMMediaController::Table::lightCamera, this);
    m_lightCameraTableView
        = makeList(QStringLiteral("Lights and camera"), m_lightCameraModel, m_mediaTabView);
    m_lightCameraTableView->setIconSize(QSize(32, 32));
    m_mediaTabView->insertWidget(QMMediaController::lightCameraSource, m_lightCameraTableView);

    connect(m_sourcePopUpButton, &QComboBox::currentIndexChanged, this,
        [this](int entry) { m_mediaTabView->setCurrentIndex(m_sourcePopUpButton->itemData(entry).toInt()); });
    // The signal names a path, not a cell, so the visible part of the table is repainted and asks
    // for its images again.
    connect(&m_thumbnails, &QMThumbnailLoader::thumbnailReady, this,
        [this](const QString&, bool) { m_photoTableView->viewport()->update(); });

    // Set only now because reloadLists uses the album model, the label and the photo table, which
    // must exist by then. The direct call after it does the first fill.
    m_controller.setReloadHandler([this](QMMediaController::Reload reason) { reloadLists(reason); });
    reloadLists(QMMediaController::Reload::albums);

    // Without albums the photo pane would be empty: the user's pictures are more use.
    if (m_albumModel->rowCount() == 0) {
        showMediaTabAtIndex(QMMediaController::folderSource);
        // A folder given by the caller goes before the system's pictures folder. If it is missing
        // or lies outside the tree, the folder page is still shown, only without a selection.
        const QString folder = pictures.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
            : pictures;
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            revealFolder(folder);
    }
}

// Walks down from the root one path part at a time, expanding as it goes. With the root at
// /home/u, the path /home/u/Pictures/Trip gives the parts Pictures and Trip. If a part is not
// found, the result is false, the folders opened so far stay open and the current entry is
// unchanged.
bool QMMediaBrowserPane::revealFolder(const QString& path)
{
    FileSystemItem* item = &m_controller.rootItem();
    const QString rootPath = QDir::cleanPath(item->fullPath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The slash is added so that a sibling such as /home/user2 does not pass as lying inside
    // /home/user.
    if (target != rootPath && !target.startsWith(rootPath + QLatin1Char('/')))
        return false;
    const QStringList parts = target.mid(rootPath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    m_fileSystemOutlineView->expand(m_folderModel->indexOf(item));
    for (const QString& part : parts) {
        FileSystemItem* next = nullptr;
        // Names are compared exactly, upper and lower case included, and the search stops at the
        // first match.
        for (int i = 0, n = item->numberOfChildren(); i < n && !next; ++i)
            if (FileSystemItem* child = item->childAtIndex(i); child && child->relativePath() == part)
                next = child;
        if (!next)
            return false;
        item = next;
        m_fileSystemOutlineView->expand(m_folderModel->indexOf(item));
    }
    const QModelIndex index = m_folderModel->indexOf(item);
    m_fileSystemOutlineView->setCurrentIndex(index);
    // Placed at the top, the entry leaves the rest of the view for what it contains.
    m_fileSystemOutlineView->scrollTo(index, QAbstractItemView::PositionAtTop);
    return true;
}

QMMediaBrowserPane::~QMMediaBrowserPane()
{
    // The handler captures this pane and the photo table holds it as delegate, so both ties are
    // cut before any widget is deleted.
    m_controller.setReloadHandler({});
    m_photoTableView->setDelegate(nullptr);
    // The views and models use the controller, which goes before the children would.
    delete m_mediaTabView;
    // The models go after the views that show them. Deleting them here also removes them from the
    // pane's children, so QObject does not delete them again.
    delete m_albumModel;
    delete m_lightCameraModel;
    delete m_folderModel;
}

QWidget* QMMediaBrowserPane::buildAlbumPane()
{
    auto* split = new QSplitter(Qt::Vertical, m_mediaTabView);
    split->setAccessibleName(QStringLiteral("Photo albums"));
    split->setChildrenCollapsible(false);

    auto* top = new QWidget(split);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    m_albumModel = new QMMediaListModel(m_controller, QMMediaController::Table::albums, this);
    m_albumTableView = makeList(QStringLiteral("Albums"), m_albumModel, top);
    topLayout->addWidget(m_albumTableView, 1);
    m_noAlbumsLabel = new QLabel(QStringLiteral("No photo albums were found."), top);
    m_noAlbumsLabel->setAccessibleName(QStringLiteral("No photo albums"));
    m_noAlbumsLabel->setAlignment(Qt::AlignCenter);
    m_noAlbumsLabel->setEnabled(false);
    topLayout->addWidget(m_noAlbumsLabel);
    // The selection model came with the setModel call in makeList. Setting another model on the
    // list would replace it and lose this connection.
    connect(m_albumTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { albumSelectionDidChange(); });

    m_photoTableView = new QMMediaTable(split);
    m_photoTableView->setAccessibleName(QStringLiteral("Photos"));
    m_photoTableView->setDelegate(this);
    // Both widgets already have the splitter as parent; adding them again settles the order,
    // albums at index 0 and photos at 1, which the stretch factors rely on. Of 100 extra pixels in
    // height, 40 go to the albums and 60 to the photos.
    split->addWidget(top);
    split->addWidget(m_photoTableView);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    return split;
}

void QMMediaBrowserPane::showMediaTabAtIndex(int index)
{
    // Goes through the pop-up rather than the stack, so the entry shown and the page always agree.
    // An index without an entry changes nothing.
    const int entry = m_sourcePopUpButton->findData(index);
    if (entry >= 0)
        m_sourcePopUpButton->setCurrentIndex(entry);
}

void QMMediaBrowserPane::albumSelectionDidChange()
{
    // Selection changes made by reloadLists itself are not choices of the user and must not go
    // back to the controller.
    if (m_reloading)
        return;
    const QModelIndexList selected = m_albumTableView->selectionModel()->selectedRows();
    m_controller.tableViewSelectionDidChange(selected.isEmpty() ? -1 : selected.front().row());
}

void QMMediaBrowserPane::reloadLists(QMMediaController::Reload reason)
{
    // Stays set while the model reloads and the row is selected again, since both can change the
    // selection.
    m_reloading = true;
    if (reason == QMMediaController::Reload::albums) {
        m_albumModel->reload();
        const int row = m_controller.selectedAlbumRow();
        // The controller's row is checked against the list just read, so no row outside it is
        // selected.
        if (row >= 0 && row < m_albumModel->rowCount())
            m_albumTableView->setCurrentIndex(m_albumModel->index(row));
        // Pictures may have changed with the library.
        m_thumbnails.clear();
    } else {
        // For other reasons the album list is left as it is, and requests still pending for the
        // photos shown before are dropped.
        m_thumbnails.cancelPending();
    }
    m_reloading = false;
    m_noAlbumsLabel->setVisible(m_albumModel->rowCount() == 0);
    // The path lists get their new size before reloadData, because the table's item count is taken
    // from them. A negative count becomes zero.
    const size_t count = static_cast<size_t>(std::max(0, m_controller.selectedAlbumPhotoCount()));
    m_thumbnailPaths.assign(count, QString());
    m_thumbnailPathKnown.assign(count, 0);
    m_photoTableView->reloadData();
    // Another album starts at its top; the same album read again stays where it was scrolled.
    if (m_controller.selectedAlbumName() != m_shownAlbumName) {
        m_shownAlbumName = m_controller.selectedAlbumName();
        m_photoTableView->verticalScrollBar()->setValue(0);
    }
    m_photoTableView->setAccessibleDescription(m_controller.selectedAlbumName().isNull()
            ? QStringLiteral("No album selected")
            : QStringLiteral("%1: %2 photos").arg(m_controller.selectedAlbumName()).arg(count));
}

// Looks a path up on first use and keeps it until the next reloadLists, which also ends the life
// of the returned reference. An index out of range gives an empty string.
const QString& QMMediaBrowserPane::thumbnailPath(int index)
{
    static const QString none;
    if (index < 0 || static_cast<size_t>(index) >= m_thumbnailPaths.size())
        return none;
    const auto i = static_cast<size_t>(index);
    if (!m_thumbnailPathKnown[i]) {
        // The flag is kept apart from the path, so a photo without a thumbnail path, stored as an
        // empty string, is not looked up again at each repaint.
        m_thumbnailPathKnown[i] = 1;
        m_thumbnailPaths[i] = m_controller.thumbnailPathOfPhotoAtIndex(index).value_or(QString());
    }
    return m_thumbnailPaths[i];
}

int QMMediaBrowserPane::numberOfItemsInMediaTable(QMMediaTable&)
{
    return static_cast<int>(m_thumbnailPaths.size());
}

QImage QMMediaBrowserPane::mediaTableImageAtIndex(QMMediaTable&, int index)
{
    const QString& path = thumbnailPath(index);
    return path.isEmpty() ? QImage() : m_thumbnails.thumbnail(path);
}

void QMMediaBrowserPane::mediaTablePrefetch(QMMediaTable&, int first, int last)
{
    // The last index is included. Indexes outside the album yield an empty path and are skipped,
    // so the table may ask beyond either end.
    for (int index = first; index <= last; ++index)
        if (const QString& path = thumbnailPath(index); !path.isEmpty())
            m_thumbnails.prefetch(path);
}
