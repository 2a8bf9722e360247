#include "test_movie_support.h"

#include "foundation/Log.h"
#include "media/QMQTMovie.h"
#include "media/QMQuickTimeCoder.h"

#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace movietest;

namespace {

class MovieWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { av_log_set_level(AV_LOG_FATAL); }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The sink holds a pointer to this fixture, so it must be removed in TearDown before the
        // fixture is destroyed; a later print would otherwise write into a dead object.
        qmSetPrintSink([this](const std::string& line) { m_printed.push_back(line); });
    }
    void TearDown() override { qmSetPrintSink(nullptr); }
    QString path(const char* name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Printed text in order, one entry per call of the sink, with its line break kept.
    std::vector<std::string> m_printed;
};

struct FormatCase {
    const char* name;
    // Four characters and the closing zero; a shorter code is filled with a space, as in "dvc ".
    char codec[5];
    int fps;
    int width, height; // frames handed to the coder
    int codedWidth, codedHeight; // the stored picture
    // 600 divided by the frame rate: 24 at 25 frames per second, 20 at 30.
    std::int64_t sampleDuration; // units of 600
    // Counted in the stored picture from the top left, as the reader returns it.
    int barX, barY; // a pixel of the letterbox bars, or -1
};

// For the letterboxed case, a 16:9 frame in a 4:3 display fills three quarters of the height, 432
// of 576 rows, which leaves 72 black rows above and below; row 5 is among them. The square frame
// fills 540 of 720 columns and leaves 90 on each side, so column 5 is black. The odd 65 x 49 goes
// up to the next even size.
const FormatCase kFormats[] = {
    { "mp4v", "mp4v", 25, 64, 48, 64, 48, 24, -1, -1 },
    { "avc1_odd_size_padded", "avc1", 25, 65, 49, 66, 50, 24, -1, -1 },
    // DV shows 4:3: a 4:3 frame fills the picture, others get bars in the 4:3 display picture.
    { "dvcp_filled", "dvcp", 25, 64, 48, 720, 576, 24, -1, -1 },
    { "dvcp_letterboxed", "dvcp", 25, 64, 36, 720, 576, 24, 360, 5 },
    { "dvc_pillarboxed", "dvc ", 30, 48, 48, 720, 480, 20, 5, 240 },
    { "raw", "raw ", 25, 64, 48, 64, 48, 24, -1, -1 },
};

class MovieWriterFormatTest : public MovieWriterTest, public ::testing::WithParamInterface<FormatCase> { };

// Container, tag, time base, sample durations and count as libavformat reads them; the content
// read back upright, frame by frame.
TEST_P(MovieWriterFormatTest, WritesQuickTimeTrackOf600UnitsWithOneSamplePerFrame)
{
    const FormatCase& c = GetParam();
    // More frames than the writer keeps on their way, so that they are seen to leave in order.
    const int frames = 20;
    const QString file = path("out.mov");
    auto coder = QMQuickTimeCoder::initForFile(file);
    ASSERT_TRUE(coder);
    EXPECT_EQ(coder->createVideoTrackWithFrameSize(float(c.width), float(c.height), c.fps,
                  qmFourCharCode(c.codec), QMQuickTimeCoder::kCodecMaxQuality),
        0);
    for (int i = 0; i < frames; ++i)
        coder->addVideoFrameUsingImage(capturedFrame(c.width, c.height, i));
    coder->closeVideoTrack();
    EXPECT_EQ(coder->closeMovie(), 0);
    coder.reset();
    EXPECT_TRUE(m_printed.empty()) << m_printed.front();

    const Probe probe = probeMovie(file);
    ASSERT_TRUE(probe.opened);
    EXPECT_NE(probe.formatName.find("mov"), std::string::npos) << probe.formatName;
    EXPECT_EQ(probe.codecTag, ffmpegTag(c.codec));
    EXPECT_EQ(probe.timeBase.num, 1);
    EXPECT_EQ(probe.timeBase.den, 600);
    EXPECT_EQ(probe.width, c.codedWidth);
    EXPECT_EQ(probe.height, c.codedHeight);
    EXPECT_EQ(probe.packets, frames);
    // Sample durations as the sample table holds them (decode-time steps; the demuxer reports
    // packet durations of 1 for tracks with an edit list).
    for (std::size_t i = 1; i < probe.timestamps.size(); ++i)
        EXPECT_EQ(probe.timestamps[i] - probe.timestamps[i - 1], c.sampleDuration) << "sample " << i;

    QMQTMovie movie(file);
    EXPECT_EQ(movie.movieTimeScale(), 600);
    EXPECT_EQ(movie.movieDuration(), frames * c.sampleDuration);
    EXPECT_EQ(movie.QTUtils_GetFrameDuration(), c.sampleDuration);
    ASSERT_EQ(movie.normalizedMovieRectWidth(), float(c.codedWidth));
    for (int i = 0; i < frames; ++i) {
        const QMImage& image = movie.movieImageForTime(std::int32_t(i * c.sampleDuration));
        const int cx = c.codedWidth / 2;
        EXPECT_EQ(nearestFrameColour(pixelAt(image, cx, c.codedHeight / 4)), i) << "frame " << i;
        EXPECT_TRUE(near(pixelAt(image, cx, c.codedHeight * 3 / 4), kBottomColour, 24)) << "frame " << i;
        if (c.barX >= 0) {
            EXPECT_TRUE(near(pixelAt(image, c.barX, c.barY), Rgb { 0, 0, 0 }, 12)) << "frame " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MovieWriterFormatTest, ::testing::ValuesIn(kFormats), CaseName());

// Destroying the coder has to finish the file on its own, with the frames added so far and nothing
// printed.
TEST_F(MovieWriterTest, DroppingTheCoderWithoutClosingLeavesAPlayableMovie)
{
    const QString file = path("stopped.mov");
    {
        auto coder = QMQuickTimeCoder::initForFile(file);
        ASSERT_TRUE(coder);
        coder->createVideoTrackWithFrameSize(
            64, 48, 25, qmFourCharCode("avc1"), QMQuickTimeCoder::kCodecMaxQuality);
        for (int i = 0; i < 3; ++i)
            coder->addVideoFrameUsingImage(capturedFrame(64, 48, i));
    }
    // Probed only after the block above has destroyed the coder; before that the file isn't
    // finished.
    const Probe probe = probeMovie(file);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.packets, 3);
    EXPECT_TRUE(m_printed.empty());
}

TEST_F(MovieWriterTest, TakesRgbFramesAndFramesOfAnotherSize)
{
    const QString file = path("mixed.mov");
    auto coder = QMQuickTimeCoder::initForFile(file);
    ASSERT_TRUE(coder);
    coder->createVideoTrackWithFrameSize(
        64, 48, 25, qmFourCharCode("mp4v"), QMQuickTimeCoder::kCodecMaxQuality);
    // The first frame has three bytes per pixel and the track's size, the second four bytes and
    // half the size.
    coder->addVideoFrameUsingImage(capturedFrame(64, 48, 5, false));
    coder->addVideoFrameUsingImage(capturedFrame(32, 24, 9, true));
    coder->closeVideoTrack();
    coder->closeMovie();
    EXPECT_TRUE(m_printed.empty());

    QMQTMovie movie(file);
    const int expected[] = { 5, 9 };
    for (int i = 0; i < 2; ++i) {
        const QMImage& image = movie.movieImageForTime(i * 24);
        // The smaller frame must be scaled to fill the picture. Left at 32 x 24, it would miss at
        // least one of the two points: from the top left it ends before column 32, and centred it
        // ends before row 36.
        EXPECT_EQ(nearestFrameColour(pixelAt(image, 32, 12)), expected[i]);
        EXPECT_TRUE(near(pixelAt(image, 32, 36), kBottomColour, 24));
    }
}

// A missing parent folder, a path that is itself a folder and an empty path all give a null coder
// at once, before any track is set up.
TEST_F(MovieWriterTest, FileThatCannotBeCreatedGivesNoCoder)
{
    EXPECT_FALSE(QMQuickTimeCoder::initForFile(path("missing-folder/movie.mov")));
    EXPECT_FALSE(QMQuickTimeCoder::initForFile(m_dir.path())); // a folder
    EXPECT_FALSE(QMQuickTimeCoder::initForFile(QString()));
    // The failed attempt leaves nothing behind.
    EXPECT_FALSE(QFile::exists(path("missing-folder/movie.mov")));
}

TEST_F(MovieWriterTest, ReplacesAnExistingFile)
{
    const QString file = path("again.mov");
    ASSERT_TRUE(writeMovie(file, qmFourCharCode("mp4v"), 25, 64, 48, 6));
    ASSERT_TRUE(writeMovie(file, qmFourCharCode("mp4v"), 25, 64, 48, 2));
    // Two packets, not six or eight: the second movie takes the place of the first instead of
    // adding to it.
    EXPECT_EQ(probeMovie(file).packets, 2);
}

struct StepFailure {
    const char* name;
    float width, height;
    int fps;
    char codec[5];
    // The start of the expected error and, with a line break added, the exact printed line.
    const char* line;
};

class MovieWriterStepFailureTest : public MovieWriterTest,
                                   public ::testing::WithParamInterface<StepFailure> { };

// The failed step prints its line on a line of its own and returns its error; later frames cannot
// be compressed and say so; closing still works.
TEST_P(MovieWriterStepFailureTest, PrintsTheStepsLineAndReturnsItsError)
{
    const StepFailure& c = GetParam();
    auto coder = QMQuickTimeCoder::initForFile(path("failed.mov"));
    ASSERT_TRUE(coder);
    EXPECT_NE(coder->createVideoTrackWithFrameSize(
                  c.width, c.height, c.fps, qmFourCharCode(c.codec), QMQuickTimeCoder::kCodecMaxQuality),
        0);
    // Only the start is compared, since lastError may go on with a reason in brackets.
    EXPECT_TRUE(coder->lastError().startsWith(QString::fromLatin1(c.line)))
        << coder->lastError().toStdString();
    // The frame itself is good, so the error comes from the track that was never set up.
    EXPECT_NE(coder->addVideoFrameUsingImage(capturedFrame(64, 48, 0)), 0);
    coder->closeVideoTrack();
    coder->closeMovie();
    coder.reset();
    // Exactly two lines, one for the failed step and one for the refused frame; closing and
    // destroying the coder add none.
    EXPECT_EQ(m_printed, (std::vector<std::string> { c.line + std::string("\n"), "CompressImage error\n" }));
}

// 40000 is above 32767, the largest signed 16-bit value, though it would fit an unsigned one. The
// "jpeg" case has a good size and rate, so it gets past the track step and fails at the media
// step.
const StepFailure kStepFailures[] = {
    { "empty_size", 0, 0, 25, "mp4v", "NewMovieTrack error" },
    { "size_beyond_16_bits", 40000, 48, 25, "raw ", "NewMovieTrack error" },
    { "no_frame_rate", 64, 48, 0, "mp4v", "NewMovieTrack error" },
    { "unknown_codec_type", 64, 48, 25, "jpeg", "NewTrackMedia error" },
};
INSTANTIATE_TEST_SUITE_P(Steps, MovieWriterStepFailureTest, ::testing::ValuesIn(kStepFailures), CaseName());

TEST_F(MovieWriterTest, EmptyFrameIsRefusedWithoutHarmingTheMovie)
{
    const QString file = path("empty-frame.mov");
    auto coder = QMQuickTimeCoder::initForFile(file);
    ASSERT_TRUE(coder);
    coder->createVideoTrackWithFrameSize(
        64, 48, 25, qmFourCharCode("mp4v"), QMQuickTimeCoder::kCodecMaxQuality);
    EXPECT_EQ(coder->addVideoFrameUsingImage(capturedFrame(64, 48, 1)), 0);
    // A default image has no pixels. The error concerns this frame alone, and the next one is
    // accepted.
    EXPECT_NE(coder->addVideoFrameUsingImage(QMImage {}), 0);
    EXPECT_EQ(coder->addVideoFrameUsingImage(capturedFrame(64, 48, 2)), 0);
    coder.reset();
    EXPECT_EQ(m_printed, std::vector<std::string> { "CompressImage error\n" });
    // The refused frame takes no place in the track, so the two good ones are all there is.
    EXPECT_EQ(probeMovie(file).packets, 2);
}

// A full disk shows when the file's buffer is written out (the header already, or a later
// frame): the step that meets it fails with the system's reason, and finishing the file fails
// too; the printed line is that step's, on a line of its own.
TEST_F(MovieWriterTest, AFullDiskFailsTheStepThatMeetsItWithTheReason)
{
    // Devices are no place for a movie (it is written beside them first).
    EXPECT_FALSE(QMQuickTimeCoder::initForFile(QStringLiteral("/dev/full")));
    FullDisk disk(0);
    const QString path = disk.filePath(QStringLiteral("full.mov"));
    const QByteArray older = "an older movie";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    auto coder = QMQuickTimeCoder::initForFile(path);
    ASSERT_TRUE(coder);
    disk.full();
    int status = coder->createVideoTrackWithFrameSize(
        64, 48, 25, qmFourCharCode("raw "), QMQuickTimeCoder::kCodecMaxQuality);
    for (int frame = 0; frame < 100 && status == 0; ++frame)
        status = coder->addVideoFrameUsingImage(capturedFrame(64, 48, frame));
    ASSERT_NE(status, 0) << "a full disk went unnoticed";
    const QString error = coder->lastError();
    EXPECT_TRUE(error.endsWith(disk.isTmpfs() ? QStringLiteral(" error (No space left on device)")
                                              : QStringLiteral(" error (File too large)")))
        << error.toStdString();
    const int closedTrack = coder->closeVideoTrack();
    const int closedMovie = coder->closeMovie();
    disk.empty();
    EXPECT_TRUE(closedTrack != 0 || closedMovie != 0);
    // The failed movie did not replace the older one, and left nothing beside it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), older);
    EXPECT_EQ(QDir(disk.filePath({})).entryList(QDir::Files | QDir::Hidden), QStringList { "full.mov" });
    ASSERT_FALSE(m_printed.empty());
    EXPECT_EQ(QString::fromStdString(m_printed.front()), error.section(QLatin1String(" ("), 0, 0) + "\n");
}

} // namespace
