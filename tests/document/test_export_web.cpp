// Movies for the web and the video sizes: the .mp4 format's file layout, profile and colour, the
// quality steps, the named sizes, the corrected file ending and the chunks of a range.
#include "DocumentTestSupport.h"
#include "cli/test_cli_support.h"

#include "../media/test_movie_support.h"
#include "document/QMExportSettings.h"
#include "support/ScopedTestSettings.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The top-level boxes of an MPEG-4 file in file order.
QStringList topLevelBoxes(const QString& path)
{
    // Returns the four-letter types in the order found, or an empty list when the file cannot be
    // opened, so a caller must check that a box is present before comparing positions.
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    while (!file.atEnd()) {
        // A box starts with a 4-byte size and a 4-byte type. Fewer than 8 bytes left means the end
        // of the file or a cut-off header, and the walk stops there.
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            break;
        // The size is big-endian and counts the header too: the bytes 00 00 00 20 give 32. Each
        // char goes through quint8 first, since a signed byte of 0x80 or more would otherwise fill
        // the upper bits with ones.
        quint64 size = (quint64(quint8(header[0])) << 24) | (quint64(quint8(header[1])) << 16)
            | (quint64(quint8(header[2])) << 8) | quint64(quint8(header[3]));
        qint64 headerSize = 8;
        // A size field of 1 announces that the real size follows the type as a 64-bit number,
        // which makes the header 16 bytes long instead of 8.
        if (size == 1) {
            const QByteArray large = file.read(8);
            size = 0;
            for (char c : large)
                size = size << 8 | quint8(c);
            headerSize = 16;
        }
        boxes << QString::fromLatin1(header.mid(4, 4));
        // Size 0 means that the box runs to the end of the file. A size below the header's own
        // length would move the position backwards and could loop without end. The type is already
        // in the list in both cases.
        if (size == 0 || size < quint64(headerSize))
            break;
        // The position is already past the header, so the header is taken off again: a 32-byte box
        // at offset 0 has been read up to 8, and 8 + 32 - 8 leads to the next box at 32.
        file.seek(file.pos() + qint64(size) - headerSize);
    }
    return boxes;
}

TEST(VideoSizes, NewEntriesFollowTheOriginalTable)
{
    // The original tags keep their sizes, custom stays 15, the video sizes come after it.
    EXPECT_EQ(QMResolutions[1][0], 720);
    EXPECT_EQ(QMResolutions[14][0], 800);
    EXPECT_EQ(QMResolutions[QMCustomResolutionTag][0], 0);
    struct Case {
        QSizeF size;
        int tag;
        const char* name;
    };
    for (const Case& c : { Case { { 1280, 720 }, 16, "720p" }, Case { { 1920, 1080 }, 17, "1080p" },
             Case { { 2560, 1440 }, 18, "1440p" }, Case { { 3840, 2160 }, 19, "2160p" } }) {
        // The table is checked in both directions: the size 1920x1080 must lead to tag 17, and the
        // name "1080p" back to 1920x1080.
        EXPECT_EQ(QMExportDialogue::resolutionTagForSize(c.size), c.tag) << c.name;
        EXPECT_EQ(qmNamedVideoSize(QString::fromLatin1(c.name)), c.size.toSize()) << c.name;
    }
    // "4K" is a second name for the 2160p size. A bare number without the "p" is no name and gives
    // an invalid QSize, which is how a caller tells an unknown name.
    EXPECT_EQ(qmNamedVideoSize(QStringLiteral("4K")), QSize(3840, 2160));
    EXPECT_FALSE(qmNamedVideoSize(QStringLiteral("1080")).isValid());

    ScopedTestSettings defaults;
    QMExportDialogue dialogue({ 360, 240 }, 128, defaults.settings());
    dialogue.resolutionMenuDidChange(17);
    EXPECT_FALSE(dialogue.customFieldsEnabled());
    EXPECT_EQ(dialogue.exportSettings().size, QSize(1920, 1080));
    dialogue.resolutionMenuDidChange(15);
    dialogue.customWidthDidChange(1000);
    dialogue.setCustomHeight(500);
    EXPECT_EQ(dialogue.exportSettings().size, QSize(1000, 500)) << "custom stays custom";

    QMRenderArguments parsed;
    QString error;
    // The settings read below mean something only if parsing succeeded, hence the ASSERT. The
    // explicit "normal" must win over the web format's default of High, and "3/4" must split into
    // chunk 3 of 4.
    ASSERT_TRUE(qmParseRenderArguments({ "show.quillmere", "-o", "out.mp4", "--size", "1080p", "--format",
                                           "5", "--quality", "normal", "--chunk", "3/4" },
        parsed, error))
        << error.toStdString();
    EXPECT_EQ(parsed.settings.size, QSize(1920, 1080));
    EXPECT_TRUE(parsed.settings.isWebFormat());
    EXPECT_EQ(parsed.settings.effectiveQuality(), QMExportQuality::Normal);
    EXPECT_EQ(parsed.chunk, 3);
    EXPECT_EQ(parsed.chunks, 4);
}

TEST(ExportQuality, DefaultsFollowTheFormat)
{
    // Runs over the whole format table, so a format added to it is held to the same rule: Maximum
    // and "mov" unless its tag is QMWebFormatTag.
    for (int tag = 0; tag < int(QMQTFormats.size()); ++tag) {
        QMExportSettings settings;
        settings.formatTag = tag;
        EXPECT_EQ(settings.effectiveQuality(),
            tag == QMWebFormatTag ? QMExportQuality::High : QMExportQuality::Maximum)
            << tag;
        EXPECT_EQ(settings.fileSuffix(), tag == QMWebFormatTag ? "mp4" : "mov") << tag;
        // A quality that was set explicitly replaces the default, whatever the format.
        settings.quality = QMExportQuality::Normal;
        EXPECT_EQ(settings.effectiveQuality(), QMExportQuality::Normal);
    }
}

TEST(ExportSettings, OutputEndingFollowsTheFormat)
{
    QMExportSettings web;
    web.formatTag = QMWebFormatTag;
    QMExportSettings quickTime;
    struct Case {
        const QMExportSettings* settings;
        const char* given;
        const char* written;
    };
    // Covers three rules: a movie ending that does not fit the format is replaced, a fitting one
    // stays even in capitals, and a path without an ending is left alone. The dots in "a.b/",
    // "dir.d/" and at the start of ".hidden" do not count as endings.
    for (const Case& c : { Case { &web, "/tmp/show.mov", "/tmp/show.mp4" },
             Case { &web, "show.MP4", "show.MP4" }, Case { &quickTime, "a.b/show.mp4", "a.b/show.mov" },
             Case { &quickTime, "show.mov", "show.mov" }, Case { &web, "/dev/full", "/dev/full" },
             Case { &web, "dir.d/show", "dir.d/show" }, Case { &web, ".hidden", ".hidden" } }) {
        QString note;
        EXPECT_EQ(qmOutputPathForFormat(QString::fromLatin1(c.given), *c.settings, &note), c.written)
            << c.given;
        // The note must be empty exactly when the path was left as given. Wrapping one side in
        // std::string makes this a comparison of text; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(note.isEmpty(), std::string(c.given) == c.written) << c.given;
        if (!note.isEmpty()) {
            EXPECT_TRUE(note.contains(QString::fromLatin1(c.written))) << note.toStdString();
        }
    }
}

TEST(ExportSettings, ChunksCoverTheRangeOnceInOrder)
{
    struct Case {
        int first;
        int last;
        int n;
    };
    // 150 frames in 4 pieces can only give lengths of 37 and 38, and 10 frames in 3 pieces lengths
    // of 3 and 4. The case from 5 to 5 is a single frame in a single piece.
    for (const Case& c : { Case { 0, 149, 4 }, Case { 10, 19, 3 }, Case { 5, 5, 1 }, Case { 0, 99, 7 } }) {
        int next = c.first;
        int shortest = 1 << 30;
        int longest = 0;
        for (int k = 1; k <= c.n; ++k) {
            const auto [first, last] = qmChunkOfRange(c.first, c.last, k, c.n);
            // Pieces are numbered from 1. Requiring each to start right after the last frame of
            // the one before catches gaps as well as overlaps.
            EXPECT_EQ(first, next) << k << "/" << c.n;
            ASSERT_GE(last, first);
            shortest = std::min(shortest, last - first + 1);
            longest = std::max(longest, last - first + 1);
            next = last + 1;
        }
        EXPECT_EQ(next, c.last + 1) << "every frame once";
        EXPECT_LE(longest - shortest, 1) << "equal pieces";
    }
    // More pieces than frames: the pieces past the frames are empty.
    const auto [first, last] = qmChunkOfRange(0, 2, 4, 4);
    // An empty piece is expressed as last < first, so code that uses a chunk has to test for that
    // before it counts frames.
    EXPECT_LT(last, first);
}

class WebExportTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on the demo
        // project being there.
        DocumentTest::SetUp();
        demo = dir.filePath(QStringLiteral("demo.quillmere"));
        ASSERT_EQ(clitest::cli({ "demo", "-o", demo }).status, 0);
    }
    ScopedTestSettings settings;
    QTemporaryDir dir;
    QString demo;
};

TEST_F(WebExportTest, WebMovieStartsWithItsIndexAndIsHighProfileYuv420)
{
    // The .mov ending is deliberate: format 5 must turn it into .mp4, say so on the error output
    // and leave nothing under the name asked for.
    const QString asked = dir.filePath(QStringLiteral("web.mov"));
    const QString written = dir.filePath(QStringLiteral("web.mp4"));
    const clitest::Run run = clitest::cli(
        { "render", demo, "-o", asked, "--format", "5", "--size", "720p", "--from", "40", "--to", "49" });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("writing " + written.toUtf8())) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(asked));
    ASSERT_TRUE(QFile::exists(written));

    const QStringList boxes = topLevelBoxes(written);
    // Both boxes must be present before their order is compared: indexOf() gives -1 for a missing
    // one, so a file without "moov" would pass as having it first.
    ASSERT_TRUE(boxes.contains(QStringLiteral("moov")) && boxes.contains(QStringLiteral("mdat")))
        << boxes.join(' ').toStdString();
    EXPECT_LT(boxes.indexOf(QStringLiteral("moov")), boxes.indexOf(QStringLiteral("mdat")))
        << "fast start: " << boxes.join(' ').toStdString();

    const movietest::Probe probe = movietest::probeMovie(written);
    ASSERT_TRUE(probe.opened);
    EXPECT_NE(probe.formatName.find("mp4"), std::string::npos);
    EXPECT_EQ(probe.codecId, AV_CODEC_ID_H264);
    EXPECT_EQ(probe.profile, 100 /* H.264 High */);
    EXPECT_EQ(probe.pixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(probe.colorSpace, AVCOL_SPC_BT709) << "HD colour";
    EXPECT_EQ(QSize(probe.width, probe.height), QSize(1280, 720));
    // Both ends of the range count, so 40 to 49 makes 10 frames, one packet each.
    EXPECT_EQ(probe.packets, 10);

    // Runs only where the ffmpeg command is available. It decodes the whole movie, throws the
    // pictures away, and -xerror turns a decoding error into a failing exit status.
    if (movietest::haveFfmpegCommand()) {
        const std::string decode
            = "ffmpeg -loglevel error -xerror -i '" + written.toStdString() + "' -f null -";
        EXPECT_EQ(std::system(decode.c_str()), 0) << "plays through without an error";
    }
}

TEST_F(WebExportTest, HdDemoAtHighQualityStaysBelowEightMegabitsPerSecond)
{
    // Three seconds of the demo at 1080p: a size a phone streams without stalling.
    const QString movie = dir.filePath(QStringLiteral("hd.mp4"));
    const clitest::Run run = clitest::cli(
        { "render", demo, "-o", movie, "--format", "5", "--size", "1080p", "--from", "0", "--to", "74" });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const movietest::Probe probe = movietest::probeMovie(movie);
    // The rate below assumes 75 frames at 25 a second, which is 3 seconds, so a wrong count ends
    // the test first.
    ASSERT_EQ(probe.packets, 75);
    const double seconds = 75.0 / 25.0;
    // Uses the size of the whole file, index included. Over 3 seconds the upper limit of 8 Mbit/s
    // allows 3,000,000 bytes, and the lower one of 0.05 asks for more than 18,750.
    const double megabitsPerSecond = double(QFileInfo(movie).size()) * 8.0 / seconds / 1e6;
    EXPECT_LT(megabitsPerSecond, 8.0);
    EXPECT_GT(megabitsPerSecond, 0.05) << "the show is in it";
}

TEST_F(WebExportTest, QualityStepsMakeSmallerFiles)
{
    // Same frames at each step: the constant rate factors 1, 18 and 23 must show in the sizes.
    qint64 previous = 0;
    // Goes from the coarsest step to the finest, so each file must be strictly larger than the one
    // before; the first only has to be larger than 0.
    for (const char* quality : { "normal", "high", "maximum" }) {
        const QString movie = dir.filePath(QStringLiteral("q-%1.mp4").arg(QLatin1String(quality)));
        const clitest::Run run = clitest::cli({ "render", demo, "-o", movie, "--format", "5", "--size",
            "320x240", "--from", "60", "--to", "69", "--quality", quality });
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const qint64 size = QFileInfo(movie).size();
        EXPECT_GT(size, previous) << quality;
        previous = size;
    }
    // MPEG-4 video takes the quantisers 1, 3 and 5 likewise.
    previous = 0;
    // The comparison starts again from 0, since sizes of two different codecs say nothing about
    // each other.
    for (const char* quality : { "normal", "high", "maximum" }) {
        const QString movie = dir.filePath(QStringLiteral("m-%1.mov").arg(QLatin1String(quality)));
        ASSERT_EQ(clitest::cli({ "render", demo, "-o", movie, "--format", "0", "--size", "320x240", "--from",
                                   "60", "--to", "69", "--quality", quality })
                      .status,
            0);
        const qint64 size = QFileInfo(movie).size();
        EXPECT_GT(size, previous) << quality;
        previous = size;
    }
}

} // namespace
