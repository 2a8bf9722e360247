/*
 * Writes loading progress to a stdio stream, either by rewriting one terminal line or by adding
 * plain lines at a limited rate. begin comes first, since it stores the title and the start time
 * from which progress works out speed and time left. end closes a terminal line that is still
 * open, so later output starts on a fresh one. Cancelling depends on a caught signal and not on
 * the stream.
 */
#include "rendering/QMStderrProgressPanel.h"

#include "foundation/Clock.h"
#include "foundation/InterruptSignals.h"

#include <chrono>
#include <cmath>
#include <unistd.h>

namespace {

QString timeText(double seconds)
{
    // Rounded before the test, so 59.6 becomes "1:00" and not "60 s". Minutes aren't folded into
    // hours: 3600 gives "60:00".
    const long whole = std::lround(seconds);
    if (whole < 60)
        return QStringLiteral("%1 s").arg(whole);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QMStderrProgressPanel::QMStderrProgressPanel(std::FILE* stream, const Clock* clock)
    : QMStderrProgressPanel(stream, isatty(fileno(stream)) ? Mode::Terminal : Mode::Lines, clock)
{
}

QMStderrProgressPanel::QMStderrProgressPanel(std::FILE* stream, Mode mode, const Clock* clock)
    : m_stream(stream)
    , m_mode(mode)
    , m_clock(clock)
{
}

double QMStderrProgressPanel::now() const
{
    if (m_clock)
        return m_clock->now();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void QMStderrProgressPanel::begin(const QString& title)
{
    m_title = title;
    m_started = now();
    m_written = false;
    m_lineOpen = false;
}

void QMStderrProgressPanel::progress(int index, int count)
{
    if (m_mode == Mode::Quiet || count <= 0)
        return;
    const double t = now();
    const bool last = index >= count;
    // Plain lines: the first, then at most one a second, and the last.
    if (m_mode == Mode::Lines && m_written && !last && t - m_lastLine < 1.0)
        return;
    const int percent = int(std::lround(100.0 * index / count));
    QString line = QStringLiteral("%1 %2/%3 (%4%)").arg(m_title).arg(index).arg(count).arg(percent);
    const double elapsed = t - m_started;
    if (m_mode == Mode::Terminal && index > 1 && elapsed > 0) {
        // At picture 5 of 10 after 8 seconds, 4 are done: 0.5 a second, and the 6 remaining take
        // 12 seconds.
        const double rate = (index - 1) / elapsed; // the current one is not done yet
        line += QStringLiteral(", %1/s, %2 left")
                    .arg(rate, 0, 'f', 1)
                    .arg(timeText(rate > 0 ? (count - index + 1) / rate : 0));
    }
    const QByteArray bytes = line.toUtf8();
    if (m_mode == Mode::Terminal) {
        // Cleared to the end: a shorter line must not leave the tail of a longer one.
        std::fprintf(m_stream, "\r%s\033[K", bytes.constData());
        m_lineOpen = true;
    } else {
        std::fprintf(m_stream, "%s\n", bytes.constData());
    }
    // The terminal line has no line break, so a buffered stream could hold it back without this.
    std::fflush(m_stream);
    m_written = true;
    m_lastLine = t;
}

void QMStderrProgressPanel::end()
{
    if (m_lineOpen) {
        std::fputc('\n', m_stream);
        std::fflush(m_stream);
    }
    m_written = false;
    m_lineOpen = false;
}

bool QMStderrProgressPanel::cancelled()
{
    return InterruptSignals::caught() != 0;
}
