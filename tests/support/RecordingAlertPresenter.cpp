/*
 * Records a copy of the alert, then answers it from the scripted tick and answers, falling back to
 * 0.
 */
#include "RecordingAlertPresenter.h"

int RecordingAlertPresenter::runAlert(const Alert& alert)
{
    m_alerts.push_back(alert);
    if (alert.checkBoxChecked && m_checkBox) {
        *alert.checkBoxChecked = *m_checkBox;
        // One scripted tick serves one alert.
        m_checkBox.reset();
    }
    m_alerts.back().checkBoxChecked = nullptr; // the flag may not outlive the alert
    if (m_answers.empty())
        return 0;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer >= 0 && answer < alert.effectiveButtons().size() ? answer : 0;
}
