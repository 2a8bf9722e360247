/*
 * Checks that a save either replaces a file completely or leaves it as it was, when the disk is
 * full, the path is not a regular file, or the process is killed midway. The same promise is
 * tested through AtomicFile::write, PropertyList::writeFile and Settings::synchronize. The tests
 * keep the bytes from before a save and compare them with the bytes on disk afterwards.
 */
#include "foundation/AtomicFile.h"
#include "foundation/PropertyList.h"
#include "foundation/Settings.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A file that cannot be opened reads as empty, the same as an empty file, so a caller that needs
// the difference must check for it.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A property list of about `bytes` bytes whose every value is `mark`.
Dictionary sized(int bytes, const QString& mark)
{
    Dictionary d;
    // Counts each entry as 40 bytes: for 500 it stops at 13 entries, since 12 * 40 = 480 is still
    // too small.
    for (int i = 0; d.size() * 40 < bytes; ++i)
        d.insert(QStringLiteral("Key %1").arg(i, 6, 10, QLatin1Char('0')), mark);
    return d;
}
} // namespace

// A save that runs out of room keeps the old file byte for byte and says why; small files
// (which fit in a write buffer) were the ones lost.
TEST(AtomicFile, SavesOntoAFullDiskKeepTheOldFile)
{
    // The sizes run from small to large, and the 2000 added below makes the new content bigger
    // than the old file even for 100.
    for (const int size : { 100, 3000, 16000, 200000 }) {
        FullDisk disk(1024);
        const QString path = disk.filePath(QStringLiteral("Project.quillmere"));
        ASSERT_TRUE(PropertyList::writeFile(path, sized(500, QStringLiteral("old"))));
        const QByteArray before = contents(path);
        const QByteArray bigger = PropertyList::toXml(sized(size + 2000, QStringLiteral("new"))).value();

        // Both saves are tried while the disk is full and their results checked after it has room
        // again, which the last save of the round needs.
        disk.full();
        QString error;
        const bool written = AtomicFile::write(path, bigger, &error);
        QString plistError;
        const bool plistWritten
            = PropertyList::writeFile(path, sized(size + 2000, QStringLiteral("new")), &plistError);
        disk.empty();

        EXPECT_FALSE(written) << size;
        EXPECT_FALSE(plistWritten) << size;
        EXPECT_FALSE(error.isEmpty()) << size;
        EXPECT_FALSE(plistError.isEmpty()) << size;
        EXPECT_EQ(contents(path), before) << size << " " << error.toStdString();
        // No leftover temporary file may remain beside the project after the failed saves.
        EXPECT_EQ(QDir(disk.filePath({})).entryList(QDir::Files), QStringList { "Project.quillmere" });
        // With room again, the same save goes through.
        EXPECT_TRUE(AtomicFile::write(path, bigger, &error)) << error.toStdString();
        EXPECT_EQ(contents(path), bigger);
    }
}

TEST(AtomicFile, SettingsOntoAFullDiskKeepTheOldFile)
{
    FullDisk disk(512);
    const QString path = disk.filePath(QStringLiteral("Quillmere.conf"));
    {
        Settings settings(path);
        settings.setString(
            QStringLiteral("/Users/someone/Pictures/iPhoto Library"), QStringLiteral("IPhotoLibraryFolder"));
        ASSERT_TRUE(settings.synchronize());
    }
    const QByteArray before = contents(path);
    // contents() gives empty bytes on failure, so without this the final comparison could pass
    // with no file at all.
    ASSERT_FALSE(before.isEmpty());
    {
        Settings settings(path);
        // The values alone come to 40 * 40 = 1600 characters, much more than the single setting
        // saved before.
        for (int i = 0; i < 40; ++i)
            settings.setString(QString(40, QLatin1Char('v')), QStringLiteral("Key%1").arg(i));
        disk.full();
        EXPECT_FALSE(settings.synchronize());
        disk.empty();
    }
    EXPECT_EQ(contents(path), before);
}

TEST(AtomicFile, RefusesOutputPathsThatAreNotRegularFiles)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.quillmere"));
    // Opening a pipe for writing waits until there is a reader, and here there is none, so the
    // refusal has to come before the open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToDevice = dir.filePath(QStringLiteral("null.quillmere"));
    // The link itself is in an ordinary folder; it must be judged by what it points to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), linkToDevice));
    const struct {
        QString path;
        bool refused;
    } cases[] = {
        { fifo, true },
        { linkToDevice, true },
        { QStringLiteral("/dev/null"), true },
        { dir.path(), true },
        { dir.filePath(QStringLiteral("new.quillmere")), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!AtomicFile::refusalForOutputPath(c.path).isEmpty(), c.refused) << c.path.toStdString();
        QString error;
        // The write must agree with refusalForOutputPath(), and give an error text exactly when it
        // refuses.
        EXPECT_EQ(AtomicFile::write(c.path, "data", &error), !c.refused) << c.path.toStdString();
        EXPECT_EQ(error.isEmpty(), !c.refused) << c.path.toStdString();
    }
    struct stat info { };
    ASSERT_EQ(::lstat("/dev/null", &info), 0);
    // A save that renamed a new file over the device would leave a regular file here.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(QFileInfo(linkToDevice).symLinkTarget(), QStringLiteral("/dev/null"));
}

// A save killed at any point leaves either the old file or the new one, whole.
TEST(AtomicFile, ASaveKilledAtRandomPointsNeverLeavesABrokenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Project.quillmere"));
    // The two versions differ in length and in every value, so a mixture or a shortened file
    // equals neither.
    const QByteArray versions[] = {
        PropertyList::toXml(sized(300000, QStringLiteral("first"))).value(),
        PropertyList::toXml(sized(200000, QStringLiteral("second"))).value(),
    };
    ASSERT_TRUE(AtomicFile::write(path, versions[0]));
    // A fixed seed repeats the same delays in each run, up to 15 milliseconds, though where the
    // kill lands still depends on scheduling.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> delay(0, 15000);
    for (int round = 0; round < 100; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes both versions in turn until it is killed, so it never goes on into
            // the test code after the loop.
            for (int i = 0;; ++i)
                AtomicFile::write(path, versions[i % 2]);
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped it can no longer write, so the file holds still while it is
        // read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const QByteArray now = contents(path);
        ASSERT_TRUE(now == versions[0] || now == versions[1])
            << "round " << round << ": " << now.size() << " bytes";
    }
}
