#pragma once
// The start-up that both programs share, and the documents it opens.
//
// One QMSession per program, made after the QCoreApplication/QApplication and before any
// document:
//
//     StderrAlertPresenter alerts(stderr);       // or the desktop's QMessageBox presenter
//     QMStderrProgressPanel progress(stderr);     // or the desktop's progress dialogue
//     QMSession session(alerts, &progress);       // registers the built-in behaviors
//     session.setUpGraphics();                    // share group, capability check, movie opener,
//                                                 // texture options; false without OpenGL
//     QMSessionDocument::Options options;
//     options.view = &sceneView;                  // a QMOpenGLView (the desktop's widget-backed
//                                                 // one) that outlives the document; none: headless
//     std::unique_ptr<QMSessionDocument> document = session.openDocument(path, options, error);
//
// Each document has its own notification center, undo manager and texture-pool provider; the
// session relays the application-wide notifications (frame rate, media reload, full screen,
// composition reset) from the application's center to every open document and back. Documents
// should go before their session; one that outlives it hears no application notes any more. The texture cache
// that every pool shares stays process-wide (a picture decoded once is shared by all documents) and is freed
// when the last session ends.
#include "document/QMDocument.h"
#include "document/QMDocumentTexturePools.h"
#include "document/QMImportAlertHold.h"
#include "document/QMPluginLoader.h"
#include "foundation/NotificationCenter.h"

#include <QString>

#include <memory>
#include <vector>

class AlertPresenter;
class Clock;
class Pasteboard;
class QMIPhotoController;
class QMOpenGLView;
class QMProgressPanel;
class QMSession;
class QMTimeLineDisplay;

class QMSessionDocument {
public:
    struct Options {
        int framesPerSecond = 0; // 25 or 30; anything else: the preference "FramesPerSecond"
        QMOpenGLView* view = nullptr; // the scene view; it follows perspective and export aspect
        Clock* clock = nullptr; // drives playback
        Pasteboard* pasteboard = nullptr;
        QMTimeLineDisplay* display = nullptr;
        // The items' import alerts of an opened file wait for QMMissingMedia::resolve, which
        // tells them in one alert with the files that are missing.
        bool holdImportAlerts = false;
        // Where relative media names lie; empty: beside the file opened. A recovered autosave
        // names its media as the original project does.
        QString mediaFolder;
    };

    ~QMSessionDocument();
    QMSessionDocument(const QMSessionDocument&) = delete;
    QMSessionDocument& operator=(const QMSessionDocument&) = delete;

    QMDocument& document() { return *m_document; }
    QMTimeLineController& timeLineController() { return m_document->timeLineController(); }
    NotificationCenter& notificationCenter() { return m_center; }
    QMDocumentTexturePools& texturePools() { return m_pools; }
    // The alerts of the document's timeline pass through it.
    QMImportAlertHold& importAlertHold() { return m_alertHold; }
    QMOpenGLView* view() const { return m_view; }
    int framesPerSecond() const { return m_framesPerSecond; }
    // The file it was opened from (absolute), or empty for a new document.
    const QString& filePath() const { return m_filePath; }

private:
    friend class QMSession;
    QMSessionDocument(QMSession& session, const Options& options);

    QMSession* m_session; // none once the session went first
    NotificationCenter m_center;
    QMDocumentTexturePools m_pools;
    QMImportAlertHold m_alertHold;
    QMOpenGLView* m_view;
    int m_framesPerSecond;
    QString m_filePath;
    std::unique_ptr<QMDocument> m_document;
};

class QMSession {
public:
    // The application center defaults to the process's; alerts and progress must outlive the
    // session. Without a progress panel loading shows nothing and never cancels.
    explicit QMSession(AlertPresenter& alerts, QMProgressPanel* progress = nullptr,
        NotificationCenter* applicationCenter = nullptr);
    ~QMSession();
    QMSession(const QMSession&) = delete;
    QMSession& operator=(const QMSession&) = delete;

    // The process's share group, capability check and movie opener, made on the first call in
    // the process (and released when the application object goes); then this process's texture
    // options from the capability record. Projects must open after it: textures are sized as
    // they load. False when no OpenGL context can be made; the texture options then stay.
    bool setUpGraphics();
    static bool graphicsAvailable();

    // Album tracks show the albums of the library in this folder (the one holding
    // AlbumData.xml) instead of the user's; read at once.
    void usePhotoLibrary(const QString& folder);
    QMIPhotoController* photoLibrary() const { return m_photoLibrary.get(); }

    // A new document as the desktop program sets one up (its window loaded).
    std::unique_ptr<QMSessionDocument> newDocument(const QMSessionDocument::Options& options = {});
    // None, with the reason in error, when the file cannot be read or was refused (the alert
    // has been shown then).
    std::unique_ptr<QMSessionDocument> openDocument(
        const QString& path, const QMSessionDocument::Options& options, QString& error);

    // The user's behavior plug-ins unless the setting "DontLoadPluginsAtStartup" is on; documents
    // opened afterwards make their animations too.
    void loadPluginsAtStartup();
    const QMPluginLoader& plugins() const { return m_plugins; }

    AlertPresenter& alertPresenter() const { return m_alerts; }
    QMProgressPanel* progressPanel() const { return m_progress; }
    NotificationCenter& applicationCenter() const { return m_applicationCenter; }
    const std::vector<QMSessionDocument*>& documents() const { return m_documents; }

    // The preference "FramesPerSecond": 30 or 25.
    static int framesPerSecondPreference();
    // The setting that holds the maker's web address for the version alerts.
    static QString makerWebAddress();

private:
    friend class QMSessionDocument;
    void attach(QMSessionDocument& document);
    void detach(QMSessionDocument& document);
    void relayToDocuments(const Notification& notification);

    AlertPresenter& m_alerts;
    QMProgressPanel* m_progress;
    NotificationCenter& m_applicationCenter;
    std::unique_ptr<Clock> m_libraryClock;
    std::unique_ptr<QMIPhotoController> m_photoLibrary;
    QString m_previousLibraryFolder;
    std::vector<QMSessionDocument*> m_documents;
    QMPluginLoader m_plugins;
    bool m_relaying = false;
};
