#pragma once
// The desktop program's application object: start-up in its fixed order (the OpenGL check, the
// capability check, the limitations alert, the memory counters, the support folders, the frame
// rate, the subscriptions, the update check), then one window per document, any number open.
#include "document/QMLibraryRelays.h"
#include "document/QMSession.h"
#include "foundation/SystemClock.h"
#include "ui/platform/QMApplicationShell.h"
#include "ui/platform/QMClipboardPasteboard.h"
#include "ui/platform/QMDesktopWorkspace.h"
#include "ui/platform/QMMessageBoxAlertPresenter.h"
#include "ui/platform/QMProgressDialogPanel.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QMDocumentWindow;

class QMApplication : public QApplication {
    Q_OBJECT
public:
    static constexpr const char* version = QM_VERSION;

    // Call before constructing: the shared OpenGL format and context sharing.
    static void prepare();
    QMApplication(int& argc, char** argv);
    ~QMApplication() override;

    // finishLaunching: false when the program must quit (the alert was shown).
    bool finishLaunching();
    int framesPerSecond() const { return m_framesPerSecond; }
    void framesPerSecondPreferencesDidChange();
    // With compositions available: every document drops its tracks' states, every composition
    // renderer and composer goes, and every document draws again at its playhead.
    void updateQuartzComposers();

    // --- Documents ---
    QMDocumentWindow* newDocument();
    // A window for the file, or the one already showing it; none when it could not be opened.
    QMDocumentWindow* openFile(const QString& path);
    // Offers each autosave a stopped run left behind; recovered ones open in windows, shown as
    // edited. Returns how many opened.
    int offerRecovery();
    void openDocument(); // asks for files
    const std::vector<QPointer<QMDocumentWindow>>& windows() const { return m_windows; }
    QStringList recentFiles() const;
    void noteRecentFile(const QString& path);
    void clearRecentFiles();
    // Closes every window (each asks about its changes); true when all closed.
    bool closeAllWindows();

    QMMessageBoxAlertPresenter& alerts() { return m_alerts; }
    QMDesktopWorkspace& workspace() { return m_workspace; }
    QMSession& session() { return m_session; }
    QMApplicationShell& shell() { return m_shell; }

private:
    // path: the file to read (none: a new document); shownAs: the file the window belongs to,
    // when that is not the file read (a recovered autosave).
    QMDocumentWindow* makeWindow(const QString& path, const std::optional<QString>& shownAs = {});
    void forgetClosedWindows();
    // The one alert about the files an opened project misses, with Locate… to find them.
    void resolveMissingMedia(QMDocumentWindow& window, QMSessionDocument& document);

    QMMessageBoxAlertPresenter m_alerts;
    QMProgressDialogPanel m_progress;
    QMDesktopWorkspace m_workspace;
    QMSession m_session;
    QMApplicationShell m_shell;
    std::unique_ptr<QMClipboardPasteboard> m_pasteboard;
    SystemClock m_clock;
    std::unique_ptr<QMLibraryRelays> m_relays;
    int m_framesPerSecond = 25;
    std::vector<QPointer<QMDocumentWindow>> m_windows;
};
