/*
 * While holding, import alerts are queued and answered with 0; the others reach the target.
 */
#include "document/QMImportAlertHold.h"

const QString QMImportAlertHold::importAlertTitle = QStringLiteral("Error Importing Files");

int QMImportAlertHold::runAlert(const Alert& alert)
{
    if (!m_holding || alert.title != importAlertTitle)
        return m_target.runAlert(alert);
    m_held.push_back(alert);
    return 0;
}
