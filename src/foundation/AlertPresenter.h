#pragma once
// Modal alerts: a title, a message and one to three buttons; the answer is the index of the chosen
// button (0 is the default button). The desktop shows dialogs, the command line prints, tests record.
#include <QString>
#include <QStringList>

struct Alert {
    enum class Style { Warning, Informational, Critical };
    QString title;
    QString message;
    QStringList buttons; // empty means a single "OK"; more than three are not shown
    QString informativeText; // optional secondary text
    Style style = Style::Warning;
    // A box under the message ("Do not show again"); its state goes to *checkBoxChecked.
    QString checkBoxText;
    bool* checkBoxChecked = nullptr;
    // The button Escape answers; -1: the second one, or the only one.
    int escapeButton = -1;

    // The buttons actually shown: "OK" when none were given, at most three.
    QStringList effectiveButtons() const;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Returns an index into alert.effectiveButtons().
    virtual int runAlert(const Alert& alert) = 0;

    int showAlert(const QString& title, const QString& message, const QStringList& buttons = {},
        const QString& informativeText = {}, Alert::Style style = Alert::Style::Warning);
};
