// Joining pieces rendered with sound: each AAC piece starts with the encoder's priming samples,
// which its own edit list hides; joined, the sound must run on without a gap or a repeat at the
// seams, as long as the frames, like the sound of one render.
#include "document/DocumentTestSupport.h"
#include "test_cli_support.h"

#include "../media/test_movie_support.h"
#include "media/QMAudioDecoder.h"
#include "support/ScopedTestSettings.h"

#include <QTemporaryDir>

#include <cmath>

namespace {

// The movie's sound as a player decodes it: the left channel at 48 kHz.
std::vector<float> decodedSound(const QString& movie)
{
    QMAudioDecoder decoder({ movie }, false);
    std::vector<float> sound;
    if (!decoder.start())
        return sound;
    std::vector<float> left(4800), right(4800);
    float* planes[] = { left.data(), right.data() };
    for (int n; (n = decoder.read(planes, 4800)) > 0;)
        sound.insert(sound.end(), left.begin(), left.begin() + n);
    return sound;
}

class JoinSoundTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        if (!movietest::haveFfmpegCommand())
            GTEST_SKIP() << "the ffmpeg command makes the test sound";
        demo = path("demo.quillmere");
        ASSERT_EQ(clitest::cli({ "demo", "-o", demo }).status, 0);
        ASSERT_TRUE(movietest::ffmpegCommand(
            "-f lavfi -i sine=frequency=440:duration=10 -ac 2 '" + path("tone.flac").toStdString() + "'"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    QString demo;
};

TEST_F(JoinSoundTest, AacPiecesJoinWithoutGapsOrRepeatsAtTheSeams)
{
    struct Case {
        const char* format;
        const char* suffix;
    };
    for (const Case& c : { Case { "5", "mp4" }, Case { "4", "mov" } }) {
        SCOPED_TRACE(c.suffix);
        const QStringList options { "--format", c.format, "--size", "96x64", "--from", "0", "--to", "74",
            "--audio", path("tone.flac") };
        QStringList pieces;
        for (int k = 1; k <= 3; ++k) {
            pieces << path(QStringLiteral("piece-%1.%2").arg(k).arg(c.suffix));
            const clitest::Run run = clitest::cli(
                QStringList { "render", demo, "-o", pieces.back(), "--chunk", QStringLiteral("%1/3").arg(k) }
                + options);
            ASSERT_EQ(run.status, 0) << run.err.toStdString();
        }
        const QString joined = path(QStringLiteral("joined.%1").arg(c.suffix));
        const clitest::Run join
            = clitest::cli(QStringList { "join" } + pieces + QStringList { "-o", joined });
        ASSERT_EQ(join.status, 0) << join.err.toStdString();
        const QString single = path(QStringLiteral("single.%1").arg(c.suffix));
        ASSERT_EQ(clitest::cli(QStringList { "render", demo, "-o", single } + options).status, 0);

        const movietest::Probe probe = movietest::probeMovie(joined);
        EXPECT_EQ(probe.packets, 75);
        EXPECT_EQ(probe.audioCodec, AV_CODEC_ID_AAC);
        const std::vector<float> one = decodedSound(single);
        const std::vector<float> all = decodedSound(joined);
        EXPECT_EQ(one.size(), 3u * 48000) << "three seconds";
        EXPECT_EQ(all.size(), one.size()) << "as long as the frames: nothing added at the seams";

        // Around each seam (frames 25 and 50) the joined sound is the single render's, sample for
        // sample: a gap or a repeat of even a few samples shifts the tone out of phase.
        for (const int seam : { 48000, 96000 }) {
            double difference = 0, level = 0;
            for (int i = seam - 2400; i < seam + 2400 && i < int(std::min(one.size(), all.size())); ++i) {
                difference += double(all[size_t(i)] - one[size_t(i)]) * (all[size_t(i)] - one[size_t(i)]);
                level += double(one[size_t(i)]) * one[size_t(i)];
            }
            EXPECT_GT(level, 0.0);
            EXPECT_LT(std::sqrt(difference / std::max(level, 1e-12)), 0.1) << "seam at sample " << seam;
        }
    }
}

} // namespace
