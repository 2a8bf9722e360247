#pragma once
// The real clock: QElapsedTimer for time, QTimer (precise) for timers on the thread's event loop.
#include "foundation/Clock.h"

#include <QElapsedTimer>
#include <map>
#include <memory>

class QTimer;

class SystemClock : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    double now() const override;
    TimerId schedule(Callback callback, double seconds, bool repeats = false) override;
    void cancel(TimerId id) override;
    bool isScheduled(TimerId id) const override;

private:
    struct Timer;
    void fire(TimerId id);

    QElapsedTimer m_elapsed;
    TimerId m_nextId = 1;
    std::map<TimerId, std::unique_ptr<Timer>> m_timers;
};
