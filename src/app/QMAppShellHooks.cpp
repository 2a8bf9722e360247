/*
 * Carries out the shell commands that the document windows and start-up ask for, using the
 * settings, the alert presenter and the workspace they pass in. The preferences window and the
 * update check are made when first needed and then reused through function-local statics. The
 * graphics set-up has to come before the limitations alert and the preferences, because both read
 * the card's record in qmOpenGLGlobals.
 */
#include "app/QMAppShellHooks.h"

#include "document/QMHelpCommands.h"
#include "document/QMSystemLimitations.h"
#include "document/QMUpdateCheck.h"
#include "foundation/AlertPresenter.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "rendering/QMOpenGLFeatures.h"
#include "ui/preferences/QMPreferencesWindow.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace {

// The arguments count only for the call that makes the check; later callers get the existing one
// whatever they pass. The QPointer turns null when the check is destroyed, and the next call then
// makes another.
QMUpdateCheck* updateCheck(AlertPresenter& alerts, Workspace& workspace, QObject* owner)
{
    static QPointer<QMUpdateCheck> check;
    if (!check)
        check = new QMUpdateCheck(alerts, workspace, QMUpdateCheck::applicationVersion(),
            QMUpdateCheck::Addresses::fromSettings(Settings::standardSettings()), owner ? owner : qApp);
    return check;
}

} // namespace

void qmDisplaySystemLimitations(AlertPresenter& alerts)
{
    QMSystemLimitations::displayAtStartup(
        alerts, Settings::standardSettings(), qmOpenGLGlobals().QM_OPENGL_EXTENSIONS, {});
}

void qmShowPreferences(QWidget*)
{
    // One controller and window for the whole run, made the first time they are asked for.
    static std::unique_ptr<QMPreferences> preferences;
    static std::unique_ptr<QMPreferencesWindow> window;
    if (!preferences) {
        const QMOpenGLExtensions& card = qmOpenGLGlobals().QM_OPENGL_EXTENSIONS;
        preferences = std::make_unique<QMPreferences>(Settings::standardSettings(),
            NotificationCenter::defaultCenter(),
            QMPreferences::Card { card.maxTextureSize, card.textureMemory }, true);
        window = std::make_unique<QMPreferencesWindow>(*preferences);
        // A widget must not outlive QApplication, which static destruction after main would allow.
        // The window goes first because it was built on a reference to the preferences.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            window.reset();
            preferences.reset();
        });
    }
    window->showPreferences();
}

void qmFillHelpMenu(QMenu& menu, Workspace& workspace, AlertPresenter& alerts)
{
    static const char* const chapters[] = { "Chapter 1: A First Show", "Chapter 2: The Timeline",
        "Chapter 3: Behaviors", "Chapter 4: Export and Preferences" };
    QMenu* manual = menu.addMenu(QStringLiteral("Quillmere User's Manual"));
    manual->setAccessibleName(QStringLiteral("Quillmere User's Manual"));
    // Tags count from 1 and the table from 0, so tag 3 opens "Chapter 3: Behaviors" from
    // chapters[2].
    for (int tag = 1; tag <= 4; ++tag) {
        QAction* chapter = manual->addAction(QString::fromLatin1(chapters[tag - 1]));
        // With the menu as context the connection ends when the menu does; workspace and alerts
        // are captured by reference and have to outlive it.
        QObject::connect(chapter, &QAction::triggered, &menu, [tag, &workspace] {
            if (!QMHelpCommands::showUserManual(tag, workspace))
                QApplication::beep();
        });
    }
    menu.addSeparator();
    QObject::connect(
        menu.addAction(QStringLiteral("Send Feedback…")), &QAction::triggered, &menu, [&workspace] {
            if (!QMHelpCommands::sendFeedback(workspace, Settings::standardSettings()))
                QApplication::beep();
        });
    QObject::connect(
        menu.addAction(QStringLiteral("Quillmere Web Library")), &QAction::triggered, &menu, [&workspace] {
            if (!QMHelpCommands::showQuillmereWebLibrary(workspace, Settings::standardSettings()))
                QApplication::beep();
        });
    // If this is the first use, the null owner makes qApp the owner, so the check doesn't depend
    // on a window.
    QObject::connect(menu.addAction(QStringLiteral("Check for Updates…")), &QAction::triggered, &menu,
        [&alerts, &workspace] { updateCheck(alerts, workspace, nullptr)->checkWebForUpdates(); });
    menu.addSeparator();
    QObject::connect(
        menu.addAction(QStringLiteral("About Quillmere")), &QAction::triggered, &menu, [&alerts] {
            alerts.showAlert(QStringLiteral("Quillmere"),
                QMHelpCommands::infoPanelVersionText(QMUpdateCheck::applicationVersion()),
                { QStringLiteral("OK") }, {}, Alert::Style::Informational);
        });
}

void qmStartBackgroundUpdateCheck(AlertPresenter& alerts, Workspace& workspace, QObject* owner)
{
    updateCheck(alerts, workspace, owner)->startBackgroundCheck(Settings::standardSettings());
}
