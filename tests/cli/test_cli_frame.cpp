// quillmere-cli frame: a frame of the demo project drawn off-screen with the photos on it, the
// asked or the project's size, the starting camera, and the exit codes of bad arguments.
#include "document/DocumentTestSupport.h"
#include "test_cli_support.h"

#include "geometry/QMCommonMethods.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMTextureOptions.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"

#include <GL/glext.h>

#include <QTemporaryDir>

namespace {

class CliFrameTest : public DocumentTest {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Runs the frame command with the given arguments, adds the output path itself and returns the
    // picture read back. If the command fails, that is recorded and the result is a null image
    // unless an earlier picture has the same name, so each call in a test uses its own.
    QImage frame(const QStringList& arguments, const char* name)
    {
        const clitest::Run run
            = clitest::cli(QStringList { "frame" } + arguments + QStringList { "-o", path(name) });
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QImage(path(name));
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
};

TEST(CliGraphicsTest, TexturesTakeTheirOptionsFromTheCapabilityCheck)
{
    // Starts from options that differ from the expected ones, so the checks below can pass only if
    // setting up the graphics replaces them.
    QMTextureOptions::setCurrent({ false, 1 });
    // Declared before the session, which is constructed with it, so it is destroyed after the
    // session.
    RecordingAlertPresenter alerts;
    QMSession session(alerts);
    ASSERT_TRUE(session.setUpGraphics());
    const QMOpenGLGlobals& globals = qmOpenGLGlobals();
    EXPECT_TRUE(globals.openGLFeatureTested);
    // llvmpipe's record: a check that matched no renderer would leave 2-D textures and one unit.
    EXPECT_EQ(globals.QM_TEXTURE_TARGET, GLenum(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_GE(globals.QM_OPENGL_EXTENSIONS.textureUnits, 3);
    EXPECT_TRUE(QMTextureOptions::current().rectangleTextures);
    EXPECT_EQ(QMTextureOptions::current().textureUnits, globals.QM_OPENGL_EXTENSIONS.textureUnits);
}

TEST_F(CliFrameTest, DemoFrameShowsThePhotosAtTheAskedSize)
{
    ASSERT_EQ(clitest::cli({ "demo", "-o", path("demo.quillmere") }).status, 0);
    // A width that is no multiple of 8 still comes out whole.
    const QImage image = frame({ path("demo.quillmere"), "--frame", "120", "--size", "322x250" }, "demo.png");
    // 322 is 40 * 8 + 2, which leaves two columns beyond the last full group of eight.
    ASSERT_EQ(image.size(), QSize(322, 250));

    // The picture has 80500 pixels, so the bounds below ask for more than 805 lit ones and fewer
    // than 40250.
    const clitest::RegionStats whole = clitest::regionStats(image, image.rect());
    EXPECT_GT(whole.lit, whole.pixels / 100) << "photos cover part of the frame";
    EXPECT_LT(whole.lit, whole.pixels / 2) << "and the background the rest";
    EXPECT_GT(whole.saturated, 200) << "coloured photos, not grey squares";
    // The middle half of the width and height. More than 60 different colours there point to real
    // photo content, since evenly coloured squares would give far fewer.
    const clitest::RegionStats centre = clitest::regionStats(image, QRect(80, 62, 161, 125));
    EXPECT_GT(centre.distinctColours, 60);

    // No --size: the project's export size.
    EXPECT_EQ(frame({ path("demo.quillmere"), "--frame", "149" }, "default.png").size(), QSize(360, 240));
}

TEST_F(CliFrameTest, CameraStartsFromTheDefaultOrTheProjectsOwnAndNoEditingAidsAreDrawn)
{
    // Both pictures come from one project whose camera stands 60 away. Without --camera the
    // command uses its default view and ignores that position; with "main" it takes it from the
    // project.
    Dictionary file = project({ demoItem(5) });
    file.insert(QStringLiteral("CameraPosition"), QMStringFrom3Float(0, 0, 60));
    write("far.quillmere", xml(file));
    const QImage near = frame({ path("far.quillmere"), "--frame", "0", "--size", "160x120" }, "near.png");
    const QImage far = frame(
        { path("far.quillmere"), "--frame", "0", "--size", "160x120", "--camera", "main" }, "far.png");
    const int nearLit = clitest::regionStats(near, near.rect()).lit;
    const int farLit = clitest::regionStats(far, far.rect()).lit;
    // Needed for the comparison that follows: with an empty far picture, four times zero would be
    // beaten by any lit pixel.
    EXPECT_GT(farLit, 0);
    // Four times is a wide margin below the expected nine, leaving room for photos cut off by the
    // frame and for uneven edges.
    EXPECT_GT(nearLit, 4 * farLit) << "three times nearer: about nine times the area";

    // Close up a photo fills the frame, out to the last column of a width that is no multiple of 8.
    file.insert(QStringLiteral("CameraPosition"), QMStringFrom3Float(0, 0, 1.2f));
    write("close.quillmere", xml(file));
    const QImage close = frame(
        { path("close.quillmere"), "--frame", "0", "--size", "322x250", "--camera", "main" }, "close.png");
    ASSERT_EQ(close.size(), QSize(322, 250));
    // Columns 320 and 321 are the two left over after 40 groups of eight, and 0 and 1 check the
    // opposite edge. All 250 pixels of each must be lit.
    for (int x : { 0, 1, 320, 321 })
        EXPECT_EQ(clitest::regionStats(close, QRect(x, 0, 1, 250)).lit, 250) << "column " << x;

    // Without objects nothing but the background: no axes, support box or aspect bands.
    write("empty.quillmere", xml(project()));
    const QImage empty = frame({ path("empty.quillmere"), "--frame", "0", "--size", "160x120" }, "empty.png");
    ASSERT_EQ(empty.size(), QSize(160, 120));
    // A single line of any editing aid in another colour would raise the count above one.
    EXPECT_EQ(clitest::regionStats(empty, empty.rect()).distinctColours, 1);
}

TEST_F(CliFrameTest, BadArgumentsAndUnusableFilesHaveTheirExitCodes)
{
    ASSERT_EQ(clitest::cli({ "demo", "-o", path("demo.quillmere") }).status, 0);
    const QString demo = path("demo.quillmere");
    const QString out = path("out.png");
    // Code 2 marks a command line that is incomplete or holds an unacceptable value; code 1 marks
    // a well-formed one whose project can't be read or whose picture can't be written.
    const struct {
        QStringList arguments;
        int status;
    } cases[] = {
        { { "frame" }, 2 },
        { { "frame", demo, "-o", out }, 2 },
        { { "frame", demo, "--frame", "3" }, 2 },
        { { "frame", demo, "--frame", "x", "-o", out }, 2 },
        { { "frame", demo, "--frame", "-1", "-o", out }, 2 },
        { { "frame", demo, "--frame", "3", "-o", out, "--size", "0x10" }, 2 },
        { { "frame", demo, "--frame", "3", "-o", out, "--size", "640" }, 2 },
        { { "frame", demo, "--frame", "3", "-o", out, "--size", "9000x10" }, 2 },
        { { "frame", demo, "--frame", "3", "-o", out, "--size", "64x48x2" }, 2 },
        { { "frame", demo, "--frame", "3", "-o", out, "--camera", "side" }, 2 },
        { { "frame", demo, "--frame", "3", "-o", out, "--bogus", "1" }, 2 },
        { { "frame", path("missing.quillmere"), "--frame", "3", "-o", out }, 1 },
        { { "frame", demo, "--frame", "3", "-o", path("no/such/folder/out.png") }, 1 },
    };
    for (const auto& c : cases) {
        const clitest::Run run = clitest::cli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
        // Only a faulty command line is answered with the usage text; the rows with code 1 are not
        // checked for it.
        if (c.status == 2) {
            EXPECT_TRUE(run.err.contains("usage: quillmere-cli frame")) << run.err.toStdString();
        }
    }
    // Checked once after the loop, since the rows share this path and none may create it.
    EXPECT_FALSE(QFile::exists(out)) << "no failed run wrote a picture";

    // Requested help goes to standard output with code 0, whereas the usage text after a mistake
    // goes to standard error.
    const clitest::Run help = clitest::cli({ "frame", "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("usage: quillmere-cli frame PROJECT --frame N -o OUT.png"))
        << help.out.toStdString();
}

} // namespace
