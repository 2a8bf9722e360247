// Saving and opening projects: the key tree, round trips, the version test and its alerts, and
// the unknown-animations alert.
#include "DocumentTestSupport.h"

#include "document/QMDemoProject.h"
#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Opens hand-built key trees and a demo project, then compares what the document saves, shows and
// reports. The usual path is a Dictionary turned into bytes by xml(), opened in a document, and
// checked through the document's state, the key tree that saved() returns, or the alerts the
// fixture's presenter collected. That presenter is shared by the documents opened within one test,
// so a test that counts alerts over several documents clears it in between. Two tests replace the
// global log sink and put it back before they end.
const QString kType = QStringLiteral("quillmere");

// The smallest visible track: one layer, with bit 0 of LayerActive set. "Active" has to agree with
// that bit, because saving derives it again and the result is compared with this dictionary.
Dictionary plainTrack(const QString& title)
{
    return Dictionary { { QStringLiteral("NumberOfLayers"), qint64(1) },
        { QStringLiteral("LayerTypes"), qint64(0) }, { QStringLiteral("LayerActive"), qint64(1) },
        { QStringLiteral("LayerTitles"), QVariantList { title } },
        { QStringLiteral("Active"), QStringLiteral("YES") } };
}

// A project with a non-default value under every key the file format knows. Media items span
// the timeline, whose width is the farthest animation end (210) plus 64.
Dictionary everyKeyProject()
{
    const QVariantList titles { QStringLiteral("Pictures"), QStringLiteral("Group"),
        QStringLiteral("Moves") };
    // LayerActive 7 is binary 111, so the three layers are active and "Active" is YES through bit
    // 0. "Colour" is a key the document does not know; it has to come back from a save, unlike
    // unknown keys elsewhere in the file.
    const Dictionary track0 { { QStringLiteral("NumberOfLayers"), qint64(3) },
        { QStringLiteral("LayerTypes"), qint64(2) }, { QStringLiteral("LayerActive"), qint64(7) },
        { QStringLiteral("LayerTitles"), titles }, { QStringLiteral("Active"), QStringLiteral("YES") },
        { QStringLiteral("Colour"), QStringLiteral("teal") } };
    // LayerActive 2 is binary 10: layer 1 is active and bit 0 is clear, so a save writes "Active"
    // as NO. With YES here the comparison of the track would fail.
    const Dictionary track1 { { QStringLiteral("NumberOfLayers"), qint64(2) },
        { QStringLiteral("LayerTypes"), qint64(0) }, { QStringLiteral("LayerActive"), qint64(2) },
        { QStringLiteral("LayerTitles"), QVariantList { QStringLiteral("Lamp"), QStringLiteral("Glow") } },
        { QStringLiteral("Active"), QStringLiteral("NO") } };
    // Fills in the five keys that the items here have in common. What tells them apart, a media
    // key or a "Behavior" dictionary, is inserted afterwards.
    auto item = [](qint64 type, qint64 track, qint64 layer, const QString& frame, bool locked) {
        return Dictionary { { QStringLiteral("Type"), type }, { QStringLiteral("Track"), track },
            { QStringLiteral("Layer"), layer }, { QStringLiteral("Frame"), frame },
            { QStringLiteral("Locked"), locked } };
    };
    // The width 274 is 10 + 200 + 64: the container below ends at 210, later than the lineup,
    // which ends at 20.5 + 80 = 100.5. Whoever moves or widens the container has to change the
    // width of the four media frames as well.
    Dictionary files = item(502, 0, 0, QStringLiteral("{{0, 0}, {274, 23}}"), false);
    files.insert(QStringLiteral("MediaFilenames"),
        QVariantList { QStringLiteral("/nowhere/a.jpg"), QStringLiteral("/nowhere/b.png") });
    files.insert(QStringLiteral("BorderTitle"), QStringLiteral("Polaroid"));
    Dictionary album = item(501, 2, 0, QStringLiteral("{{0, 0}, {274, 23}}"), false);
    album.insert(QStringLiteral("MediaAlbumName"), QStringLiteral("Holidays"));
    Dictionary light = item(602, 1, 0, QStringLiteral("{{0, 0}, {274, 23}}"), true);
    light.insert(QStringLiteral("MediaLightNumber"), qint64(2));
    Dictionary demos = item(503, 3, 0, QStringLiteral("{{0, 0}, {274, 23}}"), false);
    demos.insert(QStringLiteral("MediaDemoPhotos"), qint64(3));
    // This sits on layer 1 of track 0, the layer whose bit is set in that track's LayerTypes (2 is
    // binary 10).
    Dictionary container = item(101, 0, 1, QStringLiteral("{{10, 24}, {200, 23}}"), false);
    container.insert(QStringLiteral("Behavior"),
        Dictionary { { QStringLiteral("Class"), QStringLiteral("QMBehaviorLayer") } });
    Dictionary lineup = item(201, 0, 2, QStringLiteral("{{20.5, 48}, {80, 31}}"), true);
    lineup.insert(QStringLiteral("Behavior"),
        Dictionary { { QStringLiteral("Class"), QStringLiteral("QMBehaviorLineup") },
            { QStringLiteral("Distance"), 3.75 } });

    // Values are later compared for equality, so texts must be spelled as a save writes them: the
    // export size without decimals, the camera triples with six and no spaces. NumberOfTracks has
    // to match the "Track n" keys, which count from 0.
    return Dictionary {
        { QStringLiteral("FileFormatVersion"), qint64(300) },
        { QStringLiteral("WindowFrame"), QStringLiteral("{{0, 0}, {900, 700}}") },
        { QStringLiteral("TopHeight"), 420.5 },
        { QStringLiteral("MovieExportSize"), QStringLiteral("{720, 576}") },
        { QStringLiteral("WorkspaceViewTopZoom"), 33.5 },
        { QStringLiteral("WorkspaceViewLeftZoom"), 12.25 },
        { QStringLiteral("TextureSize"), qint64(256) },
        { QStringLiteral("Playhead"), qint64(42) },
        { QStringLiteral("PerspectiveAngle"), 30.5 },
        { QStringLiteral("CameraPosition"), QStringLiteral("{1.500000,-2.000000,25.000000}") },
        { QStringLiteral("CameraAngle"), QStringLiteral("{10.000000,20.000000,-30.000000}") },
        { QStringLiteral("MarkIn"), qint64(5) },
        { QStringLiteral("MarkOut"), qint64(180) },
        { QStringLiteral("RepeatLoopStart"), qint64(12) },
        { QStringLiteral("RepeatLoopEnd"), qint64(90) },
        { QStringLiteral("NumberOfTracks"), qint64(4) },
        { QStringLiteral("Track 0"), track0 },
        { QStringLiteral("Track 1"), track1 },
        { QStringLiteral("Track 2"), plainTrack(QStringLiteral("Album")) },
        { QStringLiteral("Track 3"), plainTrack(QStringLiteral("Demos")) },
        { QStringLiteral("Items"), QVariantList { files, album, light, demos, container, lineup } },
    };
}

} // namespace

TEST_F(DocumentTest, SavingThenOpeningThenSavingGivesTheSameBytes)
{
    auto demo = newDocument();
    ASSERT_TRUE(QMDemoProject::build(*demo));
    // A new project has its playhead at 0, so 77 proves that the position came through the file
    // and is not just the default.
    demo->timeLineController().setPlayhead(77);
    const std::optional<QByteArray> first = demo->dataRepresentationOfType(kType);
    ASSERT_TRUE(first);

    bool loaded = false;
    auto reopened = open(*first, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(reopened->timeLineController().playhead(), 77);
    // Both sides are optionals, and the first is known to hold bytes. A second save that fails
    // therefore shows up here as a difference too.
    EXPECT_EQ(reopened->dataRepresentationOfType(kType), first);
}

TEST_F(DocumentTest, EveryKeyOfTheFileSurvivesAndOnlyTrackKeysOfOthersAreKept)
{
    // Unknown keys are planted at three levels: "SomethingNew" at the root, "Sparkle" in an item
    // and "Colour" in track 0. The first two must vanish on saving and the third must stay.
    Dictionary input = everyKeyProject();
    input.insert(QStringLiteral("SomethingNew"), QStringLiteral("dropped"));
    QVariantList items = input.value(QStringLiteral("Items")).toList();
    // toMap() and toList() return copies, so the changed item has to be put back into the list,
    // and the list back into the root, before the input contains "Sparkle".
    Dictionary first = items[0].toMap();
    first.insert(QStringLiteral("Sparkle"), true);
    items[0] = first;
    input.insert(QStringLiteral("Items"), items);

    bool loaded = false;
    auto document = open(xml(input), &loaded);
    ASSERT_TRUE(loaded);
    const Dictionary output = saved(*document);

    const Dictionary expected = everyKeyProject();
    // Walks the expected keys, not the saved ones, so extra keys in the output go unnoticed here;
    // the unknown one is checked by name below. "Items" is left for the loop that compares item by
    // item.
    for (const QString& key : expected.keys()) {
        if (key == QLatin1String("Items"))
            continue;
        EXPECT_EQ(output.value(key), expected.value(key)) << key.toStdString();
    }
    EXPECT_FALSE(output.contains(QStringLiteral("SomethingNew")));

    const QVariantList expectedItems = expected.value(QStringLiteral("Items")).toList();
    const QVariantList outputItems = output.value(QStringLiteral("Items")).toList();
    // Items are matched by index, so their order has to survive as well. The size is asserted
    // first because the loop indexes both lists.
    ASSERT_EQ(outputItems.size(), expectedItems.size());
    for (qsizetype i = 0; i < expectedItems.size(); ++i) {
        const Dictionary want = expectedItems[i].toMap();
        const Dictionary got = outputItems[i].toMap();
        for (const QString& key : want.keys()) {
            // The contents of a behavior are not compared as a whole. Its presence is checked for
            // each item, and the class and distance of the lineup are checked separately below.
            if (key == QLatin1String("Behavior"))
                continue;
            EXPECT_EQ(got.value(key), want.value(key)) << "item " << i << " " << key.toStdString();
        }
        EXPECT_FALSE(got.contains(QStringLiteral("Sparkle")));
        EXPECT_EQ(got.contains(QStringLiteral("Behavior")), want.contains(QStringLiteral("Behavior")));
    }
    // Index 5 is the lineup, the last item in the fixture's list.
    const Dictionary lineup = outputItems[5].toMap().value(QStringLiteral("Behavior")).toMap();
    EXPECT_EQ(lineup.value(QStringLiteral("Class")).toString(), QStringLiteral("QMBehaviorLineup"));
    EXPECT_DOUBLE_EQ(lineup.value(QStringLiteral("Distance")).toDouble(), 3.75);

    // What the file set is what the document shows.
    EXPECT_EQ(document->movieExportSize(), QSizeF(720, 576));
    EXPECT_EQ(document->timeLineController().textureSize(), 256);
    EXPECT_EQ(document->timeLineController().playhead(), 42);
    EXPECT_FLOAT_EQ(document->headlessView()->perspectiveAngle(), 30.5f);
    // The ratio follows from the export size: 720 / 576 = 1.25. There is no key of its own for it
    // in the file.
    EXPECT_FLOAT_EQ(document->headlessView()->aspectRatio(), 1.25f);
    EXPECT_FLOAT_EQ(document->windowState().topWorkspaceCamera.z, 33.5f);
    // The slider holds the negated camera distance: a zoom of 33.5 in the file puts the camera at
    // 33.5 and the slider at -33.5.
    EXPECT_DOUBLE_EQ(document->windowState().topZoomSlider, -33.5);
    // The two media that cannot be loaded here say so and stay in the project.
    ASSERT_EQ(alerts.alerts().size(), 2u);
    // The alerts come in item order: the picture files are item 0 and the album is item 1. The
    // light and the demo photos raise none.
    EXPECT_EQ(alerts.alerts()[0].title, QStringLiteral("Error Importing Files"));
    EXPECT_EQ(alerts.alerts()[1].title, QStringLiteral("Error Importing iPhoto Album"));
}

TEST_F(DocumentTest, AHiddenTrackIsWrittenInactiveAndReopensHidden)
{
    Dictionary input = project({ demoItem(3) });
    Dictionary track = input.value(QStringLiteral("Track 0")).toMap();
    // 2 is binary 10: bit 0 is clear, which hides the track, while bit 1 stays set for the
    // animation layer.
    track.insert(QStringLiteral("LayerActive"), qint64(2));
    // "Active" is never read: bit 0 alone decides.
    track.insert(QStringLiteral("Active"), QStringLiteral("YES"));
    input.insert(QStringLiteral("Track 0"), track);

    auto document = open(xml(input));
    const QMLeftTimeLineView& tracks = *document->timeLineController().leftTimeLineView();
    EXPECT_FALSE(tracks.trackIsVisible(0));
    // The count is asserted first, as the loop below would pass without checking anything if the
    // track had no objects.
    ASSERT_EQ(tracks.openGLObjectsOfTrack(0).size(), 3u);
    for (const QMOpenGLObject* object : tracks.openGLObjectsOfTrack(0))
        EXPECT_TRUE(object->hidden());
    const Dictionary written = saved(*document).value(QStringLiteral("Track 0")).toMap();
    EXPECT_EQ(written.value(QStringLiteral("Active")).toString(), QStringLiteral("NO"));
    // Hiding must not wipe the other bits: the 2 comes back as 2, not as 0.
    EXPECT_EQ(written.value(QStringLiteral("LayerActive")).toLongLong(), 2);

    // The other way round: a visible track with a stale "NO".
    track.insert(QStringLiteral("LayerActive"), qint64(3));
    track.insert(QStringLiteral("Active"), QStringLiteral("NO"));
    input.insert(QStringLiteral("Track 0"), track);
    auto visible = open(xml(input));
    EXPECT_TRUE(visible->timeLineController().leftTimeLineView()->trackIsVisible(0));
    EXPECT_EQ(
        saved(*visible).value(QStringLiteral("Track 0")).toMap().value(QStringLiteral("Active")).toString(),
        QStringLiteral("YES"));
}

TEST_F(DocumentTest, VersionsOtherThan300AndNonPropertyListsAreRefusedWithTheirAlert)
{
    const QString older = QStringLiteral("This is a Quillmere 2 file.");
    const QString newer = QStringLiteral("This file has an unknown Quillmere format.");
    Dictionary noVersion = project({ demoItem(2) });
    noVersion.remove(QStringLiteral("FileFormatVersion"));
    auto withVersion = [](qint64 version) {
        Dictionary d = project({ demoItem(2) });
        d.insert(QStringLiteral("FileFormatVersion"), version);
        return d;
    };
    // Just the number 300 opens. Lower numbers, a missing version, a version stored as text and
    // bytes without a dictionary at the root count as older; 301 counts as newer. The row that
    // loads has to stay last, since the check after the loop looks at the alerts it left.
    const struct {
        const char* name;
        QByteArray bytes;
        QString title; // empty: loads
    } cases[] = {
        { "299", xml(withVersion(299)), older },
        { "301", xml(withVersion(301)), newer },
        { "missing", xml(noVersion), older },
        { "not a property list", QByteArray("just some text"), older },
        { "empty file", QByteArray(), older },
        { "array root", QByteArray("<plist version=\"1.0\"><array/></plist>"), older },
        { "version as text",
            xml(Dictionary { { QStringLiteral("FileFormatVersion"), QStringLiteral("300") } }), older },
        { "300", xml(withVersion(300)), QString() },
    };
    for (const auto& c : cases) {
        alerts.clear();
        bool loaded = false;
        auto document = open(c.bytes, &loaded);
        SCOPED_TRACE(c.name);
        if (c.title.isEmpty()) {
            EXPECT_TRUE(loaded);
            EXPECT_TRUE(alerts.alerts().empty());
            EXPECT_EQ(document->timeLineController().items().size(), 1u);
            continue;
        }
        EXPECT_FALSE(loaded);
        // A refused file still leaves a document object to inspect: its window is closed and it
        // has no items.
        EXPECT_TRUE(document->windowWasClosed());
        EXPECT_TRUE(document->timeLineController().items().empty());
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].title, c.title);
        EXPECT_EQ(alerts.alerts()[0].buttons, QStringList { QStringLiteral("Cancel") });
    }
    EXPECT_EQ(alerts.alerts().size(), 0u);

    // Versions far from 300 get the same two alerts as its neighbours. Here the whole message is
    // compared, with the web address that the fixture's documents are given.
    alerts.clear();
    open(xml(withVersion(100)));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].message,
        QStringLiteral(
            "This file was created by an older version of Quillmere, please use Quillmere 2 to open "
            "it. You can download Quillmere 2 at https://quillmere.example."));
    alerts.clear();
    open(xml(withVersion(400)));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].message,
        QStringLiteral("It seems this file was created by a newer version of Quillmere. Go check out "
                       "https://quillmere.example for updates."));
}

TEST_F(DocumentTest, UnknownAnimationsAreListedOnceInOrderAndTheRestLoads)
{
    // "QMBehaviorNope" appears twice and is listed once, at its first place.
    // "QMBehaviorComposition" is refused like the invented names. Of the six items the demo item
    // and the lineup remain, so the lineup moves from index 2 to index 1.
    const QVariantList items { demoItem(2), behaviorItem(QStringLiteral("QMBehaviorNope"), 0, 20),
        behaviorItem(QStringLiteral("QMBehaviorLineup"), 0, 20),
        behaviorItem(QStringLiteral("QMBehaviorComposition"), 30, 20),
        behaviorItem(QStringLiteral("QMBehaviorNope"), 60, 20),
        behaviorItem(QStringLiteral("QMBehaviorOther"), 90, 20) };
    bool loaded = false;
    auto document = open(xml(project(items)), &loaded);
    EXPECT_TRUE(loaded);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    const Alert& alert = alerts.alerts()[0];
    EXPECT_EQ(alert.title, QStringLiteral("Unknown or not supported Animations"));
    EXPECT_EQ(alert.message,
        QStringLiteral("The project contains the following unknown or not supported animations, "
                       "which will be ignored:\n\nQMBehaviorNope, QMBehaviorComposition, "
                       "QMBehaviorOther."));
    EXPECT_EQ(alert.buttons, QStringList { QStringLiteral("OK") });
    ASSERT_EQ(document->timeLineController().items().size(), 2u);
    EXPECT_EQ(document->timeLineController().items()[1]->behavior()->className(),
        QStringLiteral("QMBehaviorLineup"));
}

TEST_F(DocumentTest, AnItemWithABehaviorIgnoresMediaKeys)
{
    Dictionary item = behaviorItem(QStringLiteral("QMBehaviorLineup"), 0, 20);
    item.insert(QStringLiteral("MediaAlbumName"), QStringLiteral("Holidays"));
    auto document = open(xml(project({ demoItem(2), item })));
    ASSERT_EQ(document->timeLineController().items().size(), 2u);
    EXPECT_TRUE(document->timeLineController().items()[1]->iPhotoAlbumName().isNull());
    EXPECT_FALSE(saved(*document)
                     .value(QStringLiteral("Items"))
                     .toList()[1]
                     .toMap()
                     .contains(QStringLiteral("MediaAlbumName")));
}

TEST_F(DocumentTest, WindowGeometryFollowsTheScreensAndThePaneRule)
{
    // The services are filled in by hand because the screen sizes have to be passed to the
    // constructor.
    QMDocumentServices services;
    services.timeline.alertPresenter = &alerts;
    services.screenSizes = { QSizeF(1280, 800), QSizeF(1024, 1200) };
    QMDocument document(services);
    document.windowState().frame = QRectF(50, 60, 600, 500);
    document.windowControllerDidLoadNib();

    Dictionary d = project();
    d.insert(QStringLiteral("WindowFrame"), QStringLiteral("{{300, 400}, {1500, 1000}}"));
    d.insert(QStringLiteral("TopHeight"), 800.0 - 130.0); // exactly the limit: panes stay
    ASSERT_TRUE(document.loadDataRepresentation(xml(d), kType)) << alerts.alerts().size();
    // The size is limited by the smallest width and the smallest height, even when they belong to
    // different screens: 1500 becomes 1024 from the second, 1000 becomes 800 from the first. The
    // origin stays at 50, 60; the file's 300, 400 is not used.
    EXPECT_EQ(document.windowState().frame, QRectF(50, 60, 1024, 800));
    EXPECT_EQ(document.windowState().upperPaneHeight, 500);

    // 600 is below the limit of 800 - 130 = 670, so this time the panes move. The upper one grows
    // from 500 to 600, and the lower one starts 100 further on and loses 100 in height. Its old
    // rectangle has to be copied before the load.
    d.insert(QStringLiteral("TopHeight"), 600.0);
    const QRectF lowerBefore = document.windowState().lowerPane;
    ASSERT_TRUE(document.loadDataRepresentation(xml(d), kType));
    EXPECT_EQ(document.windowState().upperPaneHeight, 600);
    EXPECT_EQ(document.windowState().lowerPane.y(), lowerBefore.y() + 100);
    EXPECT_EQ(document.windowState().lowerPane.height(), lowerBefore.height() - 100);
}

TEST_F(DocumentTest, MissingKeysKeepTheNewProjectValues)
{
    // A missing number would convert to 0, so the expected 128 and -1 also show that the loader
    // tests whether a key is there before it uses the value.
    auto document = open(xml(Dictionary { { QStringLiteral("FileFormatVersion"), qint64(300) } }));
    const QMTimeLineController& timeline = document->timeLineController();
    EXPECT_EQ(document->movieExportSize(), QSizeF(360, 240));
    EXPECT_EQ(timeline.textureSize(), 128);
    EXPECT_EQ(timeline.playhead(), 0);
    EXPECT_EQ(timeline.scaleView().repeatLoopStart(), -1);
    EXPECT_EQ(timeline.scaleView().repeatLoopEnd(), -1);
    EXPECT_EQ(timeline.leftTimeLineView()->numTracks(), 1);
    const QMCameraType camera = document->headlessView()->currentCamera();
    EXPECT_EQ(camera.z, 20);
    EXPECT_EQ(camera.fovy, 45);
}

TEST_F(DocumentTest, SavingUnderAnotherTypeNameWritesNothing)
{
    std::string logged;
    // The sink refers to a local variable, so it has to be removed before the test returns. The
    // check in between is an EXPECT for that reason: an ASSERT that failed would leave early and
    // skip the reset.
    qmSetLogSink([&](const std::string& line) { logged = line; });
    auto document = newDocument();
    EXPECT_FALSE(document->dataRepresentationOfType(QStringLiteral("text")));
    qmSetLogSink(nullptr);
    EXPECT_EQ(logged, "Unknown Document type");
    EXPECT_FALSE(document->loadDataRepresentation(xml(project()), QStringLiteral("text")));
}

TEST_F(DocumentTest, AFailedSaveLeavesTheOldFileAndTheUndoHistory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.quillmere"));
    auto document = newDocument();
    ASSERT_TRUE(QMDemoProject::build(*document));
    ASSERT_TRUE(document->writeToFile(path, kType));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // A track value no property list can hold makes the new file impossible to build.
    QMLeftTimeLineView& tracks = *document->timeLineController().leftTimeLineView();
    // Unknown track keys are kept for saving, which is how the unwritable value reaches the file.
    // setTrackInfo() takes the list for the whole project, so the other tracks are added
    // unchanged.
    Dictionary track = tracks.trackInfoDictionary(0);
    track.insert(QStringLiteral("Unwritable"), QVariant::fromValue(QPointF(1, 2)));
    QVariantList all { track };
    for (int t = 1; t < tracks.numTracks(); ++t)
        all << tracks.trackInfoDictionary(t);
    tracks.setTrackInfo(all);
    // Registered after the first save, because a save that succeeds clears the undo history and
    // one that fails must not.
    document->undoManager().registerUndo(this, [] {});
    ASSERT_TRUE(document->undoManager().canUndo());

    qmSetLogSink([](const std::string&) {});
    EXPECT_FALSE(document->writeToFile(path, kType));
    qmSetLogSink(nullptr);
    EXPECT_TRUE(document->undoManager().canUndo());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The failed save must not leave a second visible file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("show.quillmere") });
}
