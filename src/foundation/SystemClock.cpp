#include "foundation/SystemClock.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

struct SystemClock::Timer {
    Callback callback;
    bool repeats = false;
    std::unique_ptr<QTimer> qtimer;
};

SystemClock::SystemClock()
{
    m_elapsed.start();
}

SystemClock::~SystemClock() = default;

double SystemClock::now() const
{
    return static_cast<double>(m_elapsed.nsecsElapsed()) * 1e-9;
}

Clock::TimerId SystemClock::schedule(Callback callback, double seconds, bool repeats)
{
    if (!callback)
        return 0;
    const TimerId id = m_nextId++;
    auto timer = std::make_unique<Timer>();
    timer->callback = std::move(callback);
    timer->repeats = repeats;
    timer->qtimer = std::make_unique<QTimer>();
    timer->qtimer->setTimerType(Qt::PreciseTimer);
    timer->qtimer->setSingleShot(!repeats);
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2.0e9) : 0.0;
    timer->qtimer->setInterval(static_cast<int>(std::lround(ms)));
    QObject::connect(timer->qtimer.get(), &QTimer::timeout, [this, id] { fire(id); });
    timer->qtimer->start();
    m_timers.emplace(id, std::move(timer));
    return id;
}

void SystemClock::fire(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (!it->second->repeats) {
        // Out of the table before the call, so the callback may schedule or cancel freely; the
        // QTimer is still inside its own signal and is deleted later.
        std::unique_ptr<Timer> timer = std::move(it->second);
        m_timers.erase(it);
        Callback callback = std::move(timer->callback);
        timer->qtimer.release()->deleteLater();
        callback();
        return;
    }
    // A copy, because the callback may cancel this very timer.
    Callback callback = it->second->callback;
    callback();
}

void SystemClock::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->qtimer->stop();
    // It may be cancelled from its own callback, inside the QTimer's signal.
    it->second->qtimer.release()->deleteLater();
    m_timers.erase(it);
}

bool SystemClock::isScheduled(TimerId id) const
{
    return m_timers.count(id) != 0;
}
