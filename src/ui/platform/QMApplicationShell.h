#pragma once
// The application-shell services behind the application menu and the Help menu: the limitations
// text, the preferences window (made on first use and kept), the user's manual, feedback, the web
// library, the update checks and the info panel. The application object owns one.
#include <QObject>
#include <QString>

#include <memory>

class AlertPresenter;
class NotificationCenter;
class QMenu;
class QMInfoPanel;
class QMPreferences;
class QMPreferencesWindow;
class QMUpdateCheck;
class QWidget;
class Settings;
class Workspace;
struct QMOpenGLExtensions;

class QMApplicationShell : public QObject {
    Q_OBJECT
public:
    // Settings and center default to the process's; everything must outlive the shell.
    QMApplicationShell(AlertPresenter& alerts, Workspace& workspace, Settings* settings = nullptr,
        NotificationCenter* center = nullptr, QObject* parent = nullptr);
    ~QMApplicationShell() override;

    // The "System Limitations" paragraphs for the capability record (the process's by default);
    // empty means no alert.
    static QString systemLimitationsText(const QMOpenGLExtensions& card);
    static QString systemLimitationsText();

    void showPreferences(QWidget* parent = nullptr);
    QMPreferencesWindow* preferencesWindow() const { return m_preferencesWindow.get(); }

    // Adds the manual's chapters, feedback, the web library, the update check and the info panel.
    void fillHelpMenu(QMenu& menu);
    // Help menu tags 1 to 4; beeps when the chapter cannot be opened.
    void showUserManual(int tag);
    void sendFeedback();
    void showQuillmereWebLibrary();
    void checkWebForUpdates();
    void showInfoPanel();

    // The start-up check (unless switched off or without an address); true when one started.
    bool startBackgroundUpdateCheck();
    QMUpdateCheck& updateCheck();

private:
    AlertPresenter& m_alerts;
    Workspace& m_workspace;
    Settings& m_settings;
    NotificationCenter& m_center;
    std::unique_ptr<QMPreferences> m_preferences;
    std::unique_ptr<QMPreferencesWindow> m_preferencesWindow;
    std::unique_ptr<QMInfoPanel> m_infoPanel;
    QMUpdateCheck* m_updateCheck = nullptr;
};
