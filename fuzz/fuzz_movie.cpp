// Movie files: opening and reading frames never crashes or hangs; failures are the reader's own
// error texts.
#include "FuzzSupport.h"
#include "media/QMQTMovie.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

// Runs once before the first input and silences the messages libav would print for broken files.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = fuzz::writeInput(bytes, QStringLiteral("mov"));
    try {
        QMQTMovie movie(path);
        const std::int64_t duration = movie.movieDuration();
        // Start, middle, last unit and just past the end. An empty movie makes duration - 1
        // negative, which the clamp turns into 0; its upper bound keeps huge durations from
        // overflowing the 32-bit time.
        for (std::int64_t time : { std::int64_t { 0 }, duration / 2, duration - 1, duration + 1 })
            movie.movieImageForTime(static_cast<std::int32_t>(
                std::clamp<std::int64_t>(time, 0, std::numeric_limits<std::int32_t>::max())));
    } catch (const QMQTMovieError&) {
    }
    return 0;
}
