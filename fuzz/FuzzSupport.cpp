/*
 * Puts fuzz input on disk for readers that take a path and aborts the process on a finding, which
 * includes failing to write that input.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {
QString writeInput(const QByteArray& bytes, const QString& ending)
{
    // Chosen once per process; the process id keeps parallel fuzz jobs from overwriting each
    // other's input.
    static const QString folder = [] {
        const QString base
            = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString path = QStringLiteral("%1/quillmere-fuzz-%2").arg(base).arg(::getpid());
        QDir().mkpath(path);
        return path;
    }();
    const QString path = folder + QStringLiteral("/input.") + ending;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        failure("cannot write the input file");
    return path;
}

void failure(const char* what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}
} // namespace fuzz
