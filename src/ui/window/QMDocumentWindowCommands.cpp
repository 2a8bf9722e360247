// The document window's menus and the commands they run: files, printing, export, full screen.
#include "ui/window/QMDocumentWindow.h"

#include "document/QMAutosave.h"
#include "document/QMDocument.h"
#include "document/QMFrameProducer.h"
#include "foundation/AlertPresenter.h"
#include "foundation/Settings.h"
#include "timeline/QMTimeLineController.h"
#include "timeline/QMTrackHeaderCommands.h"
#include "ui/export/QMExportController.h"
#include "ui/fullscreen/QMFullScreenWindow.h"
#include "ui/scene/QMOpenGLViewWidget.h"
#include "ui/timeline/QMSoundtrackStrip.h"
#include "ui/timeline/QMTimeLineEditActions.h"
#include "ui/window/QMCameraPanel.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMKeyboardShortcutsDialog.h"
#include "ui/window/QMSendToWebPageDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <functional>

namespace {

// Adds an entry to the menu, which owns the returned action. Without a shortcut argument the key
// sequence is empty and the action keeps none, so callers can still connect it, make it checkable
// or store it in a member.
QAction* menuAction(QMenu* menu, const QString& text, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(text);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// Settings key behind the print dialogue's checkbox: printDocument reads it to set the box and
// writes it again at each toggle.
const QString kPrintBackground = QStringLiteral("PrintBackground");

} // namespace

// Fills the window's menu bar. The order of the calls is the order of the menus on screen, and the
// status tip pass must come last, because it sees only entries that exist by then.
void QMDocumentWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setAccessibleName(QStringLiteral("Menu bar"));
    buildFileMenu(*bar);
    buildEditMenu(*bar);
    buildControlMenu(*bar);
    buildViewMenu(*bar);
    buildTrackMenu(*bar);
    buildWindowMenu(*bar);
    buildHelpMenu(*bar);
    // The search is recursive, so submenus such as Music are covered too. remove() works on the
    // copy that text() returns: "Save &As…" gives the tip "Save As…" while the entry keeps its
    // mnemonic. Entries added later, when a menu opens or when the document comes, are not
    // reached; installEditMenu sets the tips of its own.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                action->setStatusTip(action->text().remove(QLatin1Char('&')));
}

void QMDocumentWindow::buildFileMenu(QMenuBar& bar)
{
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    file->setAccessibleName(QStringLiteral("File"));
    connect(menuAction(file, QStringLiteral("&New"), QKeySequence::New), &QAction::triggered, this, [this] {
        // Hooks are tested when the command runs, here and in the other menus, because calling an
        // empty std::function throws. A window made without a hook simply does nothing on that
        // command.
        if (m_hooks.newDocument)
            m_hooks.newDocument();
    });
    m_newShowAction = menuAction(
        file, QStringLiteral("New Show from &Photos…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(m_newShowAction, &QAction::triggered, this, &QMDocumentWindow::newShowFromPhotos);
    connect(
        menuAction(file, QStringLiteral("&Open…"), QKeySequence::Open), &QAction::triggered, this, [this] {
            if (m_hooks.openDocument)
                m_hooks.openDocument();
        });
    buildRecentMenu(*file);
    file->addSeparator();
    connect(menuAction(file, QStringLiteral("&Close"), QKeySequence::Close), &QAction::triggered, this,
        &QWidget::close);
    m_saveAction = menuAction(file, QStringLiteral("&Save"), QKeySequence::Save);
    connect(m_saveAction, &QAction::triggered, this, [this] { saveDocument(); });
    m_saveAsAction
        = menuAction(file, QStringLiteral("Save &As…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The lambda drops the checked flag of triggered and lets the path default to empty, which is
    // what makes saveDocumentAs ask for one.
    connect(m_saveAsAction, &QAction::triggered, this, [this] { saveDocumentAs(); });
    // Save stays disabled until the document has a file, yet Ctrl+S asks where to save it: a
    // window shortcut that is on exactly while the menu's Save is off.
    m_saveUntitledAction = new QAction(QStringLiteral("Save"), this);
    // Qt treats one key on two enabled actions of a window as ambiguous and triggers neither, so
    // Save and this action must not be on together. validateMenuItems keeps them apart; without a
    // document it turns both off.
    m_saveUntitledAction->setShortcut(QKeySequence::Save);
    m_saveUntitledAction->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only once its action belongs to a widget. This one is in no menu, so the
    // window itself has to hold it.
    addAction(m_saveUntitledAction);
    connect(m_saveUntitledAction, &QAction::triggered, this, [this] {
        QMDocument* d = document();
        if (!d || d->timeLineController().items().empty())
            QApplication::beep(); // nothing to save yet, as Save As says by being off
        else
            saveDocumentAs();
    });
    m_revertAction = menuAction(file, QStringLiteral("Re&vert to Saved"));
    connect(m_revertAction, &QAction::triggered, this, &QMDocumentWindow::revertDocumentToSaved);
    file->addSeparator();
    m_exportAction
        = menuAction(file, QStringLiteral("&Export QuickTime Movie…"), QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(m_exportAction, &QAction::triggered, this, &QMDocumentWindow::exportMovie);
    m_sendProjectAction = menuAction(file, QStringLiteral("Sen&d Project to Quillmere Web Page…"));
    m_sendProjectAction->setToolTip(QStringLiteral("Send the saved project to the Quillmere web page"));
    connect(m_sendProjectAction, &QAction::triggered, this, &QMDocumentWindow::sendProjectToDemoWebPage);
    file->addSeparator();
    connect(menuAction(file, QStringLiteral("&Print…"), QKeySequence::Print), &QAction::triggered, this,
        &QMDocumentWindow::printDocument);
    file->addSeparator();
    connect(menuAction(file, QStringLiteral("&Quit"), QKeySequence::Quit), &QAction::triggered, this, [this] {
        if (m_hooks.quit)
            m_hooks.quit();
    });
    // The enabled states are computed afresh at each opening. Saving also calls validateMenuItems
    // directly, since shortcuts work without the menu ever being opened.
    connect(file, &QMenu::aboutToShow, this, &QMDocumentWindow::validateMenuItems);
}

// Filled each time it opens, from the hooks' list.
void QMDocumentWindow::buildRecentMenu(QMenu& file)
{
    m_recentMenu = file.addMenu(QStringLiteral("Open &Recent"));
    m_recentMenu->setAccessibleName(QStringLiteral("Open Recent"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] {
        // clear() deletes the entries the menu owns, and their connections go with them, so
        // repeated openings do not pile up old paths.
        m_recentMenu->clear();
        const QStringList files = m_hooks.recentFiles ? m_hooks.recentFiles() : QStringList();
        for (const QString& path : files) {
            QAction* a = m_recentMenu->addAction(QFileInfo(path).fileName());
            a->setToolTip(path);
            // The path is captured by value: the list it comes from is gone by the time the entry
            // is chosen. The entry shows only the file name, so two files of the same name in
            // different folders are told apart by the tool tip.
            connect(a, &QAction::triggered, this, [this, path] {
                if (m_hooks.openFile)
                    m_hooks.openFile(path);
            });
        }
        m_recentMenu->addSeparator();
        QAction* clear = m_recentMenu->addAction(QStringLiteral("Clear Menu"));
        clear->setEnabled(!files.isEmpty());
        connect(clear, &QAction::triggered, this, [this] {
            if (m_hooks.clearRecentFiles)
                m_hooks.clearRecentFiles();
        });
    });
}

void QMDocumentWindow::buildEditMenu(QMenuBar& bar)
{
    // The timeline's commands join the Edit menu when the document comes (installEditMenu).
    m_editMenu = bar.addMenu(QStringLiteral("&Edit"));
    m_editMenu->setAccessibleName(QStringLiteral("Edit"));
    // The window is the parent, not the menu, so the action stays alive while installEditMenu
    // takes it out and puts it back below the timeline's commands. The preferences role lets macOS
    // move it to the application menu.
    m_preferencesAction = new QAction(QStringLiteral("Pr&eferences…"), this);
    m_preferencesAction->setShortcut(QKeySequence::Preferences);
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    m_editMenu->addAction(m_preferencesAction);
    connect(m_preferencesAction, &QAction::triggered, this, [this] {
        if (m_hooks.showPreferences)
            m_hooks.showPreferences();
    });
}

void QMDocumentWindow::buildControlMenu(QMenuBar& bar)
{
    QMenu* control = bar.addMenu(QStringLiteral("&Control"));
    control->setAccessibleName(QStringLiteral("Control"));
    // Space, the arrows and Page Up/Down reach the timeline as keys; the menu names them.
    m_playAction = menuAction(control, QStringLiteral("Play"));
    m_playAction->setToolTip(QStringLiteral("Space"));
    // The same command starts and stops: other methods here call play() while isPlaying() is true
    // to end playback.
    connect(m_playAction, &QAction::triggered, this, &QMDocumentWindow::play);
    connect(menuAction(control, QStringLiteral("Play Full Screen"), QKeySequence(Qt::CTRL | Qt::Key_F)),
        &QAction::triggered, this, &QMDocumentWindow::playFullScreen);
    QMenu* music = control->addMenu(QStringLiteral("Music"));
    connect(music, &QMenu::aboutToShow, this, [this, music] {
        music->clear();
        // QMenu::clear() removes the entries but leaves submenus alive as children of the menu, so
        // without this step every opening would add another set. Only direct children are deleted,
        // because a nested submenu is destroyed by its own parent and would otherwise be deleted
        // twice.
        qDeleteAll(music->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
        if (m_timeLinePane)
            m_timeLinePane->soundtrackStrip()->fillMenu(*music);
    });
    control->addSeparator();
    // Builds an entry that runs a controller method without arguments. The controller is looked up
    // when the entry is triggered, not when the menu is built, so the menu can exist before the
    // document and the entries do nothing until then. The method pointer is captured by value
    // because it must outlive this call.
    auto timelineAction = [this, control](const QString& text, void (QMTimeLineController::*command)(),
                              const QKeySequence& shortcut = {}) {
        connect(menuAction(control, text, shortcut), &QAction::triggered, this, [this, command] {
            if (QMTimeLineController* t = timeLineController())
                (t->*command)();
        });
    };
    timelineAction(QStringLiteral("Go to First Animation"), &QMTimeLineController::gotoFirstAnimation,
        QKeySequence(Qt::Key_Home));
    timelineAction(QStringLiteral("Go to Last Animation"), &QMTimeLineController::gotoLastAnimation,
        QKeySequence(Qt::Key_End));
    control->addSeparator();
    timelineAction(QStringLiteral("Set Mark In at Playhead"), &QMTimeLineController::setMarkInAtPlayhead,
        QKeySequence(Qt::Key_I));
    timelineAction(QStringLiteral("Set Mark Out at Playhead"), &QMTimeLineController::setMarkOutAtPlayhead,
        QKeySequence(Qt::Key_O));
    timelineAction(QStringLiteral("Clear Mark In and Out"), &QMTimeLineController::clearMarkInMarkOut);
    control->addSeparator();
    timelineAction(QStringLiteral("Set Repeat Loop Start at Playhead"),
        &QMTimeLineController::setRepeatLoopStartAtPlayhead);
    timelineAction(
        QStringLiteral("Set Repeat Loop End at Playhead"), &QMTimeLineController::setRepeatLoopEndAtPlayhead);
    timelineAction(QStringLiteral("Clear Repeat Loop"), &QMTimeLineController::clearRepeatLoop);
    control->addSeparator();
    m_reloadCompositionsAction = menuAction(control, QStringLiteral("Reload Compositions"));
    m_reloadCompositionsAction->setToolTip(
        QStringLiteral("Load every composition again, e.g. after changing its file"));
    connect(m_reloadCompositionsAction, &QAction::triggered, this, [this] {
        if (m_hooks.updateQuartzComposers)
            m_hooks.updateQuartzComposers();
    });
    connect(control, &QMenu::aboutToShow, this, &QMDocumentWindow::validateMenuItems);
}

// The timeline's zoom: in and out around the playhead, or the whole show in view. The display
// switches join it above when the document comes (installViewMenu).
void QMDocumentWindow::buildViewMenu(QMenuBar& bar)
{
    QMenu* view = bar.addMenu(QStringLiteral("&View"));
    view->setAccessibleName(QStringLiteral("View"));
    m_viewMenu = view;
    // Like the Control menu's helper, but it takes several keys for one entry and acts on the
    // timeline pane. The pane is tested at each trigger, as it comes only with the document; the
    // zoom function moves into the connection, which keeps it alive.
    const auto zoomAction = [this, view](const QString& text, QList<QKeySequence> keys,
                                std::function<void(QMTimeLinePane&)> zoom) {
        QAction* action = view->addAction(text);
        action->setShortcuts(keys);
        // A function object, not a member pointer: GCC's sanitizer build misreads the latter.
        connect(action, &QAction::triggered, this, [this, zoom = std::move(zoom)] {
            if (m_timeLinePane)
                zoom(*m_timeLinePane);
        });
    };
    // Plus is shifted on most keyboards: Ctrl+= does the same.
    zoomAction(QStringLiteral("Zoom In"),
        { QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal) },
        [](QMTimeLinePane& pane) { pane.zoomIn(); });
    zoomAction(QStringLiteral("Zoom Out"), { QKeySequence(Qt::CTRL | Qt::Key_Minus) },
        [](QMTimeLinePane& pane) { pane.zoomOut(); });
    zoomAction(QStringLiteral("Zoom to Fit"), { QKeySequence(Qt::CTRL | Qt::Key_0) },
        [](QMTimeLinePane& pane) { pane.zoomToFit(); });
}

// Tracks: a new media track below the selected one (at the end without one), for media to go on.
void QMDocumentWindow::buildTrackMenu(QMenuBar& bar)
{
    QMenu* track = bar.addMenu(QStringLiteral("&Track"));
    track->setAccessibleName(QStringLiteral("Track"));
    QAction* add = track->addAction(QStringLiteral("New Media Track"));
    add->setObjectName(QStringLiteral("newMediaTrack"));
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    connect(add, &QAction::triggered, this, [this] {
        QMTimeLineController* timeline = timeLineController();
        if (!m_timeLinePane || !timeline)
            return;
        // A selected item decides the row, since its track is where the user is working; with no
        // item selected, the controller's selected track is used. Both are read at the moment of
        // the command, so the row cannot be stale.
        const QMAnimationGroup* selected = timeline->selectedItem();
        const int row = selected ? selected->track() : timeline->selectedTrack();
        // The new track command takes no arguments, so the row has to be handed over first.
        // Swapping these two calls would leave it with the row of an earlier command.
        m_timeLinePane->headerCommands().setContextRow(row, 0);
        m_timeLinePane->headerCommands().newMediaTrack();
    });
}

void QMDocumentWindow::buildWindowMenu(QMenuBar& bar)
{
    QMenu* window = bar.addMenu(QStringLiteral("&Window"));
    window->setAccessibleName(QStringLiteral("Window"));
    m_cameraAction
        = menuAction(window, QStringLiteral("Camera Panel"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_cameraAction->setCheckable(true);
    // For a checkable action triggered carries the state after the click, so the panel is set to
    // that state rather than toggled. The drawer's entry below works the same way.
    connect(m_cameraAction, &QAction::triggered, this, [this](bool on) { showCamera(on); });
    m_drawerAction = menuAction(
        window, QStringLiteral("Workspace Drawer"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    m_drawerAction->setCheckable(true);
    connect(m_drawerAction, &QAction::triggered, this, [this](bool on) { setDrawerOpen(on); });
    window->addSeparator();
    connect(menuAction(window, QStringLiteral("Media"), QKeySequence(Qt::CTRL | Qt::Key_1)),
        &QAction::triggered, this, &QMDocumentWindow::showMediaTab);
    connect(menuAction(window, QStringLiteral("Library"), QKeySequence(Qt::CTRL | Qt::Key_2)),
        &QAction::triggered, this, &QMDocumentWindow::showAnimationTab);
    connect(menuAction(window, QStringLiteral("Inspector"), QKeySequence(Qt::CTRL | Qt::Key_3)),
        &QAction::triggered, this, &QMDocumentWindow::showInspectorTab);
    window->addSeparator();
    m_windowFullScreenAction = menuAction(window, QStringLiteral("Full Screen"), QKeySequence(Qt::Key_F11));
    m_windowFullScreenAction->setCheckable(true);
    connect(m_windowFullScreenAction, &QAction::triggered, this, &QMDocumentWindow::toggleWindowFullScreen);
}

// Filled each time it opens by the application (its chapters, feedback, web library).
void QMDocumentWindow::buildHelpMenu(QMenuBar& bar)
{
    QMenu* help = bar.addMenu(QStringLiteral("&Help"));
    help->setAccessibleName(QStringLiteral("Help"));
    connect(help, &QMenu::aboutToShow, this, [this, help] {
        // The shortcuts action survives clear() because the window owns it, not the menu; that is
        // why the same object can be added again at the end each time. The lambda reads the member
        // only when the menu opens, so it may be connected before the action is made.
        help->clear();
        if (m_hooks.fillHelpMenu)
            m_hooks.fillHelpMenu(*help);
        help->addSeparator();
        help->addAction(m_shortcutsAction);
    });
    // Kept by the window, so its keys work before the Help menu was ever opened.
    m_shortcutsAction = new QAction(QStringLiteral("&Keyboard Shortcuts"), this);
    m_shortcutsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Question));
    addAction(m_shortcutsAction);
    connect(m_shortcutsAction, &QAction::triggered, this, &QMDocumentWindow::showKeyboardShortcuts);
    // Gives the menu an entry before its first opening, which also lets the status tip pass at the
    // end of buildMenus find this action.
    help->addAction(m_shortcutsAction);
}

void QMDocumentWindow::toggleWindowFullScreen()
{
    // Goes by the window's real state, not by the entry's check mark, so the command still turns
    // the right way after full screen was entered or left by other means.
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void QMDocumentWindow::showKeyboardShortcuts()
{
    QMKeyboardShortcutsDialog dialog(*menuBar(), this);
    dialog.exec();
}

// Derives the enabled states from the document, its path and its items. For example, an untitled
// document without items has Save, Save As, Revert and Send off, Export on, and Ctrl+S going to
// the untitled action, which beeps. With one item Save As comes on; with a file Save, Revert and
// Send do too and the untitled action goes off. The actions of both the File and the Control menu
// must exist before the first call.
void QMDocumentWindow::validateMenuItems()
{
    QMDocument* d = document();
    const bool hasFile = d && !m_filePath.isEmpty();
    m_saveAction->setEnabled(hasFile);
    m_saveUntitledAction->setEnabled(d && !hasFile);
    m_revertAction->setEnabled(hasFile);
    m_saveAsAction->setEnabled(d && !d->timeLineController().items().empty());
    m_exportAction->setEnabled(d != nullptr);
    m_sendProjectAction->setEnabled(hasFile);
    // The hook is asked each time, so the entry follows the present answer; without the hook it
    // stays off.
    m_reloadCompositionsAction->setEnabled(m_hooks.compositionsAvailable && m_hooks.compositionsAvailable());
}

// Joins the timeline's commands to the Edit menu once a controller exists. A second call changes
// nothing, since m_editActions is already set. The timeline pane must have been made before, as
// its view is used without a test.
void QMDocumentWindow::installEditMenu()
{
    QMTimeLineController* timeline = timeLineController();
    if (!timeline || m_editActions)
        return;
    m_editActions = new QMTimeLineEditActions(*timeline, m_timeLinePane->timeLineView(), this);
    m_editActions->setSceneImageSource([this](bool withBackground) { return sceneImage(withBackground); });
    // Taken out and added again after the commands and a separator, so that Preferences stays last
    // in the menu.
    m_editMenu->removeAction(m_preferencesAction);
    m_editActions->addToMenu(*m_editMenu);
    m_editMenu->addSeparator();
    m_editMenu->addAction(m_preferencesAction);
    // These actions did not exist when buildMenus set the tips, so they get theirs here. The list
    // can hold null entries, which are skipped.
    for (QAction* action : m_editActions->actions())
        if (action)
            action->setStatusTip(action->text().remove(QLatin1Char('&')));
}

// Serves the edit actions as their source of scene pictures. Drawing and capture both need the
// view's OpenGL context, so both stay between makeCurrent and doneCurrent.
QImage QMDocumentWindow::sceneImage(bool withBackground)
{
    // The view draws once more into its own buffer, which the capture reads.
    m_openGLView->makeCurrent();
    drawCurrentFrame();
    QImage image = openGLView().getFlippedBitmapImageWithBackground(withBackground);
    m_openGLView->doneCurrent();
    return image;
}

// With a frame producer the frame is computed for its timeline's playhead; without one the view
// draws itself. The caller must have made the view's context current, as sceneImage and
// printDocument do.
void QMDocumentWindow::drawCurrentFrame()
{
    if (m_frameProducer)
        m_frameProducer->drawOnScreen(m_frameProducer->timeline().playhead());
    else
        openGLView().drawRect();
}

void QMDocumentWindow::sendProjectToDemoWebPage()
{
    QMDocument* d = document();
    if (!d || m_filePath.isEmpty())
        return;
    if (isPlaying())
        play();
    // The document's own name for its file follows the window's (Save As changes both).
    d->setFileName(m_filePath);
    // Made at first use and kept for later sends; as a child of the window it goes with it.
    if (!m_sendPanel)
        m_sendPanel = new QMSendToWebPageDialog(this);
    d->setSendToWebPagePanel(m_sendPanel);
    // A save asked for during sending runs through the window's own saveDocument, so window state,
    // autosave, recent list and title are handled as for the Save command. Panel and handler are
    // set before the sending starts.
    d->setSaveHandler([this] { return saveDocument(); });
    d->sendProjectToDemoWebPage();
    updateTitle();
    validateMenuItems();
}

void QMDocumentWindow::updateTitle()
{
    QMDocument* d = document();
    const QString name = m_filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_filePath).fileName();
    // Qt shows the [*] mark as an asterisk while the window is modified and hides it otherwise, so
    // an edited "Trip.quillmere" reads "Trip.quillmere* — Quillmere" on platforms that mark it
    // this way. setWindowModified relies on the mark being in the title.
    setWindowTitle(name + QStringLiteral("[*] — Quillmere"));
    setWindowModified(d && d->undoManager().isDocumentEdited());
    setWindowFilePath(m_filePath);
}

// Writes the document to m_filePath and returns true only when the file was written. Without a
// path it hands over to saveDocumentAs, which sets m_filePath before calling back, so the two
// cannot call each other endlessly.
bool QMDocumentWindow::saveDocument()
{
    QMDocument* d = document();
    if (!d)
        return false;
    if (m_filePath.isEmpty())
        return saveDocumentAs();
    // Must come before the write, so that the window's present state is in the document when it
    // goes to the file.
    storeWindowState();
    if (!d->writeToFile(m_filePath, QMDocument::documentTypeName)) {
        m_alerts.showAlert(QStringLiteral("The document could not be saved."),
            QStringLiteral(
                "Quillmere could not write “%1”. Check that the folder exists and can be written to.")
                .arg(QDir::toNativeSeparators(m_filePath)),
            { QStringLiteral("OK") });
        return false;
    }
    // Removed only after a successful write: when saving fails, the autosave still holds the
    // changes.
    if (m_autosave)
        m_autosave->remove();
    if (m_hooks.noteRecentFile)
        m_hooks.noteRecentFile(m_filePath);
    updateTitle();
    validateMenuItems();
    return true;
}

// Returns false without a message when there is no document, no item in the timeline, or the
// dialogue was cancelled; a failed write has already shown its alert in saveDocument.
bool QMDocumentWindow::saveDocumentAs(const QString& givenPath)
{
    QMDocument* d = document();
    if (!d || d->timeLineController().items().empty())
        return false;
    QString path = givenPath;
    if (path.isEmpty()) {
        path = askForSavePath();
        if (path.isEmpty())
            return false;
    }
    // Applies to paths handed in by callers as well as to the dialogue's: "Trip" becomes
    // "Trip.quillmere", while a path that already has the ending stays as it is.
    if (!path.endsWith(QStringLiteral(".quillmere")))
        path += QStringLiteral(".quillmere");
    // saveDocument writes to m_filePath, so the new path has to be in place before the call. On
    // failure the old one returns, along with title and menu states; an untitled document is then
    // untitled again instead of pointing to a file that was never written.
    const QString previous = m_filePath;
    m_filePath = path;
    if (!saveDocument()) {
        m_filePath = previous;
        updateTitle();
        validateMenuItems();
        return false;
    }
    return true;
}

QString QMDocumentWindow::projectTitle() const
{
    // Only the last ending is dropped: "Trip.v2.quillmere" gives "Trip.v2". The window title, in
    // contrast, shows the whole file name.
    return m_filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_filePath).completeBaseName();
}

QString QMDocumentWindow::askForSavePath()
{
    // The project's own folder, else Documents when there is one, else home: a folder that does
    // not exist would make the dialogue drop the proposed name too.
    QString folder = m_filePath.isEmpty() ? QString() : QFileInfo(m_filePath).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Quillmere Projects (*.quillmere)"));
    dialog.setDefaultSuffix(QStringLiteral("quillmere"));
    dialog.setDirectory(folder);
    dialog.selectFile(projectTitle() + QStringLiteral(".quillmere"));
    dialog.setAccessibleName(QStringLiteral("Save As"));
    // Runs after all the proposals are set and just before the dialogue opens, so the hook sees
    // the final state and can still change it.
    if (m_saveDialogueHook)
        m_saveDialogueHook(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void QMDocumentWindow::revertDocumentToSaved()
{
    QMDocument* d = document();
    if (!d || m_filePath.isEmpty())
        return;
    const int answer = m_alerts.showAlert(
        QStringLiteral("Do you want to revert to the most recently saved version of the document “%1”?")
            .arg(QFileInfo(m_filePath).fileName()),
        QStringLiteral("Your current changes will be lost."),
        { QStringLiteral("Revert"), QStringLiteral("Cancel") });
    // The answer is the index of the button in the list above, so 0 is Revert; any other answer
    // leaves the document untouched.
    if (answer != 0)
        return;
    if (isPlaying())
        play();
    const QString path = m_filePath;
    // The saved file opens in a new window (with the geometry it stores); this one goes without
    // asking.
    d->undoManager().markSaved();
    // Makes closeEvent skip its question about unsaved changes. It still does the rest of its work
    // there, so the autosave of the dropped changes is removed as well.
    m_closing = true;
    close();
    if (m_hooks.openFile)
        m_hooks.openFile(path);
}

// Tells the caller whether closing may go on. An unedited document passes without a question. The
// answers are button indexes: 0 saves, 1 cancels, 2 drops the changes. After Save the result of
// the save counts, so a failed write or a cancelled Save As keeps the window open.
bool QMDocumentWindow::askToSaveChanges()
{
    QMDocument* d = document();
    if (!d || !d->undoManager().isDocumentEdited())
        return true;
    const QString name = m_filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_filePath).fileName();
    const int answer = m_alerts.showAlert(
        QStringLiteral("Do you want to save the changes you made in the document “%1”?").arg(name),
        QStringLiteral("Your changes will be lost if you don't save them."),
        { QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save") });
    if (answer == 1)
        return false;
    if (answer == 2)
        return true;
    return m_filePath.isEmpty() ? saveDocumentAs() : saveDocument();
}

void QMDocumentWindow::closeEvent(QCloseEvent* event)
{
    // Playback stops before the document is asked.
    if (isPlaying())
        play();
    if (!m_closing && !askToSaveChanges()) {
        event->ignore();
        return;
    }
    // From here the close is settled. Window state and autosave are touched only now, so a
    // cancelled close leaves both as they were.
    m_closing = true;
    rememberWindowState();
    // The changes are either saved or given up on purpose by this point, so the autosave has
    // nothing left to keep.
    if (m_autosave)
        m_autosave->remove();
    m_cameraPanel->close();
    event->accept();
}

void QMDocumentWindow::exportMovie()
{
    QMDocument* d = document();
    if (!d)
        return;
    if (isPlaying())
        play();
    // The exporter works with the window's own view and document, which is why playback is stopped
    // first. Hook and opener must be set before the export starts.
    QMExportController exporter(*d, openGLView(), m_alerts, m_progress);
    if (m_exportHook)
        exporter.setDialogueHook(m_exportHook);
    if (m_exportOpener)
        exporter.setOpener(m_exportOpener);
    exporter.exportQuickTimeMovie(this);
    // The view was lent to the exporter, so it is asked to draw the window's scene again.
    openGLView().setNeedsDisplay(true);
}

void QMDocumentWindow::printDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    auto* options = new QWidget;
    options->setWindowTitle(QStringLiteral("Quillmere"));
    options->setAccessibleName(QStringLiteral("Print options"));
    auto* layout = new QVBoxLayout(options);
    auto* background = new QCheckBox(QStringLiteral("Print background"), options);
    background->setAccessibleName(QStringLiteral("Print background"));
    background->setChecked(Settings::standardSettings().boolForKey(kPrintBackground));
    // The choice is stored at each toggle, not on acceptance, so it is kept even when the dialogue
    // is cancelled.
    connect(background, &QCheckBox::toggled, this,
        [](bool on) { Settings::standardSettings().setBool(on, kPrintBackground); });
    layout->addWidget(background);
    layout->addStretch();
    dialog.setOptionTabs({ options });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The view draws once more into its own buffer, which the capture reads.
    m_openGLView->makeCurrent();
    drawCurrentFrame();
    const QImage image = openGLView().printOpenGLView();
    m_openGLView->doneCurrent();
    // Leaves before a painter is opened on the printer, since that would begin a print job with
    // nothing to put on the page.
    if (image.isNull())
        return;
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = image.size();
    // Fits the picture to the page without distorting it. A 1600 x 900 image on a 4800 x 6800 page
    // becomes 4800 x 2700: the width is the tighter limit, with a factor of 3.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    // Makes one painter unit equal one image pixel, so drawing at 0, 0 in image size fills the
    // viewport set above. The picture sits at the page's top left corner, and the remaining space
    // stays empty.
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
}

void QMDocumentWindow::playFullScreen()
{
    QMTimeLineController* timeline = timeLineController();
    if (!timeline)
        return;
    // Plays this window's view and timeline on the screen the window is on. The object lives only
    // for this call, and afterwards the window takes activation and focus back so that its keys
    // work again.
    QMFullScreenWindow fullScreen(openGLView(), *timeline, screen());
    fullScreen.runFullScreen();
    activateWindow();
    setFocus();
}
