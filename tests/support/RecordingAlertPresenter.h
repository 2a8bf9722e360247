#pragma once
// Test alert presenter: records every alert and answers from a script (then the default button).
#include "foundation/AlertPresenter.h"

#include <deque>
#include <optional>
#include <vector>

class RecordingAlertPresenter : public AlertPresenter {
public:
    int runAlert(const Alert& alert) override;

    // The next alerts answer these indices in turn; an index beyond the buttons shown answers 0.
    void scriptAnswers(std::initializer_list<int> answers) { m_answers.insert(m_answers.end(), answers); }

    // The next alert with a check box has it ticked (true) or not.
    void scriptCheckBox(bool checked) { m_checkBox = checked; }

    const std::vector<Alert>& alerts() const { return m_alerts; }
    const Alert* lastAlert() const { return m_alerts.empty() ? nullptr : &m_alerts.back(); }
    void clear()
    {
        m_alerts.clear();
        m_answers.clear();
    }

private:
    std::vector<Alert> m_alerts;
    std::deque<int> m_answers;
    std::optional<bool> m_checkBox;
};
