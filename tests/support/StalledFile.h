#pragma once
// A file whose opening waits in the kernel, as an opening on a stalled file system does: a FIFO
// opened for reading without O_NONBLOCK waits until somebody opens it for writing. A stand-in
// decoder calls openAndWait(); the test lets it come back with release().
#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

class StalledFile {
public:
    explicit StalledFile(const QString& path)
        : m_path(path)
        , m_valid(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
    {
    }

    bool isValid() const { return m_valid; }
    const QString& path() const { return m_path; }

    // For one stand-in decoder: opens the file, waiting until released, and closes it.
    void openAndWait()
    {
        m_opening.set_value();
        const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0)
            ::close(descriptor);
        m_opened.set_value();
    }

    void waitUntilOpening() { m_openingSoon.wait(); }
    bool hasReturned() const
    {
        return m_openReturned.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // A writer lets a waiting opening come back (the writer's own opening waits for a reader, so an
    // opening about to start is met too). False when the FIFO cannot be opened.
    bool letOpeningReturn() const
    {
        const int writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
        if (writer < 0)
            return false;
        ::close(writer);
        return true;
    }

    // Lets the stand-in decoder's opening come back and waits for it.
    bool release()
    {
        if (!letOpeningReturn())
            return false;
        m_openReturned.wait();
        return true;
    }

private:
    QString m_path;
    bool m_valid;
    std::promise<void> m_opening;
    std::promise<void> m_opened;
    std::future<void> m_openingSoon = m_opening.get_future();
    std::future<void> m_openReturned = m_opened.get_future();
};
