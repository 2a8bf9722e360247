#pragma once
// One project: its file (opening with the version test, saving atomically), the timeline
// controller that holds its tracks and items, the window geometry the file stores, and the
// behavior catalogue of its library. The window itself belongs to the desktop program, which
// reads and writes the geometry kept here; the command-line program runs without one.
#include "animation/behaviors/QMBehaviorPlugin.h"
#include "document/QMHeadlessSceneView.h"
#include "foundation/Dictionary.h"
#include "foundation/UndoManager.h"
#include "media/QMAudioTrack.h"
#include "timeline/QMTimeLineController.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMPluginLoader;
class QMSendToWebPagePanel;

// The services a document hands on to its timeline, and what the version alerts need.
struct QMDocumentServices {
    QMTimeLineServices timeline; // its undo manager is the document's own; a missing view is a headless one
    QString makerWebAddress; // for the version alerts
    std::vector<QSizeF> screenSizes; // attached screens; none: no screen limits the window
    const QMPluginLoader* plugins = nullptr; // the behavior plug-ins loaded at start-up, if any
};

// Window geometry that the project file stores and restores.
struct QMDocumentWindowState {
    QRectF frame { 0, 0, 1024, 768 }; // in screen coordinates
    double upperPaneHeight = 500; // the split view's upper pane (the scene)
    QRectF lowerPane { 0, 500, 1024, 268 };
    QMCameraType topWorkspaceCamera { 0, 0, 20, 90, 0, 0, 45 };
    QMCameraType leftWorkspaceCamera { 0, 0, 20, 0, 90, 0, 45 };
    double topZoomSlider = -20;
    double leftZoomSlider = -20;
};

class QMDocument {
public:
    static const QString documentTypeName; // "quillmere"
    static constexpr int fileFormatVersion = 300;

    explicit QMDocument(const QMDocumentServices& services);
    ~QMDocument();
    QMDocument(const QMDocument&) = delete;
    QMDocument& operator=(const QMDocument&) = delete;

    // --- Opening ---
    // Fails at once for another type name; otherwise keeps the data and applies it when the
    // window has been set up (at once when it already was).
    bool loadDataRepresentation(const QByteArray& data, const QString& type);
    // Reads the file and hands its bytes to loadDataRepresentation; false when unreadable.
    bool readFromFile(const QString& path, const QString& type);
    // Applies a file: the version test and its alerts, the window geometry, the export size,
    // then the timeline. No data or no window yet: success, nothing done.
    bool loadDataFrom(const std::optional<QByteArray>& data);
    // The model side of setting up the window: the library, the export size, the workspace
    // cameras, a clear undo history, then the waiting file. False when that file was refused.
    bool windowControllerDidLoadNib();
    bool isWindowLoaded() const { return m_windowLoaded; }
    // A refused file closes the window; the desktop closes it through this handler.
    void setCloseWindowHandler(std::function<void()> handler) { m_closeWindow = std::move(handler); }
    bool windowWasClosed() const { return m_windowClosed; }
    const std::optional<QByteArray>& dataFromFile() const { return m_dataFromFile; }

    // --- Saving ---
    // The whole file; none (and the log line "Unknown Document type") for another type name.
    std::optional<QByteArray> dataRepresentationOfType(const QString& type) const;
    Dictionary encodedDictionary() const;
    // Writes atomically: on failure the old file is untouched, the undo history is kept and error
    // (when given) says why.
    bool writeToFile(const QString& path, const QString& type, QString* error = nullptr);

    // --- Parts ---
    QMTimeLineController& timeLineController() { return *m_timeLineController; }
    const QMTimeLineController& timeLineController() const { return *m_timeLineController; }
    QMSceneView& openGLView() const { return *m_openGLView; }
    // The document's own view when none was given, else nullptr.
    QMHeadlessSceneView* headlessView() const { return m_headlessView.get(); }
    UndoManager& undoManager() { return m_undoManager; }
    const UndoManager& undoManager() const { return m_undoManager; }
    QMDocumentWindowState& windowState() { return m_window; }
    const QMDocumentWindowState& windowState() const { return m_window; }
    QSizeF movieExportSize() const { return m_movieExportSize; }
    void setMovieExportSize(const QSizeF& size);
    // Music for the show, stored under keys of its own that older readers pass over; none in a
    // new project. File names may be relative to the project's folder.
    const QMSoundtrack& soundtrack() const { return m_soundtrack; }
    // Tells the soundtrack handler (the window's music strip) after the change.
    void setSoundtrack(const QMSoundtrack& soundtrack);
    void setSoundtrackHandler(std::function<void()> handler) { m_soundtrackHandler = std::move(handler); }
    // The soundtrack with its files as full paths, relative ones taken from the project's folder.
    QMSoundtrack resolvedSoundtrack() const;
    // Told whenever the main view's export aspect ratio is set.
    void setAspectRatioHandler(std::function<void(float)> handler)
    {
        m_aspectRatioHandler = std::move(handler);
    }

    // --- Behavior catalogue ---
    // The library's outline: groups with "Title" and "Children", entries with "Title", "Class"
    // and "Type". Empty until the window is set up, or when the catalogue cannot be read.
    const Dictionary& animationsDict() const { return m_animationsDict; }
    const QStringList& compositionTitles() const { return m_compositionTitles; }
    // Reads the catalogue and appends one entry per composition to its last group when
    // compositions are available. With plug-ins loaded, a group "Plug-ins" before that last
    // group lists them ("Title" the animation's title, "Class" the plug-in's principal class)
    // and behaviors() gets one prototype animation per plug-in.
    void buildBehaviorLibrary();
    // ".qtz" files directly in the resource and the user's "Compositions" folders, sorted
    // without regard to case; stored as compositionTitles.
    QStringList scanCompositionTitles();
    // A behavior of the class, or of a plug-in prototype's class; none for an empty name and,
    // with a log line, for an unknown one.
    std::unique_ptr<QMBehavior> newBehaviorOfClassName(const QString& className) const;
    const std::vector<std::unique_ptr<QMBehaviorPlugin>>& behaviors() const { return m_behaviors; }

    // --- Mailing the project to the maker's web page ---
    static const QString projectSubmissionAddressKey; // "ProjectSubmissionMailAddress", a setting
    // "ProjectSubmissionRecipientName", a setting: the name the message is addressed to;
    // "Quillmere" when not set.
    static const QString projectSubmissionNameKey;
    static QString projectSubmissionName();
    static QString webPageMailSubject(); // "Publish My Quillmere Project"
    // The file the document was read from or last saved to; empty for a new document.
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }
    bool isDocumentEdited() const { return m_undoManager.isDocumentEdited(); }
    void setSendToWebPagePanel(QMSendToWebPagePanel* panel) { m_sendToWebPagePanel = panel; }
    // The platform's save; without one the document writes itself to its file.
    void setSaveHandler(std::function<bool()> handler) { m_saveHandler = std::move(handler); }
    // The command "Send Project to Quillmere Web Page", enabled for a document with a file. An
    // edited document is saved first (or the command ends); then the panel asks for a
    // description, and Send opens a new message to the submission address with the file attached.
    bool canSendProjectToDemoWebPage() const { return !m_fileName.isEmpty(); }
    void sendProjectToDemoWebPage();
    void doSendToWebPage() { m_sendToWebPage = true; }
    void cancelSendToWebPage() { m_sendToWebPage = false; }
    bool sendToWebPage() const { return m_sendToWebPage; }
    static QString webPageMailBody(const QString& description);

    // The catalogue file as shipped: the resource "AnimationsDictionary.xml".
    static QString catalogueFilePath();
    // Folders scanned for compositions, in order.
    static QStringList compositionFolders();

private:
    void addPluginEntries(const QMPluginLoader& loader);
    void closeWindow();
    bool refuseFile(const QString& title, const QString& message);
    void applyWindowGeometry(const Dictionary& d);
    void readSoundtrack(const Dictionary& d);
    void exportAspectRatioDidChange();

    QMDocumentServices m_services;
    UndoManager m_undoManager;
    std::unique_ptr<QMHeadlessSceneView> m_headlessView;
    QMSceneView* m_openGLView = nullptr;
    std::unique_ptr<QMTimeLineController> m_timeLineController;

    std::optional<QByteArray> m_dataFromFile;
    bool m_windowLoaded = false;
    bool m_windowClosed = false;
    std::function<void()> m_closeWindow;
    std::function<void(float)> m_aspectRatioHandler;
    std::function<void()> m_soundtrackHandler;
    QMDocumentWindowState m_window;
    QSizeF m_movieExportSize { 360, 240 };
    QMSoundtrack m_soundtrack;

    Dictionary m_animationsDict;
    QStringList m_compositionTitles;
    std::vector<std::unique_ptr<QMBehaviorPlugin>> m_behaviors;

    QString m_fileName;
    QMSendToWebPagePanel* m_sendToWebPagePanel = nullptr;
    std::function<bool()> m_saveHandler;
    bool m_sendToWebPage = false;
};

// Size texts of the file form, "{width, height}"; missing numbers read as 0.
QString QMStringFromSize(const QSizeF& size);
QSizeF QMSizeFromString(const QString& text);
