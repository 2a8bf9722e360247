/*
 * Prints an alert as "title: message", adds the informative text on its own line if there is any,
 * and flushes before returning 0.
 */
#include "foundation/StderrAlertPresenter.h"

int StderrAlertPresenter::runAlert(const Alert& alert)
{
    const QByteArray title = alert.title.toUtf8();
    const QByteArray message = alert.message.toUtf8();
    std::fprintf(m_stream, "%s: %s\n", title.constData(), message.constData());
    if (!alert.informativeText.isEmpty())
        std::fprintf(m_stream, "%s\n", alert.informativeText.toUtf8().constData());
    std::fflush(m_stream);
    return 0;
}
