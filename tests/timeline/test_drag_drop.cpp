// Drops on the timeline's rows and on the track headers: what each payload may go on, the
// provisional item and the push that makes room for it, and the edits and undo steps of a drop.
#include "test_editing_fixture.h"

#include "foundation/PasteboardTypes.h"
#include "timeline/QMDragPayload.h"
#include "timeline/QMTrackHeaderDrop.h"

namespace {

// What a drag out of the library carries: one property-list dictionary under the behavior type.
// The class decides what a drop creates, and the title appears in the undo name, as in "Add
// Animation Spin".
MemoryPasteboard libraryEntry(const QString& className, const QString& type, const QString& title)
{
    MemoryPasteboard board;
    const QVariantMap entry { { QStringLiteral("Class"), className }, { QStringLiteral("Type"), type },
        { QStringLiteral("Title"), title } };
    board.setData(PasteboardTypes::behavior, *PropertyList::toXml(entry));
    return board;
}

// The type decides what the text means: an album's name, a light's number such as "2", or a count
// of demos such as "32".
MemoryPasteboard textPayload(const QString& type, const QString& text)
{
    MemoryPasteboard board;
    board.setData(type, PasteboardTypes::encodeText(text));
    return board;
}

MemoryPasteboard filesPayload(const QStringList& paths)
{
    QByteArray list;
    for (const QString& path : paths)
        list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    MemoryPasteboard board;
    board.setData(PasteboardTypes::fileNames, list);
    return board;
}

} // namespace

// Drives the controller through the calls of a drag: draggingEntered, draggingUpdated as the mouse
// moves, then either draggingExited or performDragOperation followed by concludeDragOperation. The
// edit and its undo step come with the conclusion, so a test that stops earlier has changed no
// items for good.
class DragDropTest : public TimeLineTest {
protected:
    // Track 0 as [track row, container layer 1, animation layer 2] with a container over 0..width.
    QMAnimationGroup* containerGroup(double containerWidth)
    {
        // A track starts with its own row and one animation layer. Inserting a container layer at
        // index 1 moves that animation layer to index 2, which is why the behaviors in these tests
        // go on layer 2.
        tracks().addLayerAbove(1, true, 0);
        return add(containerItem(0, 1, 0, containerWidth));
    }
    // A point on a row, x frames in.
    QPointF on(int track, int layer, double atX)
    {
        // The point lies at half the row's height. A row that does not exist fails the
        // expectation, but the test goes on with whatever y and h hold.
        double y = 0;
        double h = 0;
        EXPECT_TRUE(tracks().convertTrack(track, layer, y, h));
        return { atX, y + h / 2 };
    }
    // Runs a push from its start to its end. Positions move only with the clock, so a test must
    // call this before it checks where pushed items come to rest.
    void tickPush()
    {
        for (int i = 0; i < QMTimeLineController::pushSteps; ++i)
            clock.tick();
    }
};

// The expected values are the resting places of the items that start at 200 and 350, here called b
// and c.
struct PushCase {
    const char* name;
    double containerWidth;
    double expectedB;
    double expectedC;
    bool accepted;
};

TEST_F(DragDropTest, ABehaviorPushesTheItemsItOverlapsInEightSteps)
{
    // The new item covers 180 to 305, so b has to move by 105, and c moves by the same amount: 200
    // to 305 and 350 to 455. In the container of 450, c ends at 400 and leaves room for only 50,
    // so they stop at 250 and 400 and the drop is refused.
    const std::vector<PushCase> cases = {
        { "room in the container", 600, 305, 455, true },
        { "the container's end limits the push", 450, 250, 400, false },
    };
    for (const PushCase& c : cases) {
        // The framework has already called SetUp once before the body; calling it again gives each
        // case a fresh timeline, without the items of the case before.
        SetUp();
        containerGroup(c.containerWidth);
        add(behaviorItem(0, 2, 100, 80));
        QMAnimationGroup* b = add(behaviorItem(0, 2, 200, 100));
        QMAnimationGroup* cItem = add(behaviorItem(0, 2, 350, 50));
        const MemoryPasteboard entry = libraryEntry(kSpin, QStringLiteral("Motion"), QStringLiteral("Spin"));

        // Beyond the middle of the item at 100: the provisional item (125 wide) starts at its end.
        EXPECT_EQ(timeline->draggingEntered(entry, on(0, 2, 170)), c.accepted) << c.name;
        ASSERT_NE(timeline->draggedAnimation(), nullptr) << c.name;
        EXPECT_EQ(timeline->draggedAnimation()->frame().x(), 180) << c.name;
        EXPECT_EQ(timeline->dragAllowedMaxX(), c.containerWidth) << c.name;

        // The push runs on the clock, 1 ms per step.
        EXPECT_EQ(x(b), 200) << c.name;
        EXPECT_DOUBLE_EQ(clock.lastInterval(), QMTimeLineController::pushInterval) << c.name;
        clock.tick();
        // One step covers an eighth of the way: 105 / 8 takes b to 213.125 in the first case, 50 /
        // 8 takes it to 206.25 in the second.
        EXPECT_DOUBLE_EQ(x(b), 200 + (c.expectedB - 200) / 8) << c.name;
        tickPush();
        EXPECT_EQ(x(b), c.expectedB) << c.name;
        EXPECT_EQ(x(cItem), c.expectedC) << c.name;
        EXPECT_EQ(clock.timerCount(), 0) << c.name;
        // A refused place still has a provisional item and still pushes as far as there is room;
        // the refusal shows in the return value and in the item not being drawn.
        EXPECT_EQ(timeline->dragDrawDraggedAnimation(), c.accepted) << c.name;
        // Only b and c move. The item at 100 ends at 180, where the new one starts, and stays.
        EXPECT_EQ(timeline->dragMovedItems().size(), 2u) << c.name;
    }
}

TEST_F(DragDropTest, DroppingABehaviorAddsItWhereItWasShownWithOneUndoStep)
{
    containerGroup(600);
    QMAnimationGroup* b = add(behaviorItem(0, 2, 200, 100));
    const MemoryPasteboard entry = libraryEntry(kSpin, QStringLiteral("Motion"), QStringLiteral("Spin"));
    ASSERT_TRUE(timeline->draggingEntered(entry, on(0, 2, 242)));
    // At the item's left half: the new item takes its place.
    EXPECT_EQ(timeline->draggedAnimation()->frame().x(), 200);
    // No tick has run yet, so this drop comes while the push is still under way and must finish
    // correctly all the same.
    ASSERT_TRUE(timeline->performDragOperation(entry, on(0, 2, 242)));
    // Counted after performDragOperation, so the one step expected below is the work of
    // concludeDragOperation alone.
    const int steps = undo.changeCount();
    timeline->concludeDragOperation();

    EXPECT_EQ(undo.changeCount(), steps + 1);
    EXPECT_EQ(undo.undoActionName(), "Add Animation Spin");
    // The container, b and the new item, which is the last in the list.
    ASSERT_EQ(timeline->items().size(), 3u);
    const QMAnimationGroup* added = timeline->items().back().get();
    EXPECT_EQ(added->animationType(), QMItemTypeBehavior);
    EXPECT_EQ(x(added), 200);
    EXPECT_EQ(added->frame().width(), 125);
    // The push shown during the drag and the insertion would each move b by 125; if both counted,
    // it would end at 450.
    EXPECT_EQ(x(b), 325); // by the ripple insertion, not twice
    EXPECT_EQ(timeline->draggedAnimation(), nullptr);
    EXPECT_FALSE(timeline->isPushAnimating());
}

TEST_F(DragDropTest, MovingAlongTheRowAnimatesFromTheOldPushToTheNew)
{
    containerGroup(600);
    QMAnimationGroup* b = add(behaviorItem(0, 2, 200, 100));
    QMAnimationGroup* c = add(behaviorItem(0, 2, 350, 50));
    const MemoryPasteboard entry = libraryEntry(kSpin, QStringLiteral("Motion"), QStringLiteral("Spin"));
    ASSERT_TRUE(timeline->draggingEntered(entry, on(0, 2, 242)));
    tickPush();
    // The new item takes 200 to 325, so both items behind it move by its full width of 125.
    EXPECT_EQ(x(b), 325);
    EXPECT_EQ(x(c), 475);

    // Past the middle of the item at 200: the new item follows it and pushes only the last one.
    ASSERT_TRUE(timeline->draggingUpdated(entry, on(0, 2, 320)));
    // Places are worked out from where the items stood before the drag, not from where the push
    // shows them: b counts as 200 to 300 here, though it is drawn at 325.
    EXPECT_EQ(timeline->draggedAnimation()->frame().x(), 300);
    EXPECT_EQ(timeline->dragMovedItems(), (QMAnimationGroupPointers { c }));
    // The new item now ends at 300 + 125 = 425, which is 75 beyond the start of c at 350.
    EXPECT_EQ(timeline->dragMovedToRight(), 75);
    clock.tick();
    // The new push starts from the positions on screen: b goes from 325 back to 200 and c from 475
    // to 425, so an eighth is 125 / 8 and 50 / 8. Starting from the original places would make the
    // items jump.
    EXPECT_DOUBLE_EQ(x(b), 325 - 125.0 / 8);
    EXPECT_DOUBLE_EQ(x(c), 475 - 50.0 / 8);
    // The same place again changes nothing, not even the push under way.
    ASSERT_TRUE(timeline->draggingUpdated(entry, on(0, 2, 320)));
    EXPECT_DOUBLE_EQ(x(b), 325 - 125.0 / 8);
    tickPush();
    EXPECT_EQ(x(b), 200);
    EXPECT_EQ(x(c), 425);
}

TEST_F(DragDropTest, ContainersPushedAsideTakeTheirItemsAlong)
{
    // Layer 1 becomes the container layer and layer 2 holds the child, which belongs to the
    // container above it because it lies within 200 to 400.
    tracks().addLayerAbove(1, true, 0);
    QMAnimationGroup* pushed = add(containerItem(0, 1, 200, 200));
    QMAnimationGroup* child = add(behaviorItem(0, 2, 250, 50));
    const MemoryPasteboard container = libraryEntry(
        QStringLiteral("QMBehaviorLayer"), QStringLiteral("Layer"), QStringLiteral("Container"));
    // At the container's left half the new one takes its place: 375 frames are pushed.
    ASSERT_TRUE(timeline->draggingEntered(container, on(0, 1, 240)));
    tickPush();
    // Container and child move by the same 375, from 200 to 575 and from 250 to 625, so the child
    // keeps its place 50 frames into its container.
    EXPECT_EQ(x(pushed), 575);
    EXPECT_EQ(x(child), 625);
    ASSERT_TRUE(timeline->performDragOperation(container, on(0, 1, 240)));
    timeline->concludeDragOperation();
    // The drop keeps the place that the push had reached; a second shift by 375 would give 950.
    EXPECT_EQ(x(pushed), 575);
    EXPECT_EQ(timeline->items().size(), 3u);
}

TEST_F(DragDropTest, LeavingReturnsThePushedItems)
{
    containerGroup(600);
    QMAnimationGroup* b = add(behaviorItem(0, 2, 200, 100));
    const MemoryPasteboard entry = libraryEntry(kSpin, QStringLiteral("Motion"), QStringLiteral("Spin"));
    ASSERT_TRUE(timeline->draggingEntered(entry, on(0, 2, 242)));
    tickPush();
    EXPECT_EQ(x(b), 325);
    timeline->draggingExited();
    // The way back is animated too, so the item is at 200 again only after another full run of
    // ticks.
    tickPush();
    EXPECT_EQ(x(b), 200);
    EXPECT_EQ(timeline->draggedAnimation(), nullptr);
    EXPECT_FALSE(timeline->dragDrawDraggedAnimation());
    // The container and b: the provisional item was never among the timeline's items.
    EXPECT_EQ(timeline->items().size(), 2u);
}

TEST_F(DragDropTest, ABehaviorOutsideEveryContainerIsRefused)
{
    containerGroup(150);
    const MemoryPasteboard entry = libraryEntry(kSpin, QStringLiteral("Motion"), QStringLiteral("Spin"));
    // The container ends at 150, so there is none at 300 to take the behavior.
    EXPECT_FALSE(timeline->draggingEntered(entry, on(0, 2, 300)));
    EXPECT_FALSE(timeline->dragDrawDraggedAnimation());
    // A refusal does not end the drag: the next update over the container is accepted, and its
    // range 0 to 150 becomes the allowed one.
    EXPECT_TRUE(timeline->draggingUpdated(entry, on(0, 2, 60)));
    EXPECT_EQ(timeline->dragAllowedMinX(), 0);
    EXPECT_EQ(timeline->dragAllowedMaxX(), 150);
    EXPECT_NE(timeline->dragAllowedLayerItem(), nullptr);
    // Near the container's end the item would pass it.
    EXPECT_FALSE(timeline->draggingUpdated(entry, on(0, 2, 140)));
}

// The layer is a row of track 0 as the test sets it up: 0 the track row, 1 the container layer, 2
// the animation layer.
struct RowCase {
    const char* name;
    MemoryPasteboard payload;
    int layer;
    bool accepted;
};

TEST_F(DragDropTest, EachPayloadGoesOnlyOnItsKindOfRow)
{
    const MemoryPasteboard spin = libraryEntry(kSpin, QStringLiteral("Motion"), QStringLiteral("Spin"));
    const MemoryPasteboard container = libraryEntry(
        QStringLiteral("QMBehaviorLayer"), QStringLiteral("Layer"), QStringLiteral("Container"));
    // Track 0 is a media track, so this behavior is refused there even on an animation layer
    // inside a container.
    const MemoryPasteboard light = libraryEntry(
        QStringLiteral("QMBehaviorLightPosition"), QStringLiteral("Light"), QStringLiteral("Light Position"));
    const MemoryPasteboard album = textPayload(PasteboardTypes::iPhotoAlbum, QStringLiteral("Holidays"));
    const std::vector<RowCase> cases = {
        { "a behavior on an animation layer", spin, 2, true },
        { "a behavior on a container layer", spin, 1, false },
        { "a behavior on the track row", spin, 0, false },
        { "a container on a container layer", container, 1, true },
        { "a container on an animation layer", container, 2, false },
        { "a light animation on a media track", light, 2, false },
        { "an album on the track row", album, 0, true },
        { "an album on an animation layer", album, 2, false },
        { "nothing known", MemoryPasteboard(), 0, false },
    };
    for (const RowCase& c : cases) {
        SetUp();
        tracks().addLayerAbove(1, true, 0);
        // The container lies under the mouse at x 40, so a behavior refused below is refused for
        // its row and not for want of a container.
        add(containerItem(0, 1, 0, 400));
        EXPECT_EQ(timeline->draggingEntered(c.payload, on(0, c.layer, 40)), c.accepted) << c.name;
        EXPECT_EQ(timeline->dragDrawDraggedAnimation(), c.accepted) << c.name;
    }
}

TEST_F(DragDropTest, ALightGoesOnlyWhereItIsNotYetElsewhere)
{
    tracks().addTrack(QMLeftTimeLineView::newTrackDictionary(1, QStringLiteral("Light 1")));
    auto light = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 10, 23));
    // Track 1 now holds light 1. That makes track 0 the wrong place for light 1, while its own
    // track still takes it.
    light->setLightNumber(1);
    light->setTrack(1);
    ASSERT_NE(add(light), nullptr);
    const MemoryPasteboard first = textPayload(PasteboardTypes::light, QStringLiteral("1"));
    EXPECT_FALSE(timeline->draggingEntered(first, on(0, 0, 50)));
    EXPECT_TRUE(timeline->draggingUpdated(first, on(1, 0, 50)));
    timeline->draggingExited();
    // Light 2 is on no track yet, so track 0 accepts it.
    EXPECT_TRUE(
        timeline->draggingEntered(textPayload(PasteboardTypes::light, QStringLiteral("2")), on(0, 0, 50)));
}

TEST_F(DragDropTest, AnAlbumOnATrackRowReplacesItsMediaInOneUndoStep)
{
    add(filesItem(0, { "/a.jpg" }));
    const MemoryPasteboard album = textPayload(PasteboardTypes::iPhotoAlbum, QStringLiteral("Holidays"));
    // A snapshot of the timeline as text, so that one comparison after the undo shows that
    // everything is back.
    const QStringList before = state();
    // Taken before the drag starts, so that a step registered at any stage of the drop would be
    // counted.
    const int steps = undo.changeCount();
    ASSERT_TRUE(timeline->draggingEntered(album, on(0, 0, 300)));
    EXPECT_EQ(timeline->mediaDropHint(), "Replace this track's media with Album Holidays");
    ASSERT_TRUE(timeline->performDragOperation(album, on(0, 0, 300)));
    timeline->concludeDragOperation();

    const QMAnimationGroup* media = timeline->itemForTrackMedia(0);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->animationType(), QMItemTypeIPhotoAlbum);
    EXPECT_EQ(media->iPhotoAlbumName(), "Holidays");
    // The mouse is at 300, but media on a track row takes the whole timeline from 0, wherever it
    // is dropped.
    EXPECT_EQ(x(media), 0);
    EXPECT_EQ(media->frame().width(), timeline->timeLineWidth());
    EXPECT_EQ(timeline->items().size(), 1u);
    // One drop, one step, named by what it did; one undo brings the files back.
    EXPECT_EQ(undo.changeCount(), steps + 1);
    EXPECT_EQ(undo.undoActionName(), "Replace Media with Album Holidays");
    undo.undo();
    EXPECT_EQ(state(), before);
    ASSERT_NE(timeline->itemForTrackMedia(0), nullptr);
    EXPECT_EQ(timeline->itemForTrackMedia(0)->mediaFilenames(), QStringList { "/a.jpg" });
    undo.redo();
    EXPECT_EQ(timeline->itemForTrackMedia(0)->iPhotoAlbumName(), "Holidays");
    EXPECT_EQ(timeline->items().size(), 1u);
}

TEST_F(DragDropTest, LooseFilesOnATrackOfLooseFilesJoinThemOrReplaceThemWithShift)
{
    QStringList ten;
    // The paths run from /photos/1.jpg to /photos/10.jpg, so the /photos/3.jpg dropped in the
    // second case is a duplicate.
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("/photos/%1.jpg").arg(i);
    struct Case {
        const char* name;
        QStringList dropped;
        bool replaceKey;
        QStringList expected;
        // Shown during the drag, it counts the files under the mouse: 3 in the second case, the
        // duplicate included.
        const char* hint;
        // Named after the drop, it counts the files that really joined: 2 in the second case.
        const char* step;
    };
    const Case cases[] = {
        { "one file joins", { "/new.jpg" }, false, ten + QStringList { "/new.jpg" },
            "Add 1 file to the 10 here (hold Shift to replace them)", "Add 1 File" },
        { "those already there are not doubled", { "/photos/3.jpg", "/b.jpg", "/c.jpg" }, false,
            ten + QStringList { "/b.jpg", "/c.jpg" },
            "Add 3 files to the 10 here (hold Shift to replace them)", "Add 2 Files" },
        { "Shift replaces", { "/new.jpg" }, true, { "/new.jpg" },
            "Replace this track's media with 1 File (release Shift to add)", "Replace Media with 1 File" },
    };
    for (const Case& c : cases) {
        SetUp();
        add(filesItem(0, ten));
        const QStringList before = state();
        const int steps = undo.changeCount();
        const MemoryPasteboard files = filesPayload(c.dropped);
        // Stands for the Shift key, and is set before the drag enters so that the first hint
        // already speaks of replacing.
        timeline->setDropReplacesMedia(c.replaceKey);
        ASSERT_TRUE(timeline->draggingEntered(files, on(0, 0, 300))) << c.name;
        EXPECT_EQ(timeline->mediaDropHint(), c.hint) << c.name;
        ASSERT_TRUE(timeline->performDragOperation(files, on(0, 0, 300))) << c.name;
        timeline->concludeDragOperation();
        EXPECT_EQ(timeline->mediaDropHint(), QString()) << "no drag, no hint";

        ASSERT_EQ(timeline->items().size(), 1u) << c.name;
        const QMAnimationGroup* media = timeline->itemForTrackMedia(0);
        ASSERT_NE(media, nullptr) << c.name;
        EXPECT_EQ(media->mediaFilenames(), c.expected) << c.name;
        EXPECT_EQ(media->frame().width(), timeline->timeLineWidth()) << c.name;
        // Joining and replacing alike register a single step, so the one undo below brings back
        // exactly the ten files.
        EXPECT_EQ(undo.changeCount(), steps + 1) << c.name;
        EXPECT_EQ(undo.undoActionName(), c.step) << c.name;
        undo.undo();
        EXPECT_EQ(state(), before) << c.name << ": one undo takes the whole drop back";
        EXPECT_EQ(timeline->itemForTrackMedia(0)->mediaFilenames(), ten) << c.name;
        timeline->setDropReplacesMedia(false);
    }
}

TEST_F(DragDropTest, FilesOnAPlaceholderOrAnEmptyTrackArePutThereUnderTheirOwnName)
{
    auto placeholder = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 10, 23));
    // A transparent dummy fills the track without being media of its own, so the hint speaks of
    // putting files there, not of adding or replacing.
    placeholder->setTransparentDummy();
    placeholder->setTrack(0);
    add(placeholder);
    const MemoryPasteboard files = filesPayload({ "/x.jpg", "/y.jpg" });
    ASSERT_TRUE(timeline->draggingEntered(files, on(0, 0, 300)));
    EXPECT_EQ(timeline->mediaDropHint(), "Put 2 Files on this track");
    const int steps = undo.changeCount();
    ASSERT_TRUE(timeline->performDragOperation(files, on(0, 0, 300)));
    timeline->concludeDragOperation();
    EXPECT_EQ(timeline->itemForTrackMedia(0)->mediaFilenames(), QStringList({ "/x.jpg", "/y.jpg" }));
    EXPECT_EQ(undo.changeCount(), steps + 1);
    // Nothing of the user's was lost, so the step must not be called a replacement.
    EXPECT_FALSE(undo.undoActionName().startsWith("Replace")) << undo.undoActionName().toStdString();
}

TEST_F(DragDropTest, AContainerDroppedOnItsLayerGetsALayerBehavior)
{
    tracks().addLayerAbove(1, true, 0);
    const MemoryPasteboard container = libraryEntry(
        QStringLiteral("QMBehaviorLayer"), QStringLiteral("Layer"), QStringLiteral("Container"));
    ASSERT_TRUE(timeline->draggingEntered(container, on(0, 1, 300)));
    EXPECT_EQ(timeline->draggedAnimation()->frame().width(), QMTimeLineController::containerDragWidth);
    ASSERT_TRUE(timeline->performDragOperation(container, on(0, 1, 300)));
    timeline->concludeDragOperation();
    ASSERT_EQ(timeline->items().size(), 1u);
    const QMAnimationGroup* added = timeline->items().front().get();
    EXPECT_EQ(added->animationType(), QMItemTypeContainer);
    // The container carries a behavior object like any animation does, here of the class named in
    // the library entry.
    ASSERT_NE(added->behavior(), nullptr);
    EXPECT_EQ(added->behavior()->className(), "QMBehaviorLayer");
    // On an empty row the item is centred on the mouse: half of 375 is 187.5, taken as 187 whole
    // frames, so it starts at 113.
    EXPECT_EQ(x(added), 300 - 187);
    EXPECT_EQ(undo.undoActionName(), "Add Container");
}

TEST_F(DragDropTest, AnUnknownBehaviorClassAddsNothing)
{
    add(filesItem(0, { "/a.jpg" }));
    const MemoryPasteboard entry
        = libraryEntry(QStringLiteral("QMNoSuchBehavior"), QStringLiteral("Motion"), QStringLiteral("None"));
    // The class is not looked at during the drag: the drop is accepted twice, and only the
    // conclusion finds nothing to create. It must then leave neither an item nor an undo step.
    ASSERT_TRUE(timeline->draggingEntered(entry, on(0, 1, 100)));
    ASSERT_TRUE(timeline->performDragOperation(entry, on(0, 1, 100)));
    const int steps = undo.changeCount();
    timeline->concludeDragOperation();
    EXPECT_EQ(timeline->items().size(), 1u);
    EXPECT_EQ(undo.changeCount(), steps);
}

// --- The track headers ---

class HeaderDropTest : public DragDropTest {
protected:
    void SetUp() override
    {
        // The header refers to the controller, so it goes before a case starts a new one.
        header.reset();
        DragDropTest::SetUp();
        header = std::make_unique<QMTrackHeaderDrop>(*timeline);
    }
    // Runs a whole drop on the header. False means that the header refused the payload, and then
    // the drop is not concluded. True means only that the drop ran to its end: it may still have
    // added nothing and shown an alert instead, as two tests below expect.
    bool drop(const Pasteboard& payload, const QPointF& point)
    {
        if (!header->draggingEntered(payload, point) || !header->performDragOperation(payload, point))
            return false;
        header->concludeDragOperation();
        return true;
    }
    std::unique_ptr<QMTrackHeaderDrop> header;
};

TEST_F(HeaderDropTest, AContainerOnATrackWithoutContainersTakesInItsLayers)
{
    add(filesItem(0, { "/a.jpg" }));
    // A second animation layer, so the track has layers 1 and 2 and no container yet.
    tracks().addLayerAbove(2, false, 0);
    QMAnimationGroup* first = add(behaviorItem(0, 1, 40, 100));
    QMAnimationGroup* second = add(behaviorItem(0, 2, 300, 100));
    const MemoryPasteboard container = libraryEntry(
        QStringLiteral("QMBehaviorLayer"), QStringLiteral("Layer"), QStringLiteral("Container"));

    const double width = timeline->timeLineWidth();
    ASSERT_TRUE(header->draggingEntered(container, on(0, 0, 80)));
    // The new container layer goes in at index 1 and takes in the 2 layers that follow, wherever
    // on the track row the mouse is.
    EXPECT_EQ(header->dragLayer(), 1);
    EXPECT_EQ(header->dragLayerCount(), 2);
    const QMInsertionMark mark = header->insertionMark(400);
    EXPECT_TRUE(mark.visible);
    EXPECT_EQ(mark.x, 40);
    EXPECT_EQ(mark.y, 22);
    // Because existing layers go into the container, the mark is not a single line: it runs down
    // to y2, 3 short of the track's lower edge.
    EXPECT_TRUE(mark.encloses);
    EXPECT_EQ(mark.y2, tracks().heightOfTrack(0) - 3);

    const int steps = undo.changeCount();
    ASSERT_TRUE(header->performDragOperation(container, on(0, 0, 80)));
    header->concludeDragOperation();
    // Drops on the header register two changes, while those on the timeline's rows register one.
    // The name is that of the container.
    EXPECT_EQ(undo.changeCount(), steps + 2);
    EXPECT_EQ(undo.undoActionName(), "Add Container");
    // The track row, the new container layer and the two animation layers, now at 2 and 3.
    EXPECT_EQ(tracks().numLayersOfTrack(0), 4);
    // Mind the order of the arguments: isShapeLayer and itemInLayer take the layer first and then
    // the track, titleForTrack the track first.
    EXPECT_TRUE(tracks().isShapeLayer(1, 0));
    EXPECT_EQ(tracks().titleForTrack(0, 1), "Container");
    const QMAnimationGroup* added = timeline->itemInLayer(1, 0, 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(x(added), 0);
    EXPECT_EQ(added->frame().width(), width);
    // Both items have moved down a layer with their rows. The container spans the whole timeline,
    // so they belong to it without having moved in time.
    const QMAnimationGroupPointers own = timeline->itemsBelongingToLayerItem(*added);
    EXPECT_EQ(own, (QMAnimationGroupPointers { first, second }));
    EXPECT_FALSE(header->insertionMark(400).visible);
}

// The last two fields have a meaning only for accepted cases; the refused one leaves them 0.
struct HeaderPlaceCase {
    const char* name;
    MemoryPasteboard payload;
    int layer; // the row under the mouse on track 0
    double within; // where in that row, 0 top to 1 bottom
    bool accepted;
    // The index that the new layer would get, which may be one beyond the last row: 6 on the track
    // of six rows.
    int expectedLayer;
    double markX;
};

TEST_F(HeaderDropTest, TheInsertionPlaceFollowsTheMouse)
{
    const MemoryPasteboard spin = libraryEntry(kSpin, QStringLiteral("Motion"), QStringLiteral("Spin"));
    const MemoryPasteboard container = libraryEntry(
        QStringLiteral("QMBehaviorLayer"), QStringLiteral("Layer"), QStringLiteral("Container"));
    const MemoryPasteboard cameraMove = libraryEntry(QStringLiteral("QMBehaviorCameraPosition"),
        QStringLiteral("Camera"), QStringLiteral("Camera Position"));
    // Track 0: [track row, container 1, animation 2, animation 3, container 4, animation 5].
    const std::vector<HeaderPlaceCase> cases = {
        { "behavior, upper half of a layer", spin, 2, 0.2, true, 2, 40 },
        { "behavior, lower half of a layer", spin, 2, 0.8, true, 3, 40 },
        { "behavior over the track row goes after the first container", spin, 0, 0.2, true, 2, 40 },
        { "container, upper half of the second group", container, 4, 0.5, true, 4, 22 },
        { "container, lower half of the second group", container, 5, 0.2, true, 6, 22 },
        { "container, lower half of the first group", container, 3, 0.9, true, 4, 22 },
        { "container over the track row", container, 0, 0.5, true, 1, 22 },
        { "a camera animation needs a camera track", cameraMove, 2, 0.5, false, 0, 0 },
    };
    for (const HeaderPlaceCase& c : cases) {
        SetUp();
        // Each index counts the rows as the insertion before it left them, so the order of these
        // four calls matters.
        tracks().addLayerAbove(1, true, 0);
        tracks().addLayerAbove(3, false, 0);
        tracks().addLayerAbove(4, true, 0);
        tracks().addLayerAbove(5, false, 0);
        ASSERT_EQ(tracks().numLayersOfTrack(0), 6) << c.name;
        double y = 0;
        double h = 0;
        tracks().convertTrack(0, c.layer, y, h);
        const QPointF point(80, y + h * c.within);
        ASSERT_EQ(header->draggingEntered(c.payload, point), c.accepted) << c.name;
        // A refused payload has no insertion place to check.
        if (!c.accepted)
            continue;
        EXPECT_EQ(header->dragTrack(), 0) << c.name;
        EXPECT_EQ(header->dragLayer(), c.expectedLayer) << c.name;
        const QMInsertionMark mark = header->insertionMark(1000);
        EXPECT_EQ(mark.x, c.markX) << c.name;
        // After the last row of all, the mark stays inside the header.
        double top = 0;
        // This happens for layer 6 only: the rows end at 5, so convertTrack returns false. The
        // mark is then expected 3 above the lower end of all tracks, 1 here and 2 below.
        if (!tracks().convertTrack(0, c.expectedLayer, top))
            top = tracks().heightOfAllTrack() - 1;
        EXPECT_EQ(mark.y, top - 2) << c.name;
    }
}

TEST_F(HeaderDropTest, TheHeaderScrollsNearTheEdgesOfWhatIsVisible)
{
    // Seven more tracks make eight, so that the header is taller than the 200 that are visible.
    for (int t = 1; t < 8; ++t)
        tracks().addTrack(QMLeftTimeLineView::newTrackDictionary(t, QStringLiteral("More")));
    timeline->scrollViewSizeHasChanged(QRectF(0, 100, 500, 200));
    // Forgets scrolls made while setting up, so that the list holds only those of the drag.
    display.scrolls.clear();
    const MemoryPasteboard album = textPayload(PasteboardTypes::iPhotoAlbum, QStringLiteral("Holidays"));
    header->draggingEntered(album, QPointF(60, 295));
    ASSERT_FALSE(display.scrolls.empty());
    // What is visible runs from 100 to 300. The mouse at 295 is near the lower edge, and one step
    // scrolls by 4.
    EXPECT_EQ(display.scrolls.back(), QPointF(0, 104));
    // The timeline has followed the first step.
    header->draggingUpdated(album, QPointF(60, 105));
    // Near the upper edge, the step of 4 goes the other way, from 104 back to 100.
    EXPECT_EQ(display.scrolls.back(), QPointF(0, 100));
    // Resting near the bottom, it goes on scrolling with the clock.
    header->draggingUpdated(album, QPointF(60, 295));
    ASSERT_TRUE(header->isAutoscrolling());
    EXPECT_DOUBLE_EQ(clock.lastInterval(), QMTrackHeaderDrop::autoscrollInterval);
    clock.tick();
    // The update at 295 has scrolled to 104 itself, so the first tick brings 108 and the second
    // 112, without the mouse moving.
    EXPECT_EQ(display.scrolls.back(), QPointF(0, 108));
    clock.tick();
    EXPECT_EQ(display.scrolls.back(), QPointF(0, 112));
    const size_t scrolls = display.scrolls.size();
    // Well away from both edges, the mouse stops the timer, and the tick after it adds no scroll.
    header->draggingUpdated(album, QPointF(60, 200));
    EXPECT_FALSE(header->isAutoscrolling());
    clock.tick();
    EXPECT_EQ(display.scrolls.size(), scrolls);
}

TEST_F(HeaderDropTest, ALightMakesItsTrackOnceOnly)
{
    const MemoryPasteboard light = textPayload(PasteboardTypes::light, QStringLiteral("2"));
    // Below the last track, so the new track is added at the end, as track 1.
    const QPointF below(60, tracks().heightOfAllTrack() + 20);
    const int steps = undo.changeCount();
    ASSERT_TRUE(drop(light, below));
    ASSERT_EQ(tracks().numTracks(), 2);
    EXPECT_EQ(tracks().titleForTrack(1, 0), "Light 2");
    EXPECT_EQ(tracks().titleForTrack(1, 1), "Animation Layer");
    // This is the number of the light from the payload, not the index of the track, which is 1.
    EXPECT_EQ(tracks().lightIndexForTrack(1), 2);
    EXPECT_EQ(undo.changeCount(), steps + 2);
    EXPECT_EQ(undo.undoActionName(), "Add Light 2");

    // Light 2 has its track now, so a second drop of it is refused and shows no mark, while light
    // 3 is still welcome in the same drag.
    EXPECT_FALSE(header->draggingEntered(light, below));
    EXPECT_FALSE(header->insertionMark(400).visible);
    EXPECT_TRUE(header->draggingUpdated(textPayload(PasteboardTypes::light, QStringLiteral("3")), below));
}

struct TrackPlaceCase {
    const char* name;
    double yInFirstTrack; // fraction of the first track's height
    // Where the new track ends up. With two tracks in all, the old one is at 1 minus this.
    int expectedIndex;
};

TEST_F(HeaderDropTest, FilesFromTheFileManagerBecomeAMediaTrackWhereTheMouseIs)
{
    const std::vector<TrackPlaceCase> cases = {
        { "upper half of the first track", 0.2, 0 },
        { "lower half of the first track", 0.8, 1 },
    };
    for (const TrackPlaceCase& c : cases) {
        SetUp();
        QMAnimationGroup* old = add(filesItem(0, { "/old.jpg" }));
        // The space in the first name checks that the encoding of the file URL is undone on the
        // way in.
        const MemoryPasteboard files = filesPayload({ "/photos/a b.jpg", "/photos/c.png" });
        ASSERT_TRUE(drop(files, QPointF(60, tracks().heightOfTrack(0) * c.yInFirstTrack))) << c.name;
        ASSERT_EQ(tracks().numTracks(), 2) << c.name;
        // The number in the title counts the tracks and does not follow the position: it is 2 even
        // when the new track comes first.
        EXPECT_EQ(tracks().titleForTrack(c.expectedIndex, 0), "Media Track 2") << c.name;
        const QMAnimationGroup* media = timeline->itemForTrackMedia(c.expectedIndex);
        ASSERT_NE(media, nullptr) << c.name;
        EXPECT_EQ(media->animationType(), QMItemTypeFiles) << c.name;
        EXPECT_EQ(media->mediaFilenames(), QStringList({ "/photos/a b.jpg", "/photos/c.png" })) << c.name;
        EXPECT_EQ(old->track(), 1 - c.expectedIndex) << c.name;
    }
}

TEST_F(HeaderDropTest, TooManyFilesAddNothingOnEitherTarget)
{
    // One fewer than the files dropped, so that both targets have to turn them down.
    pools.maxFiles = 2;
    const MemoryPasteboard files = filesPayload({ "/p/1.jpg", "/p/2.jpg", "/p/3.jpg" });
    const QStringList before = state();
    const int steps = undo.changeCount();

    // The header accepts the drag and runs the drop to its end; the limit shows only in the alert
    // and in nothing being added.
    EXPECT_TRUE(drop(files, QPointF(60, 5)));
    ASSERT_TRUE(timeline->draggingEntered(files, on(0, 0, 100)));
    ASSERT_TRUE(timeline->performDragOperation(files, on(0, 0, 100)));
    timeline->concludeDragOperation();

    // One check and one alert for each drop, the first on the header and the second on the track
    // row.
    EXPECT_EQ(pools.fileCountChecks, 2);
    ASSERT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(alerts.alerts()[0].title, "Import Media");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(undo.changeCount(), steps);
    EXPECT_EQ(timeline->draggedAnimation(), nullptr);
}

TEST_F(HeaderDropTest, ABehaviorNeedsAContainerAtThePlayhead)
{
    tracks().addLayerAbove(1, true, 0);
    add(containerItem(0, 1, 100, 200));
    const MemoryPasteboard entry = libraryEntry(kSpin, QStringLiteral("Motion"), QStringLiteral("Spin"));
    // The lower half of the animation layer: the new layer goes after it, in the container's group.
    double y = 0;
    double h = 0;
    tracks().convertTrack(0, 2, y, h);
    // Four above the row's lower edge, which is well inside its lower half.
    const QPointF lowerHalf(80, y + h - 4);

    // The container runs from 100 to 300, so at 50 the playhead is outside it. The drop has no
    // place for the behavior, and the new layer must not be left behind either.
    timeline->setPlayhead(50);
    const QStringList before = state();
    ASSERT_TRUE(drop(entry, lowerHalf));
    ASSERT_NE(alerts.lastAlert(), nullptr);
    EXPECT_EQ(alerts.lastAlert()->title, "No Container for new Animation");
    EXPECT_EQ(state(), before);

    timeline->setPlayhead(250);
    const int steps = undo.changeCount();
    ASSERT_TRUE(drop(entry, lowerHalf));
    EXPECT_EQ(undo.changeCount(), steps + 2);
    EXPECT_EQ(tracks().numLayersOfTrack(0), 4);
    EXPECT_EQ(tracks().titleForTrack(0, 3), "Animation Layer");
    // Frame 200 lies within the new item, which covers 175 to 300.
    const QMAnimationGroup* added = timeline->itemInLayer(3, 0, 200);
    ASSERT_NE(added, nullptr);
    // Starting at the playhead it would run from 250 to 375, so it is moved back until it ends
    // with the container at 300.
    EXPECT_EQ(x(added), 300 - 125); // kept inside the container
    EXPECT_EQ(added->frame().width(), 125);
}

struct UriCase {
    const char* name;
    QByteArray list;
    QStringList expected;
};

TEST(DragPayload, UriListsGiveTheirLocalFiles)
{
    // The lists also vary in their line ends: CR LF, a bare LF and none at all. Comment lines
    // begin with #, and %20 comes back as a space.
    const std::vector<UriCase> cases = {
        { "two files", "file:///a/b.jpg\r\nfile:///c/d%20e.png\r\n", { "/a/b.jpg", "/c/d e.png" } },
        { "comments and remote links left out",
            "# from a browser\r\nhttp://example.org/x.jpg\r\nfile:///x.tif\n", { "/x.tif" } },
        { "nothing local", "https://example.org/y.jpg", {} },
    };
    for (const UriCase& c : cases)
        EXPECT_EQ(QMDragPayload::localFilesOfUriList(c.list), c.expected) << c.name;
}

TEST(DragPayload, TheFirstKnownTypeDecides)
{
    // The demo type is set first and so is listed first by the pasteboard, yet the camera wins:
    // the order that counts is the reader's own.
    MemoryPasteboard both = textPayload(PasteboardTypes::demo, QStringLiteral("32"));
    both.setData(PasteboardTypes::camera, PasteboardTypes::encodeText(QStringLiteral("Dummy")));
    EXPECT_EQ(QMDragPayload::read(both).dragType, QMDragKind::Camera);
    const QMDragPayload demos = QMDragPayload::read(textPayload(PasteboardTypes::demo, QStringLiteral("32")));
    EXPECT_EQ(demos.dragType, QMDragKind::Demos);
    EXPECT_EQ(demos.numDemos, 32);
    // A known type is not enough: a light numbered 5 gives no drag at all, while 1, 2 and 3 are
    // accepted in the tests above.
    EXPECT_EQ(QMDragPayload::read(textPayload(PasteboardTypes::light, QStringLiteral("5"))).dragType,
        QMDragKind::None);
}
