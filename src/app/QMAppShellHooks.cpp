#include "app/QMAppShellHooks.h"

#include "foundation/AlertPresenter.h"

#include <QMenu>

// The machine's limits are not assessed yet: nothing to report.
QString qmSystemLimitationsText()
{
    return {};
}

void qmShowPreferences(QWidget*) { }

// No manual chapters are installed yet, so the menu stays empty.
void qmFillHelpMenu(QMenu&, Workspace&, AlertPresenter&) { }

// No update address is configured, so no check runs.
void qmStartBackgroundUpdateCheck(AlertPresenter&, Workspace&) { }
