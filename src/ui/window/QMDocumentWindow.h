#pragma once
// One project's window: the scene above (the 3-D view with its controls, the tab view with the
// media, library and inspector panes, and the workspace drawer with the top and left views) and
// the timeline below, split within fixed limits; the floating camera panel; the File menu with
// its enabling rules, printing, export, sending the project, full-screen playback, the Edit menu
// of the timeline and its keys.
#include "foundation/Dictionary.h"
#include "rendering/QMOpenGLView.h"
#include "ui/window/QMCameraPanelModel.h"
#include "ui/window/QMTimeLinePaneChoice.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class AlertPresenter;
class QAction;
class QCheckBox;
class QFileDialog;
class QUrl;
class QLabel;
class QTimer;
class QMenu;
class QMenuBar;
class QPropertyAnimation;
class QPushButton;
class QSlider;
class QSplitter;
class QTabWidget;
class QToolButton;
class QMCameraPanel;
class QMDocument;
class QMBehaviorPreview;
class QMDocumentHandle;
class QMFrameProducer;
class QMSendToWebPageDialog;
class QMTimeLineEditActions;
class SystemClock;
class QMAutosave;
class QMMemoryButton;
class QTimer;
class QMOpenGLViewWidget;
class QMProgressPanel;
class QMTimeLineController;
class QMTimeLineDisplayOptions;
class QMTimeLineView;

// What the program does for all windows: new documents, opening files, the recent list, and the
// hooks of the application menu and Help.
struct QMWindowHooks {
    std::function<void()> newDocument;
    // A new, empty document's window (for a show made while this window holds one).
    std::function<class QMDocumentWindow*()> newDocumentWindow;
    std::function<void()> openDocument;
    std::function<void(const QString&)> openFile;
    std::function<QStringList()> recentFiles;
    std::function<void()> clearRecentFiles;
    std::function<void(const QString&)> noteRecentFile;
    std::function<void()> showPreferences;
    std::function<void(QMenu&)> fillHelpMenu;
    std::function<void()> quit;
    // The albums of the photo library, for the track headers' album menu.
    std::function<QStringList()> albumNames;
    // Reads the photo library again, for an album list that is out of date.
    std::function<void()> updateAlbums;
    // Drops every composition renderer and composer and has every document draw them anew;
    // offered while compositions are available.
    std::function<bool()> compositionsAvailable;
    std::function<void()> updateQuartzComposers;
};

class QMDocumentWindow : public QMainWindow, public QMOpenGLViewDelegate {
    Q_OBJECT
public:
    // The view exists first, so the document made for this window can draw into it.
    QMDocumentWindow(
        AlertPresenter& alerts, QMProgressPanel& progress, QMWindowHooks hooks, QWidget* parent = nullptr);
    ~QMDocumentWindow() override;

    QMOpenGLView& openGLView();
    QMOpenGLViewWidget* openGLViewWidget() const { return m_openGLView; }
    // The window's set-up once its document exists (windowControllerDidLoadNib), then the
    // stored geometry. filePath: where it was read from, or empty for a new document.
    void setDocument(std::unique_ptr<QMDocumentHandle> handle, const QString& filePath);
    QMDocument* document() const;
    QMTimeLineController* timeLineController() const;
    // The same timeline for the parts that only show it or switch what it shows.
    const QMTimeLineView* timeLineView() const;
    QMTimeLineDisplayOptions* timeLineDisplayOptions() const;
    const QString& filePath() const { return m_filePath; }

    // --- File commands (Part of the File menu) ---
    bool saveDocument();
    bool saveDocumentAs(const QString& path = {}); // asks for a path when none is given
    void revertDocumentToSaved();
    void exportMovie();
    void printDocument();
    // Menu enabling: Save and Revert with a file, Save As with at least one item.
    void validateMenuItems();
    QAction* saveAction() const { return m_saveAction; }
    QAction* saveAsAction() const { return m_saveAsAction; }
    QAction* revertAction() const { return m_revertAction; }
    QAction* exportAction() const { return m_exportAction; }
    // "Send Project…": saves first when edited (after asking), then the send panel.
    void sendProjectToDemoWebPage();
    QAction* sendProjectAction() const { return m_sendProjectAction; }
    QMSendToWebPageDialog* sendToWebPagePanel() const { return m_sendPanel; }

    // "New Show from Photos…": the dialogue, then the show in this window when its timeline is
    // empty, else in a new one; one undo step. The dialogue is handed to the hook first when set
    // (tests fill it and choose).
    void newShowFromPhotos();
    QAction* newShowAction() const { return m_newShowAction; }
    void setNewShowDialogueHook(std::function<bool(class QMNewShowDialog&)> hook)
    {
        m_newShowHook = std::move(hook);
    }
    // Puts a made show into this window's document as one undo step; false (after an alert) when refused.
    bool takeShow(const Dictionary& show);
    // The first screen of an empty window: what to start with.
    QWidget* startPanel() const { return m_startPanel; }

    // --- Edit menu (the timeline's commands) ---
    QMTimeLineEditActions* editActions() const { return m_editActions; }
    QMenu* editMenu() const { return m_editMenu; }
    QMenu* viewMenu() const { return m_viewMenu; }
    // The playback readout at the menu bar's corner, shown while the View menu's switch is on.
    QLabel* playbackReadout() const { return m_playbackReadout; }
    void updatePlaybackReadout();
    QMTimeLinePaneWidget* timeLinePane() const { return m_timeLinePane; }

    // --- Playback ---
    void play();
    bool isPlaying() const;
    void playFullScreen();
    // The window itself on the whole screen, or back (F11).
    void toggleWindowFullScreen();
    QAction* windowFullScreenAction() const { return m_windowFullScreenAction; }
    // Help › Keyboard Shortcuts: every key of the menus and of the timeline.
    void showKeyboardShortcuts();
    QAction* keyboardShortcutsAction() const { return m_shortcutsAction; }
    // What the main view draws its frames through while a document is shown.
    QMFrameProducer* frameProducer() const { return m_frameProducer.get(); }

    // Compositions were reset: the tracks drop their cached states and objects, then the scene
    // is computed again at the playhead.
    void resetAllTracks();
    void displayAtPlayhead();

    // --- Camera panel ---
    void showCamera(bool on);
    void takeCameraValueFromPanel(int tag, float value);
    void selector3DDidChange(float x, float y, float z);
    QMCameraPanel* cameraPanel() const { return m_cameraPanel; }

    // --- Drawer ---
    void toggleWorkspaceDrawer();
    void setDrawerOpen(bool open, bool animated = true);
    bool isDrawerOpen() const { return m_drawerOpen; }
    QMOpenGLViewWidget* topOpenGLView() const { return m_topOpenGLView; }
    QMOpenGLViewWidget* leftOpenGLView() const { return m_leftOpenGLView; }

    QSplitter* splitView() const { return m_splitView; }
    QTabWidget* tabView() const { return m_tabView; }
    void showMediaTab() { showTab(0); }
    void showAnimationTab() { showTab(1); }
    void showInspectorTab() { showTab(2); }

    // "Untitled" for a new document, else its file's name without the ending.
    QString projectTitle() const;
    // Lets a test or tool drive the Save As dialogue before it runs.
    void setSaveDialogueHook(std::function<void(QFileDialog&)> hook) { m_saveDialogueHook = std::move(hook); }

    // Export and full screen are driven by tests and tools through these.
    void setExportDialogueHook(std::function<void(class QMExportFileDialog&)> hook)
    {
        m_exportHook = std::move(hook);
    }
    // How the export's closing message opens the folder and the movie.
    void setExportOpener(std::function<bool(const QUrl&)> open) { m_exportOpener = std::move(open); }

    // A document recovered from an autosave: it belongs to the file (empty: never saved), shows
    // as edited, and its own autosave holds it from now on.
    void adoptRecoveredDocument(const QString& originalPath);
    QMAutosave* autosave() const { return m_autosave.get(); }
    // Writes the autosave when the document has changes it does not hold yet (the timer's step).
    void autosaveNow();

    // Settings that remember the last closed window for the next one: its frame (as the
    // platform saves a window's geometry), the scene's height and the tabs' width.
    static constexpr const char* kWindowGeometryKey = "DocumentWindowGeometry";
    static constexpr const char* kUpperPaneKey = "DocumentWindowUpperPaneHeight";
    static constexpr const char* kTabWidthKey = "DocumentWindowTabsWidth";
    void rememberWindowState() const;

    // QMOpenGLViewDelegate
    void takeCameraValueFrom(QMOpenGLView& view) override;
    void beginDragging(QMOpenGLView& view) override;

signals:
    void playbackStateChanged(bool playing);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The library and inspector tabs of a session's document.
    void installDocumentPanes();
    void replaceTab(int index, QWidget* pane, const QString& title);
    // One function per menu of the bar, in the bar's order.
    void buildMenus();
    void buildFileMenu(QMenuBar& bar);
    void buildRecentMenu(QMenu& file);
    void buildEditMenu(QMenuBar& bar);
    void buildControlMenu(QMenuBar& bar);
    void buildViewMenu(QMenuBar& bar);
    void buildTrackMenu(QMenuBar& bar);
    void buildWindowMenu(QMenuBar& bar);
    void buildHelpMenu(QMenuBar& bar);
    void installEditMenu();
    void observeCompositionResets();
    QImage sceneImage(bool withBackground);
    // The main view's frame at the playhead into its own buffer (current), for a capture.
    void drawCurrentFrame();
    QWidget* buildScenePane();
    QWidget* buildDrawer();
    QWidget* buildTabView();
    void showTab(int index);
    void updateTitle();
    void applyWindowState();
    // The stored upper pane height, once the split view has its real height.
    void applyUpperHeight();
    // The display switches of the scene and the timeline, once the document is there.
    void installViewMenu();
    void validateViewMenu();
    void storeWindowState();
    void refreshCameraControls();
    bool askToSaveChanges();
    // The Save As dialogue, proposing the project's title with the project ending; empty when
    // cancelled.
    QString askForSavePath();
    void splitterMoved(int position);
    AlertPresenter& alerts() { return m_alerts; }

    AlertPresenter& m_alerts;
    QMProgressPanel& m_progress;
    QMWindowHooks m_hooks;
    std::unique_ptr<QMDocumentHandle> m_handle;
    std::unique_ptr<QMBoundingBoxSource> m_boxes;
    std::unique_ptr<SystemClock> m_previewClock;
    std::unique_ptr<QMBehaviorPreview> m_behaviorPreview;
    std::unique_ptr<QMFrameProducer> m_frameProducer;
    std::unique_ptr<QMAutosave> m_autosave;
    QTimer* m_autosaveTimer = nullptr;
    QString m_filePath;
    int m_undoListener = 0;

    QSplitter* m_splitView = nullptr;
    QSplitter* m_upperSplit = nullptr;
    QTabWidget* m_tabView = nullptr;
    QMOpenGLViewWidget* m_openGLView = nullptr;
    QMMemoryButton* m_memoryButton = nullptr;
    QSlider* m_perspectiveAngleSlider = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QToolButton* m_playButton = nullptr;
    QToolButton* m_fullScreenButton = nullptr;
    QToolButton* m_showCameraButton = nullptr;
    QToolButton* m_drawerToggleButton = nullptr;
    QWidget* m_drawer = nullptr;
    QPropertyAnimation* m_drawerAnimation = nullptr;
    bool m_drawerOpen = false;
    QMOpenGLViewWidget* m_topOpenGLView = nullptr;
    QMOpenGLViewWidget* m_leftOpenGLView = nullptr;
    QSlider* m_topZoomSlider = nullptr;
    QSlider* m_leftZoomSlider = nullptr;
    QWidget* m_timeLinePlaceholder = nullptr; // until the document comes
    QMTimeLinePaneWidget* m_timeLinePane = nullptr;

    QMCameraPanel* m_cameraPanel = nullptr;
    QMCameraPanelModel m_cameraPanelModel;

    QAction* m_saveAction = nullptr;
    QAction* m_newShowAction = nullptr;
    QWidget* m_startPanel = nullptr;
    std::function<bool(class QMNewShowDialog&)> m_newShowHook;
    void buildStartPanel();
    void updateStartPanel();
    QAction* m_saveAsAction = nullptr;
    QAction* m_saveUntitledAction = nullptr; // Ctrl+S while Save is off
    QAction* m_revertAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_sendProjectAction = nullptr;
    QAction* m_preferencesAction = nullptr;
    QAction* m_reloadCompositionsAction = nullptr;
    QMenu* m_editMenu = nullptr;
    QMTimeLineEditActions* m_editActions = nullptr;
    QMSendToWebPageDialog* m_sendPanel = nullptr;
    QAction* m_playAction = nullptr;
    QAction* m_drawerAction = nullptr;
    QAction* m_cameraAction = nullptr;
    QAction* m_windowFullScreenAction = nullptr;
    QAction* m_shortcutsAction = nullptr;
    QMenu* m_recentMenu = nullptr;
    bool m_closing = false;
    int m_pendingUpperHeight = -1;
    QMenu* m_viewMenu = nullptr;
    bool m_viewSwitchesInstalled = false;
    QLabel* m_playbackReadout = nullptr;
    QTimer* m_playbackReadoutTimer = nullptr;
    bool m_updatingControls = false;
    std::function<void(class QMExportFileDialog&)> m_exportHook;
    std::function<void(QFileDialog&)> m_saveDialogueHook;
    std::function<bool(const QUrl&)> m_exportOpener;
};
