// Projects with composition items through quillmere-cli: frames show the composition, exports
// run, user values survive saving and reopening, a missing composition alerts once per item.
#include "CompositionTestSupport.h"

#include "bundles/composition/QMCompositionKeys.h"
#include "cli/test_cli_support.h"
#include "foundation/PropertyList.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>

using namespace comptest;
using namespace QMCompositionKeys;

namespace {

// One composition to place on the timeline. The title ends up as the behavior's Composition value,
// and attributes holds the user values keyed by input name, each built by numberEntry().
struct CompositionItem {
    QString title;
    Dictionary attributes;
};

// One demo photo held by a container for 100 frames, the compositions on the layer below, and a
// camera near enough for the picture to fill most of the frame.
Dictionary project(const std::vector<CompositionItem>& compositions)
{
    // The order of this list matters: the photo is entry 0 and the layer behavior entry 1, so
    // compositions start at entry 2, where the resave test looks for its behavior.
    QVariantList items {
        Dictionary { { "Frame", "{{0, 0}, {100, 23}}" }, { "Layer", 0 }, { "Locked", false },
            { "MediaDemoPhotos", 1 }, { "Track", 0 }, { "Type", 503 } },
        Dictionary {
            { "Behavior", Dictionary { { "Class", "QMBehaviorLayer" }, { "NumberOfSeizePoints", 0 } } },
            { "Frame", "{{0, 24}, {100, 23}}" }, { "Layer", 1 }, { "Locked", false }, { "Track", 0 },
            { "Type", 101 } },
    };
    // Every composition gets the same frame rectangle, track and layer, so two of them cover the
    // same 100 frames and act on the same picture together.
    for (const CompositionItem& item : compositions) {
        Dictionary behavior { { "Class", "QMBehaviorComposition" }, { "Composition", item.title },
            { "NumberOfSeizePoints", 0 }, { "SmoothType", 0 } };
        // An item without user values is written with no Attributes key at all, instead of an
        // empty dictionary.
        if (!item.attributes.isEmpty())
            behavior.insert("Attributes", item.attributes);
        items << Dictionary { { "Behavior", behavior }, { "Frame", "{{0, 48}, {100, 31}}" }, { "Layer", 2 },
            { "Locked", false }, { "Track", 0 }, { "Type", 201 } };
    }
    return { { "FileFormatVersion", 300 }, { "NumberOfTracks", 1 }, { "TextureSize", 256 },
        { "CameraPosition", "{0,0,2.6}" }, { "CameraAngle", "{0,0,0}" }, { "PerspectiveAngle", 45.0 },
        { "MarkIn", 0 }, { "MarkOut", 0 }, { "Playhead", 0 }, { "MovieExportSize", "{160, 120}" },
        { "Track 0",
            Dictionary { { "Active", "YES" }, { "LayerActive", 7 },
                { "LayerTitles", QStringList { "Demo Photos", "Row", "Animation Layer" } },
                { "LayerTypes", 2 }, { "NumberOfLayers", 3 } } },
        { "Items", items } };
}

class CompositionProjectTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but GoogleTest still calls TearDown().
    void SetUp() override
    {
        ASSERT_TRUE(setUpGraphics());
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // Both calls are static, so what they release belongs to the process and not to one test;
        // clearing it here keeps one test's renderers and composers from reaching the next.
        QMQCRenderer::deallocAllRenderers();
        QMQuartzComposer::deallocAllComposers();
    }

    // A failed write is recorded but the path is still returned, so the command that reads the
    // file then fails as well.
    QString write(const QString& name, const Dictionary& d)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(PropertyList::writeFile(path, d));
        return path;
    }

    // Renders frame 50, halfway through the items' 100 frames, and measures only the middle of the
    // picture. The rectangle spans columns 40 to 119 and rows 35 to 84 of 160x120, which is 4000
    // pixels around the centre, so the background at the edges stays out of the counts. The checks
    // are EXPECTs because a fatal assertion can't be used in a function that returns a value.
    clitest::RegionStats frameStats(const QString& projectPath, const QString& png)
    {
        const clitest::Run run = clitest::cli(
            { "frame", projectPath, "--frame", "50", "-o", png, "--size", "160x120", "--camera", "main" });
        EXPECT_EQ(run.status, 0) << run.err.constData();
        const QImage image(png);
        EXPECT_FALSE(image.isNull());
        return clitest::regionStats(image, QRect(40, 35, 80, 50));
    }

    QTemporaryDir dir;
};

// The number is stored as text, so a value such as "0.3" can be compared exactly after a round
// trip, with no floating-point rounding.
Dictionary numberEntry(const QString& value)
{
    return { { portTypeKey, typeNumber }, { dataKey, value } };
}

} // namespace

TEST_F(CompositionProjectTest, FramesShowTheCompositionOverThePicture)
{
    // The same project without a composition is the baseline that the filtered frames are measured
    // against.
    const auto plain = frameStats(write("plain.quillmere", project({})), dir.filePath("plain.png"));
    const auto grey
        = frameStats(write("bw.quillmere", project({ { "Black and White", {} } })), dir.filePath("bw.png"));
    // Without this the test would prove little: a photo with no saturated pixels would pass the
    // black and white check even if the filter did nothing.
    ASSERT_GT(plain.saturated, 200) << "the demo photo is colourful";
    EXPECT_EQ(grey.saturated, 0) << "black and white leaves no colour";
    // Multiplying before dividing keeps the integer arithmetic meaningful: 4000 lit pixels give a
    // threshold of 3600, whereas 9 / 10 on its own would be 0.
    EXPECT_GT(grey.lit, plain.lit * 9 / 10) << "but keeps the picture";
    // A user value of 0 turns the filter off.
    const auto off = frameStats(
        write("off.quillmere", project({ { "Black and White", { { "amount", numberEntry("0") } } } })),
        dir.filePath("off.png"));
    EXPECT_GT(off.saturated, plain.saturated * 9 / 10);
}

TEST_F(CompositionProjectTest, AProjectWithACompositionExports)
{
    // Two compositions over the same frames make the export run them together on one photo.
    const QString path = write("sepia.quillmere", project({ { "Sepia", {} }, { "Vignette", {} } }));
    const QString movie = dir.filePath("sepia.mov");
    const clitest::Run run = clitest::cli({ "render", path, "-o", movie, "--from", "0", "--to", "4" });
    EXPECT_EQ(run.status, 0) << run.err.constData();
    // The size only shows that a movie with some content was written; the frames themselves are
    // not decoded.
    EXPECT_GT(QFileInfo(movie).size(), 1000);
}

TEST_F(CompositionProjectTest, UserValuesSurviveSavingAndReopening)
{
    // The start and end values differ, so losing one or swapping the two would show up below.
    const QString path = write("values.quillmere",
        project({ { "Black and White",
            { { "amount", numberEntry("0.3") }, { "amount__QMEndValue", numberEntry("0.8") } } } }));
    const QString resaved = dir.filePath("resaved.quillmere");
    ASSERT_EQ(clitest::cli({ "resave", path, "-o", resaved }).status, 0);
    const PropertyList::ReadResult read = PropertyList::readFile(resaved);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // Entry 2 is the first composition that project() writes. QList::value() and the map lookups
    // give empty values when something is absent, so a lost item fails the comparisons below and
    // doesn't crash.
    const Dictionary behavior = read.value->toMap()["Items"].toList().value(2).toMap()["Behavior"].toMap();
    EXPECT_EQ(behavior["Composition"].toString(), "Black and White");
    const Dictionary attributes = behavior["Attributes"].toMap();
    EXPECT_EQ(attributes["amount"].toMap()[dataKey].toString(), "0.3");
    EXPECT_EQ(attributes["amount__QMEndValue"].toMap()[dataKey].toString(), "0.8");
    // The input file never held this entry, so it was added between loading and saving.
    EXPECT_EQ(attributes[renderingLayerKey].toMap()[dataKey].toString(), "1");
}

TEST_F(CompositionProjectTest, EachFrameListsTheCompositionWithItsProgressAndSeconds)
{
    const QString path = write("timed.quillmere", project({ { "Sepia", {} } }));
    // The frame rate changes the length in seconds but not the progress, so both rates expect the
    // same quartzTime and different durations.
    for (const int fps : { 25, 30 }) {
        // Declared before the document, so it is destroyed after the document that was opened with
        // it.
        QMCliContext context(stdout, stderr);
        std::unique_ptr<QMSessionDocument> document = qmCliOpenProject(path, fps, context);
        ASSERT_NE(document, nullptr);
        document->timeLineController().setPlayhead(49);
        const QMOpenGLObjectList& objects
            = document->timeLineController().leftTimeLineView()->openGLObjectsOfTrack(0);
        // One demo photo makes one object; the compositions are recorded in that object's texture
        // data and add no objects of their own.
        ASSERT_EQ(objects.size(), 1u);
        const QMTextureDateType& t = objects[0]->objectData().textureData;
        // The entries are pointers, so this has to stop the test before the next line dereferences
        // one.
        ASSERT_NE(t.quartzRenderers[0], nullptr);
        EXPECT_TRUE(t.quartzRenderers[0]->endsWith("/Compositions/Sepia.qtz"));
        EXPECT_EQ(t.quartzRenderers[1], nullptr);
        // The playhead counts from 0, so at 49 the fiftieth of 100 frames is showing and the
        // progress is 50 / 100. Computing 49 / 99 would give about 0.495 and miss the tolerance.
        EXPECT_NEAR(t.quartzTime[0], 0.5, 1e-6) << "frame 49 of 100, linear timing";
        // 100 frames last 4 seconds at 25 a second. At 30 they last 3.33, and the expected value
        // is the whole 3.
        EXPECT_EQ(t.quartzAttributes[0]->value(durationInSecKey).toDouble(), fps == 25 ? 4.0 : 3.0);
    }
}

TEST_F(CompositionProjectTest, AMissingCompositionAlertsOncePerItemAndDrawsThePlainPicture)
{
    // Both items carry the same unknown title on purpose: two alerts show that repeats are not
    // merged by name.
    const QString path = write("missing.quillmere", project({ { "Nope", {} }, { "Nope", {} } }));
    const clitest::Run run = clitest::cli({ "frame", path, "--frame", "50", "-o", dir.filePath("missing.png"),
        "--size", "160x120", "--camera", "main" });
    // A missing composition still gives exit code 0, unlike missing media, which makes the frame
    // command fail unless it is told to keep going.
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(QString::fromUtf8(run.err).count("Missing Quartz Composition"), 2) << run.err.constData();
    const clitest::Run info = clitest::cli({ "info", path });
    EXPECT_TRUE(info.out.contains("\"Unknown Composition Nope\" (QMBehaviorComposition)"))
        << info.out.constData();
}

TEST_F(CompositionProjectTest, TheProgramLoadsTheModuleAtStartUp)
{
    // The real program carries no composition code of its own.
    const QString path = write("loaded.quillmere", project({ { "Sepia", {} } }));
    // Runs the built program in its own process, because the module loading at its start is what
    // is being tested.
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    cli.setProcessEnvironment(environment);
    cli.start(QM_CLI_PATH, { "info", path });
    // Waits up to a minute. If that runs out the test returns, and the QProcess destructor kills
    // the child.
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QByteArray out = cli.readAllStandardOutput();
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
    EXPECT_TRUE(out.contains("\"Sepia\" (QMBehaviorComposition)")) << out.constData();
}

TEST_F(CompositionProjectTest, TheLibrarysLastGroupListsTheShippedCompositions)
{
    QMCliContext context(stdout, stderr);
    std::unique_ptr<QMSessionDocument> session = context.session.newDocument();
    ASSERT_NE(session, nullptr);
    const QMDocument& document = session->document();
    const QVariantList groups = document.animationsDict().value("Children").toList();
    ASSERT_FALSE(groups.isEmpty());
    // The position is part of the check: the compositions' group has to come last.
    EXPECT_EQ(groups.last().toMap().value("Title").toString(), "Effects");
    QStringList titles;
    for (const QVariant& entry : groups.last().toMap().value("Children").toList()) {
        const Dictionary d = entry.toMap();
        // Entries of other classes in the group are passed over, so only compositions are
        // collected.
        if (d.value("Class") == "QMBehaviorComposition") {
            EXPECT_EQ(d.value("Type").toString(), "Composition");
            titles << d.value("Title").toString();
        }
    }
    // Only presence is checked, so a different order or additional compositions don't break this.
    for (const char* shipped : { "Black and White", "Blur", "Colour Tint", "Glow", "Gradient Light",
             "Old Film", "Pixelate", "Sepia", "Snow", "Sparkles", "Vignette" })
        EXPECT_TRUE(titles.contains(shipped)) << shipped;
    EXPECT_FALSE(titles.contains("__QMBillboard")) << "the module's own compositions stay out of the library";
    // A library entry becomes a behavior through its class and title, as a drop makes it.
    std::unique_ptr<QMBehavior> behavior = document.newBehaviorOfClassName("QMBehaviorComposition");
    ASSERT_NE(behavior, nullptr);
    behavior->setTitle("Snow");
    EXPECT_EQ(behavior->title(), "Snow");
    EXPECT_TRUE(behavior->supportsTimingOptions());
}

TEST_F(CompositionProjectTest, WithoutItsModuleTheProgramSaysSoAndDropsCompositionItems)
{
    const QString path = write("unloaded.quillmere", project({ { "Sepia", {} } }));
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The folder is never created, so there is no module to find. The variable is set for the
    // child only, which leaves this process's environment as it was.
    environment.insert("QUILLMERE_MODULES", dir.filePath("no-modules-here"));
    cli.setProcessEnvironment(environment);
    cli.start(QM_CLI_PATH, { "info", path });
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QByteArray out = cli.readAllStandardOutput();
    const QByteArray err = cli.readAllStandardError();
    EXPECT_EQ(cli.exitCode(), 0) << err.constData();
    EXPECT_TRUE(err.contains("Missing Application Bundle: Can't load Quillmere's QMQuartzCode.bundle."))
        << err.constData();
    EXPECT_TRUE(err.contains("QMBehaviorComposition")) << "named among the animations left out";
    // project() wrote three items; the photo and the layer behavior remain once the composition is
    // dropped.
    EXPECT_TRUE(out.contains("2 items")) << out.constData();
}
