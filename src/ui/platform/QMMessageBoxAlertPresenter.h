#pragma once
// Alerts of the desktop program: modal message boxes whose buttons keep the alert's order, so the
// answer is the index of the button pressed (0, the default, also for Return and for closing).
#include "foundation/AlertPresenter.h"

class QWidget;

class QMMessageBoxAlertPresenter : public AlertPresenter {
public:
    explicit QMMessageBoxAlertPresenter(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    int runAlert(const Alert& alert) override;

private:
    QWidget* m_parent;
};
