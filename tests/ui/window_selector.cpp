// The 3-D point picker: its arithmetic and its widgets' signalling.
#include "ui/window/QM3DSelectorModel.h"
#include "ui/window/QM3DSelectorView.h"
#include "ui/window/QM3DSelectorWorldView.h"

#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The view is twice as wide as it is high, with its centre at (100, 50), so a mapping that scaled
// x by the width would give different numbers from one that uses the height for both axes.
const QRectF kBounds(0, 0, 200, 100);

TEST(SelectorModel, MapsWorldPointsWithTheHeightOnBothAxes)
{
    // Scale 20: 100 points of height show 20 world units.
    const QPointF p = QM3DSelectorModel::viewPointForWorld(kBounds, 20, 4, 2, false);
    // The centre shows world (0, 0), and 100 / 20 gives 5 view points per world unit: x is 100 +
    // 20 = 120. Scaling by the width would give 140.
    EXPECT_DOUBLE_EQ(p.x(), 100 + 4 * 100.0 / 20);
    EXPECT_DOUBLE_EQ(p.y(), 50 + 2 * 100.0 / 20);
    const QPointF flipped = QM3DSelectorModel::viewPointForWorld(kBounds, 20, 4, 2, true);
    // Flipping mirrors y about the centre, so 60 becomes 40; x takes no part in it.
    EXPECT_DOUBLE_EQ(flipped.y(), 50 - 2 * 100.0 / 20);
}

TEST(SelectorModel, APressPicksTheWorldPointBackAndClampsToTheView)
{
    // The two mappings must be inverses in both orientations, or a press would select a different
    // point from the one drawn under the mouse.
    for (bool flipped : { false, true }) {
        const QPointF view = QM3DSelectorModel::viewPointForWorld(kBounds, 40, -6, 3, flipped);
        const QPointF world = QM3DSelectorModel::worldPointForView(kBounds, 40, view, flipped);
        EXPECT_NEAR(world.x(), -6, 1e-9);
        EXPECT_NEAR(world.y(), 3, 1e-9);
    }
    // Far outside: clamped to the right edge and the top.
    const QPointF clamped = QM3DSelectorModel::worldPointForView(kBounds, 40, QPointF(1000, 1000), false);
    // The point is clamped in view coordinates first, to (200, 100), and then converted, giving
    // (40, 20). The x limit is larger than y's because the view is wider while the scale follows
    // the height.
    EXPECT_DOUBLE_EQ(clamped.x(), (200 - 100) * 40 / 100.0);
    EXPECT_DOUBLE_EQ(clamped.y(), (100 - 50) * 40 / 100.0);
}

TEST(SelectorModel, ArrowEndsAtTheSelectedPoint)
{
    // The last two targets lie straight above and below the centre, where the x difference is 0
    // and an angle taken from a plain dy / dx would divide by zero.
    for (const QPointF target : { QPointF(150, 80), QPointF(40, 20), QPointF(100, 90), QPointF(100, 10) }) {
        const QPolygonF arrow = QM3DSelectorModel::arrowPolygon(kBounds, target);
        // This must stop the test on failure, since corners 0 and 3 are indexed below.
        ASSERT_EQ(arrow.size(), 7);
        EXPECT_NEAR(arrow[0].x(), 100, 1e-9);
        EXPECT_NEAR(arrow[0].y(), 50, 1e-9);
        // The unit polygon's corner (1, 1) is the tip.
        EXPECT_NEAR(arrow[3].x(), target.x(), 1e-6) << target.x() << "," << target.y();
        EXPECT_NEAR(arrow[3].y(), target.y(), 1e-6) << target.x() << "," << target.y();
    }
}

TEST(SelectorModel, CoordinateTextShowsMinusZeroAsZero)
{
    // -0.2 rounds to negative zero, which plain formatting would print as "-0".
    EXPECT_EQ(QM3DSelectorModel::coordinateText(-0.2, 3.6), QStringLiteral("0,4"));
    EXPECT_EQ(QM3DSelectorModel::coordinateText(-1.6, -0.4), QStringLiteral("-2,0"));
}

// Here m is the largest absolute coordinate without its fraction, and the scale is held between 2m
// and 4m. So 10.7 gives 20, not 21.4, and -10.2 gives 40, not 40.8.
TEST(SelectorModel, ScaleFollowsTheLargestCoordinate)
{
    // m = 10: a scale of 15 grows to 20; a scale of 50 shrinks to 40; 30 stays.
    EXPECT_DOUBLE_EQ(QM3DSelectorModel::adjustedScale(15, 10.7, -3, 2, 2, 400), 20);
    EXPECT_DOUBLE_EQ(QM3DSelectorModel::adjustedScale(50, 1, -10.2, 2, 2, 400), 40);
    EXPECT_DOUBLE_EQ(QM3DSelectorModel::adjustedScale(30, 1, 2, 10, 2, 400), 30);
    // The slider's range bounds it.
    EXPECT_DOUBLE_EQ(QM3DSelectorModel::adjustedScale(30, 0.5, 0, 0, 2, 400), 2);
    // 2m would be 1000, but the slider's maximum wins.
    EXPECT_DOUBLE_EQ(QM3DSelectorModel::adjustedScale(30, 500, 0, 0, 2, 400), 400);
}

TEST(SelectorView, SettingTheSelectionShowsItWithoutTellingTheDelegate)
{
    QM3DSelectorView selector;
    // The spy is attached before the selection is set, so a signal sent during the call would be
    // counted.
    QSignalSpy changed(&selector, &QM3DSelectorView::selector3DDidChange);
    selector.set3DSelection(1, 2, 20);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_DOUBLE_EQ(selector.field(0)->value(), 1);
    EXPECT_DOUBLE_EQ(selector.field(2)->value(), 20);
    EXPECT_EQ(selector.slider(1)->value(), 2);
    EXPECT_DOUBLE_EQ(selector.xyWorldView()->worldSelectionY(), 2);
    // The second plane's vertical axis carries z, so its Y is 20 here and not the selection's y of
    // 2.
    EXPECT_DOUBLE_EQ(selector.xzWorldView()->worldSelectionY(), 20);
    // m = 20: the scale lies between 40 and 80.
    EXPECT_GE(selector.scaleSlider()->value(), 40);
    EXPECT_LE(selector.scaleSlider()->value(), 80);
}

TEST(SelectorView, UserChangesAreAnnouncedAndShownEverywhere)
{
    QM3DSelectorView selector;
    selector.set3DSelection(0, 0, 0);
    QSignalSpy changed(&selector, &QM3DSelectorView::selector3DDidChange);
    // Setting a control's value directly stands in for a user's edit. Exactly one signal is
    // expected, so updating the matching slider must not announce the change again.
    selector.field(1)->setValue(7.5);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FLOAT_EQ(selector.get3DSelection()[1], 7.5f);
    // The slider holds whole numbers and shows 8, while the selection stays at 7.5; feeding the
    // slider's rounded value back would lose the fraction.
    EXPECT_EQ(selector.slider(1)->value(), 8);
    EXPECT_DOUBLE_EQ(selector.xyWorldView()->worldSelectionY(), 7.5);

    selector.slider(2)->setValue(-12);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FLOAT_EQ(selector.get3DSelection()[2], -12);
    EXPECT_DOUBLE_EQ(selector.field(2)->value(), -12);
    EXPECT_DOUBLE_EQ(selector.xzWorldView()->worldSelectionY(), -12);
}

TEST(SelectorView, PressingTheXZPlanePicksXAndZAndKeepsY)
{
    QM3DSelectorView selector;
    selector.resize(400, 300);
    selector.displayVisualTab();
    selector.show();
    selector.set3DSelection(1, 5, 1);
    QM3DSelectorWorldView* xz = selector.xzWorldView();
    // At 100 by 100 the centre is (50, 50), so a press at (75, 75) lies 25 points away on both
    // axes, or 25 * scale / 100 world units.
    xz->resize(100, 100);
    QSignalSpy changed(&selector, &QM3DSelectorView::selector3DDidChange);
    // Right of and below the centre: x grows, and z grows downward in this flipped plane.
    QTest::mousePress(xz, Qt::LeftButton, {}, QPoint(75, 75));
    ASSERT_GE(changed.count(), 1);
    const auto p = selector.get3DSelection();
    // With y kept at 5, a scale between 10 and 20 puts x and z between 2.5 and 5. The largest
    // coordinate stays 5, so the scale read after the press still matches the one used for it.
    const double scale = selector.scaleSlider()->value();
    EXPECT_NEAR(p[0], 25 * scale / 100, 0.6);
    EXPECT_NEAR(p[2], 25 * scale / 100, 0.6);
    EXPECT_FLOAT_EQ(p[1], 5);
    EXPECT_NEAR(selector.xyWorldView()->worldSelectionX(), p[0], 1e-6);
    // The tolerance is wider than for the plane because the spin box rounds to its number of
    // decimals.
    EXPECT_NEAR(selector.field(0)->value(), p[0], 0.01);
}

} // namespace
