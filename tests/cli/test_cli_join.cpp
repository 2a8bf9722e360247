// quillmere-cli render --chunk and join: pieces of the demo joined without encoding again equal
// one render frame for frame, and pieces that do not belong together are refused with the reason.
#include "document/DocumentTestSupport.h"
#include "test_cli_support.h"

#include "../media/test_movie_support.h"
#include "media/QMMovieJoin.h"
#include "media/QMQTMovie.h"
#include "support/ScopedTestSettings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own temporary folder with a freshly written demo project, so movie names may
// repeat between tests. renderPieces renders that project in n parts, and the tests hand the parts
// to the join command and examine the joined movie or the refusal.
class CliJoinTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // This override hides the base class's set-up, so it has to be called by name. If the demo
        // can't be written, the fatal assertion keeps the test body from running.
        DocumentTest::SetUp();
        demo = path("demo.quillmere");
        ASSERT_EQ(clitest::cli({ "demo", "-o", demo }).status, 0);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Runs render once for each k from 1 to n and returns the paths it asked for in that order.
    // For n = 4 the second run gets --chunk 2/4 and the name stem-2.mov.
    QStringList renderPieces(const QString& stem, int n, const QStringList& options)
    {
        QStringList pieces;
        for (int k = 1; k <= n; ++k) {
            const QString piece = path(QStringLiteral("%1-%2.mov").arg(stem).arg(k));
            const clitest::Run run = clitest::cli(
                QStringList { "render", demo, "-o", piece, "--chunk", QStringLiteral("%1/%2").arg(k).arg(n) }
                + options);
            // EXPECT, since a fatal ASSERT can't be used in a function that returns a value.
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            pieces << piece;
        }
        return pieces;
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    QString demo;
};

TEST_F(CliJoinTest, FourPiecesJoinedEqualOneRenderFrameForFrame)
{
    // Frames 20 to 69 are 50 frames, which four pieces can't share equally, so joining pieces of
    // unequal length is covered too.
    const QStringList options { "--format", "4", "--size", "96x64", "--from", "20", "--to", "69" };
    const QStringList pieces = renderPieces(QStringLiteral("piece"), 4, options);
    const QString joined = path("joined.mov");
    const clitest::Run join = clitest::cli(QStringList { "join" } + pieces + QStringList { "-o", joined });
    ASSERT_EQ(join.status, 0) << join.err.toStdString();
    EXPECT_TRUE(join.out.contains("50 frames from 4 pieces")) << join.out.toStdString();
    const QString single = path("single.mov");
    ASSERT_EQ(clitest::cli(QStringList { "render", demo, "-o", single } + options).status, 0);

    const movietest::Probe probe = movietest::probeMovie(joined);
    ASSERT_EQ(probe.packets, 50);
    // An even step of 24 time units throughout shows that no joint leaves a gap or an overlap.
    for (std::size_t i = 1; i < probe.timestamps.size(); ++i)
        EXPECT_EQ(probe.timestamps[i] - probe.timestamps[i - 1], 24) << "sample " << i;

    QMQTMovie a(joined);
    QMQTMovie b(single);
    ASSERT_EQ(a.movieDuration(), b.movieDuration());
    int differing = 0;
    for (int frame = 0; frame < 50; ++frame) {
        const std::vector<std::uint8_t> joinedPixels = a.movieImageForTime(frame * 24).pixels;
        const QMImage& singleImage = b.movieImageForTime(frame * 24);
        // Without this, two frames that both came back empty would count as equal.
        ASSERT_FALSE(joinedPixels.empty());
        if (joinedPixels != singleImage.pixels)
            ++differing;
    }
    EXPECT_EQ(differing, 0) << "decoded frames differ";
}

TEST_F(CliJoinTest, WebPiecesJoinIntoOnePlayableMpeg4File)
{
    const QStringList options { "--format", "5", "--size", "160x120", "--from", "0", "--to", "59" };
    QStringList pieces;
    // The returned names still end in .mov, so the list is rebuilt with the names of the files
    // render really wrote.
    for (const QString& piece : renderPieces(QStringLiteral("web"), 3, options)) {
        QString mp4 = piece;
        mp4.replace(QStringLiteral(".mov"), QStringLiteral(".mp4")); // render corrects the ending
        pieces << mp4;
    }
    const QString joined = path("web.mp4");
    const clitest::Run join = clitest::cli(QStringList { "join" } + pieces + QStringList { "-o", joined });
    ASSERT_EQ(join.status, 0) << join.err.toStdString();
    const movietest::Probe probe = movietest::probeMovie(joined);
    EXPECT_EQ(probe.packets, 60);
    // 60 frames at 25 a second last 2.4 seconds; the allowance is half a frame, so one lost or
    // doubled frame fails.
    EXPECT_NEAR(probe.seconds, 60 / 25.0, 0.02);
    if (movietest::haveFfmpegCommand()) {
        // With -xerror ffmpeg exits with a failure on a decoding error; the null output discards
        // the pictures.
        const std::string decode
            = "ffmpeg -loglevel error -xerror -i '" + joined.toStdString() + "' -f null -";
        EXPECT_EQ(std::system(decode.c_str()), 0);
    }
}

TEST_F(CliJoinTest, PiecesThatDoNotBelongTogetherAreRefusedAndTheOutputKept)
{
    const QStringList small
        = renderPieces(QStringLiteral("small"), 3, { "--format", "4", "--size", "96x64" });
    const QStringList large
        = renderPieces(QStringLiteral("large"), 3, { "--format", "4", "--size", "128x96" });
    const QString out = path("out.mov");
    {
        QFile existing(out);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    struct Case {
        QStringList pieces;
        const char* message;
    };
    // Each list breaks one condition: a middle piece of another size, piece 2 left out, piece 1
    // given twice, a file that doesn't exist. All four runs name the same existing output, so the
    // check after the loop covers them together.
    for (const Case& c : { Case { { small[0], large[1], small[2] }, "differ in size (96 x 64, 128 x 96)" },
             Case { { small[0], small[2] }, "are missing between" },
             Case { { small[0], small[0], small[1] }, "are in both" },
             Case { { small[0], path("none.mov") }, "cannot read" } }) {
        const clitest::Run run = clitest::cli(QStringList { "join" } + c.pieces + QStringList { "-o", out });
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFile::exists(out + ".joining"));

    // Status 2 stands for a wrong command line, status 1 for pieces that can't be joined.
    EXPECT_EQ(clitest::cli({ "join", small[0] }).status, 2) << "no -o";
    EXPECT_EQ(clitest::cli({ "join", small[0], "-o", small[0] }).status, 2) << "a piece as output";
    // A piece past the frames (more pieces than frames) is an error, not an empty movie.
    const clitest::Run empty
        = clitest::cli({ "render", demo, "-o", path("e.mov"), "--from", "0", "--to", "1", "--chunk", "3/3" });
    // Two frames can't fill three pieces, and the third is the one left without any.
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains("is empty")) << empty.err.toStdString();
}

TEST(PieceFrames, CommentRoundTrips)
{
    const auto frames = qmPieceFramesFromComment(qmPieceFramesComment(38, 75));
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->first, 38);
    EXPECT_EQ(frames->last, 75);
    // A comment without a frame range, even one with a number in it, must give no result.
    EXPECT_FALSE(qmPieceFramesFromComment(QStringLiteral("holiday 2024")));
}

} // namespace
