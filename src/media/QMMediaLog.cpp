/*
 * Switches FFmpeg's process-wide log level between informational messages and complete silence.
 */
#include "media/QMMediaLog.h"

extern "C" {
#include <libavutil/log.h>
}

void qmSetMediaLibraryLogging(bool verbose)
{
    av_log_set_level(verbose ? AV_LOG_INFO : AV_LOG_QUIET);
}
