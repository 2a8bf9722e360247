// Media files are opened only when they are regular files, without waiting for a FIFO that has
// no writer or for a device.
#include "media/QMAudioDecoder.h"
#include "media/QMRegularFile.h"
#include "support/StalledFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// An opening that really waits in the kernel, as one on a stalled share does (see StalledFile).
int openAndWait(const char* name)
{
    return ::open(name, O_RDONLY | O_CLOEXEC);
}

int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

TEST(RegularFile, OpensOnlyRegularFilesAndNeverWaits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath(QStringLiteral("movie.mov"));
    {
        QFile file(regular);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("some bytes");
    }
    const QString fifo = dir.filePath(QStringLiteral("pipe.mov"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.mov"));
    ASSERT_TRUE(QFile::link(fifo, link));
    struct Case {
        QString path;
        bool opens;
        QString error;
    };
    const Case cases[] = {
        { regular, true, QString() },
        { fifo, false, QStringLiteral("it is not a regular file") },
        { link, false, QStringLiteral("it is not a regular file") },
        { QStringLiteral("/dev/zero"), false, QStringLiteral("it is not a regular file") },
        { dir.path(), false, QStringLiteral("it is not a regular file") },
        { dir.filePath(QStringLiteral("missing.mov")), false, QStringLiteral("No such file or directory") },
        { QString(), false, QStringLiteral("no such file") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QMRegularFile file(c.path);
        EXPECT_EQ(file.isOpen(), c.opens);
        EXPECT_EQ(file.error(), c.error);
        EXPECT_EQ(file.url().isEmpty(), !c.opens);
    }
    // The address names the file opened, not whatever the path names later.
    const QMRegularFile file(regular);
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(QFile::remove(regular));
    QFile again(QString::fromUtf8(file.url().mid(5)));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("some bytes"));
}

// A soundtrack that is a FIFO is a file without sound, read at once.
TEST(RegularFile, ASoundtrackFifoIsMissingAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("sound.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QMAudioDecoder decoder(QStringList { fifo }, false);
    decoder.start();
    EXPECT_EQ(decoder.missing(), QStringList { fifo });
}

// A file whose opening does not come back keeps the caller waiting only until the deadline; the
// opening finishes later on its own and gives back its descriptor.
TEST(RegularFile, AnOpeningThatDoesNotAnswerIsLeftAfterTheDeadline)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const StalledFile stalled(dir.filePath(QStringLiteral("stalled.mov")));
    ASSERT_TRUE(stalled.isValid());
    const int before = openDescriptors();
    {
        const QMRegularFile file(stalled.path(), std::chrono::milliseconds(100), openAndWait);
        EXPECT_FALSE(file.isOpen());
        EXPECT_TRUE(file.url().isEmpty());
        EXPECT_EQ(file.error(),
            QStringLiteral(
                "it did not answer within 0.1 seconds (its disk or network share may be stalled)"));
    }
    // Once it comes back, the opening closes the FIFO it got.
    ASSERT_TRUE(stalled.letOpeningReturn());
    bool closed = false;
    for (int i = 0; i < 500 && !closed; ++i) {
        closed = openDescriptors() == before;
        if (!closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(closed) << openDescriptors() << " descriptors open, " << before << " before";
}
