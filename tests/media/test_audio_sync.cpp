// The live sound as the show plays it, and how it follows the playhead: put in place at every
// start, jump and loop, put back when it drifts, left alone otherwise.
#include "test_movie_support.h"

#include "media/QMAudioStream.h"
#include "media/QMAudioSync.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AudioSyncTest, FollowsThePlayheadClock)
{
    using Step = QMAudioSync::Step;
    const QMPlayheadClock stopped;
    const QMPlayheadClock fromFrame50 { true, 50, 10.0, 25 };
    const QMPlayheadClock looped { true, 25, 12.0, 25 }; // the repeat loop restarted at frame 25
    struct Case {
        const char* what;
        QMPlayheadClock clock;
        double now;
        double heard;
        Step step;
        double showSecond;
    };
    const Case cases[] = {
        { "stopped and silent", stopped, 9.0, -1, Step::Nothing, 0 },
        { "play starts where the playhead is", fromFrame50, 10.0, -1, Step::Start, 2.0 },
        { "the device has not begun", fromFrame50, 10.05, -1, Step::Nothing, 0 },
        { "in step", fromFrame50, 11.0, 3.0 + 0.02, Step::Nothing, 0 },
        { "behind by more than the tolerance", fromFrame50, 11.5, 3.5 - 0.05, Step::Resync, 3.5 },
        { "late but within", fromFrame50, 11.6, 3.6 - 0.025, Step::Nothing, 0 },
        { "the loop restarts the run", looped, 12.1, 4.1, Step::Start, 1.1 },
        { "stop", stopped, 13.0, 2.0, Step::Stop, 0 },
        { "stays stopped", stopped, 13.1, -1, Step::Nothing, 0 },
        { "a frame-rate change is a new run", { true, 25, 12.0, 30 }, 12.0, -1, Step::Start, 25.0 / 30 },
    };
    QMAudioSync sync;
    for (const Case& c : cases) {
        const QMAudioSync::Decision decision = sync.update(c.clock, c.now, c.heard);
        EXPECT_EQ(decision.step, c.step) << c.what;
        if (c.step == Step::Start || c.step == Step::Resync) {
            EXPECT_NEAR(decision.showSecond, c.showSecond, 1e-9) << c.what;
        }
    }
}

TEST(AudioSyncTest, StreamStartsAtItsFrameScalesAndFadesAtTheShowsEnd)
{
    if (!movietest::haveFfmpegCommand())
        GTEST_SKIP() << "the ffmpeg command makes the test sound";
    QTemporaryDir dir;
    const std::string file = dir.filePath("level.wav").toStdString();
    ASSERT_TRUE(movietest::ffmpegCommand("-f lavfi -i \"aevalsrc=0.5|0.5:s=48000:d=1\" '" + file + "'"));
    QMSoundtrack soundtrack;
    soundtrack.files = { QString::fromStdString(file) };
    soundtrack.startFrame = 25; // 1 s
    soundtrack.volume = 0.5;
    soundtrack.loop = true;
    soundtrack.fadeOutSeconds = 1;
    QMAudioStream stream(soundtrack, 25, 100); // a 4-second show
    ASSERT_TRUE(stream.start());
    EXPECT_EQ(stream.sampleOfFrame(25), 48000);

    // The left channel's value at a show second.
    std::int16_t pair[2];
    const auto at = [&](double second) {
        stream.seek(QMAudioStream::sampleAtSecond(second));
        stream.read(pair, 1);
        EXPECT_EQ(pair[0], pair[1]);
        return pair[0] / 32767.0;
    };
    struct Case {
        double second;
        double level;
    };
    for (const Case& c : std::vector<Case> {
             { 0.5, 0.0 }, // before its frame
             { 1.2, 0.25 }, // half volume
             { 2.5, 0.25 }, // looped
             { 3.5, 0.125 }, // half way through the fade
             { 3.99, 0.0025 }, { 4.5, 0.0 }, // after the show
         })
        EXPECT_NEAR(at(c.second), c.level, 0.002) << "second " << c.second;

    // Read on across the start frame: silence, then the sound, with no sample lost.
    stream.seek(48000 - 10);
    std::vector<std::int16_t> run(40);
    stream.read(run.data(), 20);
    EXPECT_EQ(run[18], 0);
    EXPECT_NEAR(run[20] / 32767.0, 0.25, 0.002);
    EXPECT_EQ(stream.position(), 48000 + 10);

    QMSoundtrack gone = soundtrack;
    gone.files = { dir.filePath("gone.mp3") };
    QMAudioStream silent(gone, 25, 100);
    EXPECT_FALSE(silent.start());
    EXPECT_EQ(silent.missing(), gone.files);
    silent.seek(48000 * 2);
    silent.read(run.data(), 20);
    EXPECT_EQ(*std::max_element(run.begin(), run.end()), 0);
}

} // namespace
