/*
 * Opens a path on a detached thread, waits for its answer up to a deadline, and turns a good
 * descriptor into an address FFmpeg can open. Caller and thread share one Opening. Under its mutex
 * either the thread sets done first and the caller keeps or closes the descriptor, or the caller
 * sets abandoned first and the thread closes it.
 */
#include "media/QMRegularFile.h"

#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// O_NONBLOCK lets the open of a FIFO without writer return, and O_NOCTTY keeps a terminal from
// becoming the controlling one.
int openWithoutWaiting(const char* name)
{
    return ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// What the opening thread found; shared, because the thread may outlive the caller's wait.
struct Opening {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    int descriptor = -1;
    int error = 0;
    bool regular = false;
};

void openAndCheck(Opening& opening, const QByteArray& name, QMRegularFile::Opener opener)
{
    const int descriptor = opener(name.constData());
    // Saved before fstat, which may overwrite errno.
    const int error = errno;
    struct stat info { };
    // fstat can wait on a stalled share too, so it runs here as well.
    const bool regular = descriptor >= 0 && ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    std::lock_guard lock(opening.mutex);
    if (opening.abandoned) {
        if (descriptor >= 0)
            ::close(descriptor);
        return;
    }
    opening.descriptor = descriptor;
    opening.error = error;
    opening.regular = regular;
    opening.done = true;
    opening.finished.notify_one();
}

} // namespace

QMRegularFile::QMRegularFile(const QString& path, std::chrono::milliseconds deadline, Opener opener)
{
    const QByteArray name = QFile::encodeName(path);
    // open would stop at an embedded NUL and so take a different, shorter name.
    if (name.isEmpty() || name.contains('\0')) {
        m_error = QStringLiteral("no such file");
        return;
    }
    if (!opener)
        opener = openWithoutWaiting;
    const auto opening = std::make_shared<Opening>();
    try {
        // The thread gets its own copies, since this constructor may return while the open still
        // waits.
        std::thread([opening, name, opener] { openAndCheck(*opening, name, opener); }).detach();
    } catch (const std::system_error&) {
        // This open can outlast the deadline, but done is set before the wait below begins, so its
        // result is still used.
        openAndCheck(*opening, name, opener); // no thread to be had: open here
    }
    std::unique_lock lock(opening->mutex);
    if (!opening->finished.wait_for(lock, deadline, [&] { return opening->done; })) {
        opening->abandoned = true;
        m_error
            = QStringLiteral("it did not answer within %1 seconds (its disk or network share may be stalled)")
                  .arg(deadline.count() / 1000.0);
        return;
    }
    if (opening->descriptor < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(opening->error));
        return;
    }
    if (!opening->regular) {
        ::close(opening->descriptor);
        m_error = QStringLiteral("it is not a regular file");
        return;
    }
    m_descriptor = opening->descriptor;
    m_url = "file:/proc/self/fd/" + QByteArray::number(m_descriptor);
}

QMRegularFile::~QMRegularFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
