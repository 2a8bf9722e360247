#pragma once
// Test clock: time moves only when the test advances it, and the timers due by then fire in
// order of their due time (ties in scheduling order), repeating ones as often as they fall due.
#include "foundation/Clock.h"

#include <map>

class ManualClock : public Clock {
public:
    double now() const override { return m_now; }
    TimerId schedule(Callback callback, double seconds, bool repeats = false) override;
    void cancel(TimerId id) override;
    bool isScheduled(TimerId id) const override { return m_timers.count(id) != 0; }

    // Moves time forward (negative steps are ignored) and fires what falls due on the way.
    void advance(double seconds);
    void setNow(double seconds) { advance(seconds - m_now); }
    int pendingTimers() const { return static_cast<int>(m_timers.size()); }

private:
    struct Timer {
        Callback callback;
        double due;
        double interval;
        bool repeats;
        std::uint64_t order;
    };
    double m_now = 0.0;
    TimerId m_nextId = 1;
    std::uint64_t m_nextOrder = 0;
    std::map<TimerId, Timer> m_timers;
};
