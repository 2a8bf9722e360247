#pragma once
// The Media tab: a source menu over three panes — the photo library's albums with a grid of the
// selected album's thumbnails, the home folder's tree, and the lights, camera and demo photos.
// Rows and folder entries are dragged out onto the timeline; thumbnails are decoded off this
// thread, so a large album never stalls the window. Pictures in the folder tree show thumbnails
// kept in the desktop's thumbnail cache. Without any photo album the pane opens on the folder
// tree at the user's Pictures folder.
#include "document/QMDesktopThumbnailCache.h"
#include "document/QMMediaController.h"
#include "document/QMThumbnailLoader.h"
#include "ui/browser/QMMediaTable.h"

#include <QWidget>

#include <vector>

class FileSystemItem;
class NotificationCenter;
class QComboBox;
class QLabel;
class QListView;
class QStackedWidget;
class QTreeView;
class QMFolderOutlineModel;
class QMIPhotoController;
class QMMediaListModel;

class QMMediaBrowserPane : public QWidget, public QMMediaTableDelegate {
    Q_OBJECT
public:
    // library: whose albums are listed (none: no albums); center: where library changes are
    // relayed (the process's when none); root: the folder tree's root (the home folder when none);
    // thumbnailCache: the folder of the desktop's thumbnail cache (the user's when empty);
    // pictures: the folder shown first when there are no albums (the user's Pictures when empty).
    explicit QMMediaBrowserPane(QMIPhotoController* library, QWidget* parent = nullptr,
        NotificationCenter* center = nullptr, FileSystemItem* root = nullptr,
        const QString& thumbnailCache = {}, const QString& pictures = {});
    ~QMMediaBrowserPane() override;

    QMMediaController& controller() { return m_controller; }
    QMThumbnailLoader& thumbnails() { return m_thumbnails; }
    QMThumbnailLoader& folderThumbnails() { return m_folderThumbnails; }
    const QMDesktopThumbnailCache& desktopThumbnailCache() const { return m_desktopCache; }
    QComboBox* sourcePopUpButton() const { return m_sourcePopUpButton; }
    QStackedWidget* mediaTabView() const { return m_mediaTabView; }
    QListView* albumTableView() const { return m_albumTableView; }
    QMMediaTable* photoTableView() const { return m_photoTableView; }
    QTreeView* fileSystemOutlineView() const { return m_fileSystemOutlineView; }
    QListView* lightCameraTableView() const { return m_lightCameraTableView; }
    QMMediaListModel* albumModel() const { return m_albumModel; }
    QMMediaListModel* lightCameraModel() const { return m_lightCameraModel; }
    QMFolderOutlineModel* folderModel() const { return m_folderModel; }

    // Shows the pane of that source-menu entry (the window's show-media commands).
    void showMediaTabAtIndex(int index);
    // Opens the folder tree down to that folder, selects it and scrolls it to the top; false
    // when it is not inside the tree's root.
    bool revealFolder(const QString& path);

    // QMMediaTableDelegate
    int numberOfItemsInMediaTable(QMMediaTable& table) override;
    QImage mediaTableImageAtIndex(QMMediaTable& table, int index) override;
    void mediaTablePrefetch(QMMediaTable& table, int first, int last) override;

private:
    QWidget* buildAlbumPane();
    void reloadLists(QMMediaController::Reload reason);
    void albumSelectionDidChange();
    // The thumbnail file of a photo of the selected album, looked up once per album.
    const QString& thumbnailPath(int index);

    QMMediaController m_controller;
    QMThumbnailLoader m_thumbnails;
    QMDesktopThumbnailCache m_desktopCache;
    QMThumbnailLoader m_folderThumbnails;
    QComboBox* m_sourcePopUpButton = nullptr;
    QStackedWidget* m_mediaTabView = nullptr;
    QListView* m_albumTableView = nullptr;
    QLabel* m_noAlbumsLabel = nullptr;
    QMMediaTable* m_photoTableView = nullptr;
    QTreeView* m_fileSystemOutlineView = nullptr;
    QListView* m_lightCameraTableView = nullptr;
    QMMediaListModel* m_albumModel = nullptr;
    QMMediaListModel* m_lightCameraModel = nullptr;
    QMFolderOutlineModel* m_folderModel = nullptr;
    std::vector<QString> m_thumbnailPaths; // per photo; empty: none
    std::vector<char> m_thumbnailPathKnown;
    QString m_shownAlbumName;
    bool m_reloading = false;
};
