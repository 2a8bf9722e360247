// The live sound as the show plays it, and how it follows the playhead: put in place at every
// start, jump and loop, put back when it drifts, left alone otherwise.
#include "test_movie_support.h"

#include "media/QMAudioStream.h"
#include "media/QMAudioSync.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

TEST(AudioSyncTest, StartsWithEveryRunOfThePlayheadClock)
{
    using Step = QMAudioSync::Step;
    const QMPlayheadClock stopped;
    const QMPlayheadClock fromFrame50 { true, 50, 10.0, 25 };
    const QMPlayheadClock looped { true, 25, 12.0, 25 }; // the repeat loop restarted at frame 25
    struct Case {
        const char* what;
        QMPlayheadClock clock;
        double now;
        double heard; // negative: nothing heard yet
        Step step;
        double showSecond;
    };
    const Case cases[] = {
        { "stopped and silent", stopped, 9.0, -1, Step::Nothing, 0 },
        { "play starts where the playhead is", fromFrame50, 10.0, -1, Step::Start, 2.0 },
        { "the device has not begun", fromFrame50, 10.05, -1, Step::Nothing, 0 },
        { "far off, but one look is no drift", fromFrame50, 10.1, 5.0, Step::Nothing, 0 },
        { "the loop restarts the run", looped, 12.1, 4.1, Step::Start, 1.1 },
        { "stop", stopped, 13.0, 2.0, Step::Stop, 0 },
        { "stays stopped", stopped, 13.1, -1, Step::Nothing, 0 },
        { "a frame-rate change is a new run", { true, 25, 12.0, 30 }, 12.0, -1, Step::Start, 25.0 / 30 },
    };
    QMAudioSync sync;
    for (const Case& c : cases) {
        const QMAudioSync::Decision decision = sync.update(c.clock, c.now, c.heard);
        EXPECT_EQ(decision.step, c.step) << c.what;
        if (c.step == Step::Start) {
            EXPECT_NEAR(decision.showSecond, c.showSecond, 1e-9) << c.what;
        }
    }
}

TEST(AudioSyncTest, ResyncsOnlyWhenAWindowOfLooksDrifts)
{
    using Step = QMAudioSync::Step;
    constexpr int full = QMAudioSync::window;
    // Looks 10 ms apart hearing the playhead's second plus the drift of each look in turn.
    struct Case {
        const char* what;
        std::vector<double> drifts;
        Step step; // at the last look; the ones before do nothing
    };
    std::vector<double> noisy;
    for (int i = 0; i < full; ++i)
        noisy.push_back(i % 2 ? 0.035 : -0.025); // each look alone past the tolerance
    std::vector<double> oneLate(full, 0.0);
    oneLate[0] = 0.2;
    const Case cases[] = {
        { "in step", std::vector<double>(full, 0.015), Step::Nothing },
        { "behind", std::vector<double>(full, -0.03), Step::Resync },
        { "ahead", std::vector<double>(full, 0.05), Step::Resync },
        { "not yet a window", std::vector<double>(full - 1, -0.05), Step::Nothing },
        { "one late look", oneLate, Step::Nothing },
        { "noisy around the playhead", noisy, Step::Nothing },
    };
    for (const Case& c : cases) {
        QMAudioSync sync;
        const QMPlayheadClock clock { true, 50, 10.0, 25 };
        ASSERT_EQ(sync.update(clock, 10.0, -1).step, Step::Start);
        double sum = 0;
        for (std::size_t look = 0; look < c.drifts.size(); ++look) {
            const double now = 10.01 + 0.01 * double(look);
            const QMAudioSync::Decision decision
                = sync.update(clock, now, clock.showSecondAt(now) + c.drifts[look]);
            sum += c.drifts[look];
            const bool last = look + 1 == c.drifts.size();
            EXPECT_EQ(decision.step, last ? c.step : Step::Nothing) << c.what << ", look " << look;
            if (last && c.step == Step::Resync) {
                EXPECT_NEAR(decision.showSecond, clock.showSecondAt(now), 1e-9) << c.what;
                EXPECT_NEAR(sync.lastDrift(), sum / double(c.drifts.size()), 1e-9) << c.what;
            }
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
