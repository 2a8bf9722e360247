#pragma once
// Helpers shared by the fuzz targets.
#include <QByteArray>
#include <QString>

namespace fuzz {
// A file holding the bytes, named with the ending, in a folder of this process (a RAM disk when
// there is one); rewritten on every call.
QString writeInput(const QByteArray& bytes, const QString& ending);
// Ends the run with a finding: libFuzzer records the input that led here.
[[noreturn]] void failure(const char* what);
} // namespace fuzz
