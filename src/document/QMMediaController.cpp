/*
 * Holds the state behind the media browser's lists and turns dragged rows or items into pasteboard
 * data. Album names are copied from the library at construction and on each relayed refresh, while
 * titles, icons and thumbnails are asked of the library when a row is drawn. The selection is kept
 * as a row number together with a cached name and photo count, which the photo list uses for its
 * size and bounds. Changes to albums or selection end in the reload handler. The folder tree is
 * read straight from the file system items.
 */
#include "document/QMMediaController.h"

#include "document/FileSystemItem.h"
#include "document/QMLibraryRelays.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Pasteboard.h"
#include "foundation/PasteboardTypes.h"
#include "foundation/Settings.h"
#include "media/QMIPhotoController.h"

#include <QUrl>

#include <array>

namespace {

// Built once on first use, then shared by all controllers. The rows are four lights, the camera
// and the demo photos, and lightCameraEntry depends on that order. The array's size is
// numberOfLightCameraRows: an extra entry would not compile, but a missing one would leave a blank
// last row.
const std::array<QMMediaController::LightCameraEntry, QMMediaController::numberOfLightCameraRows>&
lightCameraEntries()
{
    static const std::array<QMMediaController::LightCameraEntry, QMMediaController::numberOfLightCameraRows>
        entries {
            QMMediaController::LightCameraEntry { QStringLiteral("MediaLight"), QStringLiteral("Light 1"),
                PasteboardTypes::light, QStringLiteral("1") },
            QMMediaController::LightCameraEntry { QStringLiteral("MediaLight"), QStringLiteral("Light 2"),
                PasteboardTypes::light, QStringLiteral("2") },
            QMMediaController::LightCameraEntry { QStringLiteral("MediaLight"), QStringLiteral("Light 3"),
                PasteboardTypes::light, QStringLiteral("3") },
            QMMediaController::LightCameraEntry { QStringLiteral("MediaLight"), QStringLiteral("Light 4"),
                PasteboardTypes::light, QStringLiteral("4") },
            QMMediaController::LightCameraEntry { QStringLiteral("MediaCamera"), QStringLiteral("Camera"),
                PasteboardTypes::camera, QStringLiteral("Dummy") },
            QMMediaController::LightCameraEntry { QStringLiteral("MediaDemoPhotos"),
                QStringLiteral("Demo Photos (%1)").arg(QMMediaController::numberOfDemoPhotos),
                PasteboardTypes::demo, QString::number(QMMediaController::numberOfDemoPhotos) },
        };
    return entries;
}

} // namespace

QMMediaController::QMMediaController(
    QMIPhotoController* library, NotificationCenter* center, FileSystemItem* root)
    : m_library(library)
    , m_center(center ? *center : NotificationCenter::defaultCenter())
    , m_root(root ? *root : FileSystemItem::rootItem())
{
    // The setting skips only this first read; a later refresh notification still fills the list.
    // No reload handler can be set yet, so this read calls none.
    if (!Settings::standardSettings().boolForKey(QString::fromLatin1(dontReadAlbumsAtStartupKey)))
        updateIPhotoAlbums();
    m_center.addObserver(this, QString::fromLatin1(QMLibraryRelays::updateIPhotoAlbumsNotification), nullptr,
        [this](const Notification&) { updateIPhotoAlbums(); });
}

QMMediaController::~QMMediaController()
{
    // The observer's lambda captures this, so it has to go before the members do.
    m_center.removeObserver(this);
}

void QMMediaController::updateIPhotoAlbums()
{
    // Without a library the list is empty, so the last branch below, which uses m_library
    // unchecked, cannot be reached.
    m_iPhotoAlbumNames = m_library ? m_library->iPhotoAlbumNames() : QStringList();
    if (m_selectedAlbumRow < 0) {
        m_selectedAlbumName = QString();
        m_selectedAlbumPhotoCount = 0;
    } else if (m_selectedAlbumRow < m_iPhotoAlbumNames.size()) {
        // The selection follows the row, not the name: if row 2 is selected and the new list has
        // another album there, that album becomes the selected one.
        m_selectedAlbumName = m_iPhotoAlbumNames[m_selectedAlbumRow];
        m_selectedAlbumPhotoCount = m_library->iPhotoAlbumNumberOfPhotos(m_selectedAlbumName);
    }
    reload(Reload::albums);
}

void QMMediaController::tableViewSelectionDidChange(int selectedRow)
{
    // Negative rows pass this test and mean no selection; they are all stored as -1.
    if (selectedRow >= m_iPhotoAlbumNames.size())
        return;
    m_selectedAlbumRow = selectedRow < 0 ? -1 : selectedRow;
    if (m_selectedAlbumRow < 0) {
        m_selectedAlbumName = QString();
        m_selectedAlbumPhotoCount = 0;
    } else {
        m_selectedAlbumName = m_iPhotoAlbumNames[m_selectedAlbumRow];
        m_selectedAlbumPhotoCount = m_library ? m_library->iPhotoAlbumNumberOfPhotos(m_selectedAlbumName) : 0;
    }
    reload(Reload::selection);
}

void QMMediaController::reload(Reload reason)
{
    if (m_reloadHandler)
        m_reloadHandler(reason);
}

int QMMediaController::numberOfRowsInTableView(Table table) const
{
    switch (table) {
    case Table::albums:
        return static_cast<int>(m_iPhotoAlbumNames.size());
    case Table::photos:
        // Rounds up so a partly filled last row counts: 7 photos give (7 + 2) / 3 = 3 rows, and 0
        // photos give 2 / 3 = 0.
        return (m_selectedAlbumPhotoCount + photosPerRow - 1) / photosPerRow;
    case Table::lightCamera:
        return numberOfLightCameraRows;
    }
    return 0;
}

QString QMMediaController::albumTitleAtRow(int row) const
{
    if (row < 0 || row >= m_iPhotoAlbumNames.size())
        return {};
    const QString& name = m_iPhotoAlbumNames[row];
    const int count = m_library ? m_library->iPhotoAlbumNumberOfPhotos(name) : 0;
    const QString title = QStringLiteral("%1 (%2)").arg(name).arg(count);
    const std::optional<QString> parent
        = m_library ? m_library->iPhotoParentNameForAlbum(name) : std::nullopt;
    // An album "Rome" with 12 photos under the parent "Trips" reads "Trips/Rome (12)"; without a
    // parent it reads "Rome (12)".
    return parent ? *parent + QLatin1Char('/') + title : title;
}

QString QMMediaController::iconForAlbumType(int albumType)
{
    switch (albumType) {
    case 2:
        return QStringLiteral("MediaRoll");
    case 3:
        return QStringLiteral("MediaMonth");
    case 5:
        return QStringLiteral("MediaSmartAlbum");
    case 7:
        return QStringLiteral("MediaBook");
    case 8:
        return QStringLiteral("MediaFolder");
    default:
        return QStringLiteral("MediaAlbum");
    }
}

QString QMMediaController::albumIconAtRow(int row) const
{
    if (row < 0 || row >= m_iPhotoAlbumNames.size())
        return {};
    return iconForAlbumType(m_library ? m_library->iPhotoAlbumType(m_iPhotoAlbumNames[row]) : 0);
}

std::optional<QString> QMMediaController::thumbnailPathOfPhotoAtIndex(int index) const
{
    // The upper bound also covers the unused cells of the last row: with 7 photos, row 2 column 0
    // is index 6 and valid, while column 1 is index 7 and gives none.
    if (!m_library || index < 0 || index >= m_selectedAlbumPhotoCount)
        return std::nullopt;
    return m_library->thumbnailPathOfPhotoAtIndex(index, m_selectedAlbumName);
}

const QMMediaController::LightCameraEntry& QMMediaController::lightCameraEntry(int row)
{
    const auto& entries = lightCameraEntries();
    // Clamping keeps the index inside the array: row 9 gives the demo photos and row -1 the first
    // light.
    return entries[static_cast<size_t>(std::clamp(row, 0, numberOfLightCameraRows - 1))];
}

bool QMMediaController::writeRows(Table table, const QList<int>& rows, Pasteboard& pasteboard) const
{
    // Only the first row is looked at, so a negative first row refuses the drag even if later rows
    // are valid.
    if (rows.isEmpty() || rows.front() < 0)
        return false;
    const int row = rows.front();
    switch (table) {
    case Table::albums:
        if (row >= m_iPhotoAlbumNames.size())
            return false;
        // Clearing waits until the row is known to be valid, and comes before setData so that no
        // type from an earlier drag stays beside the new one.
        pasteboard.clear();
        pasteboard.setData(
            PasteboardTypes::iPhotoAlbum, PasteboardTypes::encodeText(m_iPhotoAlbumNames[row]));
        return true;
    case Table::lightCamera: {
        // Unlike the album list, a row past the end is not refused here; it is clamped and drags
        // the last entry.
        const LightCameraEntry& entry = lightCameraEntry(row);
        pasteboard.clear();
        pasteboard.setData(entry.type, PasteboardTypes::encodeText(entry.payload));
        return true;
    }
    case Table::photos:
        return false;
    }
    return false;
}

int QMMediaController::outlineNumberOfChildren(FileSystemItem* item) const
{
    return item ? item->numberOfChildren() : 1;
}

FileSystemItem* QMMediaController::outlineChild(int index, FileSystemItem* item) const
{
    // A null item stands for the invisible top, whose single child is the root at index 0,
    // matching the count of 1 from outlineNumberOfChildren.
    if (!item)
        return index == 0 ? &m_root : nullptr;
    return item->childAtIndex(index);
}

bool QMMediaController::outlineIsItemExpandable(const FileSystemItem* item) const
{
    return !item || item->isFolder();
}

QString QMMediaController::outlineObjectValue(const FileSystemItem* item) const
{
    return item ? item->relativePath() : QStringLiteral("/");
}

QByteArray QMMediaController::fileNamesPayload(const QStringList& paths)
{
    QByteArray list;
    for (const QString& path : paths) {
        list += QUrl::fromLocalFile(path).toEncoded();
        list += "\r\n";
    }
    return list;
}

bool QMMediaController::writeItems(const QList<const FileSystemItem*>& items, Pasteboard& pasteboard) const
{
    QStringList paths;
    for (const FileSystemItem* item : items)
        if (item)
            paths.append(item->fullPath());
    // Null items were skipped above, so a list holding nothing else also ends here, before the
    // pasteboard is cleared.
    if (paths.isEmpty())
        return false;
    pasteboard.clear();
    pasteboard.setData(PasteboardTypes::fileNames, fileNamesPayload(paths));
    return true;
}
