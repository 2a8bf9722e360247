#pragma once
// Monotonic time and timers. The system clock runs on the Qt event loop; a test clock lets a test
// decide when time passes and timers fire.
#include <cstdint>
#include <functional>

class Clock {
public:
    using TimerId = std::uint64_t; // 0 is never a valid id
    using Callback = std::function<void()>;

    virtual ~Clock() = default;
    virtual double now() const = 0; // seconds since an arbitrary, fixed start
    // A one-shot timer fires once after `seconds`; a repeating one every `seconds` until cancelled.
    // Callbacks may schedule and cancel timers, their own included.
    virtual TimerId schedule(Callback callback, double seconds, bool repeats = false) = 0;
    virtual void cancel(TimerId id) = 0; // unknown or finished ids are ignored
    virtual bool isScheduled(TimerId id) const = 0;
};
