/*
 * Tests the movie reader with movies made on the spot, where the colour of a frame's top half
 * encodes its index, so a picture read back tells which frame it is. A test writes its file into a
 * temporary directory with QMQuickTimeCoder or the ffmpeg command, opens it with QMQTMovie and
 * compares times, sizes or colours. The parameterised tests take their rows from tables, and a
 * function in the row makes the file. The later tests use cut, damaged or foreign files, which
 * must either be refused with QMQTMovieError or be read without harm.
 */
#include "test_movie_support.h"

#include "media/QMQTMovie.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

extern "C" {
#include <libavutil/log.h>
}

using namespace movietest;

namespace {

// GoogleTest builds a new fixture for each test, so each gets its own directory. Fixed file names
// such as step.mov therefore cannot collide between tests, and the files go away with the fixture.
class MovieReaderTest : public ::testing::Test {
protected:
    // Broken files are opened on purpose here, and FFmpeg would fill the output with errors about
    // them. The level is global to the process, so it outlasts this suite.
    static void SetUpTestSuite() { av_log_set_level(AV_LOG_FATAL); }
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a directory
    // that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// --- time step -------------------------------------------------------------------------------

struct StepCase {
    const char* name;
    // True when make runs the ffmpeg command; the test is then skipped, not failed, on a machine
    // without it.
    bool needsFfmpeg;
    // Writes the movie to the given path and returns false when that fails, which fails the test
    // before the reader is tried.
    std::function<bool(const QString&)> make;
    bool video;
    // The first three are compared only when video is true. Frame duration and duration count
    // units of the time scale: at 600 units a second and 25 fps a frame lasts 24 units, and ten
    // frames last 240.
    std::int32_t timeScale, frameDuration, duration, step;
};

class MovieTimeStepTest : public MovieReaderTest, public ::testing::WithParamInterface<StepCase> { };

TEST_P(MovieTimeStepTest, StepPerFrameAt25Fps)
{
    const StepCase& c = GetParam();
    if (c.needsFfmpeg && !haveFfmpegCommand())
        GTEST_SKIP() << "no ffmpeg command";
    const QString file = path("step.mov");
    ASSERT_TRUE(c.make(file));
    QMQTMovie movie(file);
    EXPECT_EQ(movie.hasVideo(), c.video);
    // Checked before the early return because a movie without video must give a step too: its row
    // expects 24.
    EXPECT_EQ(movie.movieScaleForOneMillisecondUsingFps(25), c.step);
    if (!c.video)
        return;
    EXPECT_EQ(movie.movieTimeScale(), c.timeScale);
    EXPECT_EQ(movie.QTUtils_GetFrameDuration(), c.frameDuration);
    EXPECT_EQ(movie.movieDuration(), c.duration);
}

const StepCase kSteps[] = {
    { "own_writer_25fps", false,
        [](const QString& f) { return writeMovie(f, qmFourCharCode("mp4v"), 25, 32, 32, 10); }, true, 600, 24,
        240, 24 },
    { "own_writer_h264_25fps", false,
        [](const QString& f) { return writeMovie(f, qmFourCharCode("avc1"), 25, 32, 32, 10); }, true, 600, 24,
        240, 24 },
    { "ffmpeg_25fps_timescale_600", true,
        [](const QString& f) {
            // The forced time scale of 600 makes 25 fps come out at 24 units per frame, so this
            // file must give the same numbers as those of our own writer.
            return ffmpegMovieFromFrames(f, 32, 32, 25, 10, "-c:v mpeg4 -video_track_timescale 600");
        },
        true, 600, 24, 240, 24 },
    // 30 units per frame over 600: single precision lands just under 24.
    { "ffmpeg_30_units_per_frame", true,
        [](const QString& f) {
            // At 20 fps over 600 a frame lasts 30 units, and 20 frames last 600. The step is still
            // asked for at 25 fps.
            return ffmpegMovieFromFrames(f, 32, 32, 20, 20, "-c:v mpeg4 -video_track_timescale 600");
        },
        true, 600, 30, 600, 23 },
    { "ffmpeg_without_video", true,
        [](const QString& f) {
            return ffmpegCommand(
                "-f lavfi -i anullsrc=r=8000:cl=mono -t 1 -c:a pcm_s16le '" + f.toStdString() + "'");
        },
        false, 0, 0, 0, 24 },
};
// CaseName turns the name field into the test's name, so names must be unique within a table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Movies, MovieTimeStepTest, ::testing::ValuesIn(kSteps), CaseName());

// --- exact frames ----------------------------------------------------------------------------

struct SeekCase {
    const char* name;
    bool needsFfmpeg;
    // Takes the frame count from the test, so the file and the loops that check it agree on how
    // many frames there are.
    std::function<bool(const QString&, int frames)> make;
};

class MovieSeekTest : public MovieReaderTest, public ::testing::WithParamInterface<SeekCase> { };

// Every time inside a frame's span shows that frame, played in order and in random order (which
// crosses key frames both ways); the picture is upright.
TEST_P(MovieSeekTest, FrameAtTimeIsTheFrameShownAtThatTime)
{
    const SeekCase& c = GetParam();
    if (c.needsFfmpeg && !haveFfmpegCommand())
        GTEST_SKIP() << "no ffmpeg command";
    // Must stay at 64 or below: the frame colours repeat after 64, and a wrong frame could then
    // pass for the right one.
    const int frames = 40;
    const QString file = path("seek.mov");
    ASSERT_TRUE(c.make(file, frames));
    QMQTMovie movie(file);
    const std::int32_t scale = movie.movieTimeScale();
    // A frame must last a whole number of units, or the times worked out below would drift off the
    // frame borders. A scale of 600 gives a span of 24.
    ASSERT_EQ(scale % 25, 0);
    const std::int32_t span = scale / 25;

    // Returns the index of the frame shown at a time. Row 24 of 32 lies in the bottom half and
    // must have the fixed colour, which an upside-down picture would not; row 8 lies in the top
    // half and carries the index.
    auto shown = [&](std::int32_t t) {
        const QMImage& image = movie.movieImageForTime(t);
        EXPECT_TRUE(near(pixelAt(image, 16, 24), kBottomColour, 24)) << "time " << t;
        return nearestFrameColour(pixelAt(image, 16, 8));
    };

    // Stops at the first wrong frame, since later ones would most likely only repeat the same
    // error.
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ(shown(i * span), i) << "in order, time " << i * span;

    std::vector<std::int32_t> times;
    for (int i = 0; i < frames; ++i) {
        times.push_back(i * span);
        // The last unit that still belongs to the frame. With a span of 24, frame 3 is asked for
        // at 72, 95 and 84, and 96 would already be frame 4.
        times.push_back(i * span + span - 1);
        times.push_back(i * span + span / 2);
    }
    // The fixed seed repeats the same order on each run, so a failing jump can be reproduced.
    std::mt19937 random(7);
    std::shuffle(times.begin(), times.end(), random);
    for (std::int32_t t : times)
        EXPECT_EQ(shown(t), t / span) << "time " << t;

    // Times outside the movie are held to its ends: with a span of 24, time 1080 lies past the end
    // at 960 and shows frame 39, and -24 shows frame 0. The last line checks that ordinary seeking
    // still works afterwards.
    EXPECT_EQ(shown(frames * span + 5 * span), frames - 1) << "past the end";
    EXPECT_EQ(shown(-span), 0) << "before the start";
    EXPECT_EQ(shown(span * 3), 3) << "back from the end";
}

const SeekCase kSeeks[] = {
    { "own_writer_mpeg4", false,
        [](const QString& f, int n) { return writeMovie(f, qmFourCharCode("mp4v"), 25, 32, 32, n); } },
    { "own_writer_h264", false,
        [](const QString& f, int n) { return writeMovie(f, qmFourCharCode("avc1"), 25, 32, 32, n); } },
    { "ffmpeg_h264_b_frames_default_timescale", true,
        [](const QString& f, int n) {
            // B-frames are stored in another order than they are shown, so a reader that took
            // frames in stored order would give wrong indices here. A key frame at least every 10
            // frames makes random seeks cross several of them.
            return ffmpegMovieFromFrames(f, 32, 32, 25, n, "-c:v libx264 -g 10 -bf 3 -pix_fmt yuv420p");
        } },
    { "ffmpeg_mpeg4_sparse_key_frames", true,
        [](const QString& f, int n) {
            return ffmpegMovieFromFrames(f, 32, 32, 25, n, "-c:v mpeg4 -g 16 -q:v 2");
        } },
};
INSTANTIATE_TEST_SUITE_P(Movies, MovieSeekTest, ::testing::ValuesIn(kSeeks), CaseName());

TEST_F(MovieReaderTest, OpensWithFirstFrameAndReportsItsBox)
{
    const QString file = path("box.mov");
    ASSERT_TRUE(writeMovie(file, qmFourCharCode("raw "), 25, 40, 30, 3));
    QMQTMovie movie(file);
    EXPECT_EQ(movie.movieBox().top, 0);
    EXPECT_EQ(movie.movieBox().left, 0);
    EXPECT_EQ(movie.normalizedMovieRectWidth(), 40.0f);
    EXPECT_EQ(movie.normalizedMovieRectHeight(), 30.0f);
    // Four bytes per pixel with no padding between rows: 40 * 4 * 30 = 4800.
    EXPECT_EQ(movie.imageSize(), 40 * 4 * 30);
    // Stays true until the first picture is asked for, so it has to be read on both sides of the
    // movieImageForTime call.
    EXPECT_TRUE(movie.firstDrawRect());
    const QMImage& image = movie.movieImageForTime(48);
    EXPECT_FALSE(movie.firstDrawRect());
    EXPECT_EQ(movie.movieTime(), 48);
    ASSERT_TRUE(image.isValid());
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 30);
    // Time 48 at 24 units per frame is the start of frame 2, the last of the three.
    EXPECT_EQ(nearestFrameColour(pixelAt(image, 20, 5)), 2);
    // capturedFrame fills alpha with 0, so this value cannot have come from the picture handed to
    // the writer.
    EXPECT_EQ(image.pixels[3], 255); // opaque
}

// --- failures --------------------------------------------------------------------------------

struct OpenFailure {
    const char* name;
    // Prepares the file, if the case needs one, and returns the path to open; the path itself may
    // be the fault, as in the first three rows.
    std::function<QString(const QTemporaryDir&)> make;
    const char* text;
};

class MovieOpenFailureTest : public MovieReaderTest, public ::testing::WithParamInterface<OpenFailure> { };

TEST_P(MovieOpenFailureTest, ThrowsTheCheckText)
{
    const OpenFailure& c = GetParam();
    const QString file = c.make(m_dir);
    try {
        QMQTMovie movie(file);
        // Reached only when the constructor did not throw. FAIL ends the test and is no exception,
        // so the handler below does not see it.
        FAIL() << "opened " << file.toStdString();
    } catch (const QMQTMovieError& error) {
        EXPECT_STREQ(error.what(), c.text);
        EXPECT_STREQ(error.sourceFile(), "QMQTMovie");
    }
}

// Replaces a file of the same name, so a loop can reuse one name. The file is closed when the
// local QFile goes out of scope, so the bytes are on disk before the caller opens the returned
// path.
QString writeBytes(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

const OpenFailure kOpenFailures[] = {
    { "no_path", [](const QTemporaryDir&) { return QString(); }, "nil movie file path" },
    { "path_with_nul", [](const QTemporaryDir& d) { return d.filePath("a") + QChar(0) + "b.mov"; },
        "nil movieFileURL" },
    { "missing_file", [](const QTemporaryDir& d) { return d.filePath("absent.mov"); }, "nil theNSMovie" },
    { "empty_file", [](const QTemporaryDir& d) { return writeBytes(d, "empty.mov", {}); }, "nil theNSMovie" },
    { "garbage",
        [](const QTemporaryDir& d) {
            QByteArray bytes(4096, '\0');
            std::mt19937 random(3);
            for (char& b : bytes)
                b = static_cast<char>(random());
            return writeBytes(d, "garbage.mov", bytes);
        },
        "nil theNSMovie" },
    { "cut_before_its_index",
        [](const QTemporaryDir& d) {
            const QString whole = d.filePath("whole.mov");
            writeMovie(whole, qmFourCharCode("mp4v"), 25, 32, 32, 10);
            QFile file(whole);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            // An atom starts with a four-byte size and then its type, so the cut goes four bytes
            // before the word: with moov found at 1000, 996 bytes are kept and none of the index.
            return writeBytes(d, "cut.mov", bytes.left(bytes.indexOf("moov") - 4));
        },
        "nil theNSMovie" },
    { "no_tracks",
        [](const QTemporaryDir& d) {
            // A QuickTime file whose movie header has no tracks.
            return writeBytes(d, "trackless.mov",
                QByteArray::fromHex(
                    "0000001466747970717420200000020071742020000000746d6f6f760000006c6d76686400"
                    "000000000000000000000000000258000000000001000001000000000000000000000000"
                    "010000000000000000000000000000000100000000000000000000000000004000000000"
                    "000000000000000000000000000000000000000000000000000000000001"));
        },
        "null qtmovie" },
    // A container that is no movie kind (here FFmpeg's metadata text) is not even opened.
    { "not_a_movie_container",
        [](const QTemporaryDir& d) { return writeBytes(d, "meta.mov", ";FFMETADATA1\ntitle=none\n"); },
        "nil theNSMovie" },
    // A playlist would make the reader open the files or addresses it names.
    { "playlist",
        [](const QTemporaryDir& d) {
            return writeBytes(
                d, "list.mov", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:///etc/passwd\n");
        },
        "nil theNSMovie" },
};
INSTANTIATE_TEST_SUITE_P(Files, MovieOpenFailureTest, ::testing::ValuesIn(kOpenFailures), CaseName());

// A movie cut off anywhere either refuses to open with a check text or reads whole frames.
TEST_F(MovieReaderTest, MovieCutAnywhereThrowsOrReads)
{
    const QString whole = path("whole.mov");
    ASSERT_TRUE(writeMovie(whole, qmFourCharCode("avc1"), 25, 32, 32, 12));
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    int opened = 0;
    // Starts with an empty file and grows by 97 bytes, an odd step that lets the cuts fall at
    // varying places inside atoms.
    for (qsizetype length = 0; length < bytes.size(); length += 97) {
        const QString cut = writeBytes(m_dir, "cut.mov", bytes.left(length));
        try {
            QMQTMovie movie(cut);
            ++opened;
            // The first frame, one in the middle, the start of the last frame (264), a jump back,
            // and a time past the end at 288.
            for (std::int32_t t : { 0, 100, 24 * 11, 30, 2000 }) {
                const QMImage& image = movie.movieImageForTime(t);
                ASSERT_EQ(image.width, int(movie.normalizedMovieRectWidth()));
                // The buffer must match the stated size even when samples are missing, since
                // callers index it by width and height.
                ASSERT_EQ(image.pixels.size(), image.byteCount());
            }
        } catch (const QMQTMovieError& error) {
            EXPECT_FALSE(std::string(error.what()).empty());
        }
    }
    // The uncut file must open, or the loop could pass with each cut refused.
    EXPECT_EQ(QMQTMovie(whole).movieImageForTime(0).width, 32);
    // Only recorded in the test report: how many cuts open depends on how the file is laid out, so
    // no number is required.
    RecordProperty("openedCuts", opened);
}

// A movie whose samples are damaged after the first key frame still opens and shows what decodes.
TEST_F(MovieReaderTest, DamagedSamplesDoNotStopReading)
{
    const QString file = path("damaged.mov");
    ASSERT_TRUE(writeMovie(file, qmFourCharCode("mp4v"), 25, 32, 32, 30));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype mdat = bytes.indexOf("mdat");
    // Also catches a missing atom, for which indexOf gives -1.
    ASSERT_GT(mdat, 0);
    // The middle third of the sample data, leaving the movie's index intact.
    const auto size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + mdat - 4));
    // Keeps the writes below inside the buffer. The size includes the atom's eight-byte header,
    // while mdat + 4 is where the samples start, so this asks for slightly more room than the atom
    // takes.
    ASSERT_LE(mdat + 4 + qsizetype(size), bytes.size());
    std::mt19937 random(5);
    // With a size of 3000, bytes 1000 to 1999 of the samples are overwritten. The first third
    // stays whole, so frame 0 can still be checked by colour.
    for (qsizetype i = mdat + 4 + size / 3; i < mdat + 4 + size * 2 / 3; ++i)
        bytes[i] = static_cast<char>(random());
    // Reading left the position at the end; without going back, the damaged copy would be appended
    // and the good samples kept.
    f.seek(0);
    f.write(bytes);
    f.close();

    QMQTMovie movie(file);
    ASSERT_TRUE(movie.hasVideo());
    // Each time must give a picture, but its content is not compared, because damaged samples may
    // decode to anything.
    for (std::int32_t t = 0; t < 30 * 24; t += 24)
        ASSERT_TRUE(movie.movieImageForTime(t).isValid());
    EXPECT_EQ(nearestFrameColour(pixelAt(movie.movieImageForTime(0), 16, 8)), 0);
}

// The scaler writes whole blocks of pixels: pictures whose rows are not a multiple of 64 bytes
// used to get up to 60 bytes written past their end, which broke the heap.
TEST_F(MovieReaderTest, NarrowPicturesAreReadWithinTheirRows)
{
    if (!ffmpegCommand("-version >/dev/null"))
        GTEST_SKIP() << "no ffmpeg command";
    // At four bytes per pixel the first five widths give rows of 8, 24, 40, 72 and 176 bytes, none
    // a multiple of 64; width 64 gives 256, the even case to compare with.
    for (const int width : { 2, 6, 10, 18, 44, 64 }) {
        const QString file = path(("narrow" + std::to_string(width) + ".mov").c_str());
        ASSERT_TRUE(ffmpegMovieFromFrames(file, width, 32, 25, 3, "-c:v mpeg4 -q:v 1 -pix_fmt yuv420p"));
        QMQTMovie movie(file);
        // The middle of the second of three frames, in the movie's own time scale.
        const QMImage& image = movie.movieImageForTime(movie.movieDuration() / 2);
        ASSERT_TRUE(image.isValid()) << width;
        ASSERT_EQ(image.width, width);
        // The lower limit of 1 matters for width 2, where width / 3 is 0 and the loop would never
        // end. Width 44 is sampled at 0, 14, 28 and 42.
        for (int x = 0; x < width; x += std::max(1, width / 3)) {
            EXPECT_EQ(nearestFrameColour(pixelAt(image, x, 4)), 1) << width << " at " << x;
            const Rgb bottom = pixelAt(image, x, 28);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(bottom[c], kBottomColour[c], 40) << width << " at " << x;
        }
    }
}

// Inputs the movie fuzz target found: each opens or is refused, and reads without harm.
TEST_F(MovieReaderTest, FuzzFindingsReadWithoutHarm)
{
    int inputs = 0;
    QDirIterator it(QStringLiteral(QM_TEST_DATA_DIR "/fuzz/movie"), QDir::Files);
    while (it.hasNext()) {
        const QString input = it.next();
        const QString file = path("finding.mov");
        // QFile::copy does not overwrite, so the previous input has to go first. Working on a copy
        // leaves the stored input untouched.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(input, file));
        try {
            QMQTMovie movie(file);
            // An empty picture is accepted only from a movie without video.
            for (std::int32_t t : { 0, 12, 24, 600 })
                EXPECT_TRUE(movie.movieImageForTime(t).isValid() || !movie.hasVideo()) << input.toStdString();
        } catch (const QMQTMovieError&) {
        }
        ++inputs;
    }
    // A wrong or empty data directory would make the loop run zero times and the test pass without
    // checking anything.
    EXPECT_GT(inputs, 0);
}

} // namespace
