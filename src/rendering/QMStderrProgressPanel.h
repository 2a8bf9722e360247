#pragma once
// Progress of the command-line program on standard error. On a terminal one line is rewritten in
// place with the percentage, the frames (or pictures) per second and the time left; otherwise a
// plain line is written at most once a second, and once at the end; quiet writes nothing. It has
// no button: SIGINT or SIGTERM, while InterruptSignals catches them, cancel.
#include "rendering/QMProgressPanel.h"

#include <cstdio>

class Clock;

class QMStderrProgressPanel : public QMProgressPanel {
public:
    enum class Mode { Terminal, Lines, Quiet };

    // The mode by whether the stream is a terminal; the clock measures rates (none: the
    // process's steady clock).
    explicit QMStderrProgressPanel(std::FILE* stream = stderr, const Clock* clock = nullptr);
    QMStderrProgressPanel(std::FILE* stream, Mode mode, const Clock* clock = nullptr);

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }

    void begin(const QString& title) override;
    void progress(int index, int count) override;
    bool cancelled() override;
    void end() override;

private:
    double now() const;

    std::FILE* m_stream;
    Mode m_mode;
    const Clock* m_clock;
    QString m_title;
    double m_started = 0;
    double m_lastLine = 0;
    bool m_written = false;
    bool m_lineOpen = false; // a terminal line waits for its line break
};
