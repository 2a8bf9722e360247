#pragma once
// How the live sound follows the playhead. The playhead is the master clock: it runs on the
// system clock from the frame and the moment playback last (re)started, which every start, jump
// and repeat loop renews. The sound is put at the playhead's place at each renewal, and again
// when what is heard drifts further than the tolerance from it; otherwise it plays on untouched.
// Devices report what they have played in steps of tens of milliseconds, so the drift is the
// mean over the last window of looks.
#include <array>
#include <cstdint>

struct QMPlayheadClock {
    bool playing = false;
    int playheadAtPlayStart = 0;
    double timeAtPlayStart = 0; // seconds on the playback clock
    int framesPerSecond = 25;
    // The show's second the playhead is at at the given time of the same clock.
    double showSecondAt(double now) const
    {
        return double(playheadAtPlayStart) / framesPerSecond + (now - timeAtPlayStart);
    }
    bool sameRun(const QMPlayheadClock& other) const
    {
        return playing == other.playing && playheadAtPlayStart == other.playheadAtPlayStart
            && timeAtPlayStart == other.timeAtPlayStart && framesPerSecond == other.framesPerSecond;
    }
};

class QMAudioSync {
public:
    static constexpr double tolerance = 0.020; // seconds
    static constexpr int window = 25; // looks

    enum class Step {
        Nothing, // plays on (or stays quiet)
        Start, // from showSecond: playback started, jumped or looped
        Resync, // from showSecond: drifted away
        Stop,
    };
    struct Decision {
        Step step = Step::Nothing;
        double showSecond = 0;
    };

    // heardSecond: the show's second the listener hears now, negative when nothing plays.
    Decision update(const QMPlayheadClock& clock, double now, double heardSecond);
    // The mean drift (heard minus playhead, seconds) that the last resync corrected.
    double lastDrift() const { return m_drift; }

private:
    void clearWindow()
    {
        m_count = 0;
        m_sum = 0;
    }

    QMPlayheadClock m_clock;
    bool m_sounding = false;
    double m_drift = 0;
    std::array<double, window> m_drifts {};
    int m_count = 0; // looks so far, up to the window
    int m_next = 0;
    double m_sum = 0;
};
