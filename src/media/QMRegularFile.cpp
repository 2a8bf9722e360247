#include "media/QMRegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QMRegularFile::QMRegularFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.contains('\0')) {
        m_error = QStringLiteral("no such file");
        return;
    }
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat info { };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        m_error = QStringLiteral("it is not a regular file");
        return;
    }
    m_descriptor = descriptor;
    m_url = "file:/proc/self/fd/" + QByteArray::number(descriptor);
}

QMRegularFile::~QMRegularFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
