// A show's soundtrack: its project keys (additions an older file does without), and the movies
// render makes with it: AAC (PCM for DV) as long as the show, starting at its frame, faded out;
// --audio in its place; a missing file is one message and a silent, whole movie.
#include "DocumentTestSupport.h"
#include "cli/test_cli_support.h"

#include "../media/test_movie_support.h"
#include "document/QMDocument.h"
#include "foundation/PropertyList.h"
#include "support/ScopedTestSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The first audio stream decoded to mono magnitudes: the loudness of each window of the given
// length in seconds (root mean square over both channels).
std::vector<double> loudness(const QString& path, double window)
{
    // Comes back empty when the file does not open, has no audio stream or its decoder fails, so
    // callers check the size before they index a window.
    std::vector<double> windows;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return windows;
    // Owns the context from here on, so the early returns below also close the file; raw stays in
    // use as a plain pointer to it.
    qmff::InputContextPtr input(raw);
    avformat_find_stream_info(raw, nullptr);
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0)
        return windows;
    const AVCodec* codec = avcodec_find_decoder(raw->streams[stream]->codecpar->codec_id);
    qmff::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), raw->streams[stream]->codecpar);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return windows;
    // Counted in samples per channel, not in single values: at 48000 Hz a window of 0.1 s is 4800
    // samples, whether mono or stereo.
    const int perWindow = int(decoder->sample_rate * window);
    double sum = 0;
    int count = 0;
    qmff::PacketPtr packet(av_packet_alloc());
    qmff::FramePtr frame(av_frame_alloc());
    // Empties the decoder of the frames it has ready; a negative result means it wants another
    // packet or has ended. The sum and count live outside the lambda because a window usually
    // spans several frames: an AAC frame of 1024 samples is far less than 4800.
    const auto take = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            for (int i = 0; i < frame->nb_samples; ++i) {
                double square = 0;
                for (int c = 0; c < frame->ch_layout.nb_channels; ++c) {
                    double v = 0;
                    // Planar float keeps a plane for each channel, while S16 has both interleaved
                    // in the first plane: in stereo, sample 3 of channel 1 is value 7. Dividing by
                    // 32768 puts S16 on the float scale of -1 to 1. A sample of another format
                    // adds zero, so a codec that decodes to one needs its own branch here.
                    if (frame->format == AV_SAMPLE_FMT_FLTP)
                        v = reinterpret_cast<const float*>(frame->data[c])[i];
                    else if (frame->format == AV_SAMPLE_FMT_S16)
                        v = reinterpret_cast<const std::int16_t*>(
                                frame->data[0])[i * frame->ch_layout.nb_channels + c]
                            / 32768.0;
                    square += v * v;
                }
                // The mean over the channels, so the same signal measures alike in mono and
                // stereo.
                sum += square / frame->ch_layout.nb_channels;
                // Only full windows are stored. A remainder at the end is dropped, which is why
                // the tests ask for one window fewer than the length suggests.
                if (++count == perWindow) {
                    windows.push_back(std::sqrt(sum / count));
                    sum = 0;
                    count = 0;
                }
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(decoder.get(), packet.get());
            take();
        }
        // Outside the condition because packets of the other streams hold a reference too.
        av_packet_unref(packet.get());
    }
    // A null packet tells the decoder that the input is over, and it hands out the frames it still
    // held back. Without it the end of the sound, where the fade is measured, could be missing.
    avcodec_send_packet(decoder.get(), nullptr);
    take();
    return windows;
}

// Gives each test its own temporary folder with a demo project and a ten-second tone. A test saves
// the demo with a soundtrack through showWith(), renders it with the command line tool, then
// probes the movie or measures its loudness.
class SoundtrackTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can
        // count on the demo and tone.flac being there.
        if (!movietest::haveFfmpegCommand())
            GTEST_SKIP() << "the ffmpeg command makes the test sound";
        demo = path("demo.quillmere");
        ASSERT_EQ(clitest::cli({ "demo", "-o", demo }).status, 0);
        // Ten seconds of a steady tone, longer than any piece rendered here.
        ASSERT_TRUE(movietest::ffmpegCommand(
            "-f lavfi -i sine=frequency=440:duration=10 -ac 2 '" + path("tone.flac").toStdString() + "'"));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The demo with a soundtrack, saved as show.quillmere.
    QString showWith(const QMSoundtrack& soundtrack)
    {
        // Starts from the untouched demo each time and writes to the same name, so a second call
        // in a test replaces the first show. The checks are EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        auto document = newDocument();
        EXPECT_TRUE(document->readFromFile(demo, QMDocument::documentTypeName));
        document->setSoundtrack(soundtrack);
        const QString show = path("show.quillmere");
        EXPECT_TRUE(document->writeToFile(show, QMDocument::documentTypeName));
        return show;
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    QString demo;
};

TEST_F(SoundtrackTest, KeysAreAdditionsThatRoundTrip)
{
    QMSoundtrack soundtrack;
    // One relative and one absolute name, since only the first is to be changed when the names are
    // resolved.
    soundtrack.files = QStringList { "tone.flac", "/music/second.mp3" };
    soundtrack.startFrame = 25;
    soundtrack.volume = 0.5;
    soundtrack.fadeOutSeconds = 2;
    soundtrack.loop = true;
    const QString show = showWith(soundtrack);

    auto reopened = newDocument();
    ASSERT_TRUE(reopened->readFromFile(show, QMDocument::documentTypeName));
    // The project keeps the names as they were given; only resolvedSoundtrack() turns them into
    // full paths.
    EXPECT_EQ(reopened->soundtrack(), soundtrack);
    EXPECT_EQ(reopened->resolvedSoundtrack().files,
        (QStringList { path("tone.flac"), QStringLiteral("/music/second.mp3") }))
        << "relative names from the project's folder";

    // A project without a soundtrack is saved without the keys, as before.
    QFile original(demo);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_FALSE(original.readAll().contains("Soundtrack"));

    // Values of the wrong kind read as missing.
    auto read = PropertyList::read([&] {
        QFile file(show);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }());
    ASSERT_TRUE(read.ok());
    QVariantMap d = read.value->toMap();
    d.insert(QStringLiteral("SoundtrackVolume"), QStringLiteral("loud"));
    // A number, but below the first frame: it reads as 0, just like a missing key.
    d.insert(QStringLiteral("SoundtrackStartFrame"), qint64(-4));
    // The list is not refused as a whole: the number is left out and the name beside it stays.
    d.insert(QStringLiteral("SoundtrackFiles"), QVariantList { QStringLiteral("a.wav"), qint64(3) });
    const std::optional<QByteArray> bytes = PropertyList::toXml(d);
    ASSERT_TRUE(bytes);
    auto odd = open(*bytes);
    EXPECT_EQ(odd->soundtrack().files, QStringList { "a.wav" });
    EXPECT_EQ(odd->soundtrack().startFrame, 0);
    EXPECT_EQ(odd->soundtrack().volume, 1.0);
}

TEST_F(SoundtrackTest, MovieCarriesTheSoundCutToTheFramesAndFadedOut)
{
    QMSoundtrack soundtrack;
    soundtrack.files = QStringList { "tone.flac" };
    soundtrack.startFrame = 25; // one second into the piece below
    soundtrack.fadeOutSeconds = 1;
    const QString show = showWith(soundtrack);
    const QString movie = path("show.mp4");
    const clitest::Run run = clitest::cli(
        { "render", show, "-o", movie, "--format", "5", "--size", "160x120", "--from", "0", "--to", "99" });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Soundtrack")) << run.err.toStdString();

    const movietest::Probe probe = movietest::probeMovie(movie);
    EXPECT_EQ(probe.packets, 100);
    EXPECT_EQ(probe.audioCodec, AV_CODEC_ID_AAC);
    EXPECT_NEAR(probe.audioSeconds, 4.0, 0.05) << "as long as the 100 frames";
    EXPECT_NEAR(double(probe.audioBitRate), 192000.0, 192000.0 * 0.35);

    // Window i starts at i / 10 seconds. The sound starts at 1 s and fades from 3 s to 4 s, so
    // window 5 is before it, window 20 at full level, and window 38 (3.8 to 3.9 s) deep in the
    // fade, where a straight ramp would leave about 0.15 of the level.
    const std::vector<double> level = loudness(movie, 0.1);
    ASSERT_GE(level.size(), 39u);
    EXPECT_LT(level[5], 0.01) << "silent before the soundtrack's frame";
    EXPECT_GT(level[20], 0.03) << "the tone plays";
    EXPECT_LT(level[38], level[20] * 0.25) << "faded out at the end";
    if (movietest::haveFfmpegCommand()) {
        // With -xerror ffmpeg stops with a failure at an error, and the null output discards what
        // it decodes, so status 0 means the whole movie decoded.
        const std::string decode
            = "ffmpeg -loglevel error -xerror -i '" + movie.toStdString() + "' -f null -";
        EXPECT_EQ(std::system(decode.c_str()), 0);
    }
}

TEST_F(SoundtrackTest, DvCarriesPcmAndAudioOptionReplacesTheProjectsFiles)
{
    QMSoundtrack soundtrack;
    // There is no such file in the folder, so if render looked for it in spite of --audio, the
    // message would show up in the errors.
    soundtrack.files = QStringList { "missing.wav" };
    const QString show = showWith(soundtrack);
    const QString movie = path("dv.mov");
    const clitest::Run run = clitest::cli({ "render", show, "-o", movie, "--format", "2", "--from", "0",
        "--to", "24", "--audio", path("tone.flac") });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Soundtrack")) << "the project's file is not asked for";
    const movietest::Probe probe = movietest::probeMovie(movie);
    EXPECT_EQ(probe.audioCodec, AV_CODEC_ID_PCM_S16LE);
    // Frames 0 to 24 are one second, so the ten-second tone has been cut.
    EXPECT_NEAR(probe.audioSeconds, 1.0, 0.02);
}

TEST_F(SoundtrackTest, MissingSoundFileIsOneMessageAndASilentWholeMovie)
{
    QMSoundtrack soundtrack;
    soundtrack.files = QStringList { "gone.mp3" };
    const QString show = showWith(soundtrack);
    QFile before(show);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Kept to compare byte for byte after the render. This has to happen before showWith() is
    // called again below, which overwrites the same file.
    const QByteArray project = before.readAll();
    before.close();

    const QString movie = path("silent.mov");
    const clitest::Run run = clitest::cli({ "render", show, "-o", movie, "--from", "0", "--to", "9" });
    EXPECT_EQ(run.status, 0) << "the show itself was exported";
    EXPECT_EQ(run.err.count("Soundtrack Missing"), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("gone.mp3")) << run.err.toStdString();
    const movietest::Probe probe = movietest::probeMovie(movie);
    EXPECT_EQ(probe.packets, 10);
    EXPECT_EQ(probe.audioCodec, AV_CODEC_ID_NONE);
    QFile after(show);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), project) << "nothing lost from the project";

    // With one file there and one missing, the movie plays the one there and says so.
    soundtrack.files = QStringList { "gone.mp3", "tone.flac" };
    const QString mixed = showWith(soundtrack);
    const QString partly = path("partly.mov");
    const clitest::Run second = clitest::cli({ "render", mixed, "-o", partly, "--from", "0", "--to", "24" });
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err.count("Soundtrack Missing"), 1) << second.err.toStdString();
    EXPECT_EQ(movietest::probeMovie(partly).audioCodec, AV_CODEC_ID_AAC);
}

TEST_F(SoundtrackTest, LoopFillsTheShowAndVolumeScales)
{
    // A half-second tone looped over two seconds, at half volume. The level to expect is the
    // file's own: ffmpeg's mono-to-stereo upmix already lowers lavfi's sine by 3 dB.
    ASSERT_TRUE(movietest::ffmpegCommand(
        "-f lavfi -i sine=frequency=440:duration=0.5 -ac 2 '" + path("short.flac").toStdString() + "'"));
    const std::vector<double> source = loudness(path("short.flac"), 0.1);
    ASSERT_GE(source.size(), 4u);
    // The window from 0.2 to 0.3 s, well inside the half-second tone.
    const double full = source[2];
    // The sine has an amplitude of 1/8, so its root mean square is about 0.088, and the upmix
    // brings that to 0.0625.
    EXPECT_NEAR(full, std::sqrt(0.5) * 0.125 * std::sqrt(0.5), 0.002) << "the tone as written";

    QMSoundtrack soundtrack;
    soundtrack.files = QStringList { "short.flac" };
    soundtrack.loop = true;
    soundtrack.volume = 0.5;
    const QString show = showWith(soundtrack);
    const QString movie = path("loop.mov");
    ASSERT_EQ(clitest::cli({ "render", show, "-o", movie, "--format", "4", "--size", "64x48", "--from", "0",
                               "--to", "49" })
                  .status,
        0);
    const std::vector<double> looped = loudness(movie, 0.1);
    ASSERT_GE(looped.size(), 19u);
    // One window from each of the four passes of the tone (0.2, 0.8, 1.3 and 1.8 s), away from the
    // joins at 0.5, 1.0 and 1.5 s. Without the loop those after the first would be silent. At half
    // volume about 0.031 is expected, give or take 0.006.
    for (std::size_t i : { std::size_t(2), std::size_t(8), std::size_t(13), std::size_t(18) })
        EXPECT_NEAR(looped[i], full * 0.5, full * 0.1) << "window " << i;
}

} // namespace
