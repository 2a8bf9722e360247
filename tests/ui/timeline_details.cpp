// Details of the drawing: locks, seize knobs, drag texts, marks, container-group shading, the
// resize cursor at item ends, the playhead time near the right edge, accessible names.
#include "timeline_fixture.h"

#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMScaleViewWidget.h"
#include "ui/timeline/QMScrollView.h"
#include "ui/timeline/QMTimeLineArtwork.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>

namespace {

// Adds up the differences in red, green and blue, from 0 for equal colours to 765 for black
// against white. Alpha is left out.
int difference(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How many pixels of the rectangle changed between two images.
int changedPixels(const QImage& a, const QImage& b, const QRect& rect)
{
    int changed = 0;
    // The rectangle is clipped to the first image only, so both images need the same size. A pixel
    // counts as changed when its colour sum differs by more than 30.
    const QRect r = rect.intersected(a.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (difference(a.pixelColor(x, y), b.pixelColor(x, y)) > 30)
                ++changed;
    return changed;
}

} // namespace

// Opens the demo in a pane of fixed size and compares pictures of it. Tests read positions
// straight from item frames, and one frame of time is one pixel wide here, so playhead numbers
// double as x coordinates.
class TimelineDetailsTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        openDemo(&clock);
        showPane(1100, 700);
        // With the seize display off and the playhead 30 frames past the last animated one, no
        // playhead line crosses the items whose pixels are compared.
        timeline().setDisplaySeizeInfoAtPlayhead(false);
        timeline().setPlayhead(timeline().lastAnimatedFrame() + 30);
    }

    QImage paintTimeline() { return paint(*pane->timeLineView()); }

    // Returns the first item of the type that is at least this wide, or null. The timeline keeps
    // ownership, so the pointer is only good while the item stays in it. Tests that need room for
    // a lock, a text box or separate ends ask for 60 pixels.
    QMAnimationGroup* firstOfType(int type, double minWidth = 0)
    {
        for (const auto& item : timeline().items())
            if (item->animationType() == type && item->frame().width() >= minWidth)
                return item.get();
        return nullptr;
    }
};

TEST_F(TimelineDetailsTest, LockedItemShowsTheLockAtItsRightEnd)
{
    QMAnimationGroup* item = firstOfType(QMItemTypeBehavior, 60);
    ASSERT_NE(item, nullptr);
    const QRect f = item->frame().toRect();
    // The last 16 columns before the bar's right edge, over its full height.
    const QRect lockArea(f.right() - 16, f.top(), 16, f.height());
    const QImage before = paintTimeline();
    timeline().lockAnimationGroup(item);
    const QImage after = paintTimeline();
    EXPECT_GT(changedPixels(before, after, lockArea), 20);
    // Nothing outside the bar changes.
    EXPECT_EQ(changedPixels(before, after, QRect(f.right() + 2, f.top(), 40, f.height())), 0);
}

TEST_F(TimelineDetailsTest, SeizeKnobsSitOnTheContainersCurve)
{
    QMAnimationGroup* container = firstOfType(QMItemTypeContainer);
    ASSERT_NE(container, nullptr);
    QMBehavior* behavior = container->behavior();
    ASSERT_TRUE(behavior && behavior->supportsSeizePoints());
    ASSERT_GT(behavior->numSeizePoints(), 0);
    const QImage image = paintTimeline();
    const QRectF bar = container->frame();
    for (int i = 0; i < behavior->numSeizePoints(); ++i) {
        const QMSeizePoint point = behavior->seizePointAtIndex(i);
        // The time is an offset from the bar's left end. A knob at the very end is held 3 pixels
        // inside the bar.
        const double x = std::min(bar.x() + point.time, bar.right() - 3);
        // Level 0 lies at the bottom and level 1 near the top, held 3 pixels inside. For a bar at
        // y 100 with height 23, level 0.5 gives floor(123 - 10) - 1.5 = 111.5, while level 1 gives
        // 101.5 and is raised to 103.
        const double y
            = std::clamp(std::floor(bar.y() + bar.height() - point.level * (bar.height() - 3)) - 1.5,
                bar.top() + 3, bar.bottom() - 3);
        // The knob is dark purple on a rose bar.
        const QColor c = image.pixelColor(int(x), int(y));
        EXPECT_LT(c.lightness(), 140) << "knob " << i << " at " << x << "," << y;
    }
}

TEST_F(TimelineDetailsTest, DragTextsShowStartAndLengthOnAPaleBox)
{
    QMAnimationGroup* item = firstOfType(QMItemTypeBehavior, 60);
    ASSERT_NE(item, nullptr);
    const QRect f = item->frame().toRect();
    const QImage before = paintTimeline();
    // A value of 1 turns the drag texts on and 0 turns them off again.
    item->setAdditionalDisplays(1);
    const QImage after = paintTimeline();
    item->setAdditionalDisplays(0);
    // The box covers the bar's middle; find its pale yellow.
    int pale = 0;
    // Counts pixels within a summed difference of 12 from the box colour, which allows for
    // rounding but not for the bar's own colour.
    for (int x = f.left(); x <= f.right(); ++x)
        for (int y = f.top(); y <= f.bottom(); ++y)
            if (difference(after.pixelColor(x, y), QMTimeLineArtwork::rgb(0.99, 0.99, 0.78)) < 12)
                ++pale;
    EXPECT_GT(pale, 100);
    // More must have changed than the pale pixels alone, since the text on the box alters pixels
    // as well.
    EXPECT_GT(changedPixels(before, after, f), pale);
    EXPECT_EQ(changedPixels(before, paintTimeline(), f), 0) << "cleared again";
}

TEST_F(TimelineDetailsTest, ContainerGroupRowsAreDarkerOutsideTheContainers)
{
    const QMLeftTimeLineView& tracks = *timeline().leftTimeLineView();
    // Track 0 holds containers; the camera track's animation layer belongs to no container.
    int containerTrack = -1;
    int plainTrack = -1;
    // Takes the first track that has container layers, and the first that has none but does have a
    // second layer, because layer 1 of it is sampled below.
    for (int t = 0; t < tracks.numTracks(); ++t) {
        if (tracks.numberOfShapeLayersInTrack(t) > 0 && containerTrack < 0)
            containerTrack = t;
        if (tracks.numberOfShapeLayersInTrack(t) == 0 && tracks.numLayersOfTrack(t) > 1 && plainTrack < 0)
            plainTrack = t;
    }
    ASSERT_GE(containerTrack, 0);
    ASSERT_GE(plainTrack, 0);
    const QImage image = paintTimeline();
    // Near the right edge the sample falls on the row's background, not on an item.
    const int x = image.width() - 4;
    double y = 0;
    double h = 0;
    // convertTrack() fills in the top and height of the given layer's row and returns false if it
    // can't. The sample is taken halfway down.
    ASSERT_TRUE(tracks.convertTrack(containerTrack, 2, y, h));
    const QColor inGroup = image.pixelColor(x, int(y + h / 2));
    ASSERT_TRUE(tracks.convertTrack(plainTrack, 1, y, h));
    const QColor plain = image.pixelColor(x, int(y + h / 2));
    // The plain row has to match the view's background closely, so the darker shade can't come
    // from the whole view having changed.
    EXPECT_TRUE(difference(plain, QMTimeLineViewWidget::backgroundColor()) < 8);
    EXPECT_LT(inGroup.lightness(), plain.lightness() - 5);
}

TEST_F(TimelineDetailsTest, MarksDarkenTheRulerOutsideThem)
{
    const QImage before = paint(*pane->scaleView());
    // Marks are set wherever the playhead stands, so it is moved to each place in turn. It ends at
    // 70, clear of the columns compared below.
    timeline().setPlayhead(20);
    timeline().setMarkInAtPlayhead();
    timeline().setPlayhead(120);
    timeline().setMarkOutAtPlayhead();
    timeline().setPlayhead(70);
    const QImage after = paint(*pane->scaleView());
    // With marks at 20 and 120, columns 3 and 190 lie outside and darken, while column 50 lies
    // between them and must stay exactly the same.
    EXPECT_LT(after.pixelColor(3, 2).lightness(), before.pixelColor(3, 2).lightness());
    EXPECT_LT(after.pixelColor(190, 2).lightness(), before.pixelColor(190, 2).lightness());
    EXPECT_EQ(after.pixelColor(50, 2), before.pixelColor(50, 2));
}

TEST_F(TimelineDetailsTest, ResizeCursorAtItemEnds)
{
    QMAnimationGroup* item = firstOfType(QMItemTypeBehavior, 60);
    ASSERT_NE(item, nullptr);
    QMTimeLineViewWidget& view = *pane->timeLineView();
    const QRectF f = item->frame();
    // Two pixels inside the left end is within reach of the resize handle; the middle of the item
    // is not.
    mouse(view, QEvent::MouseMove, { f.x() + 2, f.center().y() });
    EXPECT_EQ(view.cursor().shape(), Qt::SizeHorCursor);
    mouse(view, QEvent::MouseMove, f.center());
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    mouse(view, QEvent::MouseMove, { f.x() + f.width() - 2, f.center().y() });
    EXPECT_EQ(view.cursor().shape(), Qt::SizeHorCursor);

    // With Alt held the ends move the item, so the resize cursor goes.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(&view, &alt);
    mouse(view, QEvent::MouseMove, { f.x() + 2, f.center().y() });
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(&view, &altUp);
    // Once Alt is released, the next move over the same spot brings the resize cursor back.
    mouse(view, QEvent::MouseMove, { f.x() + 2, f.center().y() });
    EXPECT_EQ(view.cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(TimelineDetailsTest, PlayheadTimeMovesLeftNearTheVisibleEdge)
{
    QMScaleViewWidget& ruler = *pane->scaleView();
    const double right = timeline().visibleRect().right();
    // Counts dark pixels, which are the time's digits, in the top 12 rows of the ruler between two
    // columns. The columns are clipped to the image, so a range may run past either edge.
    auto textPixels = [&](int from, int to) {
        const QImage image = paint(ruler);
        int dark = 0;
        for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
            for (int y = 0; y < 12; ++y)
                if (image.pixelColor(x, y).lightness() < 60)
                    ++dark;
        return dark;
    };
    // At 150 pixels from the edge there is room, so the time stands to the right of the playhead
    // and the left side stays empty.
    timeline().setPlayhead(int(right) - 150);
    const int p = timeline().playhead();
    EXPECT_GT(textPixels(p + 11, p + 60), 10);
    EXPECT_EQ(textPixels(p - 52, p - 6), 0);
    // At 50 pixels from the edge the range used before, up to 60 pixels right of the playhead,
    // would run 10 pixels out of view, so the time has to appear on the left.
    timeline().setPlayhead(int(right) - 50);
    const int q = timeline().playhead();
    EXPECT_GT(textPixels(q - 52, q - 6), 10);
}

TEST_F(TimelineDetailsTest, EveryPartOfThePaneHasAnAccessibleName)
{
    // Names are collected first so that a single failure lists every unnamed widget.
    QStringList unnamed;
    for (QWidget* widget : pane->findChildren<QWidget*>()) {
        // The scroll area's own scroll-bar holders are plumbing, not parts a user reaches.
        if (widget->objectName().startsWith(QStringLiteral("qt_scrollarea")))
            continue;
        if (widget->accessibleName().isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                    + widget->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
    // findChildren() doesn't return the pane itself, so it is checked separately.
    EXPECT_FALSE(pane->accessibleName().isEmpty());
    EXPECT_EQ(pane->scrollView()->horizontalScrollBar()->accessibleName(),
        QStringLiteral("Timeline horizontal scroll bar"));
}

TEST_F(TimelineDetailsTest, ContextMenuLocksAndUnlocksTheItemUnderTheMouse)
{
    QMAnimationGroup* item = firstOfType(QMItemTypeBehavior, 60);
    ASSERT_NE(item, nullptr);
    QMTimeLineViewWidget& view = *pane->timeLineView();
    const QPoint at = item->frame().center().toPoint();
    QStringList shown;
    // Picks the menu's only entry once the menu is up.
    auto chooseFromMenu = [&shown] {
        // The timer must be queued before the context menu event is sent. The open menu keeps
        // sendEvent() from returning, and the timer fires inside the menu's own event loop.
        QTimer::singleShot(0, [&shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // The title is noted first and the entries after it, which is the order the expected
            // lists use.
            shown << menu->title();
            for (QAction* action : menu->actions())
                shown << action->text();
            if (!menu->actions().isEmpty())
                menu->actions().front()->trigger();
            // Triggering an action from code doesn't close the menu. Without this call the menu
            // would stay open and sendEvent() would not return.
            menu->close();
        });
    };
    chooseFromMenu();
    QContextMenuEvent lock(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &lock);
    EXPECT_EQ(shown, (QStringList { QStringLiteral("Timeline"), QStringLiteral("Lock") }));
    EXPECT_TRUE(item->isLocked());

    shown.clear();
    chooseFromMenu();
    QContextMenuEvent unlock(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &unlock);
    EXPECT_EQ(shown, (QStringList { QStringLiteral("Timeline"), QStringLiteral("Unlock") }));
    EXPECT_FALSE(item->isLocked());

    // No item, no menu.
    shown.clear();
    chooseFromMenu();
    // Three pixels from the right edge, at the item's height but beyond its end.
    const QPoint empty(view.width() - 3, int(item->frame().center().y()));
    QContextMenuEvent none(QContextMenuEvent::Mouse, empty, view.mapToGlobal(empty));
    QApplication::sendEvent(&view, &none);
    // No menu means no inner event loop, so the timer is still waiting. It has to run here, while
    // the list it refers to still exists, and it finds no popup to record.
    QApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TimelineDetailsTest, RepaintingAStripGivesThePixelsOfAWholeRepaint)
{
    // A playhead change repaints 200-pixel strips only; they must match what a full paint shows.
    timeline().setDisplaySeizeInfoAtPlayhead(true);
    // The playhead at 60, the seize display and a lock put extra drawing into the picture, and the
    // strips cut through it at different places.
    timeline().setPlayhead(60);
    timeline().lockAnimationGroup(firstOfType(QMItemTypeBehavior, 60));
    QMTimeLineViewWidget& view = *pane->timeLineView();
    const QImage whole = paintTimeline();
    // Strips starting at 0 and 37 contain the playhead at 60; those starting at 140 and 260 don't.
    for (int left : { 0, 37, 140, 260 }) {
        const QRect strip(left, 0, 200, view.height());
        QImage part(view.size(), QImage::Format_ARGB32);
        // Magenta marks whatever the strip paint leaves untouched, so a gap shows up as a
        // difference.
        part.fill(Qt::magenta);
        // The strip is drawn at its own offset, so the same coordinates can be compared in both
        // images.
        view.render(&part, strip.topLeft(), QRegion(strip));
        int different = 0;
        // A strip that reaches past the view is compared only where the view has pixels.
        const QRect inside = strip.intersected(view.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (part.pixel(x, y) != whole.pixel(x, y))
                    ++different;
        EXPECT_EQ(different, 0) << "strip from " << left;
    }
}
