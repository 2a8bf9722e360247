#pragma once
// The application-shell commands the document windows and start-up call: the limitations alert,
// the preferences window (made on first use), the Help menu's entries and the update check.
class QMenu;
class QObject;
class QWidget;
class AlertPresenter;
class Workspace;

// Start-up step 4: the "System Limitations" alert unless the user switched it off.
void qmDisplaySystemLimitations(AlertPresenter& alerts);
void qmShowPreferences(QWidget* parent);
void qmFillHelpMenu(QMenu& menu, Workspace& workspace, AlertPresenter& alerts);
// Start-up step 9: the background check, which speaks only when there is a newer version.
void qmStartBackgroundUpdateCheck(AlertPresenter& alerts, Workspace& workspace, QObject* owner);
