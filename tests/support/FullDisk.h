#pragma once
// A place where writing runs out of room after a few kilobytes, for tests of saving onto a full
// disk: a small tmpfs mounted for the test when the tests run as root (and may mount), else a
// plain temporary folder with the file-size limit (RLIMIT_FSIZE) lowered while a write runs.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

class FullDisk {
public:
    // Room for `room` more bytes once full() is called.
    explicit FullDisk(qint64 room = 4096)
        : m_room(room)
    {
        if (::geteuid() == 0) {
            const int status = QProcess::execute(QStringLiteral("mount"),
                { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=256k"), QStringLiteral("tmpfs"), m_dir.path() });
            m_mounted = status == 0;
        }
    }
    ~FullDisk()
    {
        empty();
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { m_dir.path() });
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isTmpfs() const { return m_mounted; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills the disk up to `room` free bytes (tmpfs), or lowers the file-size limit to `room`.
    void full()
    {
        if (m_mounted) {
            QFile filler(m_dir.filePath(QStringLiteral(".filler")));
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return;
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) { }
            filler.close();
            // Give back what the test may use.
            filler.resize(std::max<qint64>(0, filler.size() - m_room));
            return;
        }
        std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails with EFBIG instead
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit lower = m_limit;
        lower.rlim_cur = static_cast<rlim_t>(m_room);
        ::setrlimit(RLIMIT_FSIZE, &lower);
        m_limited = true;
    }

    void empty()
    {
        if (m_mounted)
            QFile::remove(m_dir.filePath(QStringLiteral(".filler")));
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
            m_limited = false;
        }
    }

private:
    QTemporaryDir m_dir;
    qint64 m_room;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_limit {};
};
