// Behavior plug-ins as users install them: the loader's checks over a folder of real modules,
// the sample Swirl listed in the library, placed on the timeline, moving objects frame by frame
// (also when the timeline jumps through its snapshots), saved and reopened with its options, and
// a project that names a plug-in which is not installed.
#include "DocumentTestSupport.h"
#include "cli/test_cli_support.h"

#include "animation/QMOpenGLObject.h"
#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "document/QMPluginLoader.h"
#include "document/QMSession.h"
#include "foundation/Log.h"
#include "foundation/SupportPaths.h"
#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"
#include "support/ScopedTestSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Swirl goes by this one name in the registry, in the library's entries and in the PluginClass
// entry of a saved project, so the tests compare all three with it.
const QString swirlClass = QStringLiteral("QMSwirlPlugin");
// The folder arrives as a string literal in a macro, so the test modules are found wherever the
// tests are started from.
const QString testPlugins = QStringLiteral(QM_TEST_PLUGINS_DIR);

// Points the user's data folder (and with it the "Plug-Ins" folder) at a temporary one.
class ScopedDataHome {
public:
    // Remembers both the old value and whether there was one, since qgetenv gives an empty array
    // for an unset variable as well as for an empty one.
    ScopedDataHome()
        : m_old(qgetenv("XDG_DATA_HOME"))
        , m_hadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        // Has to come after the variable is set, as plugInsPath is meant to lead into the
        // temporary folder; the tests then copy modules there without making the folder
        // themselves.
        QDir().mkpath(SupportPaths::plugInsPath());
    }
    ~ScopedDataHome()
    {
        // A variable that was unset is removed again rather than set to an empty text, so code
        // that asks whether it is set gets the old answer.
        if (m_hadOld)
            qputenv("XDG_DATA_HOME", m_old);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // A copy would put the environment back a second time, possibly while another object still
    // relies on the temporary folder.
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    // Members are destroyed after the destructor's body, so the environment no longer points at
    // this folder when it is deleted.
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

// Share of the pixels whose colour differs noticeably between two pictures of one size.
double changedShare(const QImage& a, const QImage& b)
{
    // Equal sizes make one null check enough, and it also keeps the division below from dividing
    // by zero. The result 0 means that a picture that is missing or of the wrong size fails a
    // check for "more than 0.02 changed" instead of passing it.
    if (a.size() != b.size() || a.isNull())
        return 0;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // The three channel differences are added up and must exceed 48: 16 in each channel
            // gives 48 and does not count, 17, 16 and 16 give 49 and do.
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                > 48)
                ++changed;
        }
    // The cast comes before the division, which would otherwise be done in integers. For 240x180
    // pictures there are 43200 pixels, so a share of 0.02 stands for 864 changed ones.
    return double(changed) / (a.width() * a.height());
}

// Gives each test its own module folder, loader and captured log. A test installs modules, has the
// loader read the folder and only then opens a document, which works with what the loader holds.
class PluginTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base class is set up first. A failed assertion here keeps the test's body from
        // running.
        DocumentTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The sink holds a pointer to this fixture, so it must not outlive it; TearDown takes it
        // out while the list it writes to still exists.
        qmSetLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { qmSetLogSink(nullptr); }

    // QFile::copy does not overwrite, so a name used twice in one test fails here. The assertion
    // leaves only this helper: the test is marked as failed but its next lines still run.
    void install(const QString& source, const QString& name)
    {
        ASSERT_TRUE(QFile::copy(source, folder.filePath(name))) << name.toStdString();
    }
    void installSwirl() { install(QStringLiteral(QM_SWIRL_PLUGIN), QStringLiteral("Swirl.so")); }

    // A document whose library knows the loaded plug-ins, holding a demo track of 8 photos.
    std::unique_ptr<QMDocument> demoDocument(const QVariantList& moreItems = {})
    {
        // Set before open, so that the document is opened with this fixture's loader. A test that
        // installed nothing passes a loader with an empty list.
        plugins = &loader;
        QVariantList items { demoItem(8) };
        // The demo track stays first, so an item passed in by a test is number 1 in the document
        // and in the saved "Items" list.
        items.append(moreItems);
        bool loaded = false;
        auto document = open(xml(project(items)), &loaded);
        // An expectation, not an assertion, because the ASSERT macros can only be used in
        // functions that return nothing.
        EXPECT_TRUE(loaded);
        return document;
    }

    // Drops a library entry as the timeline does: the document makes the behavior by the
    // entry's class and the item goes through addAnimation.
    static QMAnimationGroup* dropEntry(QMDocument& document, const QString& className, int x, int width)
    {
        std::unique_ptr<QMBehavior> behavior = document.newBehaviorOfClassName(className);
        // No plug-in brought the class: nothing is added to the timeline and the caller gets null.
        if (!behavior)
            return nullptr;
        auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 24, width, 31));
        item->setTrack(0);
        item->setLayer(1);
        // The item takes over the behavior before it is added, so addAnimation receives a complete
        // item with its track and layer set.
        item->setBehavior(std::move(behavior));
        return document.timeLineController().addAnimation(item);
    }

    // Moves the document's playhead as a side effect, so the order of calls decides which way the
    // timeline jumps. The positions are copied out, and later moves of the playhead do not change
    // a list already returned.
    static std::vector<QMVector> positionsAt(QMDocument& document, int frame)
    {
        QMTimeLineController& timeline = document.timeLineController();
        timeline.setPlayhead(frame);
        std::vector<QMVector> positions;
        for (const QMOpenGLObject* object : timeline.leftTimeLineView()->openGLObjectsOfTrack(0))
            positions.push_back(object->objectData().localPosition);
        return positions;
    }

    // Pairs the objects by their place in the lists and returns the greatest straight distance, so
    // a difference of (1, 2, 2) counts as 3. Entries beyond the shorter list are left out, and an
    // empty list gives 0.
    static float largestDistance(const std::vector<QMVector>& a, const std::vector<QMVector>& b)
    {
        float largest = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            largest = std::max(largest, std::hypot(a[i].x - b[i].x, a[i].y - b[i].y, a[i].z - b[i].z));
        return largest;
    }

    // Finds the first item whose behavior is a plug-in wrapper. An item without a behavior is
    // passed over as well, because dynamic_cast turns null into null.
    static QMBehaviorPlugin* wrapperOf(const QMDocument& document)
    {
        for (const auto& item : document.timeLineController().items())
            if (auto* wrapper = dynamic_cast<QMBehaviorPlugin*>(item->behavior()))
                return wrapper;
        return nullptr;
    }

    // Declared before the loader and so destroyed after it: the module files are still in place
    // while the loader is taken down.
    QTemporaryDir folder;
    QMPluginLoader loader;
    std::vector<std::string> logged;
};

} // namespace

TEST_F(PluginTest, TheLoaderRefusesEachBrokenPluginWithItsLineAndKeepsTheGoodOnesSortedByTitle)
{
    installSwirl();
    install(QStringLiteral(QM_SWIRL_PLUGIN), QStringLiteral("SwirlCopy.so"));
    for (const char* name : { "NoClass.so", "NoInstance.so", "OldVersion.so" })
        install(testPlugins + QLatin1Char('/') + QLatin1String(name), QLatin1String(name));
    // Named so that it is listed after Swirl, while its title sorts before it.
    install(testPlugins + QStringLiteral("/Aurora.so"), QStringLiteral("Zodiac.so"));
    {
        // The files are local to this block, so they are closed and written out before the loader
        // reads the folder.
        QFile notes(folder.filePath(QStringLiteral("Notes.so")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a library\n");
        QFile readme(folder.filePath(QStringLiteral("readme.txt")));
        ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    }

    loader.loadPlugins(folder.path());

    // The loader's messages carry absolute paths, so the expected lines are built from the
    // absolute form of the folder.
    const std::string dir = QDir(folder.path()).absolutePath().toStdString();
    // The whole list is compared, so number and order count too. The modules are taken by file
    // name: Swirl.so comes before SwirlCopy.so, which is why the copy is the one refused. The text
    // file readme.txt causes no line at all.
    EXPECT_EQ(logged,
        (std::vector<std::string> {
            "can't get principle class of plugin '" + dir + "/NoClass.so', plugin is ignored.",
            "can't alloc principle class of plugin '" + dir + "/NoInstance.so', plugin is ignored.",
            "can't get principle class of plugin '" + dir + "/Notes.so', plugin is ignored.",
            "plugin '" + dir
                + "/OldVersion.so' has not implemented all required plugin methods for version 2.0, plugin "
                  "is "
                  "ignored.",
            "QMDocument: the principle class 'QMSwirlPlugin' in plugin '" + dir
                + "/SwirlCopy.so' already exists, plugin is is ignored.",
        }));
    // An assertion, because the lines below index both entries. Aurora comes first although its
    // file is Zodiac.so: the finished list goes by title, not by file name.
    ASSERT_EQ(loader.plugins().size(), 2u);
    EXPECT_EQ(loader.plugins()[0].plugin->title(), QStringLiteral("Aurora"));
    EXPECT_EQ(loader.plugins()[1].plugin->title(), QStringLiteral("Swirl"));
    EXPECT_EQ(loader.plugins()[1].path, folder.filePath(QStringLiteral("Swirl.so")));
    EXPECT_EQ(loader.classNames(), (QStringList { QStringLiteral("QMTestAurora"), swirlClass }));
    // The registry is asked without being given the loader, so this checks that loading also
    // registers the class where documents can create it.
    EXPECT_TRUE(QMBehaviorPluginRegistry().contains(swirlClass));
    EXPECT_FALSE(QMBehaviorPluginRegistry().contains(QStringLiteral("QMTestOldVersion")));

    // Loading again rebuilds the list; an empty folder leaves none, and no class stays registered.
    logged.clear();
    QTemporaryDir empty;
    loader.loadPlugins(empty.path());
    EXPECT_TRUE(loader.plugins().empty());
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(QMBehaviorPluginRegistry().contains(swirlClass));
}

// One loader is used twice on the same folder, with only the setting changed in between, so the
// module itself cannot be the reason for the empty list.
TEST_F(PluginTest, StartUpLoadsTheUsersPlugInsFolderUnlessTheSettingSaysNo)
{
    ScopedTestSettings settings;
    ScopedDataHome dataHome;
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(QM_SWIRL_PLUGIN), SupportPaths::plugInsPath() + QStringLiteral("/Swirl.so")));

    settings.settings().setBool(true, QMPluginLoader::dontLoadPluginsAtStartupKey);
    loader.loadPluginsAtStartup(settings.settings());
    EXPECT_TRUE(loader.plugins().empty());

    settings.settings().setBool(false, QMPluginLoader::dontLoadPluginsAtStartupKey);
    loader.loadPluginsAtStartup(settings.settings());
    EXPECT_EQ(loader.classNames(), QStringList { swirlClass });
}

TEST_F(PluginTest, TheCommandLineDrawsTheObjectsWhereSwirlMovedThem)
{
    ScopedTestSettings settings;
    ScopedDataHome dataHome;
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(QM_SWIRL_PLUGIN), SupportPaths::plugInsPath() + QStringLiteral("/Swirl.so")));
    // PluginClass names the plug-in that the wrapper has to create, and the nested "Plugin"
    // dictionary holds the options that belong to the plug-in itself.
    const Dictionary swirl { { QStringLiteral("PluginClass"), swirlClass },
        { QStringLiteral("Plugin"),
            Dictionary { { QStringLiteral("Radius"), 2.5 }, { QStringLiteral("Turns"), 1.0 } } } };
    const QString projectPath = folder.filePath(QStringLiteral("swirl.quillmere"));
    {
        // The block ends the file's life here, so the project is fully written before the command
        // opens it.
        QFile file(projectPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml(
            project({ demoItem(8), behaviorItem(QStringLiteral("QMBehaviorPlugin"), 0, 100, 1, swirl) })));
    }
    // Runs the command for one frame and reads back the picture it wrote. If nothing was written
    // the image is null, which the checks below turn into a failure.
    const auto frame = [&](int number, const char* name) {
        const QString out = folder.filePath(QLatin1String(name));
        const clitest::Run run = clitest::cli(
            { "frame", projectPath, "--frame", QString::number(number), "--size", "240x180", "-o", out });
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QImage(out);
    };

    const QImage at20 = frame(20, "20.png");
    const QImage at30 = frame(30, "30.png");
    // Turned on only after the two pictures with Swirl are drawn. The third picture shows frame 20
    // again, so a difference from the first can come only from the plug-in.
    settings.settings().setBool(true, QMPluginLoader::dontLoadPluginsAtStartupKey);
    const QImage without = frame(20, "without.png");
    // One null check is enough: changedShare returns 0 when the other picture is null or has
    // another size, and 0 is not greater than 0.02.
    ASSERT_FALSE(at20.isNull());
    EXPECT_GT(changedShare(at20, at30), 0.02) << "the photos move from frame to frame";
    EXPECT_GT(changedShare(at20, without), 0.02) << "and stand still where the plug-in is not loaded";
}

TEST_F(PluginTest, SwirlIsListedDroppedAnimatedSavedAndReopenedWithItsOptions)
{
    installSwirl();
    loader.loadPlugins(folder.path());
    auto document = demoDocument();

    // Listed in its own group, before the last group (the one compositions go to).
    const QVariantList groups = document->animationsDict().value(QStringLiteral("Children")).toList();
    // The next line takes the last group but one, which needs at least two groups.
    ASSERT_GE(groups.size(), 2);
    const Dictionary group = groups[groups.size() - 2].toMap();
    EXPECT_EQ(group.value(QStringLiteral("Title")).toString(), QStringLiteral("Plug-ins"));
    EXPECT_EQ(group.value(QStringLiteral("Children")).toList(),
        (QVariantList { Dictionary { { QStringLiteral("Title"), QStringLiteral("Swirl (Plugin)") },
            { QStringLiteral("Class"), swirlClass },
            { QStringLiteral("Type"), QStringLiteral("Motion") } } }));
    ASSERT_EQ(document->behaviors().size(), 1u);

    // Taken before Swirl is on the timeline, as the resting places to compare frame 20 with later.
    const std::vector<QMVector> still = positionsAt(*document, 20);
    QMAnimationGroup* item = dropEntry(*document, swirlClass, 0, 100);
    ASSERT_NE(item, nullptr);
    auto* wrapper = dynamic_cast<QMBehaviorPlugin*>(item->behavior());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->title(), QStringLiteral("Swirl (Plugin)"));
    // A new instance, not the library's prototype.
    EXPECT_NE(wrapper->pluginObject(), document->behaviors()[0]->pluginObject());
    // Options edited in the plug-in's panel reach the timeline, which computes the frames from
    // the item on again; the inspector brackets the edit into one undo step.
    QMTimeLineController& timeline = document->timeLineController();
    timeline.animationDidStartEditing(item);
    // Moves both options away from Swirl's defaults of 1.0 and 1.0, so the later checks cannot
    // pass with options that were lost and replaced by defaults.
    wrapper->pluginObject()->initWithDictionary(
        { { QStringLiteral("Radius"), 2.5 }, { QStringLiteral("Turns"), 3.0 } });
    wrapper->pluginOptionsDidChange(nullptr);
    timeline.animationDidEndEditing(item);
    EXPECT_TRUE(document->undoManager().canUndo());

    // Frame by frame the objects leave their places, circle them within the radius and are back
    // at the end.
    const std::vector<QMVector> start = positionsAt(*document, 0);
    std::vector<std::vector<QMVector>> run;
    // Goes through the frames in order, so run[n] holds frame n, up to run[40]. The jumps and the
    // reopened document are measured against this list.
    for (int frame = 0; frame <= 40; ++frame)
        run.push_back(positionsAt(*document, frame));
    EXPECT_GT(largestDistance(run[20], still), 1.0f);
    for (const auto& frame : run)
        EXPECT_LE(largestDistance(frame, start), 2 * 2.5f + 0.5f);
    EXPECT_GT(largestDistance(run[21], run[20]), 0.05f);
    // The item starts at 0 and is 100 wide, so 99 is its last frame. Both calls return copies, so
    // it does not matter which of them the compiler runs first.
    EXPECT_LT(largestDistance(positionsAt(*document, 99), positionsAt(*document, 0)), 0.3f);

    // Jumping back and forth through the snapshots gives the frames computed in one run.
    positionsAt(*document, 5);
    EXPECT_EQ(largestDistance(positionsAt(*document, 35), run[35]), 0.0f);
    EXPECT_EQ(largestDistance(positionsAt(*document, 23), run[23]), 0.0f);

    // Saved with its options; reopened, it moves the objects the same way.
    const Dictionary file = saved(*document);
    const QVariantList items = file.value(QStringLiteral("Items")).toList();
    ASSERT_EQ(items.size(), 2);
    // Item 0 is the demo track, item 1 the dropped Swirl. Its "Class" is that of the wrapper, and
    // the plug-in's own class stands beside it in "PluginClass".
    const Dictionary behavior = items[1].toMap().value(QStringLiteral("Behavior")).toMap();
    EXPECT_EQ(behavior.value(QStringLiteral("Class")).toString(), QStringLiteral("QMBehaviorPlugin"));
    EXPECT_EQ(behavior.value(QStringLiteral("PluginClass")).toString(), swirlClass);
    EXPECT_EQ(behavior.value(QStringLiteral("Plugin")).toMap(),
        (Dictionary { { QStringLiteral("Radius"), 2.5 }, { QStringLiteral("Turns"), 3.0 } }));

    bool loaded = false;
    auto reopened = open(xml(file), &loaded);
    ASSERT_TRUE(loaded);
    QMBehaviorPlugin* again = wrapperOf(*reopened);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->pluginObject(), nullptr);
    EXPECT_EQ(again->pluginObject()->encodedDictionary(), behavior.value(QStringLiteral("Plugin")).toMap());
    // The new document goes straight to frame 35 and must still match the run made frame by frame
    // in the first one.
    EXPECT_EQ(largestDistance(positionsAt(*reopened, 35), run[35]), 0.0f);
    // Saving what was just loaded must give the same items, so repeated opening and saving does
    // not change a project.
    EXPECT_EQ(saved(*reopened).value(QStringLiteral("Items")), file.value(QStringLiteral("Items")));
}

// No module is installed here and the loader stays empty, so any class name would count as
// missing.
TEST_F(PluginTest, AProjectNamingAMissingPluginKeepsItsOptionsAndMovesNothing)
{
    Dictionary options { { QStringLiteral("NumberOfSeizePoints"), qint64(1) },
        { QStringLiteral("SeizePoint 0"), QStringLiteral("{20.000000,0.500000}") },
        { QStringLiteral("SmoothType"), qint64(1) }, { QStringLiteral("ShapeSpeed"), 2.0 },
        { QStringLiteral("PluginClass"), QStringLiteral("QMNotInstalledPlugin") },
        { QStringLiteral("Plugin"), Dictionary { { QStringLiteral("Depth"), 4.0 } } } };
    auto document = demoDocument({ behaviorItem(QStringLiteral("QMBehaviorPlugin"), 0, 100, 1, options) });
    EXPECT_TRUE(alerts.alerts().empty());
    QMBehaviorPlugin* wrapper = wrapperOf(*document);
    ASSERT_NE(wrapper, nullptr);
    // The wrapper exists without a plug-in object. It falls back to the plain title and type 0,
    // while the options it reads itself, such as the seize points, keep the values from the
    // project.
    EXPECT_EQ(wrapper->pluginObject(), nullptr);
    EXPECT_EQ(wrapper->title(), QStringLiteral("Plugin"));
    EXPECT_EQ(wrapper->behaviorType(), 0);
    EXPECT_EQ(wrapper->numSeizePoints(), 1);
    EXPECT_EQ(wrapper->smoothType(), 1);
    EXPECT_EQ(wrapper->shapeSpeed(), 2.0f);

    auto plain = demoDocument();
    // Compared with a document that lacks the item altogether; the exact 0 means that the wrapper
    // without its plug-in does not shift the objects even slightly.
    EXPECT_EQ(largestDistance(positionsAt(*document, 30), positionsAt(*plain, 30)), 0.0f);

    // Saved again: the base options and the plug-in's own entries, for a machine that has it.
    const Dictionary behavior = saved(*document)
                                    .value(QStringLiteral("Items"))
                                    .toList()[1]
                                    .toMap()
                                    .value(QStringLiteral("Behavior"))
                                    .toMap();
    // Goes through the options given at the start, so extra entries in the saved behavior, such as
    // "Class", do not disturb the comparison.
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        EXPECT_EQ(behavior.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(PluginTest, TheLibraryMakesNoBehaviorForAClassNoPluginBrings)
{
    auto document = demoDocument();
    EXPECT_TRUE(document->behaviors().empty());
    EXPECT_EQ(dropEntry(*document, swirlClass, 0, 100), nullptr);
    // Exactly one line is expected: opening the document is silent, and only the attempt to make
    // the behavior is reported.
    EXPECT_EQ(logged, (std::vector<std::string> { "Can't create new behavior for class 'QMSwirlPlugin'." }));
}

TEST_F(PluginTest, TheSessionLoadsThePluginsAtStartUpAndItsDocumentsListThem)
{
    ScopedTestSettings settings;
    ScopedDataHome dataHome;
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(QM_SWIRL_PLUGIN), SupportPaths::plugInsPath() + QStringLiteral("/Swirl.so")));
    QMSession session(alerts);
    EXPECT_TRUE(session.plugins().plugins().empty()) << "loaded at start-up, not with the session";
    session.loadPluginsAtStartup();
    EXPECT_EQ(session.plugins().classNames(), QStringList { swirlClass });
    std::unique_ptr<QMSessionDocument> document = session.newDocument();
    ASSERT_EQ(document->document().behaviors().size(), 1u);
    EXPECT_NE(document->document().newBehaviorOfClassName(swirlClass), nullptr);

    // A second session has the class too, and keeps it when the first one ends.
    auto other = std::make_unique<QMSession>(alerts);
    other->loadPluginsAtStartup();
    // The document goes first, then the second session. The class has to stay registered for the
    // session that is still running, so the end of one session must not clear what another one
    // uses.
    document.reset();
    other.reset();
    EXPECT_TRUE(QMBehaviorPluginRegistry().contains(swirlClass));
    EXPECT_NE(session.newDocument()->document().newBehaviorOfClassName(swirlClass), nullptr);
}

TEST_F(PluginTest, SwirlKeepsAnOptionOfTheWrongKindAndShowsNoPanelWithoutWidgets)
{
    installSwirl();
    loader.loadPlugins(folder.path());
    // Created straight from the registry, without a document or a wrapper, so the options seen
    // below are the plug-in's own.
    std::unique_ptr<QMBehaviorPluginInterface> swirl = QMBehaviorPluginRegistry().create(swirlClass);
    ASSERT_NE(swirl, nullptr);
    EXPECT_EQ(swirl->behaviorType(), 201);
    EXPECT_EQ(swirl->encodedDictionary(),
        (Dictionary { { QStringLiteral("Radius"), 1.0 }, { QStringLiteral("Turns"), 1.0 } }));
    // A text is no radius, so Radius keeps 1.0, while the whole number 2 is accepted for Turns and
    // comes back as 2.0. One bad entry does not stop the others from being read.
    swirl->initWithDictionary(
        { { QStringLiteral("Radius"), QStringLiteral("big") }, { QStringLiteral("Turns"), qint64(2) } });
    EXPECT_EQ(swirl->encodedDictionary(),
        (Dictionary { { QStringLiteral("Radius"), 1.0 }, { QStringLiteral("Turns"), 2.0 } }));
    // This test program has a core application only, like the command-line program.
    EXPECT_EQ(swirl->optionsView(), nullptr);
    // Nothing to compare: the call only has to return although there is no panel to show.
    swirl->showBehaviorOptions();
}

TEST_F(PluginTest, APluginThatThrowsOrLacksASymbolIsRefusedByNameAndTheOthersLoad)
{
    for (const char* name : { "FactoryThrows.so", "TitleThrows.so", "Unresolved.so", "Aurora.so" })
        install(testPlugins + QLatin1Char('/') + QLatin1String(name), QLatin1String(name));

    loader.loadPlugins(folder.path());

    const std::string dir = QDir(folder.path()).absolutePath().toStdString();
    // Stops the test before the indexed checks if a line is missing. The three lines come in the
    // order of the file names, and Aurora.so adds none.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0],
        "plugin '" + dir
            + "/FactoryThrows.so' (QMTestFactoryThrows) failed in its factory: std::bad_alloc; the plugin is "
              "disabled until the program starts again.");
    EXPECT_EQ(logged[1],
        "plugin '" + dir
            + "/TitleThrows.so' (QMTestTitleThrows) failed in title(): no title today; the plugin is "
              "disabled until the program starts again.");
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the line. The text in the brackets is not compared as a whole; only the missing
    // symbol's name is looked for in it.
    EXPECT_EQ(logged[2].rfind("plugin '" + dir + "/Unresolved.so' can't be loaded (", 0), 0u) << logged[2];
    EXPECT_NE(logged[2].find("qmTestFunctionThatNoLibraryDefines"), std::string::npos) << logged[2];
    EXPECT_EQ(loader.classNames(), QStringList { QStringLiteral("QMTestAurora") });
    for (const char* refused : { "QMTestFactoryThrows", "QMTestTitleThrows", "QMTestUnresolved" }) {
        EXPECT_FALSE(QMBehaviorPluginRegistry().contains(QLatin1String(refused))) << refused;
        // Asking for a refused class gives null rather than an exception, so callers need only a
        // null check.
        EXPECT_EQ(QMBehaviorPluginRegistry().create(QLatin1String(refused)), nullptr) << refused;
    }
}

// The real program, with broken plug-ins installed: the commands that compute no frame do not
// load them, the others go on without the broken ones; the one that throws while animating is
// named once and the frame is drawn without it.
TEST_F(PluginTest, BrokenPluginsStopNoCommand)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Written out instead of taken from SupportPaths, because the changed data folder applies to
    // the started program only and not to this process.
    const QString plugIns = home.filePath(QStringLiteral("Quillmere/Plug-Ins"));
    ASSERT_TRUE(QDir().mkpath(plugIns));
    for (const char* name : { "FactoryThrows.so", "TitleThrows.so", "Unresolved.so", "Stumble.so" })
        ASSERT_TRUE(QFile::copy(testPlugins + QLatin1Char('/') + QLatin1String(name),
            plugIns + QLatin1Char('/') + QLatin1String(name)));
    const Dictionary stumble { { QStringLiteral("PluginClass"), QStringLiteral("QMTestStumble") },
        { QStringLiteral("Plugin"), Dictionary { { QStringLiteral("Step"), 3.0 } } } };
    const QString projectPath = folder.filePath(QStringLiteral("stumble.quillmere"));
    {
        QFile file(projectPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml(
            project({ demoItem(8), behaviorItem(QStringLiteral("QMBehaviorPlugin"), 0, 100, 1, stumble) })));
    }
    // Whether this file exists after a command tells if that command loaded the modules; its path
    // is passed on in the environment.
    const QString marker = folder.filePath(QStringLiteral("loaded"));
    // Starts from the current environment, so the program keeps everything else it needs to run;
    // only the data, settings, marker and display entries are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    environment.insert(QStringLiteral("QM_TEST_PLUGIN_LOADED_MARKER"), marker);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    struct Case {
        QStringList arguments;
        bool loadsPlugins;
    };
    const Case cases[] = {
        { { QStringLiteral("info"), projectPath }, false },
        { { QStringLiteral("resave"), projectPath, QStringLiteral("-o"),
              folder.filePath(QStringLiteral("again.quillmere")) },
            false },
        { { QStringLiteral("frame"), projectPath, QStringLiteral("--frame"), QStringLiteral("10"),
              QStringLiteral("--size"), QStringLiteral("160x120"), QStringLiteral("-o"),
              folder.filePath(QStringLiteral("10.png")) },
            true },
        { { QStringLiteral("state"), projectPath, QStringLiteral("--frame"), QStringLiteral("10") }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // Each case begins without the marker, or one left by an earlier command would be counted
        // for this one. On the first round there is nothing to remove, and the result is ignored.
        QFile::remove(marker);
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(QM_CLI_PATH), c.arguments);
        // Waits up to two minutes. The result is also false when the program could not be started,
        // so that case ends here too.
        ASSERT_TRUE(cli.waitForFinished(120000));
        const QByteArray err = cli.readAllStandardError();
        // Checked apart from the exit code, which says nothing useful when the program has
        // crashed.
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(QFile::exists(marker), c.loadsPlugins);
        const QByteArray stumbled
            = "/Stumble.so' (QMTestStumble) failed in animateObjects(): lost its footing";
        // Counted rather than just searched for: a plug-in that fails while animating must be
        // named once per run and not again for further frames.
        EXPECT_EQ(err.count(stumbled), c.loadsPlugins ? 1 : 0) << err.toStdString();
        EXPECT_EQ(err.contains("TitleThrows.so' (QMTestTitleThrows) failed in title()"), c.loadsPlugins)
            << err.toStdString();
    }
    EXPECT_FALSE(QImage(folder.filePath(QStringLiteral("10.png"))).isNull());
    // Saved without the plug-in loaded, the animation keeps its class and options.
    const auto again = PropertyList::readFile(folder.filePath(QStringLiteral("again.quillmere")));
    ASSERT_TRUE(again.ok());
    // Uses value(1) instead of an index, so a list that is too short gives an empty behavior and a
    // failed comparison below, not an access out of range.
    const Dictionary behavior = again.value->toMap()
                                    .value(QStringLiteral("Items"))
                                    .toList()
                                    .value(1)
                                    .toMap()
                                    .value(QStringLiteral("Behavior"))
                                    .toMap();
    EXPECT_EQ(behavior.value(QStringLiteral("PluginClass")), stumble.value(QStringLiteral("PluginClass")));
    EXPECT_EQ(behavior.value(QStringLiteral("Plugin")), stumble.value(QStringLiteral("Plugin")));
}
