/*
 * Turns an alert into a modal message box, waits for the answer and returns the index of the
 * pressed button in the alert's own list. The buttons are kept in a vector in the order of their
 * titles, so the pressed one can be matched back to its index however the platform's style
 * arranges them. A check box, if the alert has a text for one, takes its first state from the
 * alert's pointer and writes the final state back through it.
 */
#include "ui/platform/QMMessageBoxAlertPresenter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

int QMMessageBoxAlertPresenter::runAlert(const Alert& alert)
{
    QMessageBox box(m_parent);
    switch (alert.style) {
    case Alert::Style::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Alert::Style::Informational:
        box.setIcon(QMessageBox::Information);
        break;
    case Alert::Style::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setWindowTitle(alert.title);
    box.setText(alert.title);
    box.setInformativeText(alert.informativeText.isEmpty()
            ? alert.message
            : alert.message + QStringLiteral("\n\n") + alert.informativeText);
    box.setAccessibleName(alert.title);
    box.setAccessibleDescription(alert.message);
    // Needs at least one title, because front() is called on the buttons made from this list.
    const QStringList buttons = alert.effectiveButtons();
    std::vector<QPushButton*> pushButtons;
    for (int i = 0; i < buttons.size(); ++i) {
        // Roles keep the first button the default and rightmost, as the alerts expect.
        const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole
            : i == 1                                ? QMessageBox::RejectRole
                                                    : QMessageBox::DestructiveRole;
        QPushButton* button = box.addButton(buttons[i], role);
        button->setAccessibleName(buttons[i]);
        pushButtons.push_back(button);
    }
    box.setDefaultButton(pushButtons.front());
    // An index outside the list falls back to the second button, or to the first if it is alone:
    // with three buttons and -1, Escape presses button 1.
    if (alert.escapeButton >= 0 && alert.escapeButton < int(pushButtons.size()))
        box.setEscapeButton(pushButtons[size_t(alert.escapeButton)]);
    else
        box.setEscapeButton(pushButtons.size() > 1 ? pushButtons[1] : pushButtons.front());
    QCheckBox* check = nullptr;
    if (!alert.checkBoxText.isEmpty()) {
        check = new QCheckBox(alert.checkBoxText);
        check->setAccessibleName(alert.checkBoxText);
        check->setChecked(alert.checkBoxChecked && *alert.checkBoxChecked);
        box.setCheckBox(check);
    }
    box.exec();
    // Written back whichever button ended the box; with a null pointer the box still shows, but
    // its state goes nowhere.
    if (check && alert.checkBoxChecked)
        *alert.checkBoxChecked = check->isChecked();
    for (size_t i = 0; i < pushButtons.size(); ++i)
        if (box.clickedButton() == pushButtons[i])
            return int(i);
    return 0;
}
