// Editing items with the mouse on the real timeline widget: the widget passes presses, drags and
// releases with their modifier keys to the timeline, which makes one undo step per drag.
#include "timeline_fixture.h"

#include "animation/QMBehaviorRegistry.h"
#include "foundation/UndoManager.h"

#include <QProcessEnvironment>

namespace {

// Plays presses, moves and releases into the timeline widget and checks where the item ends up and
// what the undo manager recorded. Most tests place items by x and width, then run a whole drag
// through dragOnView and look at the result after the release. The last one sends its events
// singly, because it has to look at the widget while the button is still down.
class TimelineEditingTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        document = newDocument(&clock);
        showPane();
        // Well to the right of the items in these tests, which end at 440 at the latest, so the
        // playhead does not catch a drag by snapping. The snapping test moves it back among them.
        timeline().setPlayhead(600, false, true);
    }

    // A "Grow To" animation: it has a strength curve.
    QMAnimationGroup* addGrowTo(double x, double width)
    {
        return addBehaviorItem(QStringLiteral("QMBehaviorGrowTo"), x, width);
    }

    QWidget& view() { return *pane->timeLineView(); }

    void dragOnView(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers, int steps = 3)
    {
        mouse(view(), QEvent::MouseButtonPress, from, modifiers);
        for (int i = 1; i <= steps; ++i) {
            // The cast avoids integer division, which would give 0 until the last step. With three
            // steps a 30 pixel drag passes 10, 20 and 30, so the last move lands exactly on the
            // release point.
            const QPointF at = from + (to - from) * (double(i) / steps);
            // A move has no button of its own but reports the left one as held, which marks it as
            // a drag.
            QMouseEvent move(
                QEvent::MouseMove, at, view().mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(&view(), &move);
        }
        mouse(view(), QEvent::MouseButtonRelease, to, modifiers);
    }
};

} // namespace

TEST_F(TimelineEditingTest, CtrlDragOfThirtyPixelsMovesTenFrames)
{
    // The helper puts the item on layer 1, so the track needs more than its layer 0.
    ASSERT_GT(timeline().leftTimeLineView()->numLayersOfTrack(0), 1);
    QMAnimationGroup* item = addGrowTo(100, 80);
    ASSERT_NE(item, nullptr);
    UndoManager& undo = *timeline().undoManager();
    // Taken after the add, so the difference below counts the drag alone.
    const int count = undo.changeCount();
    const QPointF from = item->frame().center();
    dragOnView(from, from + QPointF(30, 0), Qt::ControlModifier);
    // With Control the item follows at a third of the mouse's distance: 30 pixels take x from 100
    // to 110.
    EXPECT_EQ(item->frame().x(), 110);
    EXPECT_EQ(undo.changeCount(), count + 1);
    EXPECT_EQ(undo.undoActionName(), "Move Animation " + item->behavior()->title());
    undo.undo();
    EXPECT_EQ(item->frame().x(), 100);
}

TEST_F(TimelineEditingTest, ShiftClickAddsASeizePointThatOneUndoRemovesAfterADrag)
{
    QMAnimationGroup* item = addGrowTo(100, 200);
    ASSERT_NE(item, nullptr);
    QMBehavior* behavior = item->behavior();
    ASSERT_TRUE(behavior->supportsSeizePoints());
    const int before = behavior->numSeizePoints();
    const QRectF f = item->frame();
    // Halfway along the 200 wide bar, far from both ends.
    const QPointF at(f.x() + 100, f.center().y());
    dragOnView(at, at + QPointF(20, 5), Qt::ShiftModifier);
    EXPECT_EQ(behavior->numSeizePoints(), before + 1);
    UndoManager& undo = *timeline().undoManager();
    // The press adds the point and the drag moves it, yet the step keeps the name of the adding.
    EXPECT_EQ(undo.undoActionName(), "Add Seize Point");
    undo.undo();
    EXPECT_EQ(behavior->numSeizePoints(), before);
}

TEST_F(TimelineEditingTest, DraggingNearThePlayheadSnapsToItEvenWhenAnItemEndIsNearer)
{
    timeline().setPlayhead(204, false, true);
    addGrowTo(150, 51); // ends at 201
    QMAnimationGroup* item = addGrowTo(400, 40);
    ASSERT_NE(item, nullptr);
    const QPointF from = item->frame().center();
    // Aims the left edge at 202. The other item's end at 201 is 1 away and the playhead at 204 is
    // 2 away, but the playhead wins.
    dragOnView(from, from + QPointF(202 - 400, 0), {});
    EXPECT_EQ(item->frame().x(), 204);
    EXPECT_EQ(timeline().snappedObjectTime(), -1); // the indicator goes with the release
}

TEST_F(TimelineEditingTest, ResizingStopsAtTheMinimumWidth)
{
    QMAnimationGroup* item = addGrowTo(100, 100);
    ASSERT_NE(item, nullptr);
    // Two pixels inside the right edge, where a press takes hold of the end and not the whole bar.
    const QPointF rightEnd(item->frame().right() - 2, item->frame().center().y());
    // Goes 150 left on a bar 100 wide, which unchecked would give a width of -50.
    dragOnView(rightEnd, rightEnd - QPointF(150, 0), {});
    EXPECT_EQ(item->frame().x(), 100);
    EXPECT_EQ(item->frame().width(), 10);
}

TEST_F(TimelineEditingTest, ADragInProgressShowsItsTexts)
{
    QMAnimationGroup* item = addGrowTo(100, 120);
    addGrowTo(300, 60);
    ASSERT_NE(item, nullptr);
    const QPointF from = item->frame().center();
    mouse(view(), QEvent::MouseButtonPress, from);
    const QPointF to = from + QPointF(40, 0);
    QMouseEvent move(QEvent::MouseMove, to, view().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&view(), &move);
    ASSERT_EQ(item->additionalDisplays(), 1);
    // Grabbed before the release, while the drag texts are still showing.
    const QImage during = view().grab().toImage();
    const QString path
        = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QM_TIMELINE_DRAG_SCREENSHOT"));
    // Writes a picture only when the variable names a file; the checks do not depend on it.
    if (!path.isEmpty())
        pane->grab().save(path);
    mouse(view(), QEvent::MouseButtonRelease, to);
    const QImage after = view().grab().toImage();
    // Same place, same selection: only the drag texts went.
    ASSERT_EQ(during.size(), after.size());
    EXPECT_NE(during, after);
    // Without a modifier the item follows the mouse one to one: 100 + 40.
    EXPECT_EQ(item->frame().x(), 140);
}
