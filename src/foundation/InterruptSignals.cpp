/*
 * Keeps the first SIGINT or SIGTERM in a flag that the running job polls through caught().
 */
#include "foundation/InterruptSignals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t caughtSignal = 0;
struct sigaction previousInt { };
struct sigaction previousTerm { };
bool catching = false;

void remember(int signal)
{
    // The raised signal is blocked while its own handler runs, so it is delivered, with the
    // default action, once this function returns.
    if (caughtSignal != 0) {
        // Asked twice: stop at once, as without the handler.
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
    // Installing twice would save remember itself as the previous handler, and release() could
    // then never restore the real one.
    if (catching)
        return;
    struct sigaction action { };
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    catching = true;
}

void InterruptSignals::release()
{
    if (!catching)
        return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    catching = false;
}

int InterruptSignals::caught()
{
    return caughtSignal;
}
