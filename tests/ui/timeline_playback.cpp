// The pane's playback: start and stop, the state signal, the ticks at 1 / fps driven by the
// timeline's clock, the missed-frame colour of the ruler's playhead, and the clock a timeline
// without one gets.
#include "timeline_fixture.h"

#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMPlaybackTimer.h"
#include "ui/timeline/QMScaleViewWidget.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <QSignalSpy>

TEST_F(TimelinePaneTest, PlaybackAdvancesWithTheClockAndReportsItsState)
{
    openDemo(&clock);
    showPane();
    QSignalSpy states(pane.get(), &QMTimeLinePane::playbackStateChanged);
    timeline().setPlayhead(100);

    pane->startPlayback();
    EXPECT_TRUE(pane->isPlaying());
    ASSERT_EQ(states.count(), 1);
    EXPECT_TRUE(states.at(0).at(0).toBool());
    EXPECT_EQ(clock.pendingTimers(), 1);
    // Starting again changes nothing.
    pane->startPlayback();
    EXPECT_EQ(states.count(), 1);

    // One tick every 1/25 s: each moves the playhead one frame.
    for (int i = 1; i <= 5; ++i) {
        clock.advance(1.0 / 25);
        EXPECT_EQ(timeline().playhead(), 100 + i) << "tick " << i;
    }
    // The tick due at 1.0 s (a hair later than the sum of its intervals).
    clock.setNow(1.001);
    EXPECT_EQ(timeline().playhead(), 125);
    EXPECT_EQ(timeline().scaleView().missedFrameDuringPlayback(), 0);

    pane->stopPlayback();
    EXPECT_FALSE(pane->isPlaying());
    ASSERT_EQ(states.count(), 2);
    EXPECT_FALSE(states.at(1).at(0).toBool());
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(1.0);
    EXPECT_EQ(timeline().playhead(), 125);
}

TEST_F(TimelinePaneTest, SpaceKeyTogglesPlaybackThroughThePane)
{
    openDemo(&clock);
    showPane();
    QSignalSpy states(pane.get(), &QMTimeLinePane::playbackStateChanged);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(static_cast<QWidget*>(pane->timeLineView()), &space);
    EXPECT_TRUE(pane->isPlaying());
    QApplication::sendEvent(static_cast<QWidget*>(pane->timeLineView()), &space);
    EXPECT_FALSE(pane->isPlaying());
    EXPECT_EQ(states.count(), 2);
}

TEST_F(TimelinePaneTest, MissedFramesTurnTheRulersPlayheadYellowThenRed)
{
    openDemo(&clock);
    showPane();
    timeline().setPlayhead(10);
    auto playheadColour = [this] {
        const QImage image = paint(*pane->scaleView());
        return image.pixelColor(timeline().playhead(), 7);
    };
    const QColor normal = playheadColour();
    EXPECT_GT(normal.blue(), normal.red()) << "a blue playhead while nothing was missed";

    // Counting missed frames is the playback logic's; the ruler shows the count.
    timeline().scaleView().setMissedFrameDuringPlayback();
    const QColor yellow = playheadColour();
    EXPECT_GT(yellow.red(), 150);
    EXPECT_GT(yellow.green(), 120);
    EXPECT_LT(yellow.blue(), 100);

    for (int i = 1; i < 5; ++i)
        timeline().scaleView().setMissedFrameDuringPlayback();
    EXPECT_EQ(playheadColour(), yellow) << "still yellow after 5";
    timeline().scaleView().setMissedFrameDuringPlayback();
    const QColor red = playheadColour();
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 100);
}

TEST_F(TimelinePaneTest, TimelineWithoutAClockGetsOneAndGivesItBack)
{
    openDemo(nullptr);
    ASSERT_EQ(timeline().services().clock, nullptr);
    showPane();
    QMPlaybackTimer* timer = pane->playbackTimer();
    ASSERT_NE(timer->clock(), nullptr);
    EXPECT_EQ(timeline().services().clock, timer->clock());
    pane->startPlayback();
    EXPECT_TRUE(timer->isPlaying());
    pane.reset();
    // Stopped, and no clock of a gone pane is left behind.
    EXPECT_FALSE(timeline().isPlaying());
    EXPECT_EQ(timeline().services().clock, nullptr);
    EXPECT_EQ(timeline().display(), nullptr);
}
