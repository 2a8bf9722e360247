#include "foundation/AtomicFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}
} // namespace

QString AtomicFile::refusalForOutputPath(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {}; // nothing there yet (or unreachable: opening says why)
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder");
    return QStringLiteral("it is not a regular file");
}

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString refusal = refusalForOutputPath(path);
    if (!refusal.isEmpty())
        return fail(error, refusal);
    QSaveFile file(path);
    // Unbuffered: with a buffer, a write that fails only at the final flush (a full disk) went
    // unnoticed and the short file was committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, file.errorString());
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return fail(error, why);
        }
        data += written;
        left -= written;
    }
    // The data must be on the disk before the rename makes it the file.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return fail(error, why);
    }
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}
