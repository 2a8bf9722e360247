/*
 * Connects menu actions to the help, update, preferences and info-panel classes, handing them the
 * workspace, settings and alert presenter it was built with. The windows and the update checker
 * are created on first use and reused after that. Help commands that report failure end in a beep.
 */
#include "ui/platform/QMApplicationShell.h"

#include "app/services/QMHelpCommands.h"
#include "app/services/QMSystemLimitations.h"
#include "app/services/QMUpdateCheck.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "rendering/QMOpenGLFeatures.h"
#include "ui/platform/QMInfoPanel.h"
#include "ui/preferences/QMPreferencesWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

// The optional pointers are resolved to references once here, so no other method has to test them
// for null.
QMApplicationShell::QMApplicationShell(AlertPresenter& alerts, Workspace& workspace, Settings* settings,
    NotificationCenter* center, QObject* parent)
    : QObject(parent)
    , m_alerts(alerts)
    , m_workspace(workspace)
    , m_settings(settings ? *settings : Settings::standardSettings())
    , m_center(center ? *center : NotificationCenter::defaultCenter())
{
}

// Defined here because the unique_ptr members need their complete types to be destroyed, and the
// header only declares those types.
QMApplicationShell::~QMApplicationShell() = default;

QString QMApplicationShell::systemLimitationsText(const QMOpenGLExtensions& card)
{
    // This system always has what the composition and movie paragraphs ask of the system itself.
    return QMSystemLimitations::text(card, {});
}

QString QMApplicationShell::systemLimitationsText()
{
    return systemLimitationsText(qmOpenGLGlobals().QM_OPENGL_EXTENSIONS);
}

void QMApplicationShell::showPreferences(QWidget* parent)
{
    // The window works on the preferences object, so that is made first; the member order in the
    // header also destroys the window before it. The parent matters only on the call that creates
    // the window.
    if (!m_preferencesWindow) {
        m_preferences = std::make_unique<QMPreferences>(m_settings, m_center,
            QMPreferences::Card::fromCapabilities(qmOpenGLGlobals().QM_OPENGL_EXTENSIONS), true);
        m_preferencesWindow = std::make_unique<QMPreferencesWindow>(*m_preferences, parent);
    }
    m_preferencesWindow->showPreferences();
}

void QMApplicationShell::fillHelpMenu(QMenu& menu)
{
    // The action is the connection's context, so the connection ends with the action. The slots
    // capture this shell, which must therefore outlive the menu's actions.
    const auto add = [&menu](const QString& text, auto slot) {
        QAction* action = menu.addAction(text);
        action->setObjectName(text); // menu items are read out by their text
        QObject::connect(action, &QAction::triggered, action, slot);
        return action;
    };
    const QString chapters[] = { tr("Chapter 1: Your First Show"), tr("Chapter 2: The Timeline"),
        tr("Chapter 3: Behaviors"), tr("Chapter 4: Movies and Preferences") };
    // Tags count from 1 and the array from 0: tag 3 takes chapters[2]. The tag is captured for the
    // slot and also stored as the action's data.
    for (int tag = 1; tag <= 4; ++tag)
        add(chapters[tag - 1], [this, tag] { showUserManual(tag); })->setData(tag);
    menu.addSeparator();
    add(tr("Send Feedback…"), [this] { sendFeedback(); });
    add(tr("Quillmere Web Library"), [this] { showQuillmereWebLibrary(); });
    add(tr("Check for Updates…"), [this] { checkWebForUpdates(); });
    menu.addSeparator();
    add(tr("About Quillmere"), [this] { showInfoPanel(); });
}

void QMApplicationShell::showUserManual(int tag)
{
    if (!QMHelpCommands::showUserManual(tag, m_workspace))
        QApplication::beep();
}

void QMApplicationShell::sendFeedback()
{
    if (!QMHelpCommands::sendFeedback(m_workspace, m_settings))
        QApplication::beep();
}

void QMApplicationShell::showQuillmereWebLibrary()
{
    if (!QMHelpCommands::showQuillmereWebLibrary(m_workspace, m_settings))
        QApplication::beep();
}

QMUpdateCheck& QMApplicationShell::updateCheck()
{
    // The checker is a child of this object, which deletes it, so the plain pointer needs no
    // cleanup. Its addresses are read from the settings only at this point.
    if (!m_updateCheck)
        m_updateCheck = new QMUpdateCheck(m_alerts, m_workspace, QMUpdateCheck::applicationVersion(),
            QMUpdateCheck::Addresses::fromSettings(m_settings), this);
    return *m_updateCheck;
}

void QMApplicationShell::checkWebForUpdates()
{
    updateCheck().checkWebForUpdates();
}

bool QMApplicationShell::startBackgroundUpdateCheck()
{
    // Uses the same checker as the menu command, so both work with one version and one set of
    // addresses.
    return updateCheck().startBackgroundCheck(m_settings);
}

void QMApplicationShell::showInfoPanel()
{
    if (!m_infoPanel)
        m_infoPanel = std::make_unique<QMInfoPanel>();
    m_infoPanel->showInfoPanel(QMUpdateCheck::applicationVersion());
}
