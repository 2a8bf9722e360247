// Project files a user can be handed, and saves that fail: whatever opens saves and reopens
// equal, and a failed save loses nothing.
#include "DocumentTestSupport.h"

#include "document/QMDemoProject.h"
#include "foundation/Log.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {
const QString kType = QStringLiteral("quillmere");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HostileProjectTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        qmSetLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { qmSetLogSink(nullptr); }

    // Opens the bytes, saves, reopens the saved file and saves again: both saves are equal.
    void expectSavesAndReopensEqual(const QByteArray& bytes, const std::string& what)
    {
        bool loaded = false;
        const auto document = open(bytes, &loaded);
        if (!loaded)
            return;
        const std::optional<QByteArray> saved = document->dataRepresentationOfType(kType);
        ASSERT_TRUE(saved) << what;
        bool reloaded = false;
        const auto reopened = open(*saved, &reloaded);
        ASSERT_TRUE(reloaded) << what;
        EXPECT_EQ(reopened->dataRepresentationOfType(kType), saved) << what;
    }

    std::vector<std::string> logged;
};
} // namespace

// A NUL inside a text (here a layer title) cannot be written back: the project opens without it
// and saves.
TEST_F(HostileProjectTest, ATextWithNulOpensSavesAndReopensEqual)
{
    QByteArray bytes = xml(project({ demoItem(2) }));
    const qsizetype at = bytes.indexOf("Animation Layer");
    ASSERT_GT(at, 0);
    bytes.insert(at + 9, '\0');
    bool loaded = false;
    const auto document = open(bytes, &loaded);
    ASSERT_TRUE(loaded);
    const std::optional<QByteArray> saved = document->dataRepresentationOfType(kType);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->contains('\0'));
    expectSavesAndReopensEqual(bytes, "NUL in a title");
}

// A 52-byte binary project whose key is UTF-16 holding U+0000 aborted the process inside
// libplist; it is refused like any file that is no project.
TEST_F(HostileProjectTest, ABinaryKeyWithNulIsRefusedWithoutAborting)
{
    QByteArray bytes = QByteArray("bplist00\xD1\x01\x02\x62\x00\x61\x00\x00\x09\x08\x0B\x10", 20);
    QByteArray trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 3;
    trailer[31] = 17;
    bytes += trailer;
    ASSERT_EQ(bytes.size(), 52);
    bool loaded = true;
    open(bytes, &loaded);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].title, QStringLiteral("This Quillmere file is damaged."));
}

// A behavior that a file puts on a media row is stretched to the timeline's width; it widened
// the timeline by 64 frames at every opening (found by fuzzing).
TEST_F(HostileProjectTest, ABehaviorOnAMediaRowDoesNotGrowTheTimelineAtEachOpening)
{
    const Dictionary onMediaRow = behaviorItem(QStringLiteral("QMBehaviorLineup"), 0, 150, 0);
    expectSavesAndReopensEqual(xml(project({ demoItem(2), onMediaRow })), "behavior on layer 0");
}

// Inputs the fuzz targets found; each once crashed, aborted or changed on a round trip.
TEST_F(HostileProjectTest, FuzzFindingsOpenAndRoundTrip)
{
    int inputs = 0;
    QDirIterator it(QStringLiteral(QM_TEST_DATA_DIR "/fuzz/project"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        expectSavesAndReopensEqual(contents(path), path.toStdString());
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

// A save onto a full disk keeps the old file byte for byte, the undo history, and says why.
TEST_F(HostileProjectTest, ASaveOntoAFullDiskKeepsTheOldFileAndTheUndoHistory)
{
    FullDisk disk(1024);
    const QString path = disk.filePath(QStringLiteral("show.quillmere"));
    auto document = newDocument();
    ASSERT_TRUE(document->writeToFile(path, kType));
    const QByteArray before = contents(path);
    // A larger project, still below the 16 KB a save buffers before its first write.
    ASSERT_TRUE(
        document->timeLineController().leftTimeLineView()->setTitle(QString(6000, QLatin1Char('x')), 0, 0));
    const std::optional<QByteArray> after = document->dataRepresentationOfType(kType);
    ASSERT_TRUE(after);
    ASSERT_LT(after->size(), 16 * 1024);
    ASSERT_GT(after->size(), before.size() + 4096);
    document->undoManager().registerUndo(this, [] {});

    disk.full();
    QString error;
    const bool written = document->writeToFile(path, kType, &error);
    disk.empty();
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(
        disk.isTmpfs() ? QStringLiteral("No space left on device") : QStringLiteral("File too large")))
        << error.toStdString();
    EXPECT_TRUE(document->undoManager().canUndo());
    EXPECT_EQ(contents(path), before);
    EXPECT_EQ(
        QDir(disk.filePath({})).entryList(QDir::Files), QStringList { QStringLiteral("show.quillmere") });

    EXPECT_TRUE(document->writeToFile(path, kType, &error)) << error.toStdString();
    EXPECT_EQ(contents(path), *after);
    EXPECT_FALSE(document->undoManager().canUndo());
}

// "Error Importing Files" says which files failed and why.
TEST_F(HostileProjectTest, FilesThatCannotBeImportedAreNamedWithTheReason)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString damaged = dir.filePath(QStringLiteral("damaged.jpg"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const Dictionary files { { QStringLiteral("Type"), qint64(502) }, { QStringLiteral("Track"), qint64(0) },
        { QStringLiteral("Layer"), qint64(0) },
        { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {100, 23}}") },
        { QStringLiteral("Locked"), false },
        { QStringLiteral("MediaFilenames"), QVariantList { fifo, damaged } } };
    bool loaded = false;
    open(xml(project({ files })), &loaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].title, QStringLiteral("Error Importing Files"));
    EXPECT_EQ(alerts.alerts()[0].message,
        QStringLiteral("The selected files could not be imported. There won't be any media for track 1."));
    EXPECT_EQ(alerts.alerts()[0].informativeText,
        damaged + QStringLiteral(": it is not a JPG picture\n") + fifo
            + QStringLiteral(": it is not a regular file"));
}

// A track's folder is counted before anything is read: beyond the import limit it is refused
// with the reason, as an import of that many files is, and nothing of it is decoded.
TEST_F(HostileProjectTest, AFolderOfMoreFilesThanTheImportLimitIsRefusedBeforeReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto folderOf = [&](const QString& name, int files) {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < files; ++i) {
            QFile file(QStringLiteral("%1/photo %2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return folder;
    };
    const QString tooMany = folderOf(QStringLiteral("too many"), 1001);
    const QString atTheLimit = folderOf(QStringLiteral("at the limit"), 1000);
    const auto filesItem = [](const QString& folder) {
        return Dictionary { { QStringLiteral("Type"), qint64(502) }, { QStringLiteral("Track"), qint64(0) },
            { QStringLiteral("Layer"), qint64(0) },
            { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {100, 23}}") },
            { QStringLiteral("Locked"), false },
            { QStringLiteral("MediaFilenames"), QVariantList { folder } } };
    };

    bool loaded = false;
    open(xml(project({ filesItem(tooMany) })), &loaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].title, QStringLiteral("Error Importing Files"));
    EXPECT_EQ(alerts.alerts()[0].informativeText,
        tooMany + QStringLiteral(": more than 1000 media files. This is not supported by Quillmere."));

    // At the limit the files are read (and, being empty, refused one by one).
    alerts.clear();
    open(xml(project({ filesItem(atTheLimit) })), &loaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].informativeText.count(QLatin1Char('\n')), 999)
        << alerts.alerts()[0].informativeText.left(300).toStdString();
}

TEST_F(HostileProjectTest, SavingOntoADeviceOrFifoIsRefused)
{
    auto document = newDocument();
    QString error;
    EXPECT_FALSE(document->writeToFile(QStringLiteral("/dev/null"), kType, &error));
    EXPECT_EQ(error, QStringLiteral("it is not a regular file"));
}

// A movie or a soundtrack that is a FIFO (or a device) is refused at once as not a regular file:
// no command waits for a writer that never comes, and each ends by itself.
TEST_F(HostileProjectTest, MoviesAndSoundsThatAreFifosNeverBlockACommand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = dir.filePath(QStringLiteral("pipe.mov"));
    const QString sound = dir.filePath(QStringLiteral("pipe.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(movie).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(sound).constData(), 0600), 0);
    const Dictionary movies { { QStringLiteral("Type"), qint64(502) }, { QStringLiteral("Track"), qint64(0) },
        { QStringLiteral("Layer"), qint64(0) },
        { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {100, 23}}") },
        { QStringLiteral("Locked"), false }, { QStringLiteral("MediaFilenames"), QVariantList { movie } } };
    Dictionary withMovie = project({ movies });
    Dictionary withSound = project({ demoItem(4) });
    withSound.insert(QStringLiteral("SoundtrackFiles"), QVariantList { sound });
    const QString moviePath = dir.filePath(QStringLiteral("movie.quillmere"));
    const QString soundPath = dir.filePath(QStringLiteral("sound.quillmere"));
    ASSERT_TRUE(PropertyList::writeFile(moviePath, withMovie));
    ASSERT_TRUE(PropertyList::writeFile(soundPath, withSound));
    const QString png = dir.filePath(QStringLiteral("f.png"));
    const QString mov = dir.filePath(QStringLiteral("r.mov"));
    struct Case {
        QStringList arguments;
        int status;
        QByteArray said;
    };
    const QByteArray notRegular = movie.toUtf8() + ": it is not a regular file";
    const Case cases[] = {
        { { "info", moviePath }, 0, "" },
        { { "frame", moviePath, "--frame", "1", "--size", "64x48", "-o", png }, 1, notRegular },
        { { "frame", moviePath, "--frame", "1", "--size", "64x48", "--keep-going", "-o", png }, 0,
            notRegular },
        { { "render", moviePath, "--size", "64x48", "--to", "2", "--keep-going", "-o", mov }, 0, notRegular },
        { { "info", soundPath }, 0, "" },
        { { "render", soundPath, "--size", "64x48", "--to", "2", "-o", mov }, 0,
            "The sound file '" + sound.toUtf8() + "' could not be read." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess cli;
        cli.start(QStringLiteral(QM_CLI_PATH), QStringList { QStringLiteral("-q") } + c.arguments);
        ASSERT_TRUE(cli.waitForStarted());
        const bool ended = cli.waitForFinished(120000);
        if (!ended) {
            cli.kill();
            cli.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the command waits on a FIFO";
        const QByteArray err = cli.readAllStandardError();
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), c.status) << err.toStdString();
        EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
    }
}

// A movie whose header claims pictures far larger than its data holds (a raw movie of
// 16000 x 16000 in a few kilobytes) has no picture to show: it is media that could not be
// loaded, reported as such, not a blank square with success.
TEST_F(HostileProjectTest, AMovieWhosePicturesCannotBeReadIsReportedAsNotLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath(QStringLiteral("small.mov"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                  { "-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=16x16:d=0.2", "-r", "25", "-c:v",
                      "rawvideo", "-pix_fmt", "rgb24", small }),
        0);
    QByteArray bytes = contents(small);
    auto put16 = [&](qsizetype at, quint16 v) {
        bytes[at] = char(v >> 8);
        bytes[at + 1] = char(v & 0xFF);
    };
    // The sample description's width and height, and the track header's (16.16 fixed point).
    const qsizetype entry = bytes.indexOf("raw ", bytes.indexOf("stsd"));
    ASSERT_GT(entry, 0);
    const qsizetype size = entry + 4 + 6 + 2 + 2 + 2 + 4 + 4 + 4;
    ASSERT_EQ(bytes.mid(size, 4), QByteArray::fromHex("00100010"));
    put16(size, 16000);
    put16(size + 2, 16000);
    const qsizetype header = bytes.indexOf("tkhd") - 4;
    ASSERT_GT(header, 0);
    const qsizetype headerEnd
        = header + qsizetype(quint8(bytes[header + 2])) * 256 + quint8(bytes[header + 3]);
    put16(headerEnd - 8, 16000);
    put16(headerEnd - 4, 16000);
    const QString movie = dir.filePath(QStringLiteral("huge.mov"));
    {
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const Dictionary movies { { QStringLiteral("Type"), qint64(502) }, { QStringLiteral("Track"), qint64(0) },
        { QStringLiteral("Layer"), qint64(0) },
        { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {100, 23}}") },
        { QStringLiteral("Locked"), false }, { QStringLiteral("MediaFilenames"), QVariantList { movie } } };
    const QString projectPath = dir.filePath(QStringLiteral("huge.quillmere"));
    ASSERT_TRUE(PropertyList::writeFile(projectPath, project({ movies })));

    // Both movie readers: the one that plays into textures, and the classic one.
    for (const bool classic : { false, true }) {
        SCOPED_TRACE(classic ? "classic reader" : "texture reader");
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        if (classic) {
            ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("Quillmere"))));
            QFile settings(config.filePath(QStringLiteral("Quillmere/Quillmere.conf")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write("[General]\nNoCoreVideo=true\n");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(QM_CLI_PATH),
            { "-q", "frame", projectPath, "--frame", "1", "--size", "64x48", "-o", dir.filePath("f.png") });
        ASSERT_TRUE(cli.waitForFinished(120000));
        const QByteArray err = cli.readAllStandardError();
        EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(movie.toUtf8() + ": it is not a movie that can be read"))
            << err.toStdString();
        EXPECT_TRUE(err.contains("the media of 1 item(s) could not be loaded")) << err.toStdString();
    }
}

// The command line draws without the composition module's hardware probe, which compiles and
// draws a composition of its own at start (and under a tight address-space limit died in the
// graphics driver there): a damaged probe file goes unread.
TEST_F(HostileProjectTest, TheCommandLineStartsWithoutTheCompositionProbe)
{
    QTemporaryDir resources;
    ASSERT_TRUE(resources.isValid());
    const QDir real(QStringLiteral(QM_SOURCE_DIR "/resources"));
    for (const QString& name : real.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (name != QStringLiteral("Compositions")) {
            ASSERT_TRUE(QFile::link(real.filePath(name), resources.filePath(name))) << name.toStdString();
        }
    }
    const QDir compositions(real.filePath(QStringLiteral("Compositions")));
    ASSERT_TRUE(QDir(resources.path()).mkdir(QStringLiteral("Compositions")));
    const QString probe = QStringLiteral("__QMOpenGLInfo.qtz");
    ASSERT_TRUE(compositions.exists(probe));
    for (const QString& name : compositions.entryList(QDir::Files)) {
        const QString copy = resources.filePath(QStringLiteral("Compositions/") + name);
        if (name != probe) {
            ASSERT_TRUE(QFile::link(compositions.filePath(name), copy));
            continue;
        }
        QFile damaged(copy);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a composition");
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMERE_RESOURCES"), resources.path());
    const QString projectPath = dir.filePath(QStringLiteral("demo.quillmere"));
    const QString png = dir.filePath(QStringLiteral("f.png"));
    for (const QStringList& arguments : { QStringList { "demo", "-o", projectPath },
             QStringList { "frame", projectPath, "--frame", "40", "--size", "160x120", "-o", png } }) {
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(QM_CLI_PATH), QStringList { QStringLiteral("-q") } + arguments);
        ASSERT_TRUE(cli.waitForFinished(120000));
        const QByteArray err = cli.readAllStandardError();
        EXPECT_EQ(cli.exitCode(), 0) << err.toStdString();
        EXPECT_FALSE(err.contains(probe.toUtf8())) << err.toStdString();
    }
    EXPECT_FALSE(QImage(png).isNull());
}
