#pragma once
// SIGINT and SIGTERM as a request to stop: while caught, the first of them is remembered
// instead of ending the process, so a long job (a movie export) can finish what it has and say
// so. A second signal ends the process as usual.
class InterruptSignals {
public:
    // Catches both signals until release(); clears what was caught before.
    static void catchSignals();
    // Restores the previous handlers.
    static void release();
    // The signal caught (SIGINT or SIGTERM), or 0.
    static int caught();
};
