#include "rendering/QMStderrProgressPanel.h"

void QMStderrProgressPanel::begin(const QString& title)
{
    m_title = title;
    m_written = false;
}

void QMStderrProgressPanel::progress(int index, int count)
{
    std::fprintf(m_stream, "\r%s %d/%d", m_title.toUtf8().constData(), index, count);
    std::fflush(m_stream);
    m_written = true;
}

void QMStderrProgressPanel::end()
{
    if (m_written)
        std::fputc('\n', m_stream);
    m_written = false;
}
