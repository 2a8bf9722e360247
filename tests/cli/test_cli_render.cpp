// quillmere-cli render: pieces of the demo project as QuickTime movies read back with
// libavformat, the same picture as the frame command, progress on standard error, exit codes.
#include "document/DocumentTestSupport.h"
#include "test_cli_support.h"

#include "../media/test_movie_support.h"
#include "media/QMQTMovie.h"
#include "support/ScopedTestSettings.h"

#include "support/FullDisk.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

// These tests run the render command in process through clitest::cli, against a demo project that
// SetUp writes into a fresh temporary directory for each test. A run is judged by its exit status
// and its two captured streams, and a finished movie is read back with probeMovie or QMQTMovie.
// The parameterised subclass puts several formats and frame ranges through one set of checks. The
// other tests compare a movie frame with the frame command's picture, check the printed timings
// against each other, and go through the ways a run can fail.
class CliRenderTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        demo = path("demo.quillmere");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its project.
        ASSERT_EQ(clitest::cli({ "demo", "-o", demo }).status, 0);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // As a member it lives from before SetUp until after the test body, and so spans every command
    // the test runs in this process.
    ScopedTestSettings settings;
    QTemporaryDir dir;
    QString demo;
};

// One render and the figures its movie must show. The arguments are added after the project and
// output path that all cases share.
struct PieceCase {
    std::string name;
    QStringList arguments;
    // Must be exactly four characters plus the terminating null, because the test reads it as an
    // array of five; hence the trailing space in "dvc ".
    const char* codecTag;
    int frames;
    // The time from one sample to the next in units of 1/600 second: 24 means 25 frames per
    // second, 20 means 30.
    int duration;
    QSize size;
};

// Inherits the fixture as well as the parameter, so each case gets its own demo project and
// directory.
class CliRenderPieceTest : public CliRenderTest, public ::testing::WithParamInterface<PieceCase> { };

TEST_P(CliRenderPieceTest, PieceOfTheDemoIsAMovieWithOneSamplePerFrame)
{
    const PieceCase& c = GetParam();
    const QString movie = path("piece.mov");
    const clitest::Run run = clitest::cli(QStringList { "render", demo, "-o", movie } + c.arguments);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // QString::arg replaces both %1 markers with the same number, so ten frames give "10/10": the
    // progress must have reached its last step, and on standard error.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Export QuickTime Movie %1/%1").arg(c.frames).toUtf8()))
        << run.err.toStdString();

    const movietest::Probe probe = movietest::probeMovie(movie);
    ASSERT_TRUE(probe.opened);
    // libavformat names this container with a list of related formats, so the test looks for "mov"
    // inside the name instead of comparing the whole.
    EXPECT_NE(probe.formatName.find("mov"), std::string::npos);
    EXPECT_EQ(probe.codecTag, movietest::ffmpegTag(*reinterpret_cast<const char(*)[5]>(c.codecTag)));
    EXPECT_EQ(probe.timeBase.num, 1);
    EXPECT_EQ(probe.timeBase.den, 600);
    EXPECT_EQ(probe.packets, c.frames);
    // Starts at the second sample, since each step is measured from the one before; a single
    // uneven gap fails and names its sample.
    for (size_t i = 1; i < probe.timestamps.size(); ++i)
        EXPECT_EQ(probe.timestamps[i] - probe.timestamps[i - 1], c.duration) << "sample " << i;
    EXPECT_EQ(QSize(probe.width, probe.height), c.size);
}

// Both ends of a range are rendered: 10 to 19 is 10 frames, 245 to the default end of 249 is 5,
// and 0 to 2 is 3. The DV case gives no size and still expects 720 x 480.
INSTANTIATE_TEST_SUITE_P(Pieces, CliRenderPieceTest,
    ::testing::Values(PieceCase { "mp4v", { "--from", "10", "--to", "19", "--size", "160x120" }, "mp4v", 10,
                          24, { 160, 120 } },
        // The last frames by default: mark out is not set, so the range ends at the
        // last animated frame, 249.
        PieceCase {
            "avc1", { "--from", "245", "--format", "1", "--size", "96x64" }, "avc1", 5, 24, { 96, 64 } },
        // DV takes its own frame size only; NTSC runs at 30 frames per second.
        PieceCase { "dvc", { "--from", "0", "--to", "2", "--format", "3" }, "dvc ", 3, 20, { 720, 480 } }),
    movietest::CaseName());

// Renders one frame without --size, so the 360 x 240 must come from the project, then holds it
// pixel by pixel against the PNG that the frame command writes for the same frame.
TEST_F(CliRenderTest, MovieFrameIsTheFrameCommandsPictureAtTheProjectsExportSize)
{
    const QString movie = path("one.mov");
    const clitest::Run render
        = clitest::cli({ "render", demo, "-o", movie, "--format", "4", "--from", "120", "--to", "120" });
    ASSERT_EQ(render.status, 0) << render.err.toStdString();
    EXPECT_TRUE(render.out.contains("1 frames (120 to 120) at 360 x 240")) << render.out.toStdString();
    const QString picture = path("one.png");
    ASSERT_EQ(clitest::cli({ "frame", demo, "--frame", "120", "-o", picture }).status, 0);

    QMQTMovie reader(movie);
    // Time 0 and not the time of frame 120: the movie holds only the rendered range, so its one
    // sample comes first.
    const QMImage& frame = reader.movieImageForTime(0);
    ASSERT_TRUE(frame.isValid());
    const QImage image(picture);
    // Has to be fatal: the loop below uses the movie frame's coordinates to read the PNG, which is
    // only valid when both have the same size.
    ASSERT_EQ(QSize(frame.width, frame.height), image.size());
    ASSERT_EQ(image.size(), QSize(360, 240));
    long long difference = 0;
    int lit = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const movietest::Rgb m = movietest::pixelAt(frame, x, y);
            const QColor p = image.pixelColor(x, y);
            difference += std::abs(m[0] - p.red()) + std::abs(m[1] - p.green()) + std::abs(m[2] - p.blue());
            lit += m[0] + m[1] + m[2] > 24 ? 1 : 0;
        }
    }
    // More than 864 of the 86,400 pixels must be lit. Without this, two black pictures would pass
    // the comparison that follows.
    EXPECT_GT(lit, frame.width * frame.height / 100) << "the photos are in the movie";
    // The mean difference per colour channel must stay below one level of 255; for 360 x 240 the
    // sum over 259,200 channel values must be under 259,200.
    EXPECT_LT(double(difference) / (3.0 * frame.width * frame.height), 1.0)
        << "uncompressed: the same picture";
}

// --stats ends the run with the frames per second and each stage's seconds; without it they are
// not printed.
TEST_F(CliRenderTest, StatisticsGiveTheSpeedAndEachStagesTime)
{
    const QString movie = path("stats.mov");
    const clitest::Run plain = clitest::cli({ "render", demo, "-o", movie, "--from", "0", "--to", "9" });
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_FALSE(plain.out.contains("frames per second")) << plain.out.toStdString();

    const clitest::Run render
        = clitest::cli({ "render", demo, "-o", movie, "--from", "0", "--to", "19", "--stats" });
    ASSERT_EQ(render.status, 0) << render.err.toStdString();
    const QString out = QString::fromUtf8(render.out);
    // The multiline option lets ^ and $ match at each line of the output, so the figures must fill
    // a whole line wherever it stands.
    const QRegularExpression speed(QStringLiteral("^20 frames in ([0-9.]+) s: ([0-9.]+) frames per second$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch figures = speed.match(out);
    ASSERT_TRUE(figures.hasMatch()) << render.out.toStdString();
    const double total = figures.captured(1).toDouble();
    ASSERT_GT(total, 0);
    // The seconds are shown to the thousandth.
    EXPECT_GE(figures.captured(2).toDouble(), 20 / (total + 0.0005) - 0.05);
    // Together with the line above this allows for rounding in both figures: 0.0005 s in the total
    // and 0.05 in the speed. A total of 2.000 s accepts 9.9475 to 10.0525 frames per second. The
    // floor of 0.0001 keeps the divisor positive.
    EXPECT_LE(figures.captured(2).toDouble(), 20 / std::max(total - 0.0005, 0.0001) + 0.05);
    for (const char* stage : { "draw", "read-back", "convert", "encode" }) {
        SCOPED_TRACE(stage);
        const QRegularExpression line(
            QStringLiteral("^  %1: +([0-9.]+) s, +([0-9.]+) ms a frame$").arg(QLatin1String(stage)),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(out);
        ASSERT_TRUE(m.hasMatch()) << render.out.toStdString();
        const double seconds = m.captured(1).toDouble();
        // Every stage did some work for every frame; shown to the thousandth of a second and the
        // tenth of a millisecond, a frame's share is the stage's time over the 20 frames.
        EXPECT_GT(m.captured(2).toDouble(), 0.0);
        // For example, 0.500 s over 20 frames is 25.0 ms. Rounding the seconds shifts this by up
        // to 0.025 ms and rounding the share by up to 0.05 ms, which together stay within 0.1.
        EXPECT_NEAR(m.captured(2).toDouble(), seconds * 1000 / 20, 0.1);
    }
}

// Status 2 stands for arguments that cannot be used and comes with the usage text; status 1 stands
// for a run that was asked for properly but failed.
TEST_F(CliRenderTest, BadArgumentsAndUnusableFilesHaveTheirExitCodes)
{
    const QString out = path("out.mov");
    const struct {
        QStringList arguments;
        int status;
    } cases[] = {
        { { "render" }, 2 },
        { { "render", demo }, 2 },
        { { "render", demo, "-o", out, "--format", "6" }, 2 },
        { { "render", demo, "-o", out, "--size", "0x10" }, 2 },
        { { "render", demo, "-o", out, "--from", "5", "--to", "2" }, 2 },
        { { "render", demo, "-o", out, "--from", "-1" }, 2 },
        { { "render", demo, "-o", out, "--camera", "side" }, 2 },
        // Beyond the last animated frame there is nothing to render.
        { { "render", demo, "-o", out, "--from", "400" }, 2 },
        { { "render", path("missing.quillmere"), "-o", out }, 1 },
    };
    for (const auto& c : cases) {
        const clitest::Run run = clitest::cli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(run.err.contains("usage: quillmere-cli render")) << run.err.toStdString();
        }
    }
    // Every case that names an output names this same path, so one check after the loop covers
    // them all.
    EXPECT_FALSE(QFile::exists(out)) << "no failed run wrote a movie";

    const clitest::Run unwritable
        = clitest::cli({ "render", demo, "-o", path("no/such/folder/out.mov"), "--from", "0", "--to", "0" });
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.contains("Export To QuickTime Error")) << unwritable.err.toStdString();

    // A device is refused as a place for the movie.
    const clitest::Run device
        = clitest::cli({ "render", demo, "-o", "/dev/full", "--from", "0", "--to", "0" });
    EXPECT_EQ(device.status, 1);
    EXPECT_TRUE(device.err.contains("Export To QuickTime Error")) << device.err.toStdString();

    // A full disk: the run fails with the writer's reason on err and counts no frames as done.
    FullDisk disk(0);
    disk.full();
    // No range is given, so this asks for the demo's whole default range.
    const clitest::Run full = clitest::cli({ "render", demo, "-o", disk.filePath("out.mov") });
    disk.empty();
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.err.contains("Export To QuickTime Error")) << full.err.toStdString();
    // The system's reason depends on how the disk is made full: a tmpfs runs out of space,
    // otherwise the write goes past a file size limit.
    EXPECT_TRUE(full.err.contains(disk.isTmpfs() ? "No space left on device" : "File too large"))
        << full.err.toStdString();
    EXPECT_FALSE(full.out.contains("frames")) << full.out.toStdString();

    const clitest::Run help = clitest::cli({ "render", "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("usage: quillmere-cli render PROJECT -o OUT.mov"))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("Progress goes to standard error.")) << help.out.toStdString();
}

} // namespace
