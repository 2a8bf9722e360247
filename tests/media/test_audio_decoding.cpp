// The soundtrack's samples from any position: files one after the other, looping, resampled to
// 48 kHz; and the loudness outline the strip draws, kept in a cache keyed by the file as it is.
#include "test_movie_support.h"

#include "media/QMAudioDecoder.h"
#include "media/QMWaveform.h"
#include "support/StalledFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class AudioDecodingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!movietest::haveFfmpegCommand())
            GTEST_SKIP() << "the ffmpeg command makes the test sound";
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // A file whose every sample tells its time: value = offset + t / 10.
    QString ramp(const QString& name, double seconds, double offset, int rate)
    {
        const QString file = path(name);
        EXPECT_TRUE(movietest::ffmpegCommand("-f lavfi -i \"aevalsrc=" + std::to_string(offset) + "+t/10|"
            + std::to_string(offset) + "+t/10:s=" + std::to_string(rate) + ":d=" + std::to_string(seconds)
            + "\" -c:a flac -sample_fmt s32 '" + file.toStdString() + "'"));
        return file;
    }
    // The first sample read after seeking.
    static float firstAfterSeek(QMAudioDecoder& decoder, std::int64_t sample)
    {
        decoder.seek(sample);
        float left[4], right[4];
        float* planes[] = { left, right };
        EXPECT_EQ(decoder.read(planes, 4), 4);
        EXPECT_FLOAT_EQ(left[0], right[0]);
        return left[0];
    }
    QTemporaryDir dir;
};

TEST_F(AudioDecodingTest, SeeksToTheSampleAcrossFilesAndLoops)
{
    const QString first = ramp("first.flac", 1, 0, 48000);
    const QString second = ramp("second.flac", 1, 0.5, 44100); // resampled
    QMAudioDecoder looped({ first, path("gone.wav"), second }, true);
    ASSERT_TRUE(looped.start());
    EXPECT_EQ(looped.missing(), QStringList { path("gone.wav") });
    EXPECT_EQ(looped.length(), 96000);
    struct Case {
        std::int64_t sample;
        double value;
    };
    for (const Case& c : std::vector<Case> {
             { 0, 0.0 },
             { 12345, 12345 / 480000.0 },
             { 47999, 47999 / 480000.0 },
             { 48000 + 24000, 0.5 + 0.05 },
             { 96000 + 4800, 0.01 }, // the loop's second pass
             { 3 * 96000 + 48000 + 1000, 0.5 + 1000 / 480000.0 },
         }) {
        EXPECT_NEAR(firstAfterSeek(looped, c.sample), c.value, 2e-4) << "sample " << c.sample;
    }

    // Read straight on, it goes from one file into the next.
    looped.seek(48000 - 100);
    std::vector<float> left(200), right(200);
    float* planes[] = { left.data(), right.data() };
    EXPECT_EQ(looped.read(planes, 200), 200);
    EXPECT_NEAR(left[99], 0.1, 2e-4);
    EXPECT_NEAR(left[150], 0.5 + 50 / 480000.0, 2e-3);

    // Without looping, past the end is silence.
    QMAudioDecoder once({ first }, false);
    ASSERT_TRUE(once.start());
    once.seek(48000 - 2);
    EXPECT_EQ(once.read(planes, 10), 2);
    EXPECT_EQ(left[5], 0.0f);
    once.seek(70000);
    EXPECT_EQ(once.read(planes, 10), 0);

    QMAudioDecoder none({ path("gone.wav") }, true);
    EXPECT_FALSE(none.start());
}

TEST_F(AudioDecodingTest, WaveformOutlinesTheSoundAndIsKeptUntilTheFileChanges)
{
    const QString sound = path("tone.wav");
    // Stereo: a mono file comes out 3 dB lower, spread over both channels.
    const std::string half = "if(lt(t\\,1)\\,0.5*sin(2*PI*440*t)\\,0)";
    ASSERT_TRUE(movietest::ffmpegCommand(
        "-f lavfi -i \"aevalsrc=" + half + "|" + half + ":s=48000:d=2\" '" + sound.toStdString() + "'"));
    const QMWaveformCache cache(path("cache"));
    const std::optional<QMWaveform> waveform = cache.load(sound);
    ASSERT_TRUE(waveform);
    EXPECT_EQ(waveform->samples, 96000);
    ASSERT_EQ(waveform->buckets(), 200u);
    for (size_t i : { size_t(0), size_t(50), size_t(99) }) {
        EXPECT_NEAR(waveform->maximum[i], 0.5 * 32767, 400) << "bucket " << i;
        EXPECT_NEAR(waveform->minimum[i], -0.5 * 32767, 400) << "bucket " << i;
    }
    for (size_t i : { size_t(101), size_t(150), size_t(199) })
        EXPECT_EQ(waveform->maximum[i] - waveform->minimum[i], 0) << "bucket " << i;

    // Kept: the next load reads the same outline from the cache file.
    const QString kept = cache.cachePathFor(sound);
    ASSERT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(cache.cached(sound), waveform);

    // A damaged cache file is not believed.
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.resize(file.size() / 2);
    }
    EXPECT_FALSE(cache.cached(sound));
    EXPECT_EQ(cache.load(sound), waveform) << "decoded again";

    // A changed file is another key: its new sound is outlined.
    ASSERT_TRUE(movietest::ffmpegCommand(
        "-f lavfi -i \"aevalsrc=0.25|0.25:s=48000:d=1\" '" + sound.toStdString() + "'"));
    EXPECT_NE(cache.cachePathFor(sound), kept);
    EXPECT_FALSE(cache.cached(sound));
    const std::optional<QMWaveform> changed = cache.load(sound);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->buckets(), 100u);
    EXPECT_NEAR(changed->maximum[50], 0.25 * 32767, 40);

    EXPECT_FALSE(cache.load(path("gone.mp3")));
    EXPECT_TRUE(cache.cachePathFor(path("gone.mp3")).isEmpty());
}

TEST_F(AudioDecodingTest, LoaderHandsOutlinesOverOnItsThread)
{
    const QString sound = path("tone.flac");
    ASSERT_TRUE(
        movietest::ffmpegCommand("-f lavfi -i sine=frequency=440:duration=1 '" + sound.toStdString() + "'"));
    QMWaveformLoader loader(QMWaveformCache(path("cache")));
    QStringList ready;
    QEventLoop loop;
    QObject::connect(&loader, &QMWaveformLoader::ready, &loop, [&](const QString& file) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ready << file;
        if (ready.size() == 2)
            loop.quit();
    });
    loader.request(sound);
    loader.request(sound); // once
    loader.request(path("gone.flac"));
    EXPECT_EQ(loader.waveform(sound), nullptr);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit); // a hung worker fails below, not forever
    loop.exec();
    EXPECT_EQ(ready, (QStringList { sound, path("gone.flac") }));
    ASSERT_NE(loader.waveform(sound), nullptr);
    EXPECT_EQ(loader.waveform(sound)->buckets(), 100u);
    EXPECT_TRUE(loader.isDone(path("gone.flac")));
    EXPECT_EQ(loader.waveform(path("gone.flac")), nullptr);
}

// Opening a file on a stalled file system blocks whatever the file is; so does opening a FIFO
// that no one writes to without O_NONBLOCK, which is how the worker is held here. The loader's
// end (at quit) must not wait for such a worker: with a join this test never ends.
TEST_F(AudioDecodingTest, LoaderEndsWithoutJoiningAWorkerBlockedInOpen)
{
    StalledFile stalled(path("stalled.flac"));
    ASSERT_TRUE(stalled.isValid());
    {
        QMWaveformLoader loader(
            [&](const QString&) {
                stalled.openAndWait();
                return QMOutlineAndBeats {};
            },
            nullptr);
        loader.request(stalled.path());
        stalled.waitUntilOpening();
    }
    // The loader is gone and its worker has not come back from the open.
    EXPECT_FALSE(stalled.hasReturned());
    // The worker then finds no loader to hand anything to.
    ASSERT_TRUE(stalled.release());
    QCoreApplication::processEvents();
}

} // namespace
