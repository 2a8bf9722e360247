#pragma once
// The media browser of one document window, without its widgets: the photo library's albums
// with their icons and titles, the photos of the selected album, the folder tree of the home
// folder, the list of lights, camera and demo photos, and what a drag from each list carries.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FileSystemItem;
class NotificationCenter;
class Pasteboard;
class QMIPhotoController;

class QMMediaController {
public:
    enum class Table { albums, photos, lightCamera };

    // The tags of the source menu's entries: the pane each one shows.
    enum MediaSource { albumSource = 0, folderSource = 1, lightCameraSource = 2 };

    static constexpr const char* dontReadAlbumsAtStartupKey = "DontReadIPhotoAlbumsAtStartup";
    static constexpr int photosPerRow = 3;
    static constexpr int numberOfDemoPhotos = 32;
    static constexpr int numberOfLightCameraRows = 6;

    struct LightCameraEntry {
        QString icon;
        QString title;
        QString type; // the pasteboard type of its drag
        QString payload; // the text the drag carries
    };

    // library: whose albums are shown, none for no library; center: where the application
    // relays library changes (the process's when none); root: the folder tree's root, the shared
    // home-folder item when none. All three must outlive the controller.
    explicit QMMediaController(
        QMIPhotoController* library, NotificationCenter* center = nullptr, FileSystemItem* root = nullptr);
    ~QMMediaController();
    QMMediaController(const QMMediaController&) = delete;
    QMMediaController& operator=(const QMMediaController&) = delete;

    // Why the lists reload: the library's albums were read again, or another album was selected.
    enum class Reload { albums, selection };
    // Called after the album names or the selected album changed, for the lists to reload.
    void setReloadHandler(std::function<void(Reload)> handler) { m_reloadHandler = std::move(handler); }

    // Copies the album names again and takes the selected row's album (a row past the end of
    // the new list leaves the previous one); then the lists reload.
    void updateIPhotoAlbums();
    // The album list's selection (tableViewSelectionDidChange): -1 for none. A row outside the
    // list changes nothing.
    void tableViewSelectionDidChange(int selectedRow);
    int selectedAlbumRow() const { return m_selectedAlbumRow; }

    const QStringList& iPhotoAlbumNames() const { return m_iPhotoAlbumNames; }
    const QString& selectedAlbumName() const { return m_selectedAlbumName; } // null for none
    int selectedAlbumPhotoCount() const { return m_selectedAlbumPhotoCount; }

    int numberOfRowsInTableView(Table table) const;
    // The album list's columns.
    QString albumTitleAtRow(int row) const;
    QString albumIconAtRow(int row) const;
    static QString iconForAlbumType(int albumType);
    // The photo list: the thumbnail of photo `index` of the selected album (row r, column c
    // shows index 3r + c), or none past the album's end or without a thumbnail.
    std::optional<QString> thumbnailPathOfPhotoAtIndex(int index) const;
    // The light and camera list, row 0 to 5; later rows are the demo photos.
    static const LightCameraEntry& lightCameraEntry(int row);

    // A drag of rows out of a list (the first row counts): clears the pasteboard and writes the
    // row's payload. False (the pasteboard untouched) for the photo list or no valid row.
    bool writeRows(Table table, const QList<int>& rows, Pasteboard& pasteboard) const;

    // The folder tree. The invisible top (none) has one child, the root item.
    FileSystemItem& rootItem() const { return m_root; }
    int outlineNumberOfChildren(FileSystemItem* item) const;
    FileSystemItem* outlineChild(int index, FileSystemItem* item) const;
    bool outlineIsItemExpandable(const FileSystemItem* item) const;
    QString outlineObjectValue(const FileSystemItem* item) const;
    // A drag of folder-tree items: their full paths as a file list. False for no items.
    bool writeItems(const QList<const FileSystemItem*>& items, Pasteboard& pasteboard) const;
    // The file list payload of these paths (a URI list, one file URL a line).
    static QByteArray fileNamesPayload(const QStringList& paths);

private:
    void reload(Reload reason);

    QMIPhotoController* m_library;
    NotificationCenter& m_center;
    FileSystemItem& m_root;
    QStringList m_iPhotoAlbumNames;
    QString m_selectedAlbumName;
    int m_selectedAlbumPhotoCount = 0;
    int m_selectedAlbumRow = -1;
    std::function<void(Reload)> m_reloadHandler;
};
