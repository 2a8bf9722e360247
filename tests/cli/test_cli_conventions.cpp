// quillmere-cli as its users expect a command-line program to behave: each form with its exit
// code and what it says where; media paths relative to the project; missing media; progress.
#include "document/DocumentTestSupport.h"
#include "test_cli_support.h"

#include "media/QMResources.h"
#include "rendering/QMStderrProgressPanel.h"
#include "support/ManualClock.h"
#include "support/ScopedTestSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// A files item over one file, as a project stores it.
Dictionary filesItem(const QVariantList& files)
{
    // The file list is stored just as given, so callers decide whether an entry is a relative or
    // an absolute path. The item covers the first 100 frames, so frame 0 already needs its media.
    return Dictionary { { QStringLiteral("Type"), qint64(502) }, { QStringLiteral("Track"), qint64(0) },
        { QStringLiteral("Layer"), qint64(0) },
        { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {100, 23}}") },
        { QStringLiteral("Locked"), false }, { QStringLiteral("MediaFilenames"), files } };
}
Dictionary filesItem(const QString& file)
{
    return filesItem(QVariantList { file });
}

// Fills a temporary folder with small projects that the tests refer to by file name, and keeps the
// process's working folder so that tests may change it.
class CliConventionsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before any project is built from its helpers.
        DocumentTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        previousFolder = QDir::currentPath();
        // The demo project comes from the program's own demo command, so if that command breaks,
        // every test of this fixture stops here.
        ASSERT_EQ(clitest::cli({ "demo", "-o", path("demo.quillmere") }).status, 0);
        // A picture beside a project that names it relatively, and one that names a missing file.
        QImage picture(64, 64, QImage::Format_RGB888);
        picture.fill(QColor(200, 60, 40));
        ASSERT_TRUE(picture.save(path("photo.png")));
        write("relative.quillmere", xml(project({ filesItem(QStringLiteral("photo.png")) })));
        write("missing.quillmere", xml(project({ filesItem(QStringLiteral("nothere.png")) })));
        // One picture of three gone (moved, renamed): the other two still load.
        write("one-missing.quillmere",
            xml(project({ filesItem(QVariantList { QStringLiteral("photo.png"), QStringLiteral("gone.png"),
                path(QStringLiteral("photo.png")) }) })));
        // The leading dash makes the name look like an option, which the case with "--" relies on.
        write("-dash.quillmere", xml(project()));
    }
    // The working folder belongs to the whole process. Putting it back here also means the
    // temporary folder is no longer the current one when the dir member removes it afterwards.
    void TearDown() override { QDir::setCurrent(previousFolder); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // The ASSERT leaves only this function on failure; the caller carries on, and the missing file
    // shows up when a command tries to read it.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    QString previousFolder;
};

TEST_F(CliConventionsTest, EachFormHasItsExitCodeAndItsWords)
{
    const QString demo = path("demo.quillmere");
    const QString png = path("out.png");
    const QString movie = path("out.mov");
    enum Stream { Out, Err };
    // One row for each command line. Exit code 0 stands for success, 2 for a command line that
    // can't be understood, such as an unknown command or a bad value, and 1 for a valid request
    // that could not be carried out, such as missing media or an unusable output. The render rows
    // also fix that --to is inclusive: 0 to 2 is reported as three frames.
    const struct {
        const char* name;
        QStringList arguments;
        int status;
        // Chooses where the expected words must appear: results and requested help go to standard
        // output, while complaints, alerts and progress go to standard error.
        Stream stream;
        QStringList expected; // each in that stream
        QStringList absent; // none in standard error
    } cases[] = {
        { "version", { "--version" }, 0, Out, { "quillmere-cli 0.1\n" }, {} },
        { "overview", { "--help" }, 0, Out, { "usage: quillmere-cli COMMAND", "help COMMAND" }, {} },
        { "help topic", { "help", "frame" }, 0, Out, { "usage: quillmere-cli frame PROJECT --frame N" }, {} },
        { "help after the name", { "render", "--help" }, 0, Out, { "usage: quillmere-cli render PROJECT" },
            {} },
        { "no command", {}, 2, Err, { "usage: quillmere-cli COMMAND" }, {} },
        { "unknown command", { "shuffle" }, 2, Err,
            { "quillmere-cli: unknown command 'shuffle'", "Try 'quillmere-cli --help'." }, {} },
        { "help on an unknown command", { "help", "shuffle" }, 2, Err,
            { "quillmere-cli: unknown command 'shuffle'" }, {} },
        { "unknown option", { "info", demo, "--colour" }, 2, Err,
            { "quillmere-cli info: Unknown option 'colour'.", "usage: quillmere-cli info PROJECT",
                "Try 'quillmere-cli help info'." },
            {} },
        { "missing value", { "state", demo, "--frame" }, 2, Err,
            { "quillmere-cli state: Missing value after '--frame'.", "usage: quillmere-cli state" }, {} },
        { "problem of a value", { "state", demo, "--fps", "24" }, 2, Err,
            { "quillmere-cli state: --fps takes 25 or 30", "Try 'quillmere-cli help state'." }, {} },
        { "--opt value", { "state", demo, "--frame", "12" }, 0, Out, { "\"frame\":12" }, {} },
        { "--opt=value", { "state", demo, "--frame=12" }, 0, Out, { "\"frame\":12" }, {} },
        { "global option first", { "--quiet", "state", demo, "--frame", "12" }, 0, Out, { "\"frame\":12" },
            { "Reading Demo Photos" } },
        { "global option last", { "state", demo, "--frame", "12", "-q" }, 0, Out, { "\"frame\":12" },
            { "Reading Demo Photos" } },
        { "global option with its value first", { "--photo-library=" + dir.path(), "info", demo }, 0, Out,
            { "Project " + demo }, {} },
        { "-- before a dash-led name", { "info", "--", "-dash.quillmere" }, 0, Out,
            { "Project -dash.quillmere" }, {} },
        { "progress without a terminal", { "render", demo, "-o", movie, "--from", "0", "--to", "2" }, 0, Err,
            { "Export QuickTime Movie 1/3 (33%)\n", "Export QuickTime Movie 3/3 (100%)\n" },
            { "\r", "@ 0x" } },
        { "quiet render", { "render", demo, "-o", movie, "--from", "0", "--to", "2", "--quiet" }, 0, Out,
            { "frames (0 to 2)" }, { "Export QuickTime Movie", "Reading Demo Photos" } },
        // A device is refused before anything is written; a real full disk is tested with a tmpfs.
        { "device as output", { "render", demo, "-o", "/dev/full", "--from", "0", "--to", "2" }, 1, Err,
            { "Export To QuickTime Error", "/dev/full" }, {} },
        { "missing media fails frame", { "frame", path("missing.quillmere"), "--frame", "0", "-o", png }, 1,
            Err, { "Error Importing Files", "--keep-going draws without them" }, {} },
        { "missing media fails render",
            { "render", path("missing.quillmere"), "-o", movie, "--from", "0", "--to", "0" }, 1, Err,
            { "could not be loaded" }, {} },
        { "unless keeping going",
            { "frame", path("missing.quillmere"), "--frame", "0", "-o", png, "--keep-going" }, 0, Err,
            { "Error Importing Files" }, { "--keep-going draws" } },
        { "one missing picture fails frame",
            { "frame", path("one-missing.quillmere"), "--frame", "0", "-o", png }, 1, Err,
            { "some pictures of the files could not be loaded", "gone.png",
                "--keep-going draws without them" },
            {} },
        { "one missing picture fails render",
            { "render", path("one-missing.quillmere"), "-o", movie, "--from", "0", "--to", "0" }, 1, Err,
            { "gone.png" }, { "frames (0 to 0)" } },
        { "one missing picture, keeping going",
            { "render", path("one-missing.quillmere"), "-o", movie, "--from", "0", "--to", "0",
                "--keep-going" },
            0, Err, { "gone.png" }, { "--keep-going draws" } },
    };
    // The "-dash.quillmere" row passes a bare file name, which only resolves from this folder. A
    // full path would begin with a slash and no longer test the dash.
    QDir::setCurrent(dir.path());
    for (const auto& c : cases) {
        // Names the row in each failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        // Several rows write to the same out.png or out.mov, so a file may remain from an earlier
        // row. That is why only the exit code and the text are judged here.
        const clitest::Run run = clitest::cli(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        const QByteArray& text = c.stream == Out ? run.out : run.err;
        for (const QString& expected : c.expected)
            EXPECT_TRUE(text.contains(expected.toUtf8()))
                << "missing \"" << expected.toStdString() << "\" in:\n"
                << text.toStdString();
        // These are looked for in standard error even when the row's expected text is in standard
        // output. A quiet state command, for example, must print its frame and leave out "Reading
        // Demo Photos".
        for (const QString& absent : c.absent)
            EXPECT_FALSE(run.err.contains(absent.toUtf8()))
                << "unexpected \"" << absent.toStdString() << "\"";
    }
}

TEST_F(CliConventionsTest, RelativeMediaPathsAreTheProjectsFromAnyWorkingFolder)
{
    const QString project = path("relative.quillmere");
    QImage pictures[2];
    // The first folder holds both the project and its picture, the second holds neither. If media
    // were looked up from the working folder, the second run would look for /photo.png and fail.
    const QString folders[2] = { dir.path(), QDir::rootPath() };
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(QDir::setCurrent(folders[i]));
        // The output path is absolute, so changing the working folder has no effect on where the
        // picture is written.
        const QString out = path(QStringLiteral("relative-%1.png").arg(i));
        const clitest::Run run
            = clitest::cli({ "frame", project, "--frame", "0", "--size", "160x120", "-o", out });
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        pictures[i] = QImage(out);
        ASSERT_FALSE(pictures[i].isNull());
    }
    // QImage compares size and pixel content, so the two frames have to match exactly.
    EXPECT_EQ(pictures[0], pictures[1]);
    // Equality alone would also hold for two frames that both lack the picture, so its colour is
    // checked as well.
    const clitest::RegionStats stats = clitest::regionStats(pictures[0], pictures[0].rect());
    EXPECT_GT(stats.saturated, 100) << "the red picture is in the frame";
}

// Demo photos and the placeholder fail without an alert; the drawing commands still refuse to
// draw without them unless told to keep going, and say what was missing.
TEST_F(CliConventionsTest, KeepGoingAlsoCoversDemoPhotosAndThePlaceholder)
{
    // The photo count is written only for type 503; the placeholder case passes 0, which is not
    // used.
    auto mediaItem = [](qint64 type, qint64 demoPhotos) {
        Dictionary item { { QStringLiteral("Type"), type }, { QStringLiteral("Track"), qint64(0) },
            { QStringLiteral("Layer"), qint64(0) },
            { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {100, 23}}") },
            { QStringLiteral("Locked"), false } };
        if (type == 503)
            item.insert(QStringLiteral("MediaDemoPhotos"), demoPhotos);
        return item;
    };
    // The program's resources with one entry left out.
    const QString resources = qmResourcesDirectory();
    auto resourcesWithout = [&](const QString& hidden) {
        const QString folder = path("resources-without-" + hidden);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString& entry : QDir(resources).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry != hidden) {
                EXPECT_TRUE(QFile::link(resources + "/" + entry, folder + "/" + entry));
            }
        return folder;
    };
    const struct {
        // Also becomes the project's file name, so the names must differ and be valid in a path.
        const char* name;
        Dictionary item;
        QString hiddenResource; // none: the program's resources as they are
        QString reason;
    } cases[] = {
        { "too many demo photos", mediaItem(503, 1001), {}, "1001 demo photos asked for" },
        { "no demo photos", mediaItem(503, 3), "PreviewPhotos", "PreviewPhotos" },
        { "no placeholder picture", mediaItem(504, 0), "TransparentImage.tif",
            "TransparentImage.tif: no such file" },
    };
    // Kept so that each case can put the variable back. Unset and empty both count as empty here
    // and are restored by unsetting.
    const QByteArray previousResources = qgetenv("QUILLMERE_RESOURCES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString project = path(QStringLiteral("%1.quillmere").arg(c.name));
        // The local variable called project hides the fixture's method of that name, hence the
        // explicit this.
        write(QFileInfo(project).fileName(), xml(this->project({ c.item })));
        if (!c.hiddenResource.isEmpty())
            qputenv("QUILLMERE_RESOURCES", resourcesWithout(c.hiddenResource).toUtf8());
        const QString png = path("keep-going.png");
        // All cases write to the same picture, so one left by the previous case would satisfy the
        // last check of this one.
        QFile::remove(png);
        // Both runs see the same project and the same reduced resources; only --keep-going
        // differs, so it alone accounts for the different exit codes.
        const clitest::Run refused
            = clitest::cli({ "frame", project, "--frame", "0", "--size", "32x24", "-o", png });
        const clitest::Run kept = clitest::cli(
            { "frame", project, "--frame", "0", "--size", "32x24", "-o", png, "--keep-going" });
        // The variable is restored before any result is checked, and no fatal assertion of this
        // test stands between setting and restoring it, so later cases and tests find the original
        // resources.
        if (previousResources.isEmpty())
            qunsetenv("QUILLMERE_RESOURCES");
        else
            qputenv("QUILLMERE_RESOURCES", previousResources);

        EXPECT_EQ(refused.status, 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("--keep-going draws without them")) << refused.err.toStdString();
        // The reason must be given in both runs, while the hint about --keep-going appears only
        // where the option was not used.
        EXPECT_TRUE(refused.err.contains(c.reason.toUtf8())) << refused.err.toStdString();
        EXPECT_EQ(kept.status, 0) << kept.err.toStdString();
        EXPECT_TRUE(kept.err.contains(c.reason.toUtf8())) << kept.err.toStdString();
        EXPECT_FALSE(kept.err.contains("--keep-going draws")) << kept.err.toStdString();
        EXPECT_FALSE(QImage(png).isNull());
    }
}

// Progress as a file or pipe receives it: the first line, then one a second at most, and the
// last; on a terminal the line carries the rate and the time left; quiet says nothing.
TEST(StderrProgressPanel, LinesAtMostOnceASecondRateOnATerminalNothingWhenQuiet)
{
    // Runs ten steps in the given mode and returns everything the panel wrote. The manual clock
    // moves only when told to, so the text is the same on every run and no real time passes.
    auto written = [](QMStderrProgressPanel::Mode mode) {
        char* text = nullptr;
        size_t size = 0;
        std::FILE* stream = open_memstream(&text, &size);
        ManualClock clock;
        QMStderrProgressPanel panel(stream, mode, &clock);
        panel.begin(QStringLiteral("Export QuickTime Movie"));
        for (int i = 1; i <= 10; ++i) {
            panel.progress(i, 10);
            // The clock moves after each report, so frame i is reported at (i - 1) * 0.4 seconds.
            // After the line at 0, frames 2 and 3 come at 0.4 and 0.8, too early for another;
            // frame 4 at 1.2 is the next one written.
            clock.advance(0.4);
        }
        panel.end();
        // The memory stream's pointer and size are dependable only after a flush or close, so the
        // stream is closed before they are read. The buffer then belongs to the caller: QByteArray
        // copies it, and only after that is it freed.
        std::fclose(stream);
        const QByteArray bytes(text, qsizetype(size));
        std::free(text);
        return bytes;
    };
    // At 0, 0.4, ..., 3.6 s: lines at 0, 1.2, 2.4 and 3.6 s, the last being frame 10.
    EXPECT_EQ(written(QMStderrProgressPanel::Mode::Lines),
        QByteArray("Export QuickTime Movie 1/10 (10%)\n"
                   "Export QuickTime Movie 4/10 (40%)\n"
                   "Export QuickTime Movie 7/10 (70%)\n"
                   "Export QuickTime Movie 10/10 (100%)\n"));
    const QByteArray terminal = written(QMStderrProgressPanel::Mode::Terminal);
    // The carriage return moves back to the start of the line, so each report on a terminal
    // overwrites the one before.
    EXPECT_TRUE(terminal.startsWith("\rExport QuickTime Movie 1/10 (10%)"));
    // Frame 6 after 5 done in 2 s: 2.5 a second, 5 to go.
    EXPECT_TRUE(terminal.contains("\rExport QuickTime Movie 6/10 (60%), 2.5/s, 2 s left"))
        << terminal.toStdString();
    // The closing line break puts whatever is printed next on a line of its own.
    EXPECT_TRUE(terminal.endsWith("\n"));
    EXPECT_TRUE(written(QMStderrProgressPanel::Mode::Quiet).isEmpty());
}

} // namespace
