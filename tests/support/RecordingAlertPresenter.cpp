#include "RecordingAlertPresenter.h"

// A scripted answer is used up even when it is out of range and becomes 0.
int RecordingAlertPresenter::runAlert(const Alert& alert)
{
    m_alerts.push_back(alert);
    if (m_answers.empty())
        return 0;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer >= 0 && answer < alert.effectiveButtons().size() ? answer : 0;
}
