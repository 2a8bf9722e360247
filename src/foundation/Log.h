#pragma once
// The two ways the system reports internal events: a log line (standard error, like the platform
// log) and a line printed to standard output. Both are single lines; the text is used as given.
#include <functional>
#include <string>

void qmLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void qmPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests capture lines here; nullptr restores the real streams. The sink gets the text without
// the trailing newline that qmLog adds.
using QMLogSink = std::function<void(const std::string& line)>;
void qmSetLogSink(QMLogSink sink);
void qmSetPrintSink(QMLogSink sink);
