// The time ruler's mouse handling: a click sets the playhead, Alt-drag draws the repeat loop, a
// drag past the visible edge scrolls the timeline.
#include "timeline_fixture.h"

#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMLeftTimeLineViewWidget.h"
#include "ui/timeline/QMScaleViewWidget.h"
#include "ui/timeline/QMScrollView.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <QScrollBar>

class TimelineRulerTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        openDemo(&clock);
        showPane();
        ruler = pane->scaleView();
    }

    // Ruler widgets are as wide as the timeline, so their x is the frame.
    void click(double x, Qt::KeyboardModifiers modifiers = {})
    {
        mouse(*ruler, QEvent::MouseButtonPress, { x, 6 }, modifiers);
        mouse(*ruler, QEvent::MouseButtonRelease, { x, 6 }, modifiers);
    }

    QMScaleViewWidget* ruler = nullptr;
};

TEST_F(TimelineRulerTest, ClickSetsThePlayheadAndTheTimelineTakesTheKeyboardBack)
{
    ASSERT_EQ(ruler->width(), int(timeline().timeLineWidth()));
    click(87.6);
    EXPECT_EQ(timeline().playhead(), 87);
    click(12);
    EXPECT_EQ(timeline().playhead(), 12);
    // The ruler hands the keyboard back: the arrow keys now step the playhead.
    pane->activateWindow();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(static_cast<QWidget*>(pane->timeLineView()), &right);
    EXPECT_EQ(timeline().playhead(), 13);
    EXPECT_FALSE(timeline().scaleView().hasRepeatLoop());
}

TEST_F(TimelineRulerTest, DraggingMovesThePlayheadWithoutScrolling)
{
    mouse(*ruler, QEvent::MouseButtonPress, { 20, 6 });
    mouse(*ruler, QEvent::MouseMove, { 60, 6 });
    EXPECT_EQ(timeline().playhead(), 60);
    mouse(*ruler, QEvent::MouseMove, { 45, 6 });
    EXPECT_EQ(timeline().playhead(), 45);
    mouse(*ruler, QEvent::MouseButtonRelease, { 45, 6 });
    EXPECT_EQ(timeline().playhead(), 45);
    EXPECT_FALSE(ruler->isAutoscrolling());
}

TEST_F(TimelineRulerTest, ClickWhilePlayingPausesAndResumes)
{
    pane->startPlayback();
    ASSERT_TRUE(pane->isPlaying());
    mouse(*ruler, QEvent::MouseButtonPress, { 100, 6 });
    EXPECT_FALSE(pane->isPlaying());
    mouse(*ruler, QEvent::MouseButtonRelease, { 100, 6 });
    EXPECT_TRUE(pane->isPlaying());
    EXPECT_EQ(timeline().playhead(), 100);
    pane->stopPlayback();
}

struct LoopDrag {
    const char* name;
    double from;
    double to;
    bool hasLoop;
    int start;
    int end;
};

void PrintTo(const LoopDrag& drag, std::ostream* os)
{
    *os << drag.name;
}

class TimelineRulerLoopTest : public TimelineRulerTest, public ::testing::WithParamInterface<LoopDrag> { };

TEST_P(TimelineRulerLoopTest, AltDragSetsTheRepeatLoopAndLeavesThePlayhead)
{
    const LoopDrag& drag = GetParam();
    timeline().setPlayhead(30);
    mouse(*ruler, QEvent::MouseButtonPress, { drag.from, 6 }, Qt::AltModifier);
    mouse(*ruler, QEvent::MouseMove, { (drag.from + drag.to) / 2, 6 }, Qt::AltModifier);
    mouse(*ruler, QEvent::MouseMove, { drag.to, 6 }, Qt::AltModifier);
    mouse(*ruler, QEvent::MouseButtonRelease, { drag.to, 6 }, Qt::AltModifier);
    const QMScaleView& scale = timeline().scaleView();
    EXPECT_EQ(scale.hasRepeatLoop(), drag.hasLoop);
    EXPECT_EQ(scale.repeatLoopStart(), drag.start);
    EXPECT_EQ(scale.repeatLoopEnd(), drag.end);
    EXPECT_EQ(timeline().playhead(), 30);
}

INSTANTIATE_TEST_SUITE_P(Drags, TimelineRulerLoopTest,
    ::testing::Values(LoopDrag { "Rightwards", 40, 110.7, true, 40, 110 },
        LoopDrag { "LeftwardsSwapsTheEnds", 120, 50, true, 50, 120 },
        LoopDrag { "WithoutMovingClearsIt", 70, 70, false, -1, -1 }),
    [](const ::testing::TestParamInfo<LoopDrag>& drag) { return std::string(drag.param.name); });

TEST_F(TimelineRulerTest, LoopIsShadedOnTheRuler)
{
    const QImage before = paint(*ruler);
    timeline().scaleView().setRepeatLoopStart(40);
    timeline().scaleView().setRepeatLoopEnd(90);
    const QImage after = paint(*ruler);
    // Inside the loop the ruler darkens towards the selection colour; outside it does not change.
    const QColor in0 = before.pixelColor(65, 2);
    const QColor in1 = after.pixelColor(65, 2);
    EXPECT_LT(in1.lightness(), in0.lightness());
    EXPECT_EQ(before.pixelColor(150, 2), after.pixelColor(150, 2));
}

TEST_F(TimelineRulerTest, DragPastTheVisibleEdgeAutoscrolls)
{
    // A narrow pane leaves most of the timeline out of view.
    pane->resize(154 + 120, 300);
    QApplication::processEvents();
    const QRectF visible = timeline().visibleRect();
    ASSERT_GT(timeline().timeLineWidth(), visible.width() + 50);
    QScrollBar* bar = pane->scrollView()->horizontalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    mouse(*ruler, QEvent::MouseButtonPress, { 50, 6 });
    mouse(*ruler, QEvent::MouseMove, { visible.right() + 40, 6 });
    EXPECT_TRUE(ruler->isAutoscrolling());
    // One periodic event, as the timer would send it.
    timeline().scaleView().autoscroll();
    EXPECT_GT(bar->value(), 0);
    EXPECT_GE(timeline().visibleRect().right(), visible.right() + 40 - 1);
    mouse(*ruler, QEvent::MouseMove, { timeline().visibleRect().center().x(), 6 });
    EXPECT_FALSE(ruler->isAutoscrolling());
    mouse(*ruler, QEvent::MouseButtonRelease, { timeline().visibleRect().center().x(), 6 });
}

TEST_F(TimelineRulerTest, RulersFollowTheScrollPosition)
{
    // Low and narrow: both directions scroll.
    pane->resize(154 + 120, 13 + 120);
    QApplication::processEvents();
    QScrollBar* vertical = pane->scrollView()->verticalScrollBar();
    QScrollBar* horizontal = pane->scrollView()->horizontalScrollBar();
    ASSERT_GT(vertical->maximum(), 32);
    ASSERT_GT(horizontal->maximum(), 10);

    // Down arrow: the timeline scrolls a line, the header column with it.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(static_cast<QWidget*>(pane->timeLineView()), &down);
    EXPECT_EQ(vertical->value(), 32);
    EXPECT_EQ(pane->leftTimeLineView()->y(), -32);
    EXPECT_EQ(timeline().visibleRect().top(), 32);

    horizontal->setValue(10);
    EXPECT_EQ(pane->scaleView()->x(), -10);
    EXPECT_EQ(timeline().visibleRect().left(), 10);

    // A playhead beyond the visible part scrolls it into the middle; the ruler follows.
    timeline().setPlayhead(int(timeline().timeLineWidth()) - 5);
    EXPECT_EQ(pane->scaleView()->x(), -horizontal->value());
    EXPECT_GT(horizontal->value(), 10);
    EXPECT_TRUE(
        timeline().visibleRect().contains(QPointF(timeline().playhead(), timeline().visibleRect().top())));
}
