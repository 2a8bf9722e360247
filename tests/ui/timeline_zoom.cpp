// The zoomable time axis: the frame under the mouse (Ctrl+wheel) or the playhead (the zoom
// commands) stays put, clicks and bars follow the zoom, Zoom to Fit shows the whole show, the
// ruler labels m:ss.ff at every zoom without crowding, cut titles come whole in a tooltip, and
// the music's outline follows.
#include "timeline_fixture.h"

#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMAnimationGroupPainter.h"
#include "ui/timeline/QMScaleViewWidget.h"
#include "ui/timeline/QMScrollView.h"
#include "ui/timeline/QMSoundtrackStrip.h"
#include "ui/timeline/QMTimeLineArtwork.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class TimelineZoomTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        openDemo(&clock);
        showPane(900, 400);
    }

    QScrollBar& horizontal() { return *pane->scrollView()->horizontalScrollBar(); }

    void wheel(QWidget& target, QPointF at, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, target.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &event);
    }

    // A behavior item of the demo (not on a media row).
    const QMAnimationGroup& someBehaviorItem()
    {
        for (const auto& item : timeline().items())
            if (item->layer() > 0 && item->behavior() && item->frame().width() >= 20)
                return *item;
        ADD_FAILURE() << "the demo has no behavior item";
        return *timeline().items().front();
    }
};

} // namespace

TEST_F(TimelineZoomTest, TheFrameUnderTheAnchorStaysWhereItIsAndTheWidgetsFollowTheZoom)
{
    horizontal().setValue(40);
    for (const double zoom : { 4.0, 0.25, 1.0 / 64, 16.0, 1.0 }) {
        const double anchorX = 300;
        const double before = pane->frameAtViewportX(anchorX);
        pane->setPixelsPerFrame(zoom, anchorX);
        EXPECT_EQ(pane->pixelsPerFrame(), zoom);
        EXPECT_EQ(pane->timeLineView()->pixelsPerFrame(), zoom);
        EXPECT_EQ(pane->scaleView()->pixelsPerFrame(), zoom);
        const int expectedWidth = int(std::ceil(timeline().bounds().width() * zoom));
        EXPECT_EQ(pane->timeLineView()->width(), expectedWidth) << zoom;
        EXPECT_EQ(pane->scaleView()->width(), expectedWidth) << zoom;
        // Where the scroll bar cannot go far enough (the very start), it stops there.
        if (horizontal().value() > 0 && horizontal().value() < horizontal().maximum()) {
            EXPECT_NEAR(pane->frameAtViewportX(anchorX), before, 1.0 / zoom + 1e-9) << zoom;
        }
        // The controller sees the visible part in frames.
        EXPECT_NEAR(timeline().visibleRect().x(), horizontal().value() / zoom, 1e-6) << zoom;
        EXPECT_NEAR(timeline().visibleRect().width(), pane->scrollView()->viewport()->width() / zoom, 1e-6);
    }
    // Out of range: held at the limits.
    pane->setPixelsPerFrame(1000, 0);
    EXPECT_EQ(pane->pixelsPerFrame(), QMTimeLinePane::maximumPixelsPerFrame);
    pane->setPixelsPerFrame(1e-6, 0);
    EXPECT_EQ(pane->pixelsPerFrame(), QMTimeLinePane::minimumPixelsPerFrame);
}

TEST_F(TimelineZoomTest, BarsClicksAndTheRulerWorkInFramesAtEveryZoom)
{
    const QMAnimationGroup& item = someBehaviorItem();
    for (const double zoom : { 0.5, 1.0, 3.0 }) {
        pane->setPixelsPerFrame(zoom, 0);
        horizontal().setValue(0);
        QMTimeLineViewWidget& view = *pane->timeLineView();
        const QRectF bar = QMAnimationGroupPainter::barRect(item, zoom);
        EXPECT_DOUBLE_EQ(bar.x(), item.frame().x() * zoom);
        EXPECT_DOUBLE_EQ(bar.width(), item.frame().width() * zoom);
        const QImage image = paint(view);
        EXPECT_NE(image.pixelColor(bar.center().toPoint()), QMTimeLineViewWidget::backgroundColor()) << zoom;

        // A click on the bar where it is drawn selects that item.
        timeline().selectItem(nullptr);
        mouse(view, QEvent::MouseButtonPress, bar.center());
        mouse(view, QEvent::MouseButtonRelease, bar.center());
        EXPECT_EQ(timeline().selectedItem(), &item) << zoom;

        // A click on the ruler puts the playhead on the frame under it.
        QMScaleViewWidget& ruler = *pane->scaleView();
        mouse(ruler, QEvent::MouseButtonPress, { 120 * zoom + 0.2, 6 });
        mouse(ruler, QEvent::MouseButtonRelease, { 120 * zoom + 0.2, 6 });
        EXPECT_EQ(timeline().playhead(), 120) << zoom;
        // The playhead line is drawn at its zoomed place.
        const QImage drawn = paint(view);
        EXPECT_EQ(drawn.pixelColor(int(120 * zoom), 2).rgb(), QMTimeLineViewWidget::rowLineColor().rgb())
            << zoom;
    }
}

TEST_F(TimelineZoomTest, CtrlWheelZoomsAroundTheMouseAndAPlainWheelDoesNot)
{
    // Zoomed in far enough that the timeline scrolls (the demo fits the view at one pixel a frame).
    pane->setPixelsPerFrame(4, 0);
    horizontal().setValue(400);
    ASSERT_EQ(horizontal().value(), 400);
    QWidget& viewport = *pane->scrollView()->viewport();
    const double under = pane->frameAtViewportX(250);
    wheel(viewport, { 250, 50 }, 120, Qt::ControlModifier);
    EXPECT_NEAR(pane->pixelsPerFrame(), 5, 1e-9);
    EXPECT_NEAR(pane->frameAtViewportX(250), under, 1 / 5.0);
    wheel(viewport, { 250, 50 }, -240, Qt::ControlModifier);
    EXPECT_NEAR(pane->pixelsPerFrame(), 5 / 1.5625, 1e-9);
    EXPECT_NEAR(pane->frameAtViewportX(250), under, 1 / 3.2);
    const double zoom = pane->pixelsPerFrame();
    wheel(viewport, { 250, 50 }, 120, Qt::NoModifier);
    EXPECT_EQ(pane->pixelsPerFrame(), zoom);
    // On the ruler too.
    wheel(*pane->scaleView(), { 250, 5 }, 120, Qt::ControlModifier);
    EXPECT_NEAR(pane->pixelsPerFrame(), zoom * 1.25, 1e-9);
}

TEST_F(TimelineZoomTest, TheZoomCommandsKeepThePlayheadInPlaceAndZoomToFitShowsTheWholeShow)
{
    pane->setPixelsPerFrame(3, 0);
    timeline().setPlayhead(200);
    horizontal().setValue(400);
    const double at = pane->viewportXOfFrame(200);
    ASSERT_GT(at, 0);
    ASSERT_LT(at, pane->scrollView()->viewport()->width());
    pane->zoomIn();
    EXPECT_NEAR(pane->pixelsPerFrame(), 3 * QMTimeLinePane::zoomStep, 1e-9);
    EXPECT_NEAR(pane->viewportXOfFrame(200), at, 1.0);
    pane->zoomOut();
    EXPECT_NEAR(pane->viewportXOfFrame(200), at, 1.0);
    pane->zoomOut();
    EXPECT_NEAR(pane->pixelsPerFrame(), 3 / QMTimeLinePane::zoomStep, 1e-9);
    for (int i = 0; i < 40; ++i)
        pane->zoomIn();
    EXPECT_EQ(pane->pixelsPerFrame(), QMTimeLinePane::maximumPixelsPerFrame);

    pane->zoomToFit();
    const int end = timeline().lastAnimatedFrame() + 1;
    const double visible = pane->scrollView()->viewport()->width();
    EXPECT_EQ(horizontal().value(), 0);
    EXPECT_LE(end * pane->pixelsPerFrame(), visible);
    EXPECT_GT(end * pane->pixelsPerFrame(), visible * 0.9);
    EXPECT_GE(timeline().visibleRect().right(), end);
}

TEST_F(TimelineZoomTest, TheRulerLabelsTimesAtEveryZoomWithoutCrowding)
{
    EXPECT_EQ(
        QMScaleViewWidget::labelParts(25 * 65 + 7, 25), std::make_pair(QString("1:05"), QString(".07")));
    EXPECT_EQ(QMScaleViewWidget::labelParts(30 * 600, 30), std::make_pair(QString("10:00"), QString(".00")));
    const double labelWidth = QFontMetricsF(QMTimeLineArtwork::labelFont()).horizontalAdvance("88:88.88");
    QMScaleViewWidget& ruler = *pane->scaleView();
    const double width = pane->scrollView()->viewport()->width();
    for (const double zoom : { 1.0 / 64, 1.0 / 8, 0.5, 1.0, 2.0, 8.0, 16.0 }) {
        pane->setPixelsPerFrame(zoom, 0);
        horizontal().setValue(0);
        const QMScaleViewWidget::Steps steps = QMScaleViewWidget::stepsFor(zoom, 25, labelWidth);
        EXPECT_GE(steps.labelStep * zoom, labelWidth + 12) << zoom;
        EXPECT_EQ(steps.labelStep % steps.minorStep, 0) << zoom;
        EXPECT_GE(steps.minorStep * zoom, 5) << zoom;
        const std::vector<int> labels = ruler.labelledFrames(0, int(width / zoom));
        EXPECT_GE(labels.size(), 3u) << "few labels in view at " << zoom;

        // A label is painted right of its tick: dark pixels where there is no other text.
        timeline().setPlayhead(0);
        const QImage image = paint(ruler);
        const int x = int(std::floor(labels[2] * zoom)) + 4;
        int dark = 0;
        for (int dx = 0; dx < 20; ++dx)
            for (int y = 0; y < 8; ++y)
                dark += image.pixelColor(x + dx, y).lightness() < 140;
        EXPECT_GT(dark, 6) << "no label at frame " << labels[2] << " at zoom " << zoom;
    }
    // At 8 pixels a frame single frames are told apart: labels fall between whole seconds.
    const QMScaleViewWidget::Steps fine = QMScaleViewWidget::stepsFor(8, 25, labelWidth);
    EXPECT_LT(fine.labelStep, 25);
}

TEST_F(TimelineZoomTest, ACutTitleComesWholeInTheTooltip)
{
    const QMAnimationGroup& item = someBehaviorItem();
    const QString title = item.behavior()->title();
    QMTimeLineViewWidget& view = *pane->timeLineView();
    pane->setPixelsPerFrame(1.0 / 16, 0);
    EXPECT_EQ(view.toolTipAt(QMAnimationGroupPainter::barRect(item, 1.0 / 16).center()), title);
    pane->setPixelsPerFrame(16, 0);
    EXPECT_EQ(view.toolTipAt(QMAnimationGroupPainter::barRect(item, 16).center()), QString()) << "it fits";
    EXPECT_EQ(view.toolTipAt({ -10, -10 }), QString());
}

TEST(SoundtrackColumnsTest, AZoomedOutColumnHoldsTheLevelsOfAllItsFrames)
{
    QMWaveform loud;
    QMWaveform quiet;
    loud.samples = quiet.samples = QMSoundtrackSampleRate; // a second each
    const std::size_t buckets = std::size_t(loud.samples / QMWaveform::samplesPerBucket);
    loud.minimum.assign(buckets, -16000);
    loud.maximum.assign(buckets, 16000);
    quiet.minimum.assign(buckets, -4000);
    quiet.maximum.assign(buckets, 4000);
    QMSoundtrack soundtrack;
    soundtrack.files = { "loud.flac", "quiet.flac" };
    // Ten frames a column: column 2 holds frames 20 to 29, across the change at frame 25.
    std::vector<QMSoundtrackStrip::Column> wide(4);
    QMSoundtrackStrip::columns(soundtrack, { &loud, &quiet }, 25, 100, 0, wide, 10);
    EXPECT_NEAR(wide[0].high, 16000 / 32767.0, 1e-3);
    EXPECT_NEAR(wide[2].high, 16000 / 32767.0, 1e-3);
    EXPECT_NEAR(wide[3].high, 4000 / 32767.0, 1e-3);
    // Zoomed in: a quarter of a frame each, frame 25 starting the quiet file.
    std::vector<QMSoundtrackStrip::Column> narrow(8);
    QMSoundtrackStrip::columns(soundtrack, { &loud, &quiet }, 25, 100, 24, narrow, 0.25);
    EXPECT_NEAR(narrow[3].high, 16000 / 32767.0, 1e-3);
    EXPECT_NEAR(narrow[4].high, 4000 / 32767.0, 1e-3);
}
