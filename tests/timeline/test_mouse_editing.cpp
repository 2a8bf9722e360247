// Mouse editing on the timeline: selection, moving and resizing items, seize points, snapping,
// slow motion, autoscrolling, container ranges, collisions and the undo steps of a drag.
#include "test_editing_fixture.h"

namespace {

// The flags are filled by position: shift, option, command. The tests' comments speak of option as
// Alt and of command as Ctrl. Option turns snapping off and makes a grab at an item's end a move,
// so tests that look at something else pass it to keep snapping out of the result.
constexpr QMMouseModifiers none {};
constexpr QMMouseModifiers shift { true, false, false };
constexpr QMMouseModifiers option { false, true, false };
constexpr QMMouseModifiers command { false, false, true };

} // namespace

// Plays whole mouse gestures against the timeline and checks item frames, drag mode, selection and
// undo steps. Positions are in timeline coordinates, where one unit of x is one frame, so expected
// places can be worked out by adding the drag distance to the item's start. A gesture is a press,
// moves and a release, in that order; tests that must look at the state halfway send the three
// calls themselves instead of using drag().
class MouseEditingTest : public TimeLineTest {
protected:
    // Tests with a table of cases call this again at the top of each round, so that items and undo
    // steps of one case cannot reach the next.
    void SetUp() override
    {
        TimeLineTest::SetUp();
        // Edges snap to the playhead, so one left near the items would shift the expected
        // positions. The third argument keeps the visible part from scrolling along.
        timeline->setPlayhead(450, false, true); // far from the items unless a test moves it
    }

    // Press at `from`, drag in `steps` equal moves to `to`, release.
    void drag(QPointF from, QPointF to, QMMouseModifiers modifiers = none, int steps = 3)
    {
        timeline->mouseDown(from, modifiers);
        // The last round has i == steps and lands on `to` itself; a 60 frame drag in three steps
        // passes 20, 40 and 60. The cast to double matters, as i / steps in integers would be 0
        // until the last step.
        for (int i = 1; i <= steps; ++i)
            timeline->mouseDragged(from + (to - from) * (double(i) / steps), modifiers);
        // The release carries no position, so the last move alone decides where the item ends up.
        timeline->mouseUp();
    }
    static double centreY(const QMAnimationGroup* item) { return item->frame().center().y(); }
    // Reads the item's frame at the time of the call. Both ends of a drag() are computed before
    // the press, so the path does not shift while the item moves.
    static QPointF at(const QMAnimationGroup* item, double dx)
    {
        return { item->frame().x() + dx, centreY(item) };
    }
};

TEST_F(MouseEditingTest, AClickSelectsTheTopmostItemAndCommitsNothing)
{
    QMAnimationGroup* lower = add(behaviorItem(0, 1, 100, 60));
    // Placed by hand over the first: the list order decides which is on top.
    QMAnimationGroup* upper = add(behaviorItem(0, 1, 300, 60));
    // Setting the frame directly goes past the collision handling of a drag, which would never
    // leave two items of one layer on top of each other.
    upper->setFrame(lower->frame());
    // Taken after the items are in place, so that only what the mouse does is compared.
    const int count = undo.changeCount();

    EXPECT_TRUE(timeline->mouseDown(at(lower, 30), none));
    EXPECT_EQ(timeline->selectedItem(), upper);
    EXPECT_EQ(timeline->selectedTrack(), -1);
    timeline->mouseUp();
    EXPECT_EQ(undo.changeCount(), count);
    EXPECT_EQ(x(upper), 100);

    // Empty space selects the row.
    EXPECT_FALSE(timeline->mouseDown(QPointF(400, centreY(lower)), none));
    // Item and row selection exclude each other: a hit on an item sets the track to -1, and a hit
    // on empty space clears the item.
    EXPECT_EQ(timeline->selectedItem(), nullptr);
    EXPECT_EQ(timeline->selectedTrack(), 0);
    EXPECT_EQ(timeline->selectedLayer(), 1);
    timeline->mouseUp();
    EXPECT_EQ(undo.changeCount(), count);
}

TEST_F(MouseEditingTest, ALockedItemIsSelectedButNotDragged)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 60));
    timeline->lockAnimationGroup(item);
    const int count = undo.changeCount();
    // The grab is in the middle of the item, where an unlocked one would move by 60 to 160.
    drag(at(item, 30), at(item, 90));
    EXPECT_EQ(timeline->selectedItem(), item);
    EXPECT_EQ(x(item), 100);
    EXPECT_EQ(undo.changeCount(), count);
}

namespace {

// One grab position with the outcome of the same 40 frame drag. Both x and width are listed
// because a resize from the left changes the two together, while a move or a resize from the right
// changes just one.
struct ZoneCase {
    const char* name;
    double grabAt; // from the item's x
    QMMouseModifiers modifiers;
    QMDragMode mode;
    double expectedX;
    double expectedWidth;
    const char* actionName;
};

} // namespace

// The ends of an item resize it and the rest moves it, unless option is held. Dragging the left
// end by 40 keeps the right end at 200, so x becomes 140 and the width 60; dragging the right end
// keeps x and gives 140 frames.
TEST_F(MouseEditingTest, TheGrabbedZoneDecidesWhatADragDoes)
{
    // A 100-frame item at 100 dragged 40 frames right.
    const std::vector<ZoneCase> cases = {
        { "3 inside the left end", 3, none, QMDragMode::LeftEnd, 140, 60, "Resize Animation Spin" },
        { "left end with Alt", 3, option, QMDragMode::Move, 140, 100, "Move Animation Spin" },
        { "middle", 50, none, QMDragMode::Move, 140, 100, "Move Animation Spin" },
        { "3 inside the right end", 97, none, QMDragMode::RightEnd, 100, 140, "Resize Animation Spin" },
        { "right end with Alt", 97, option, QMDragMode::Move, 140, 100, "Move Animation Spin" },
    };
    for (const ZoneCase& c : cases) {
        SetUp();
        QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 100));
        const QPointF from = at(item, c.grabAt);
        expectOneUndoStep(c.actionName, [&] {
            timeline->mouseDown(from, c.modifiers);
            EXPECT_EQ(timeline->dragMode(), c.mode) << c.name;
            // Moves give a position, not a distance to add up: after 20 and then 40 the item has
            // moved 40, not 60.
            timeline->mouseDragged(from + QPointF(20, 0), c.modifiers);
            EXPECT_EQ(item->additionalDisplays(), 1) << c.name; // "Start=…", "Length=…"
            timeline->mouseDragged(from + QPointF(40, 0), c.modifiers);
            timeline->mouseUp();
            // The extra displays shown during the drag have to be taken back on release, or the
            // item would keep its drag text.
            EXPECT_EQ(item->additionalDisplays(), 0) << c.name;
            EXPECT_EQ(x(item), c.expectedX) << c.name;
            EXPECT_EQ(item->frame().width(), c.expectedWidth) << c.name;
        });
    }
}

// Shrinks a 200 frame item, 100 .. 300, by 190 from either end. A behavior is left with the 10
// frames asked for, but a container stops at 125. The end that is not dragged stays put: from the
// left, the container's start stops at 300 - 125 = 175.
TEST_F(MouseEditingTest, MinimumWidths)
{
    struct Case {
        const char* name;
        bool container;
        double grabAt;
        double dragBy;
        double expectedX;
        double expectedWidth;
    };
    const std::vector<Case> cases = {
        { "behavior, right end", false, 198, -190, 100, 10 },
        { "behavior, left end", false, 2, 190, 290, 10 },
        { "container, right end", true, 198, -190, 100, 125 },
        { "container, left end", true, 2, 190, 175, 125 },
    };
    for (const Case& c : cases) {
        SetUp();
        tracks().addLayerAbove(1, true, 0);
        QMAnimationGroup* item
            = c.container ? add(containerItem(0, 1, 100, 200)) : add(behaviorItem(0, 2, 100, 200));
        ASSERT_NE(item, nullptr);
        const QPointF from = at(item, c.grabAt);
        drag(from, from + QPointF(c.dragBy, 0));
        EXPECT_EQ(x(item), c.expectedX) << c.name;
        EXPECT_EQ(item->frame().width(), c.expectedWidth) << c.name;
        // A behavior's duration has to follow the width of its item, so the resize is checked in
        // both places.
        if (!c.container) {
            EXPECT_EQ(item->behavior()->duration(), 10) << c.name;
        }
    }
}

// A drop that overlaps a neighbour is moved to touch it, on the side the item came from. The left
// item asks for 280 .. 330, which runs into 300 .. 350, and ends at 250 .. 300. Option rules out
// snapping as the reason for the result.
TEST_F(MouseEditingTest, DraggingOntoANeighbourPlacesTheItemAgainstIt)
{
    QMAnimationGroup* left = add(behaviorItem(0, 1, 100, 50));
    QMAnimationGroup* right = add(behaviorItem(0, 1, 300, 50));
    // Moved onto the right-hand item from the left: it ends where that one starts.
    drag(at(left, 25), at(left, 25) + QPointF(180, 0), option);
    EXPECT_EQ(x(left), 250);
    // And back onto the other from the right: it starts at that one's end.
    QMAnimationGroup* third = add(behaviorItem(0, 1, 400, 50));
    // This asks for 270 .. 320, which overlaps both items already there. Coming from the right,
    // the item stops at the first one's end and takes 350 .. 400.
    drag(at(third, 25), at(third, 25) + QPointF(-130, 0), option);
    EXPECT_EQ(x(third), 350);
    EXPECT_EQ(x(right), 300);
}

TEST_F(MouseEditingTest, AnItemWithNoFreePlaceNextToTheNeighbourStays)
{
    QMAnimationGroup* moving = add(behaviorItem(0, 1, 20, 60));
    add(behaviorItem(0, 1, 100, 50)); // 100 .. 150
    add(behaviorItem(0, 1, 150, 50)); // 150 .. 200
    const int count = undo.changeCount();
    // Onto the second item: against it would be 90 .. 150, which the first holds.
    drag(at(moving, 30), QPointF(150, centreY(moving)), option, 1);
    EXPECT_EQ(x(moving), 20);
    // A drag that ends where it began must not leave an empty step on the undo stack.
    EXPECT_EQ(undo.changeCount(), count);
}

// An item goes along with a container when its centre lies in the container's range: 175 is within
// 100 .. 300, 420 is not. The container moves by 60 and takes the inner item from 150 to 210, all
// in one undo step, so that undo cannot separate them.
TEST_F(MouseEditingTest, MovingAContainerMovesItsItemsAndOneUndoMovesThemBack)
{
    tracks().addLayerAbove(1, true, 0);
    QMAnimationGroup* container = add(containerItem(0, 1, 100, 200));
    QMAnimationGroup* inside = add(behaviorItem(0, 2, 150, 50)); // centre 175
    QMAnimationGroup* outside = add(behaviorItem(0, 2, 400, 40)); // centre 420
    expectOneUndoStep("Move Animation Container", [&] {
        drag(at(container, 100), at(container, 160), option);
        EXPECT_EQ(x(container), 160);
        EXPECT_EQ(x(inside), 210);
        EXPECT_EQ(x(outside), 400);
    });
    undo.undo();
    EXPECT_EQ(x(container), 100);
    EXPECT_EQ(x(inside), 150);
}

TEST_F(MouseEditingTest, ItemsStayInsideTheirContainerAndContainersAroundTheirItems)
{
    tracks().addLayerAbove(1, true, 0);
    QMAnimationGroup* container = add(containerItem(0, 1, 100, 200)); // 100 .. 300
    QMAnimationGroup* item = add(behaviorItem(0, 2, 150, 50));
    // Asks for 350 .. 400; the item keeps its 50 frames and is held at 250 .. 300. The drag back
    // asks for -50 and is held at the container's start.
    drag(at(item, 25), at(item, 25) + QPointF(200, 0), option);
    EXPECT_EQ(x(item), 250); // its end at the container's end
    drag(at(item, 25), at(item, 25) + QPointF(-300, 0), option);
    EXPECT_EQ(x(item), 100);
    // The grab is 2 frames inside the right end, so this resizes. The width asked for is 350, but
    // from 100 the container leaves room for 200.
    drag(at(item, 48), at(item, 48) + QPointF(300, 0));
    EXPECT_EQ(item->frame().width(), 200);

    // The container's left end cannot pass its item's start, its right end not the item's end.
    item->setFrame(QRectF(150, item->frame().y(), 140, item->frame().height()));
    // The start is asked to go to 220 and stops at 150. The 125 frame minimum would have let it go
    // on to 175, so it is the item that holds it.
    drag(at(container, 2), at(container, 2) + QPointF(120, 0));
    EXPECT_EQ(x(container), 150);
    EXPECT_EQ(container->frame().width(), 150);
    // The container is now 150 .. 300, which puts this grab 2 frames inside its right end. The
    // minimum width would allow an end at 275; the item stops it at 290.
    drag(at(container, 148), at(container, 148) + QPointF(-150, 0));
    EXPECT_EQ(container->frame().width(), 140); // to 290, the item's end
}

TEST_F(MouseEditingTest, SnappingPrefersThePlayheadWithinFiveFrames)
{
    // Replaces the far away playhead of SetUp, as here it is the target.
    timeline->setPlayhead(204, false, true);
    add(behaviorItem(0, 1, 300, 50));
    add(behaviorItem(0, 1, 150, 51)); // ends at 201
    QMAnimationGroup* item = add(behaviorItem(0, 1, 400, 40));
    // The item's start at 202: the end at 201 is nearer, yet the playhead at 204 wins.
    timeline->mouseDown(at(item, 20), none);
    // The item was grabbed 20 frames from its start, so a pointer at 222 puts the start at 202.
    timeline->mouseDragged(QPointF(222, centreY(item)), none);
    EXPECT_EQ(x(item), 204);
    EXPECT_EQ(timeline->snappedObjectTime(), 204);
    timeline->mouseUp();
    // The snap indicator lives only as long as the drag; -1 stands for no snap.
    EXPECT_EQ(timeline->snappedObjectTime(), -1);

    // Alt turns snapping off.
    drag(at(item, 20), QPointF(20 + 203, centreY(item)), option);
    EXPECT_EQ(x(item), 203);
}

// Targets are the starts and ends of items on the dragged item's own track and on others; shift
// during the drag limits them to its own track. Either edge of the dragged item may snap. The
// other item is put on another layer or track, so no collision can shift the result.
TEST_F(MouseEditingTest, SnappingToItemEnds)
{
    struct Case {
        const char* name;
        int otherTrack;
        int otherLayer;
        QMMouseModifiers modifiers; // while dragging
        double dropX; // where the dragged item's start is let go
        double expectedX;
        // The frame marked as snapped to. For an end this is the item's last frame: 300 .. 350
        // excludes 350, so the item is placed at 350 but 349 is marked.
        int indicator;
    };
    const std::vector<Case> cases = {
        { "to a start", 0, 2, none, 297, 300, 300 },
        { "to an end", 0, 2, none, 352, 350, 349 },
        { "the dragged end to a start", 0, 2, none, 258, 260, 300 }, // its end 298 snaps to 300
        { "own track with Shift", 0, 2, shift, 297, 300, 300 },
        { "another track", 1, 1, none, 297, 300, 300 },
        { "another track with Shift", 1, 1, shift, 297, 297, -1 },
    };
    for (const Case& c : cases) {
        SetUp();
        tracks().addLayerAbove(2, false, 0);
        tracks().addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Layer" });
        add(behaviorItem(c.otherTrack, c.otherLayer, 300, 50));
        QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 40));
        // Shift held from the click on would add a seize point instead.
        ASSERT_TRUE(timeline->mouseDown(at(item, 20), none)) << c.name;
        timeline->mouseDragged(QPointF(c.dropX + 20, centreY(item)), c.modifiers);
        // Read before the release, which sets it back to -1.
        EXPECT_EQ(timeline->snappedObjectTime(), c.indicator) << c.name;
        timeline->mouseUp();
        EXPECT_EQ(x(item), c.expectedX) << c.name;
    }
}

// The dragged item is 40 wide, so each drop has two edges that may snap, and the closer match
// wins. At 209 the start is 3 from the beat at 212, while the end at 249 is 12 from the one at
// 237.
TEST_F(MouseEditingTest, EdgesSnapToTheMusicsBeatsAsToItemEnds)
{
    timeline->setSnapFrames({ 150, 212, 237 });
    add(behaviorItem(0, 1, 300, 50));
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 40));
    // The start let go at 209 snaps back to the beat at 212; the end (249) to neither.
    drag(at(item, 20), QPointF(209 + 20, centreY(item)));
    EXPECT_EQ(x(item), 212);
    // Let go at 256, the end at 296 is nearer the item at 300 than the start is to the beat at 237.
    drag(at(item, 20), QPointF(257 + 20, centreY(item)));
    EXPECT_EQ(x(item), 260);
    // Alt turns beats off too.
    drag(at(item, 20), QPointF(148 + 20, centreY(item)), option);
    EXPECT_EQ(x(item), 148);
    // An empty list takes all beats away. The next drop is one frame from the former beat at 150
    // and stays at 149, although snapping is on.
    timeline->setSnapFrames({});
    drag(at(item, 20), QPointF(149 + 20, centreY(item)));
    EXPECT_EQ(x(item), 149);
}

// The start is let go at 3, a distance at which the playhead would attract it elsewhere on the
// timeline. Frame 0 does not count as a target, so the item stays at 3.
TEST_F(MouseEditingTest, ASnapToFrameZeroIsIgnored)
{
    timeline->setPlayhead(0, false, true);
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 40));
    drag(at(item, 20), QPointF(23, centreY(item)));
    EXPECT_EQ(x(item), 3);
}

// With command held, three pixels make one frame. The 30 pixels come in six moves of 5, each worth
// 5/3 of a frame, so the fractions must be carried along: rounding every move to 2 would end at
// 112.
TEST_F(MouseEditingTest, CtrlDragOfThirtyPixelsMovesTenFrames)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 40));
    drag(at(item, 20), at(item, 50), command, 6);
    EXPECT_EQ(x(item), 110);
    // Without Ctrl the full distance.
    drag(at(item, 20), at(item, 50), none, 6);
    // The drag starts from the new place at 110, hence 140.
    EXPECT_EQ(x(item), 140);
}

// The press itself adds the point, and the same gesture goes on to drag it. Both belong to one
// undo step that keeps the name of the adding, so one undo removes the point and does not just
// move it back.
TEST_F(MouseEditingTest, ShiftClickAddsASeizePointAndOneUndoRemovesItAfterADrag)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 200));
    QMBehavior* behavior = item->behavior();
    const int before = behavior->numSeizePoints();
    const QRectF f = item->frame();
    const QPointF click(f.x() + 100, f.y() + f.height() / 2);
    const int count = undo.changeCount();

    timeline->mouseDown(click, shift);
    EXPECT_EQ(timeline->dragMode(), QMDragMode::SeizeKnob);
    EXPECT_EQ(behavior->numSeizePoints(), before + 1);
    EXPECT_EQ(item->additionalDisplays(), 2); // "Time=…", "Level=…%"
    timeline->mouseDragged(click + QPointF(30, -100), shift); // far above the item
    timeline->mouseUp();

    EXPECT_EQ(undo.changeCount(), count + 1);
    EXPECT_EQ(undo.undoActionName(), "Add Seize Point");
    ASSERT_EQ(behavior->numSeizePoints(), before + 1);
    // The index is asked for instead of assumed, as the behavior may have other points before the
    // new one. It is still valid after the release.
    const int knob = timeline->selectedSeizeKnob();
    ASSERT_GE(knob, 0);
    // Times of seize points count from the item's start: the click at 100 plus the 30 dragged.
    EXPECT_FLOAT_EQ(behavior->seizePointAtIndex(knob).time, 130);
    EXPECT_FLOAT_EQ(behavior->seizePointAtIndex(knob).level, 1); // kept within 0 .. 1

    undo.undo();
    EXPECT_EQ(behavior->numSeizePoints(), before);
    undo.redo();
    EXPECT_EQ(behavior->numSeizePoints(), before + 1);
}

TEST_F(MouseEditingTest, ShiftOnABehaviorWithoutSeizePointsSelectsButStartsNoDrag)
{
    // Takes the feature away from the fixture's behavior, so that the shift-click finds an item
    // that cannot have seize points.
    class NoSeizePoints : public EditTestBehavior {
    public:
        NoSeizePoints()
            : EditTestBehavior(
                QStringLiteral("QMEditTestBox"), QMBehaviorTypeAnimation, QStringLiteral("Box"))
        {
        }
        bool supportsSeizePoints() const override { return false; }
    };
    auto box = behaviorItem(0, 1, 100, 100);
    // The behavior is exchanged before the item is added, so the timeline meets it in its final
    // form.
    box->setBehavior(std::make_unique<NoSeizePoints>());
    QMAnimationGroup* item = add(box);
    ASSERT_TRUE(item);
    const int points = item->behavior()->numSeizePoints();
    const int count = undo.changeCount();

    // False means here that no drag has begun, not that nothing was hit: the item is selected all
    // the same.
    EXPECT_FALSE(timeline->mouseDown(at(item, 50), shift));
    EXPECT_EQ(timeline->selectedItem(), item);
    EXPECT_EQ(timeline->dragMode(), QMDragMode::None);
    // These moves still arrive after the refused press and must not be taken for a move of the
    // item.
    timeline->mouseDragged(at(item, 90), shift);
    timeline->mouseUp();
    EXPECT_EQ(x(item), 100);
    EXPECT_EQ(item->behavior()->numSeizePoints(), points);
    EXPECT_EQ(undo.changeCount(), count);
}

TEST_F(MouseEditingTest, DraggingAnExistingSeizePointIsOneMoveStep)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 200));
    QMBehavior* behavior = item->behavior();
    const QRectF f = item->frame();
    const QPointF click(f.x() + 100, f.y() + f.height() / 2);
    // A drag without distance, which leaves the new point under `click` for the presses that
    // follow.
    drag(click, click, shift, 1); // adds the point
    const int knob = timeline->selectedSeizeKnob();
    // A copy, so that it keeps the old values while the point itself is dragged.
    const QMSeizePoint added = behavior->seizePointAtIndex(knob);

    // A click on the knob without a drag commits nothing.
    const int count = undo.changeCount();
    timeline->mouseDown(click, none);
    // The knob goes before the item's zones: the same press without a point there would start a
    // move.
    EXPECT_EQ(timeline->dragMode(), QMDragMode::SeizeKnob);
    timeline->mouseUp();
    EXPECT_EQ(undo.changeCount(), count);

    // Dragged far right and below: the time stops at the width, the level at 0.
    drag(click, click + QPointF(500, 100), none);
    EXPECT_EQ(undo.undoActionName(), "Move Seize Point");
    const QMSeizePoint moved = behavior->seizePointAtIndex(knob);
    EXPECT_LE(moved.time, 200);
    EXPECT_GT(moved.time, added.time);
    EXPECT_FLOAT_EQ(moved.level, 0);
    undo.undo();
    EXPECT_FLOAT_EQ(behavior->seizePointAtIndex(knob).time, added.time);
    EXPECT_FLOAT_EQ(behavior->seizePointAtIndex(knob).level, added.level);
}

TEST_F(MouseEditingTest, LeavingTheVisiblePartAutoscrollsEveryTenthOfASecond)
{
    // A wide timeline, of which 500 frames show.
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 40));
    // Makes the timeline much wider than the 500 frames shown; without it there would be nothing
    // to scroll to.
    add(behaviorItem(0, 1, 1400, 40));
    timeline->setVisibleRect(QRectF(0, 0, 500, 200));
    const int timersBefore = clock.timerCount();

    timeline->mouseDown(at(item, 20), option);
    // The pointer is 30 beyond the right edge, and that distance is what each tick scrolls by: 30,
    // then 60.
    timeline->mouseDragged(QPointF(530, centreY(item)), option);
    EXPECT_TRUE(timeline->isAutoscrolling());
    // Counted against the number before the press, so that timers for other purposes do not
    // matter.
    EXPECT_EQ(clock.timerCount(), timersBefore + 1);
    EXPECT_DOUBLE_EQ(clock.lastInterval(), 0.1);
    clock.tick();
    EXPECT_EQ(timeline->visibleRect().x(), 30);
    clock.tick();
    EXPECT_EQ(timeline->visibleRect().x(), 60);
    ASSERT_FALSE(display.scrolls.empty());
    EXPECT_EQ(display.scrolls.back(), QPointF(60, 0));

    // The visible part is now 60 .. 560, so 400 lies inside it and the timer has to go, even
    // though the button is still down.
    timeline->mouseDragged(QPointF(400, centreY(item)), option); // inside again
    EXPECT_FALSE(timeline->isAutoscrolling());
    EXPECT_EQ(clock.timerCount(), timersBefore);
    timeline->mouseUp();
    // The scrolling leaves no offset behind: the pointer at 400 less the 20 frames of the grab.
    EXPECT_EQ(x(item), 380);
}

TEST_F(MouseEditingTest, ReleasingOutsideStopsTheAutoscroll)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 40));
    add(behaviorItem(0, 1, 1400, 40));
    timeline->setVisibleRect(QRectF(0, 0, 500, 200));
    timeline->mouseDown(at(item, 20), option);
    timeline->mouseDragged(QPointF(600, centreY(item)), option);
    ASSERT_TRUE(timeline->isAutoscrolling());
    // There is no move back inside this time, so the release has to stop the timer by itself.
    timeline->mouseUp();
    EXPECT_FALSE(timeline->isAutoscrolling());
}

TEST_F(MouseEditingTest, AClosedTimelineLeavesNoTimerBehind)
{
    // Closed while playing and autoscrolling: no timer may call into the timeline afterwards.
    QMAnimationGroup* item = add(behaviorItem(0, 1, 100, 40));
    add(behaviorItem(0, 1, 1400, 40));
    timeline->setVisibleRect(QRectF(0, 0, 500, 200));
    const int timersBefore = clock.timerCount();
    timeline->play();
    timeline->mouseDown(at(item, 20), option);
    timeline->mouseDragged(QPointF(600, centreY(item)), option);
    ASSERT_TRUE(timeline->isAutoscrolling());
    // One timer for playback and one for the autoscroll.
    ASSERT_EQ(clock.timerCount(), timersBefore + 2);
    // The clock belongs to the fixture and outlives the timeline, so a timer left on it would
    // still fire.
    timeline.reset();
    EXPECT_EQ(clock.timerCount(), timersBefore);
}

// Calls the two commands without the mouse. Each gets the old and the new values together, which
// is what lets undo run the same command with them exchanged.
TEST_F(MouseEditingTest, TheCommandsRunAgainstTheirInverse)
{
    tracks().addLayerAbove(1, true, 0);
    QMAnimationGroup* container = add(containerItem(0, 1, 100, 200));
    QMAnimationGroup* child = add(behaviorItem(0, 2, 150, 50));
    auto shared = timeline->sharedItem(child);
    expectOneUndoStep("Resize Animation Spin", [&] {
        // The order is old x, new x, old width, new width.
        timeline->setAnimationSizeToFrame({ shared, 150, 160, 50, 70 });
    });
    EXPECT_EQ(child->frame(), QRectF(160, child->frame().y(), 70, child->frame().height()));
    expectOneUndoStep("Move Animation Container", [&] {
        // The origin command leaves the widths alone, so they are 0. The container's shift of 30
        // also takes the child along, from 160 to 190.
        timeline->setAnimationOriginToFrame({ timeline->sharedItem(container), 100, 130, 0, 0 });
    });
    EXPECT_EQ(x(child), 190);
}
