#pragma once
// The application-shell services the document windows and start-up call: the limitations text,
// the preferences window, the Help menu's entries and the background update check.
#include <QString>

class QMenu;
class QWidget;
class AlertPresenter;
class Workspace;

// The paragraphs of the "System Limitations" alert for this machine; empty shows no alert.
QString qmSystemLimitationsText();
void qmShowPreferences(QWidget* parent);
void qmFillHelpMenu(QMenu& menu, Workspace& workspace, AlertPresenter& alerts);
// Runs only when the update address is set; the answer arrives on the event loop.
void qmStartBackgroundUpdateCheck(AlertPresenter& alerts, Workspace& workspace);
