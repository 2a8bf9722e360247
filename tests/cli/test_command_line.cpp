// quillmere-cli through its library entry: exit codes, alerts on standard error, the demo
// project and the scene state it prints.
#include "document/DocumentTestSupport.h"
#include "test_cli_support.h"

#include "cli/QMCommandLine.h"
#include "support/ScopedTestSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVector3D>

#include <cmath>
#include <vector>

namespace {

using CliRun = clitest::Run;

// These tests call the quillmere-cli entry in process and read what comes back: the exit status,
// the captured streams and the files written. Projects come either from the demo command or from
// small property lists that a test builds and saves through the fixture's write. Scene checks then
// run the state command for a frame, parse its JSON and compare positions, lights and camera with
// values worked out in the test.
CliRun cli(const std::vector<QString>& arguments)
{
    return clitest::cli(QStringList(arguments.begin(), arguments.end()));
}

// Reads the first three numbers of a JSON array. A missing value, or one that is no array, gives
// the zero vector and no failure, so a test that needs the key to be present must check that
// separately.
QVector3D vec(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return QVector3D(float(a[0].toDouble()), float(a[1].toDouble()), float(a[2].toDouble()));
}

} // namespace

// Makes no project in advance: each test creates what it needs under the temporary directory,
// which goes away with the fixture.
class CommandLineTest : public DocumentTest {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Returns nothing because ASSERT_TRUE needs a void function; a failure leaves only this helper
    // and not the calling test. The file is closed on return, so its bytes are on disk before a
    // command reads them.
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
};

TEST_F(CommandLineTest, UsageErrorsHelpAndUnloadableProjectsHaveTheirExitCodes)
{
    // Version 299 is refused on loading, with status 1. The cases below that pair this file with a
    // bad option expect 2, which shows that the arguments are checked before the project is
    // loaded.
    write("old.quillmere", xml(Dictionary { { QStringLiteral("FileFormatVersion"), qint64(299) } }));
    const struct {
        std::vector<QString> arguments;
        int status;
    } cases[] = {
        { {}, 2 },
        { { "frobnicate" }, 2 },
        { { "--help" }, 0 },
        { { "state" }, 2 },
        { { "state", "a", "b" }, 2 },
        { { "state", path("old.quillmere"), "--fps", "24" }, 2 },
        { { "state", path("old.quillmere"), "--frame", "x" }, 2 },
        { { "state", path("old.quillmere"), "--bogus" }, 2 },
        { { "resave", path("old.quillmere") }, 2 },
        { { "demo" }, 2 },
        { { "info", path("missing.quillmere") }, 1 },
        { { "state", path("old.quillmere") }, 1 },
        { { "demo", "-o", path("no/such/folder/demo.quillmere") }, 1 },
    };
    for (const auto& c : cases) {
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.status, c.status)
            << QStringList(c.arguments.begin(), c.arguments.end()).join(' ').toStdString();
    }
    // Each command answers --help with success although its project or output path is missing,
    // which would otherwise be a usage error.
    for (const char* name : { "state", "resave", "info", "demo" }) {
        const CliRun run = cli({ QString::fromLatin1(name), "--help" });
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.startsWith("usage: quillmere-cli " + QByteArray(name))) << run.out.toStdString();
    }
    const CliRun refused = cli({ "info", path("old.quillmere") });
    // The alert's title and text are printed on one line with a colon between them, hence the full
    // stop followed by a colon.
    EXPECT_TRUE(refused.err.contains(
        "This is a Quillmere 2 file.: This file was created by an older version of Quillmere"))
        << refused.err.toStdString();
}

TEST_F(CommandLineTest, DemoThenStatePrintsEveryTracksObjectsAndResaveKeepsTheBytes)
{
    ASSERT_EQ(cli({ "demo", "-o", path("demo.quillmere") }).status, 0);
    const CliRun state = cli({ "state", path("demo.quillmere"), "--frame", "100", "--fps", "30" });
    ASSERT_EQ(state.status, 0) << state.err.toStdString();
    QJsonParseError error {};
    const QJsonObject root = QJsonDocument::fromJson(state.out, &error).object();
    // Checked before any value is read: unparsable output gives an empty object, and the checks
    // below would then fail without naming the cause.
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(root.value("frame").toInt(), 100);
    EXPECT_EQ(root.value("framesPerSecond").toInt(), 30);
    for (const char* key : { "position", "angle", "fovy" })
        EXPECT_TRUE(root.value("camera").toObject().contains(key)) << key;
    const QJsonArray lights = root.value("lights").toArray();
    ASSERT_EQ(lights.size(), 4);
    EXPECT_TRUE(lights[0].toObject().value("enabled").toBool());
    const QJsonArray tracks = root.value("tracks").toArray();
    ASSERT_EQ(tracks.size(), 3);
    // The complete set of keys for an object. The loop below compares the count as well as each
    // name, so a key added to the output fails the test until it is listed here.
    const QStringList objectKeys { "type", "hidden", "alpha", "position", "localPosition", "faceto", "up",
        "angle", "adjustFactor", "userFactor", "shapeCentre", "shapeRotation", "seizeLayer", "transitionType",
        "transitionProgress", "movieTime", "textureWindow", "corners" };
    // Objects expected in each track: the ten photos in track 0 and a single object in each of the
    // other two.
    const int objectCounts[] = { 10, 1, 1 };
    for (int t = 0; t < 3; ++t) {
        const QJsonObject track = tracks[t].toObject();
        EXPECT_EQ(track.value("index").toInt(), t);
        EXPECT_TRUE(track.value("visible").toBool());
        const QJsonArray objects = track.value("objects").toArray();
        ASSERT_EQ(objects.size(), objectCounts[t]);
        for (const QJsonValue& object : objects) {
            EXPECT_EQ(object.toObject().keys().size(), objectKeys.size());
            for (const QString& key : objectKeys)
                EXPECT_TRUE(object.toObject().contains(key)) << key.toStdString();
            EXPECT_EQ(object.toObject().value("corners").toArray().size(), 4);
        }
    }
    // The gallery holds every photo at frame 100.
    const QJsonArray groups = tracks[0].toObject().value("groups").toArray();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].toObject().value("fromObject").toInt(), 0);
    // Both ends belong to the group, so 0 to 9 takes in all ten objects of the track.
    EXPECT_EQ(groups[0].toObject().value("toObject").toInt(), 9);
    EXPECT_EQ(tracks[0].toObject().value("title").toString(), QStringLiteral("Demo Photos"));
    // The camera track moved the camera away from its default place.
    EXPECT_NE(vec(root.value("camera").toObject().value("position")), QVector3D(0, 0, 20));

    ASSERT_EQ(cli({ "resave", path("demo.quillmere"), "-o", path("again.quillmere") }).status, 0);
    QFile a(path("demo.quillmere"));
    QFile b(path("again.quillmere"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compares bytes and not just content, so loading and saving must keep the order and the
    // formatting too.
    EXPECT_EQ(a.readAll(), b.readAll());

    const CliRun info = cli({ "info", path("demo.quillmere") });
    EXPECT_EQ(info.status, 0);
    EXPECT_TRUE(info.out.contains("track 0 layer 2: animation, frames 0 to 29, \"Wall\" (QMBehaviorWall)"))
        << info.out.toStdString();
}

// What a new user sees first and last: a lit scene with every photo inside the picture, large
// enough to look at, around the middle of the view.
TEST_F(CommandLineTest, DemoIsLitFromItsFirstFrameAndKeepsItsPhotosInTheMiddleOfTheView)
{
    ASSERT_EQ(cli({ "demo", "-o", path("demo.quillmere") }).status, 0);
    // Frames where the camera looks straight ahead, so the view is a plain frustum.
    for (int frame : { 0, 30, 60, 249 }) {
        const CliRun state
            = cli({ "state", path("demo.quillmere"), "--frame", QString::number(frame), "--fps", "25" });
        ASSERT_EQ(state.status, 0) << state.err.toStdString();
        const QJsonObject root = QJsonDocument::fromJson(state.out).object();
        const QJsonObject light = root.value("lights").toArray()[0].toObject();
        EXPECT_TRUE(light.value("enabled").toBool()) << frame;
        EXPECT_GT(vec(light.value("color")).length(), 1.0f) << frame;

        const QJsonObject camera = root.value("camera").toObject();
        // The checks below treat the view as looking straight down the negative z axis; with a
        // turned camera their arithmetic would not hold, so this is fatal.
        ASSERT_LT(vec(camera.value("angle")).length(), 0.01f) << frame;
        const QVector3D eye = vec(camera.value("position"));
        // The tangent of half the vertical field of view, that is, half the picture's height per
        // unit of distance. A field of 60 degrees gives about 0.577, so at distance 10 the view
        // reaches 5.77 up and down.
        const float slope = std::tan(float(camera.value("fovy").toDouble()) / 2 * 3.14159265f / 180);
        const QJsonArray objects = root.value("tracks").toArray()[0].toObject().value("objects").toArray();
        ASSERT_EQ(objects.size(), 10);
        QVector3D centre;
        for (const QJsonValue& object : objects) {
            const QVector3D p = vec(object.toObject().value("position"));
            // Each of the ten positions adds a tenth, so the sum is their mean; the vector starts
            // at zero.
            centre += p / 10;
            const float depth = eye.z() - p.z();
            // Keeps every photo well in front of the camera, so the limits below, which grow with
            // depth, are positive.
            ASSERT_GT(depth, 2.0f) << frame;
            // Inside the picture with a margin for the photo's own size, for 4:3 and wider frames.
            EXPECT_LT(std::abs(p.y() - eye.y()) + 1.0f, depth * slope) << frame;
            // The width limit is the height limit times 4/3. A wider picture shows more at the
            // sides, so passing here covers it as well.
            EXPECT_LT(std::abs(p.x() - eye.x()) + 1.0f, depth * slope * 4 / 3) << frame;
        }
        const float depth = eye.z() - centre.z();
        // The photos' mean may be off the axis by at most a tenth of half the picture's height,
        // both sideways and, in the next check, up and down.
        EXPECT_LT(std::abs(centre.x() - eye.x()), 0.1f * depth * slope) << frame;
        EXPECT_LT(std::abs(centre.y() - eye.y()), 0.1f * depth * slope) << frame;
        // A photo (two units across) fills at least a tenth of the picture's height.
        EXPECT_GT(2.0f / (2 * depth * slope), 0.1f) << frame;
    }
}

TEST_F(CommandLineTest, ALineupOverFiveDemoPhotosEndsInARowAtItsLastFrame)
{
    write("lineup.quillmere",
        xml(project({ demoItem(5), behaviorItem(QStringLiteral("QMBehaviorLineup"), 10, 40) })));
    // Frame 49 is the last of the lineup, which starts at frame 10 and runs for 40 frames: 10 + 40
    // - 1.
    const CliRun state = cli({ "state", path("lineup.quillmere"), "--frame", "49" });
    ASSERT_EQ(state.status, 0) << state.err.toStdString();
    const QJsonArray objects = QJsonDocument::fromJson(state.out)
                                   .object()
                                   .value("tracks")
                                   .toArray()[0]
                                   .toObject()
                                   .value("objects")
                                   .toArray();
    ASSERT_EQ(objects.size(), 5);
    // Five photos 2.5 apart and centred on zero: photo i stands at (i - 2) * 2.5, so the first is
    // at -5 and the last at 5.
    const double expected[] = { -5, -2.5, 0, 2.5, 5 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(objects[i].toObject().value("position").toArray()[0].toDouble(), expected[i], 1e-4) << i;
}
