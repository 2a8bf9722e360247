#pragma once
// An alert presenter in front of another that can hold back the items' import alerts ("Error
// Importing Files") while a project opens, so that they can be told together in one alert; every
// other alert goes through at once.
#include "foundation/AlertPresenter.h"

#include <utility>
#include <vector>

class QMImportAlertHold : public AlertPresenter {
public:
    static const QString importAlertTitle; // "Error Importing Files"

    explicit QMImportAlertHold(AlertPresenter& target)
        : m_target(target)
    {
    }
    // A held alert answers its default button, as the item expects of "OK".
    int runAlert(const Alert& alert) override;

    void setHolding(bool holding) { m_holding = holding; }
    bool isHolding() const { return m_holding; }
    std::vector<Alert> takeHeld() { return std::exchange(m_held, {}); }
    AlertPresenter& target() const { return m_target; }

private:
    AlertPresenter& m_target;
    bool m_holding = false;
    std::vector<Alert> m_held;
};
