/*
 * Turns the first stop signal into a flag that caught() polls and lets the second end the process.
 * The handler and the ordinary code share caughtSignal, the path buffers and an atomic index
 * naming the buffer in use, or -1. catchSignals() saves the old handlers for release() to put
 * back.
 */
#include "foundation/InterruptSignals.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t caughtSignal = 0;
constexpr std::array caughtSignals { SIGINT, SIGTERM, SIGHUP };
std::array<struct sigaction, caughtSignals.size()> previous {};
struct sigaction previousPipe { };
bool catching = false;

// Two buffers, so that a path can be replaced while the handler may read the other one.
std::array<std::array<char, 4096>, 2> removedPaths {};
std::atomic<int> removedPath { -1 };

void remember(int signal)
{
    if (caughtSignal != 0) {
        // Asked twice: stop at once, as without the handler, leaving no half-written file.
        const int which = removedPath.load();
        if (which >= 0)
            ::unlink(removedPaths[static_cast<size_t>(which)].data());
        // The signal being handled stays blocked until this handler returns; the raised one ends
        // the process then.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    caughtSignal = signal;
}
} // namespace

void InterruptSignals::catchSignals()
{
    caughtSignal = 0;
    // Installing twice would save remember itself in previous, and release() would then restore
    // that.
    if (catching)
        return;
    struct sigaction action { };
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < caughtSignals.size(); ++i)
        sigaction(caughtSignals[i], &action, &previous[i]);
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
    catching = true;
}

void InterruptSignals::release()
{
    if (!catching)
        return;
    for (size_t i = 0; i < caughtSignals.size(); ++i)
        sigaction(caughtSignals[i], &previous[i], nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    catching = false;
}

int InterruptSignals::caught()
{
    return caughtSignal;
}

void InterruptSignals::setFileRemovedIfKilled(const char* path)
{
    if (!path || std::strlen(path) >= removedPaths[0].size()) {
        removedPath.store(-1);
        return;
    }
    // The path is copied into the buffer not in use, and only then does the index switch to it.
    const int next = removedPath.load() == 0 ? 1 : 0;
    std::strcpy(removedPaths[static_cast<size_t>(next)].data(), path);
    removedPath.store(next);
}
