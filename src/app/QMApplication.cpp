/*
 * Takes the program from its launch checks to quitting and pairs each document window with a
 * document made by the shared session. finishLaunching has to succeed first, since it sets up the
 * graphics and the frame rate that later documents are given. New, opened and recovered shows all
 * go through makeWindow, which builds the window, loads the document for it and hands the document
 * over. The window list holds weak pointers, so it is cleared of destroyed windows before it is
 * searched or counted. One alert presenter and one progress object serve every window and are
 * parented to it only while they are needed.
 */
#include "app/QMApplication.h"

#include "app/QMStartupChecks.h"
#include "app/services/QMSystemLimitations.h"
#include "document/QMAutosave.h"
#include "document/QMCompositionModule.h"
#include "document/QMExportSettings.h"
#include "document/QMMissingMedia.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "foundation/SupportPaths.h"
#include "media/QMIPhotoController.h"
#include "rendering/GLServices.h"
#include "rendering/GLServicesQt.h"
#include "rendering/QMOpenGLFeatures.h"
#include "timeline/QMTimeLineView.h"
#include "ui/platform/QMDesktopPalette.h"
#include "ui/platform/QMScreenFit.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMDocumentWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

namespace {

const QString kRecentDocuments = QStringLiteral("RecentDocuments");
constexpr int kRecentLimit = 10;

// A window's document: the session's, which keeps the document's pools and notifications.
class SessionDocumentHandle : public QMDocumentHandle {
public:
    explicit SessionDocumentHandle(std::unique_ptr<QMSessionDocument> document)
        : m_document(std::move(document))
    {
    }
    QMDocument& document() override { return m_document->document(); }
    QMSessionDocument* sessionDocument() override { return m_document.get(); }

private:
    // The sole owner of the session's document; both accessors return into it, so what they return
    // is valid only as long as this handle.
    std::unique_ptr<QMSessionDocument> m_document;
};

} // namespace

void QMApplication::prepare()
{
    GLServicesQt::prepareApplication();
}

QMApplication::QMApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_session(m_alerts, &m_progress)
    , m_shell(m_alerts, m_workspace)
{
    // Qt builds the application's standard data and settings locations from the organization and
    // application names, so changing either one changes where Qt looks for them.
    setOrganizationName(QStringLiteral("Quillmere"));
    setApplicationName(QStringLiteral("Quillmere"));
    setApplicationVersion(QString::fromLatin1(version));
    setApplicationDisplayName(QStringLiteral("Quillmere"));
    setDesktopFileName(QStringLiteral("quillmere"));
    setQuitOnLastWindowClosed(true);
    QMDesktopPalette::apply(*this);
    m_pasteboard = std::make_unique<QMClipboardPasteboard>();
}

// Windows go first, while the session, alerts and clock they were given still exist. An entry
// whose window is already destroyed reads as null, and deleting null does nothing. The observer is
// removed because its callback captures this object.
QMApplication::~QMApplication()
{
    for (const QPointer<QMDocumentWindow>& window : m_windows)
        delete window.data();
    m_windows.clear();
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Runs the numbered start-up steps in order. False means that the graphics check failed and its
// alert has been shown; none of the later steps has run then, so no plug-ins are loaded and no
// notifications are observed.
bool QMApplication::finishLaunching()
{
    // 1. The system check: this program needs a compatibility context with multitexturing.
    // The share group, the capability check, the movie opener and the texture options.
    const bool graphics = m_session.setUpGraphics();
    // Stays at its default value when no context can be made current, and the minimum check then
    // judges that default.
    QMOpenGLVersion glVersion;
    if (graphics && qmOpenGLGlobals().glServices && qmOpenGLGlobals().glServices->ensureCurrent())
        glVersion = qmCurrentOpenGLVersion();
    if (!graphics || !qmMeetsMinimumOpenGL(glVersion)) {
        m_alerts.showAlert(QStringLiteral("Quillmere does not support your Mac OS Version"),
            QStringLiteral("Quillmere needs OpenGL 1.3 with multitexturing (a compatibility context), which "
                           "this system's graphics driver does not offer."),
            { QStringLiteral("Quit") }, {}, Alert::Style::Critical);
        return false;
    }
    // 2 and 3. The capability check and, where compositions can run, the composition module came
    // with the graphics.
    QMOpenGLGlobals& globals = qmOpenGLGlobals();
    // 4. The limitations alert, with the composition module's hardware answer.
    QMCompositionModule::probeCoreImageAcceleration();
    QMSystemLimitations::displayAtStartup(
        m_alerts, Settings::standardSettings(), qmOpenGLGlobals().QM_OPENGL_EXTENSIONS, {});
    // 5. Graphics memory taken by the screen.
    const QSize screen = primaryScreen() ? primaryScreen()->size() : QSize();
    globals.QM_USED_OPENGL_MEMORY.finderMemory = qmFinderMemoryForScreen(screen.width(), screen.height());
    globals.QM_USED_OPENGL_MEMORY.frameTextureMemory = 0;
    globals.QM_USED_OPENGL_MEMORY.compositionMemory = 0;
    globals.QM_USED_OPENGL_MEMORY.compositionBlendMemory = 0;
    // 6. Support folders (failures are ignored).
    SupportPaths::createSupportFolders();
    // Behavior plug-ins, before any document: the library lists them and projects find their
    // classes (unless the preferences keep them for later).
    m_session.loadPluginsAtStartup();
    // 7. The frame rate.
    framesPerSecondPreferencesDidChange();
    // 8. Subscriptions.
    NotificationCenter::defaultCenter().addObserver(this,
        QString::fromLatin1(QMTimeLineView::framesPerSecondDidChangeNotification), nullptr,
        [this](const Notification&) { framesPerSecondPreferencesDidChange(); });
    m_relays = std::make_unique<QMLibraryRelays>(this);
    m_relays->observeIPhotoNotifications();
    // 9. The background update check.
    m_shell.startBackgroundUpdateCheck();
    return true;
}

void QMApplication::updateQuartzComposers()
{
    QMCompositionModule::updateQuartzComposers(m_session.applicationCenter(), this);
}

// Updates only the stored rate. makeWindow copies it into the options of each document it makes
// afterwards.
void QMApplication::framesPerSecondPreferencesDidChange()
{
    m_framesPerSecond = qmFramesPerSecondFromPreference(
        Settings::standardSettings().integerForKey(QStringLiteral("FramesPerSecond")));
}

// Makes a window and its document, or returns null after cleaning up. An empty path means a new
// untitled show. A path without shownAs is an ordinary open. With shownAs the path is an autosave:
// a non-empty shownAs names the original file, and an empty one means that the recovered show was
// never saved. The window comes first because the document's options need its OpenGL view.
QMDocumentWindow* QMApplication::makeWindow(const QString& path, const std::optional<QString>& shownAs)
{
    // Also keeps the count used for cascading below free of destroyed windows.
    forgetClosedWindows();
    QMWindowHooks hooks;
    hooks.newDocument = [this] { newDocument(); };
    hooks.newDocumentWindow = [this] { return newDocument(); };
    hooks.openDocument = [this] { openDocument(); };
    hooks.openFile = [this](const QString& file) { openFile(file); };
    hooks.recentFiles = [this] { return recentFiles(); };
    hooks.clearRecentFiles = [this] { clearRecentFiles(); };
    hooks.noteRecentFile = [this](const QString& file) { noteRecentFile(file); };
    // One window that refuses to close, for instance because the user cancels, stops the whole
    // quit.
    hooks.quit = [this] {
        if (closeAllWindows())
            quit();
    };
    hooks.showPreferences = [this] { m_shell.showPreferences(activeWindow()); };
    hooks.fillHelpMenu = [this](QMenu& menu) { m_shell.fillHelpMenu(menu); };
    hooks.albumNames = [this] {
        // There may be no photo library; the window then gets an empty album list.
        const QMIPhotoController* library = m_session.photoLibrary();
        return library ? library->iPhotoAlbumNames() : QStringList();
    };
    hooks.updateAlbums = [this] {
        if (QMIPhotoController* library = m_session.photoLibrary())
            library->updateIPhotoData();
    };
    hooks.compositionsAvailable = [] { return QMCompositionModule::isLoaded(); };
    hooks.updateQuartzComposers = [this] { updateQuartzComposers(); };
    auto* window = new QMDocumentWindow(m_alerts, m_progress, hooks);

    QMSessionDocument::Options options;
    options.view = &window->openGLView();
    options.clock = &m_clock;
    options.pasteboard = m_pasteboard.get();
    options.framesPerSecond = m_framesPerSecond;
    // Files that are missing are told in one alert once the window shows. An untitled show
    // recovered from an autosave has no folder of its own to miss them from.
    const bool hasFolder = !path.isEmpty() && !(shownAs && shownAs->isEmpty());
    options.holdImportAlerts = hasFolder;
    // The autosave is read from its own place, but its media belong beside the original:
    // /shows/trip.quillmere gives /shows.
    if (shownAs && !shownAs->isEmpty())
        options.mediaFolder = QFileInfo(*shownAs).absolutePath();
    QString error;
    // Alerts and progress during loading belong to the new window. Both are detached again before
    // the failure branch can delete that window.
    m_alerts.setParent(window);
    m_progress.setParent(window);
    std::unique_ptr<QMSessionDocument> document
        = path.isEmpty() ? m_session.newDocument(options) : m_session.openDocument(path, options, error);
    m_alerts.setParent(nullptr);
    m_progress.setParent(nullptr);
    if (document && path.isEmpty()) {
        // A new show starts at sizes that look good on today's screens; projects keep theirs.
        const QMOpenGLExtensions& card = qmOpenGLGlobals().QM_OPENGL_EXTENSIONS;
        document->timeLineController().setInitialTextureSize(
            qmDefaultPhotoSize(card.maxTextureSize, card.textureMemory));
        const Settings& settings = Settings::standardSettings();
        const QSize last(int(settings.integerForKey(QMExportDialogue::widthDefaultsKey)),
            int(settings.integerForKey(QMExportDialogue::heightDefaultsKey)));
        // The screen size is in logical pixels; the ratio turns it into physical ones, so 1440 ×
        // 900 at ratio 2 gives 2880 × 1800.
        const QSize screen
            = primaryScreen() ? primaryScreen()->size() * primaryScreen()->devicePixelRatio() : QSize();
        document->document().setMovieExportSize(QSizeF(qmDefaultExportSize(screen, last)));
    }
    if (!document) {
        delete window;
        // A refused project has shown its own alert; an unreadable file has not.
        if (!QFileInfo(path).isReadable())
            m_alerts.showAlert(QStringLiteral("The document could not be opened."),
                QStringLiteral("“%1” could not be read.").arg(QFileInfo(path).fileName()),
                { QStringLiteral("OK") });
        return nullptr;
    }
    // Taken before the move below empties the pointer; the window's handle owns the document from
    // then on, and this is used for the missing-media step.
    QMSessionDocument* opened = document.get();
    window->setDocument(std::make_unique<SessionDocumentHandle>(std::move(document)),
        shownAs              ? *shownAs
            : path.isEmpty() ? QString()
                             : QFileInfo(path).absoluteFilePath());
    if (shownAs)
        window->adoptRecoveredDocument(*shownAs);
    // Windows cascade.
    if (m_windows.size() > 0 && path.isEmpty()) {
        window->move(window->pos() + QPoint(24, 24) * int(m_windows.size()));
        qmKeepOnScreen(*window);
    }
    m_windows.emplace_back(window);
    window->show();
    window->raise();
    window->activateWindow();
    // A recovered show is left out because its path is that of the autosave, which is discarded
    // after a successful recovery.
    if (!path.isEmpty() && !shownAs)
        noteRecentFile(QFileInfo(path).absoluteFilePath());
    // Comes last because it can open dialogs, which need the window on show as their parent.
    if (hasFolder)
        resolveMissingMedia(*window, *opened);
    return window;
}

void QMApplication::resolveMissingMedia(QMDocumentWindow& window, QMSessionDocument& document)
{
    // The folder dialog runs its own event loop. The weak pointer turns null if the window is
    // destroyed meanwhile, and the dialog then simply has no parent. A cancelled dialog returns an
    // empty string.
    const QPointer<QMDocumentWindow> guard(&window);
    m_alerts.setParent(&window);
    QMMissingMedia::resolve(document, m_alerts, [guard](const QString& start, const QString& missing) {
        return QFileDialog::getExistingDirectory(
            guard.data(), QStringLiteral("Where is “%1” now?").arg(QFileInfo(missing).fileName()), start);
    });
    m_alerts.setParent(nullptr);
}

// Asks about each autosave in turn and returns how many were opened in a window, not how many were
// found. Discarded entries and failed recoveries do not count.
int QMApplication::offerRecovery()
{
    int opened = 0;
    for (const QMAutosave::Entry& entry : QMAutosave::entriesToRecover()) {
        const QString name = entry.originalPath.isEmpty() ? QStringLiteral("Untitled")
                                                          : QFileInfo(entry.originalPath).fileName();
        const int answer = m_alerts.showAlert(QStringLiteral("Recover unsaved changes?"),
            QStringLiteral("Quillmere stopped while “%1” had changes that were not saved. Recover opens "
                           "them in a window, where you can save them; your file stays as it was "
                           "until you do. Discard deletes them.")
                .arg(name),
            { QStringLiteral("Recover"), QStringLiteral("Discard") });
        // The answer is the index of the button, so 0 is Recover; any other answer goes straight
        // to the discard.
        if (answer == 0) {
            // An empty original path still arrives as a present shownAs, which is how makeWindow
            // tells a recovered untitled show from an ordinary open.
            if (!makeWindow(entry.projectPath, entry.originalPath))
                continue; // kept: the alert said why it could not be opened
            ++opened;
        }
        // Reached only after the recovered document has been loaded or the user declined it.
        // Discarding earlier would remove the file that makeWindow is to read.
        QMAutosave::discard(entry);
    }
    return opened;
}

QMDocumentWindow* QMApplication::newDocument()
{
    return makeWindow(QString());
}

QMDocumentWindow* QMApplication::openFile(const QString& path)
{
    // makeWindow gives windows absolute paths, so a relative path has to be made absolute before
    // the comparison can find a show that is already open.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    forgetClosedWindows();
    for (const QPointer<QMDocumentWindow>& window : m_windows) {
        // A window that just closed (a revert) is hidden until it goes.
        if (window && window->isVisible() && window->filePath() == absolute) {
            window->raise();
            window->activateWindow();
            return window;
        }
    }
    return makeWindow(absolute);
}

void QMApplication::openDocument()
{
    const QStringList files = QFileDialog::getOpenFileNames(nullptr, QStringLiteral("Open"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStringLiteral("Quillmere Projects (*.quillmere)"));
    // A cancelled dialog gives an empty list and opens nothing. Files already on show are only
    // brought to the front.
    for (const QString& file : files)
        openFile(file);
}

// Files that no longer exist are left out of the result but stay in the settings, so one on a disk
// that is away can reappear. The next noteRecentFile stores the shortened list and drops them for
// good.
QStringList QMApplication::recentFiles() const
{
    QStringList result;
    QVariantList stored = Settings::standardSettings().arrayForKey(kRecentDocuments);
    // Older settings files hold a list of one file as its text.
    if (const QVariant one = Settings::standardSettings().objectForKey(kRecentDocuments);
        one.typeId() == QMetaType::QString)
        stored = { one };
    for (const QVariant& v : stored)
        if (QFileInfo::exists(v.toString()))
            result << v.toString();
    return result;
}

// Moves the file to the front without duplicates: noting C in A, B, C gives C, A, B. An eleventh
// file pushes out the oldest.
void QMApplication::noteRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentLimit)
        files.removeLast();
    Settings::standardSettings().setObject(QVariant(files), kRecentDocuments);
    Settings::standardSettings().synchronize();
}

void QMApplication::clearRecentFiles()
{
    Settings::standardSettings().removeObjectForKey(kRecentDocuments);
}

// Stops at the first window that refuses and returns false; windows closed before it stay closed.
bool QMApplication::closeAllWindows()
{
    forgetClosedWindows();
    // Works on a copy, since closing a window can run event handlers that change the member list
    // during the loop.
    const std::vector<QPointer<QMDocumentWindow>> windows = m_windows;
    for (const QPointer<QMDocumentWindow>& window : windows)
        if (window && !window->close())
            return false;
    return true;
}

// An entry turns null only when its window is destroyed, not when it is closed, so a closed window
// may stay listed for a while. That is why openFile also checks visibility.
void QMApplication::forgetClosedWindows()
{
    std::erase_if(m_windows, [](const QPointer<QMDocumentWindow>& w) { return w.isNull(); });
}
