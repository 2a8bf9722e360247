/*
 * Counts shown and skipped frames against the caller's clock and turns them into a rate and a line
 * of text.
 */
#include "timeline/QMPlaybackStatistics.h"

#include <algorithm>

void QMPlaybackStatistics::start(double now)
{
    m_start = m_last = now;
    m_shown = m_dropped = m_shownSmall = 0;
}

void QMPlaybackStatistics::frameShown(double now, int skipped)
{
    ++m_shown;
    m_dropped += std::max(skipped, 0);
    // The end of the run never goes backwards, even if an earlier time is passed.
    m_last = std::max(now, m_last);
}

double QMPlaybackStatistics::framesPerSecond() const
{
    const double elapsed = m_last - m_start;
    // 50 frames over 2 seconds give 25; a run with no elapsed time avoids the division.
    return elapsed > 0 ? m_shown / elapsed : 0;
}

QString QMPlaybackStatistics::readout() const
{
    QString text
        = QStringLiteral("Playback: %1 fps, %2 dropped").arg(framesPerSecond(), 0, 'f', 1).arg(m_dropped);
    if (m_shownSmall == 1)
        text += QStringLiteral(", 1 picture shown at low resolution");
    else if (m_shownSmall > 1)
        text += QStringLiteral(", %1 pictures shown at low resolution").arg(m_shownSmall);
    return text;
}
