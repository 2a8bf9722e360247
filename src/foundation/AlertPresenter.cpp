/*
 * Packs loose arguments into an Alert and returns what the virtual runAlert() answers;
 * effectiveButtons() cuts the button list to the one to three entries shown.
 */
#include "foundation/AlertPresenter.h"

QStringList Alert::effectiveButtons() const
{
    if (buttons.isEmpty())
        return { QStringLiteral("OK") };
    return buttons.mid(0, 3);
}

int AlertPresenter::showAlert(const QString& title, const QString& message, const QStringList& buttons,
    const QString& informativeText, Alert::Style style)
{
    Alert alert;
    alert.title = title;
    alert.message = message;
    alert.buttons = buttons;
    alert.informativeText = informativeText;
    alert.style = style;
    return runAlert(alert);
}
