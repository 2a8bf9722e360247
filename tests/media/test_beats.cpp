// Beats and onsets of music: found where the clicks of a known tempo are, kept beside the waveform
// and read back, and nothing made up for silence or a damaged cache.
#include "../support/ClickTrack.h"

#include "media/QMBeats.h"
#include "media/QMWaveform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The largest distance from a detected beat to the nearest true click.
double worstDistance(const std::vector<double>& beats, double bpm, double firstBeat)
{
    const double period = 60.0 / bpm;
    double worst = 0;
    for (double b : beats) {
        const double k = std::round((b - firstBeat) / period);
        worst = std::max(worst, std::abs(b - (firstBeat + k * period)));
    }
    return worst;
}

struct TempoCase {
    double bpm;
    double firstBeat;
    clicktrack::Bed bed;
};

class BeatTempoTest : public ::testing::TestWithParam<TempoCase> { };

TEST_P(BeatTempoTest, BeatsFallOnTheClicksWithinAFrame)
{
    const TempoCase c = GetParam();
    const std::vector<float> music = clicktrack::samples(c.bpm, 30, c.firstBeat, 48000, c.bed);
    const QMBeats beats = QMBeatDetector::analyseSamples(music.data(), music.size(), 48000);
    EXPECT_NEAR(beats.tempo, c.bpm, c.bpm * 0.02);
    EXPECT_NEAR(beats.duration, 30, 1e-9);
    // Every click has its beat, the ones before the tracker locked on included.
    EXPECT_GE(beats.beats.size(), std::size_t(30 / (60.0 / c.bpm)) - 2);
    EXPECT_LT(worstDistance(beats.beats, c.bpm, c.firstBeat), 0.02) << "half a frame at 25 per second";
    EXPECT_GE(beats.onsets.size(), beats.beats.size());
    EXPECT_TRUE(std::is_sorted(beats.beats.begin(), beats.beats.end()));
}

INSTANTIATE_TEST_SUITE_P(Tempi, BeatTempoTest,
    ::testing::Values(TempoCase { 120, 0.25, clicktrack::Bed::Noise },
        TempoCase { 90, 0.1, clicktrack::Bed::Noise }, TempoCase { 150, 0.6, clicktrack::Bed::Noise },
        TempoCase { 120, 0.25, clicktrack::Bed::Silence }, TempoCase { 100, 0.4, clicktrack::Bed::Tone },
        TempoCase { 72, 0.3, clicktrack::Bed::Silence }));

TEST(BeatDetector, SilenceAndNothingHaveNoBeats)
{
    const std::vector<float> silence(48000 * 5, 0.0f);
    const QMBeats quiet = QMBeatDetector::analyseSamples(silence.data(), silence.size(), 48000);
    EXPECT_TRUE(quiet.beats.empty());
    EXPECT_EQ(quiet.tempo, 0);
    EXPECT_TRUE(QMBeatDetector::analyseSamples(nullptr, 0, 48000).beats.empty());
    EXPECT_FALSE(QMBeatDetector::analyse({ QStringLiteral("/nonexistent/song.wav") }));
}

TEST(BeatCache, KeepsTheAnalysisBesideTheWaveformAndRefusesADamagedOne)
{
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.wav"));
    ASSERT_TRUE(clicktrack::writeWav(song, clicktrack::samples(120, 12, 0.25)));
    const QMBeatCache cache(dir.filePath(QStringLiteral("cache")));
    EXPECT_FALSE(cache.cached(song));
    const std::optional<QMBeats> first = cache.load(song);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->tempo, 120, 2.4);
    EXPECT_TRUE(cache.cachePathFor(song).endsWith(QStringLiteral(".beats")));
    EXPECT_EQ(cache.cached(song), first);

    // A cut-off cache file is analysed again, not trusted.
    QFile kept(cache.cachePathFor(song));
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    ASSERT_TRUE(kept.resize(kept.size() - 5));
    kept.close();
    EXPECT_FALSE(cache.cached(song));
    EXPECT_EQ(cache.load(song), first);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(OutlineAndBeats, OneDecodingFeedsBothAndKeepsWhatEachFindsAlone)
{
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.wav"));
    ASSERT_TRUE(clicktrack::writeWav(song, clicktrack::samples(100, 8, 0.3)));
    // Each on its own, the way they were found before: the reference results and cache files.
    const QMWaveformCache apart(dir.filePath(QStringLiteral("apart")));
    const std::optional<QMWaveform> outline = apart.compute(song);
    const std::optional<QMBeats> beats = QMBeatCache(apart.folder()).compute(song);
    ASSERT_TRUE(outline && beats);
    ASSERT_FALSE(beats->beats.empty());

    const QMWaveformCache together(dir.filePath(QStringLiteral("together")));
    std::vector<bool> decodings; // whether each decoding kept the samples for the beats
    const QMMixedSoundDecoding counted = [&decodings](const QString& file, bool keepSamples) {
        decodings.push_back(keepSamples);
        return qmDecodeMixedSound(file, keepSamples);
    };
    const QString outlineFile = QFileInfo(together.cachePathFor(song)).fileName();
    const QString beatsFile = QFileInfo(QMBeatCache(together.folder()).cachePathFor(song)).fileName();
    // Nothing kept, both kept, the outline kept, the beats kept: what each load decodes.
    struct Step {
        QString removed; // from the cache before the load; empty: nothing
        std::vector<bool> decodes;
    };
    const Step steps[] = {
        { QString(), { true } },
        { QString(), {} },
        { beatsFile, { true } },
        { outlineFile, { false } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.removed.toStdString());
        if (!step.removed.isEmpty()) {
            ASSERT_TRUE(QFile::remove(together.folder() + QLatin1Char('/') + step.removed));
        }
        decodings.clear();
        const QMOutlineAndBeats found = qmLoadOutlineAndBeats(together, song, counted);
        EXPECT_EQ(decodings, step.decodes);
        EXPECT_EQ(found.waveform, outline);
        EXPECT_EQ(found.beats, beats);
        for (const QString& kept : { outlineFile, beatsFile }) {
            EXPECT_EQ(contentsOf(together.folder() + QLatin1Char('/') + kept),
                contentsOf(apart.folder() + QLatin1Char('/') + kept))
                << kept.toStdString();
        }
    }

    // Nothing readable: no outline and no beats, and nothing kept.
    const QString gone = dir.filePath(QStringLiteral("gone.wav"));
    const QMOutlineAndBeats none = qmLoadOutlineAndBeats(together, gone, counted);
    EXPECT_FALSE(none.waveform);
    EXPECT_FALSE(none.beats);
    EXPECT_EQ(QDir(together.folder()).entryList(QDir::Files).size(), 2);
}

} // namespace
