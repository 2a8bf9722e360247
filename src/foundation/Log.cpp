/*
 * Formats printf-style messages and sends each to an installed sink or, without one, to its
 * standard stream. Formatting happens before the lock is taken; one mutex then covers both sinks
 * and both streams.
 */
#include "foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
// Pictures are decoded on several threads, and their failure lines must not interleave or race
// with a sink a test has installed.
std::mutex& sinkMutex()
{
    // Built on first use, so logging also works from other files' static initialisers.
    static std::mutex mutex;
    return mutex;
}

QMLogSink& logSink()
{
    static QMLogSink sink;
    return sink;
}
QMLogSink& printSink()
{
    static QMLogSink sink;
    return sink;
}

std::string vformat(const char* format, va_list args)
{
    char small[512];
    va_list copy;
    va_copy(copy, args);
    // The first pass consumes its argument list, hence the copy: a text of 512 bytes or more needs
    // args again for the second pass into an exact-size buffer.
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(n));
    return big;
}
} // namespace

void qmLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = vformat(format, args);
    va_end(args);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    std::lock_guard lock(sinkMutex());
    if (logSink()) {
        // The sink runs with the mutex held, so it must not log, print or replace a sink itself:
        // the mutex is not recursive.
        logSink()(line);
        return;
    }
    std::fprintf(stderr, "Quillmere: %s\n", line.c_str());
}

// Printed exactly as formatted (the caller supplies any newline).
void qmPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    std::lock_guard lock(sinkMutex());
    if (printSink()) {
        printSink()(text);
        return;
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void qmSetLogSink(QMLogSink sink)
{
    std::lock_guard lock(sinkMutex());
    logSink() = std::move(sink);
}

void qmSetPrintSink(QMLogSink sink)
{
    std::lock_guard lock(sinkMutex());
    printSink() = std::move(sink);
}
