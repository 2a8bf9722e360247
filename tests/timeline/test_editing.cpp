// Adding and deleting items with undo, ripple insertion, containers, renumbering on track and
// layer changes, locking, the context menu, option edits and the timeline width.
#include "test_editing_fixture.h"

namespace {

// One row of the ripple table: what lies on layer 1 beforehand, what is inserted, and where the
// old items must end up.
struct RippleCase {
    const char* name;
    std::vector<std::pair<double, double>> row; // x, width of the items already on the layer
    double newX;
    double newWidth;
    std::vector<double> expectedX; // the row items' x afterwards, in the same order
};

} // namespace

TEST_F(TimeLineTest, RippleInsertionMovesTheRowJustEnough)
{
    // The first item that is in the way moves to the new item's end, and those after it move by
    // the same distance. Inserting 50 wide at 100 pushes the item at 80 to 150, a shift of 70, so
    // the one at 200 goes to 270. Touching is no overlap: 80 plus 50 ends at 130, where a new item
    // may start. In the last case the new item ends at 210, so the item at 200 moves by 10.
    const std::vector<RippleCase> cases = {
        { "overlapping an item", { { 80, 50 }, { 200, 50 } }, 100, 50, { 150, 270 } },
        { "after every item", { { 80, 50 }, { 200, 50 } }, 300, 20, { 80, 200 } },
        { "right after an item's end", { { 80, 50 }, { 200, 50 } }, 130, 20, { 80, 200 } },
        { "just reaching the next item", { { 200, 50 } }, 190, 20, { 210 } },
    };
    for (const RippleCase& c : cases) {
        // The fixture is set up again for each case, as the expected positions allow for no items
        // left from the one before.
        SetUp();
        std::vector<QMAnimationGroup*> row;
        for (const auto& [rx, rw] : c.row)
            row.push_back(add(behaviorItem(0, 1, rx, rw)));
        // An item on layer 0 of the same track shows that the ripple stays within the layer
        // inserted into.
        QMAnimationGroup* otherLayer0 = add(filesItem(0, { "/a.jpg" }));
        QMAnimationGroup* added = add(behaviorItem(0, 1, c.newX, c.newWidth));
        ASSERT_NE(added, nullptr) << c.name;
        EXPECT_EQ(x(added), c.newX) << c.name;
        for (size_t i = 0; i < row.size(); ++i)
            EXPECT_EQ(x(row[i]), c.expectedX[i]) << c.name << " item " << i;
        EXPECT_EQ(x(otherLayer0), 0) << c.name;
        EXPECT_EQ(added->frame().y(), 24) << c.name; // the row below the track's own row
    }
}

// The shift made by the insertion outlives the undo: the older items stay at 150 and 270 instead
// of going back to 80 and 200. The gap from 100 to 150 is then still free, so redo puts the item
// back without pushing anything further.
TEST_F(TimeLineTest, UndoingAnAdditionRemovesOnlyTheItem)
{
    QMAnimationGroup* first = add(behaviorItem(0, 1, 80, 50));
    QMAnimationGroup* second = add(behaviorItem(0, 1, 200, 50));
    // Counted after the first two additions, so that only the third is measured.
    const int count = undo.changeCount();
    add(behaviorItem(0, 1, 100, 50));
    EXPECT_EQ(undo.changeCount(), count + 1);
    EXPECT_EQ(undo.undoActionName(), "Add Animation Spin");
    const QStringList after = state();

    undo.undo();
    ASSERT_EQ(timeline->items().size(), 2u);
    EXPECT_EQ(x(first), 150);
    EXPECT_EQ(x(second), 270);
    undo.redo();
    EXPECT_EQ(state(), after);
}

TEST_F(TimeLineTest, EachKindAddsAndDeletesWithItsActionName)
{
    // The item is made by a function, not stored in the table, so that it is built only after the
    // fixture has been set up for its case.
    struct Case {
        std::function<std::shared_ptr<QMAnimationGroup>()> make;
        QString added;
        QString deleted;
    };
    const std::vector<Case> cases = {
        { [] { return behaviorItem(0, 1, 10, 40); }, "Add Animation Spin", "Delete Animation Spin" },
        { [] { return filesItem(0, { "/a.jpg" }); }, "Add Files", "Delete Files" },
        { [] {
             auto item = filesItem(0, {});
             item->setIPhotoAlbumName("Holiday");
             return item;
         },
            "Add Album Holiday", "Delete Album Holiday" },
        { [] {
             auto item = filesItem(0, {});
             item->setMediaDemos(8);
             return item;
         },
            "Add Demos", "Delete Demos" },
        { [] {
             auto item = filesItem(0, {});
             item->setLightNumber(2);
             return item;
         },
            "Add Light 2", "Delete Light 2" },
        { [] {
             auto item = filesItem(0, {});
             item->setCamera();
             return item;
         },
            "Add Camera", "Delete Camera" },
        { [] {
             auto item = filesItem(0, {});
             item->setTransparentDummy();
             return item;
         },
            "Add Animation", "Delete Animation" },
    };
    for (const Case& c : cases) {
        SetUp();
        auto item = c.make();
        expectOneUndoStep(c.added, [&] { ASSERT_NE(add(item), nullptr); });
        // Items on layer 0 span the whole timeline, whatever width they were made with; the
        // behavior on layer 1 keeps its own.
        if (item->layer() == 0) {
            EXPECT_EQ(item->frame().width(), timeline->timeLineWidth()) << c.added.toStdString();
        }
        expectOneUndoStep(c.deleted, [&] { timeline->deleteAnimation(item.get()); });
        // The local shared pointer keeps the item alive after its deletion, so its address cannot
        // have passed to another object when it is looked up.
        EXPECT_FALSE(timeline->containsItem(item.get()));
    }
}

// Both steps count on the container being the last item in the list, since the pointer returned by
// add is not kept.
TEST_F(TimeLineTest, AddingAndDeletingAContainer)
{
    tracks().addLayerAbove(1, true, 0); // layers: track row, container, animation layer
    expectOneUndoStep("Add Container", [&] { add(containerItem(0, 1, 0, 100)); });
    EXPECT_EQ(timeline->items().back()->frame().height(), 23);
    expectOneUndoStep("Delete Container", [&] { timeline->deleteAnimation(timeline->items().back().get()); });
}

TEST_F(TimeLineTest, MediaThatCannotBeLoadedLeavesTheTimelineAsItWas)
{
    add(filesItem(0, { "/a.jpg" }));
    // Set only after the first item is in, so just the album fails to load.
    pools.albumFails = true;
    const QStringList before = state();
    const int count = undo.changeCount();

    auto album = filesItem(0, {});
    album->setIPhotoAlbumName("Gone");
    EXPECT_EQ(add(album), nullptr);

    EXPECT_EQ(state(), before); // the ripple insertion is taken back too
    // A failed addition must leave neither an item nor an undo step behind; the alert is its only
    // trace. The message counts tracks from 1, so index 0 reads as track 1.
    EXPECT_EQ(undo.changeCount(), count);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, "Error Importing iPhoto Album");
    EXPECT_EQ(alerts.lastAlert()->message,
        "The selected iPhoto Album 'Gone' could not be imported. There won't be any media for track 1.");
}

// A container that still holds an animation refuses deletion with an alert and changes neither the
// items nor the undo count. Once the child is gone the same call succeeds, and the number of
// alerts stays at one.
TEST_F(TimeLineTest, ContainerWithAnimationsIsNotDeletedUntilItsChildIs)
{
    tracks().addLayerAbove(1, true, 0);
    QMAnimationGroup* container = add(containerItem(0, 1, 0, 100));
    QMAnimationGroup* child = add(behaviorItem(0, 2, 50, 100)); // centre 100: the container's end
    const QStringList start = state();
    const int count = undo.changeCount();

    timeline->deleteAnimation(container);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, "Container can't be deleted");
    EXPECT_EQ(alerts.lastAlert()->message,
        "The container contains other animations and can't be deleted. Delete "
        "it's animations first, then the container itself.");
    EXPECT_EQ(alerts.lastAlert()->buttons, QStringList { "Cancel" });
    EXPECT_EQ(state(), start);
    EXPECT_EQ(undo.changeCount(), count);

    timeline->deleteAnimation(child);
    timeline->deleteAnimation(container);
    EXPECT_TRUE(timeline->items().empty());
    EXPECT_EQ(alerts.alerts().size(), 1u);

    // Two deletions took place, so two undos are needed: the first brings back the container, the
    // second its child.
    undo.undo();
    undo.undo();
    EXPECT_EQ(state(), start);
}

// Snapshots of a track are valid only up to the first frame whose content changed. A plain
// insertion at 100 leaves 90 as the last one. In the ripple case the item at 80 is pushed to 150,
// so the change begins at its old position and 70 is the last.
TEST_F(TimeLineTest, AddingDropsTheTrackSnapshotsFromWhereTheAnimationChanged)
{
    struct Case {
        const char* name;
        double existingX; // an item on the row, or negative for none
        int expectedLastSnapshot;
    };
    const std::vector<Case> cases = {
        { "plain insertion at 100", -1, 90 },
        { "ripple moves an item from 80", 80, 70 },
    };
    for (const Case& c : cases) {
        SetUp();
        add(filesItem(0, { "/a.jpg" }));
        if (c.existingX >= 0)
            add(behaviorItem(0, 1, c.existingX, 50));
        // Playing to 150 and then going back to 50 leaves the later snapshots in place, which
        // gives the insertion something to drop.
        timeline->setPlayhead(150);
        timeline->setPlayhead(50);
        ASSERT_EQ(tracks().lastOpenGLCacheTimeForTrack(0, 1000), 150) << c.name;

        add(behaviorItem(0, 1, 100, 50));
        EXPECT_EQ(tracks().lastOpenGLCacheTimeForTrack(0, 1000), c.expectedLastSnapshot) << c.name;
    }
}

// Follows three items through a chain of structural changes, each step starting from the numbers
// the previous one left. The order of the calls therefore matters to every expectation below.
TEST_F(TimeLineTest, TrackAndLayerChangesRenumberTheItems)
{
    tracks().addTrackAboveTrack(1, 3, 0, 7, { "Media Track 2", "Animation Layer", "Animation Layer" });
    QMAnimationGroup* onTrack0 = add(behaviorItem(0, 1, 10, 20));
    QMAnimationGroup* onLayer1 = add(behaviorItem(1, 1, 10, 20));
    QMAnimationGroup* onLayer2 = add(behaviorItem(1, 2, 10, 20));
    timeline->selectItem(onLayer1);

    // A new track at index 0 pushes both existing ones down by one, so 0 becomes 1 and 1 becomes
    // 2.
    tracks().addTrackAboveTrack(0, 2, 0, 3, { "Media Track 3", "Animation Layer" });
    EXPECT_EQ(onTrack0->track(), 1);
    EXPECT_EQ(onLayer1->track(), 2);
    EXPECT_EQ(onTrack0->frame().y(), 56 + 24); // below the new track, on its layer 1
    EXPECT_EQ(timeline->bounds().height(), tracks().heightOfAllTrack());

    // Only track 2 gains a layer: its items go from layers 1 and 2 to 2 and 3, while the item on
    // track 1 stays on layer 1.
    tracks().addLayerAbove(1, false, 2);
    EXPECT_EQ(onLayer1->layer(), 2);
    EXPECT_EQ(onLayer2->layer(), 3);
    EXPECT_EQ(onTrack0->layer(), 1);

    // The items on the layer go with it, and a selection among them must be cleared. The item on
    // layer 3 moves up to 2.
    tracks().deleteLayer(2, 2); // the layer that holds the selected item
    EXPECT_FALSE(timeline->containsItem(onLayer1));
    EXPECT_EQ(timeline->selectedItem(), nullptr);
    EXPECT_EQ(onLayer2->layer(), 2);
    double y = 0;
    // The expected position is written into y by the track view itself, so the check holds
    // whatever the row heights are.
    tracks().convertTrack(2, 2, y);
    EXPECT_EQ(onLayer2->frame().y(), y);

    // The track removed is the empty one added above, so no item is lost and the others return to
    // tracks 0 and 1. Deleting track 1 afterwards takes its item along.
    tracks().deleteTrackAtIndex(0);
    EXPECT_EQ(onTrack0->track(), 0);
    EXPECT_EQ(onLayer2->track(), 1);
    tracks().deleteTrackAtIndex(1);
    ASSERT_EQ(timeline->items().size(), 1u);
    EXPECT_EQ(timeline->items().front().get(), onTrack0);
}

TEST_F(TimeLineTest, LockingFromTheContextMenu)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 10, 40));
    // The lock action needs an item picked by an earlier menu, and none has been opened yet. The
    // point at 300 lies past the item, which covers 10 to 50, so it brings up no menu either.
    EXPECT_FALSE(timeline->validateMenuItem(QMTimeLineAction::ContextMenuLockAnimationGroup));
    EXPECT_FALSE(timeline->menuForEvent(QPointF(300, 30)).has_value());

    const auto menu = timeline->menuForEvent(QPointF(20, 30));
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->title, "Timeline");
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].title, "Lock");
    // Opening the menu remembers the item under the pointer; the lock and unlock actions take no
    // argument and work on that one.
    EXPECT_EQ(timeline->contextAnimationGroup(), item);
    EXPECT_TRUE(timeline->validateMenuItem(QMTimeLineAction::ContextMenuLockAnimationGroup));

    expectOneUndoStep("Lock Behavior Spin", [&] { timeline->contextMenuLockAnimationGroup(); });
    EXPECT_TRUE(item->isLocked());
    // The menu offers one entry that depends on the item's state, so it has to be opened again to
    // see the change.
    EXPECT_EQ(timeline->menuForEvent(QPointF(20, 30))->items[0].title, "Unlock");
    expectOneUndoStep("Unlock Behavior Spin", [&] { timeline->contextMenuUnlockAnimationGroup(); });
    EXPECT_FALSE(item->isLocked());
}

TEST_F(TimeLineTest, TheTopmostItemIsHit)
{
    QMAnimationGroup* lower = add(behaviorItem(0, 1, 10, 40));
    auto upper = behaviorItem(0, 1, 20, 40);
    timeline->addTimeLineItem(upper); // raw insertion: moves the first item aside
    upper->setFrame(QRectF(10, 24, 40, 31));
    EXPECT_EQ(timeline->itemAtPoint(QPointF(30, 30)), upper.get());
    EXPECT_NE(timeline->itemAtPoint(QPointF(30, 30)), lower);
}

// Everything between start and end of editing becomes a single undo step. The strength goes from 1
// through 4 to 5, and undo returns straight to 1, not to 4.
TEST_F(TimeLineTest, OptionEditIsOneUndoStep)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 10, 40));
    add(filesItem(0, { "/a.jpg" }));
    timeline->selectItem(item);
    auto* behavior = static_cast<EditTestBehavior*>(item->behavior());
    // Frame 45 lies within the item, which covers 10 to 50, so the behavior acts on the picture
    // shown.
    timeline->setPlayhead(45);
    ASSERT_EQ(tracks().lastOpenGLCacheTimeForTrack(0, 1000), 45);

    expectOneUndoStep("Change Options for Spin", [&] {
        timeline->animationDidStartEditing(item);
        behavior->strength = 4;
        timeline->behaviorOptionsDidChange({ QStringLiteral("QMBehaviorOptionsDidChange"), behavior, {} });
        EXPECT_TRUE(timeline->animationDidChangeDuringEditing());
        // The value 4 reaches the display while editing is still under way, without waiting for
        // the end.
        EXPECT_EQ(display.lastIndicator.x, 4);
        behavior->strength = 5;
        timeline->behaviorOptionsDidChange({ QStringLiteral("QMBehaviorOptionsDidChange"), behavior, {} });
        timeline->animationDidEndEditing(item);
    });
    EXPECT_FALSE(timeline->animationDidChangeDuringEditing());
    EXPECT_EQ(behavior->strength, 5);

    undo.undo();
    EXPECT_EQ(behavior->strength, 1);
    EXPECT_EQ(timeline->selectedItem(), item);
    undo.redo();
    EXPECT_EQ(behavior->strength, 5);
}

// A notification from a behavior that belongs to no item on the timeline must not count as a
// change, so ending the edit adds no undo step.
TEST_F(TimeLineTest, OptionEditsThatChangeNothingLeaveNoUndoStep)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 10, 40));
    EditTestBehavior stranger(kSpin, 201, "Stranger");
    const int count = undo.changeCount();

    timeline->animationDidStartEditing(item);
    timeline->behaviorOptionsDidChange({ QStringLiteral("QMBehaviorOptionsDidChange"), &stranger, {} });
    EXPECT_FALSE(timeline->animationDidChangeDuringEditing());
    timeline->animationDidEndEditing(item);
    EXPECT_EQ(undo.changeCount(), count);
}

// Snapshots reach to 150 before the change. The item begins at 30, so those from there on are
// dropped and 20 is the last one left.
TEST_F(TimeLineTest, OptionChangeDropsSnapshotsFromTheItem)
{
    add(filesItem(0, { "/a.jpg" }));
    QMAnimationGroup* item = add(behaviorItem(0, 1, 30, 40));
    timeline->selectItem(item);
    timeline->setPlayhead(150);
    timeline->setPlayhead(20);
    timeline->behaviorOptionsDidChange(
        { QStringLiteral("QMBehaviorOptionsDidChange"), item->behavior(), {} });
    EXPECT_EQ(tracks().lastOpenGLCacheTimeForTrack(0, 1000), 20);
}

// The width is the larger of the visible width and the furthest end plus a margin of 64, where the
// end comes from the items or the mark out.
TEST_F(TimeLineTest, TimelineWidthFollowsItemsMarkOutAndTheVisibleWidth)
{
    timeline->scrollViewSizeHasChanged(QRectF(0, 0, 40, 200));
    EXPECT_EQ(timeline->timeLineWidth(), 65);
    timeline->scrollViewSizeHasChanged(QRectF(0, 0, 500, 200));
    EXPECT_EQ(timeline->timeLineWidth(), 500);

    QMAnimationGroup* media = add(filesItem(0, { "/a.jpg" }));
    EXPECT_EQ(timeline->timeLineWidth(), 500); // media items follow the width, never set it
    QMAnimationGroup* item = add(behaviorItem(0, 1, 900, 100.7));
    // The item ends at 1000.7; with the margin that makes 1064.7, and the fraction is dropped. The
    // media item is stretched to the same width.
    EXPECT_EQ(timeline->timeLineWidth(), 1064);
    EXPECT_EQ(media->frame().width(), 1064);

    // With the mark out at 1050 the timeline stays wide after the item that had widened it is
    // deleted.
    timeline->setPlayhead(1050);
    timeline->setMarkOutAtPlayhead();
    timeline->deleteAnimation(item);
    timeline->scrollViewSizeHasChanged(QRectF(0, 0, 500, 200));
    EXPECT_EQ(timeline->timeLineWidth(), 1050 + 64);
}

// Each item offers a 5 wide strip at its left end and a 4 wide one at its right, so the first,
// from 10 to 50, gives 10 to 15 and 46 to 50. The second starts at 498 with the visible part
// ending at 500: its left strip is cut to 2 and its right one falls outside, which makes three in
// all.
TEST_F(TimeLineTest, CursorRectsAtBothEndsOfEachItemWithinTheVisiblePart)
{
    add(behaviorItem(0, 1, 10, 40));
    add(behaviorItem(0, 1, 498, 40)); // runs past the visible part
    const std::vector<QMCursorRect> rects = timeline->resetCursorRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].rect, QRectF(10, 24, 5, 31));
    EXPECT_EQ(rects[0].cursor, QMCursorKind::ResizeLeft);
    EXPECT_EQ(rects[1].rect, QRectF(46, 24, 4, 31));
    EXPECT_EQ(rects[1].cursor, QMCursorKind::ResizeRight);
    EXPECT_EQ(rects[2].rect, QRectF(498, 24, 2, 31));

    timeline->flagsChanged(true);
    EXPECT_TRUE(timeline->resetCursorRects().empty());
}

// The question is put for 50 frames from 100 on layer 1, so frames 100 to 149 count. An item may
// touch either edge, but sharing one frame is enough to make the range occupied: 149 with width 12
// shares frame 149, and 90 with width 11 shares frame 100.
TEST_F(TimeLineTest, IsEmptyAtTimeCases)
{
    struct Case {
        const char* name;
        double itemX;
        double itemWidth;
        int itemLayer;
        bool empty;
    };
    const std::vector<Case> cases = {
        { "item 50-99 ends at the start", 50, 50, 1, true },
        { "item 150-199 starts at the end", 150, 50, 1, true },
        { "item 149-160 reaches in", 149, 12, 1, false },
        { "item 90-100 reaches past the start", 90, 11, 1, false },
        { "item inside", 110, 10, 1, false },
        { "overlap on another layer", 110, 10, 2, true },
    };
    // Adds a layer to the track for the case that places its item on layer 2.
    tracks().addLayerAbove(2, false, 0);
    for (const Case& c : cases) {
        auto item = behaviorItem(0, c.itemLayer, c.itemX, c.itemWidth);
        timeline->addTimeLineItem(item);
        EXPECT_EQ(timeline->isEmptyAtTime(100, 50, 0, 1), c.empty) << c.name;
        // The fixture is not set up again in this loop, so each item has to be taken out before
        // the next case.
        timeline->deleteTimeLineItem(item.get());
    }
}
