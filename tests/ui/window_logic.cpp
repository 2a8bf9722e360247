// The document window's rules that need no display: the split limits and the camera panel.
#include "ui/window/QMCameraPanelModel.h"
#include "ui/window/QMSplitLimits.h"

#include <gtest/gtest.h>

namespace {

struct DividerCase {
    int proposed;
    int windowHeight;
    int expected;
};

class SplitDivider : public ::testing::TestWithParam<DividerCase> { };

TEST_P(SplitDivider, StaysWithin397FromTheTopAnd163FromTheBottom)
{
    const DividerCase c = GetParam();
    EXPECT_EQ(QMSplitLimits::constrainedPosition(c.proposed, c.windowHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, SplitDivider,
    ::testing::Values(DividerCase { 500, 768, 500 }, // free
        DividerCase { 100, 768, 397 }, // above the minimum
        DividerCase { 700, 768, 768 - 163 }, // too close to the bottom
        DividerCase { 605, 768, 605 }, // exactly at the bottom limit
        DividerCase { 397, 768, 397 },
        // A window too small for both limits keeps the upper pane's minimum: nothing collapses.
        DividerCase { 300, 500, 397 }, DividerCase { 450, 500, 397 }));

TEST(SplitResize, ShrinkingKeepsTheUpperPaneAt397AndShrinksTheTimeline)
{
    // Upper pane at 450 in a window shrunk to 600: the bottom limit moves it to 437.
    EXPECT_EQ(QMSplitLimits::upperHeightAfterResize(450, 600), 600 - 163);
    // An upper pane that would fall below 397 is made 397.
    EXPECT_EQ(QMSplitLimits::upperHeightAfterResize(380, 900), 397);
    // Growing the window leaves the upper pane where it was; the timeline gains.
    EXPECT_EQ(QMSplitLimits::upperHeightAfterResize(450, 1200), 450);
    EXPECT_EQ(QMSplitLimits::minimumWindowHeight(), 397 + 163);
}

TEST(CameraPanel, ShowsPositionAndNegatedAnglesOfTheCamera)
{
    const QMCameraType camera { 1, 2, 20, 10, 20, 0, 45 };
    const QMCameraPanelModel::Values v = QMCameraPanelModel::valuesForCamera(camera, false);
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_FLOAT_EQ(v.z, 20);
    EXPECT_FLOAT_EQ(v.angleXSlider, -10);
    EXPECT_FLOAT_EQ(v.angleYSlider, -20);
    EXPECT_FALSE(v.showCoordinates);
}

TEST(CameraPanel, PickingMovesTheCameraWithoutTurningIt)
{
    const QMCameraType camera { 1, 2, 20, 10, 20, 5, 30 };
    const QMCameraType moved = QMCameraPanelModel::cameraAfterPick(camera, -3, 4, 12);
    EXPECT_FLOAT_EQ(moved.x, -3);
    EXPECT_FLOAT_EQ(moved.y, 4);
    EXPECT_FLOAT_EQ(moved.z, 12);
    EXPECT_FLOAT_EQ(moved.ax, 10);
    EXPECT_FLOAT_EQ(moved.ay, 20);
    EXPECT_FLOAT_EQ(moved.az, 5);
    EXPECT_FLOAT_EQ(moved.fovy, 30);
}

TEST(CameraPanel, ControlsByTag)
{
    const QMCameraType camera { 1, 2, 20, 10, 20, 5, 30 };
    const QMCameraType defaults { 0, 0, 20, 0, 0, 0, 45 };
    const QMCameraType x
        = QMCameraPanelModel::cameraAfterControl(camera, QMCameraPanelModel::AngleXSlider, 30, defaults);
    EXPECT_FLOAT_EQ(x.ax, -30);
    EXPECT_FLOAT_EQ(x.ay, 20);
    const QMCameraType y
        = QMCameraPanelModel::cameraAfterControl(camera, QMCameraPanelModel::AngleYSlider, -45, defaults);
    EXPECT_FLOAT_EQ(y.ay, 45);
    EXPECT_FLOAT_EQ(y.ax, 10);
    // The switch changes only what the view draws, not the camera.
    const QMCameraType s
        = QMCameraPanelModel::cameraAfterControl(camera, QMCameraPanelModel::CoordinateSwitch, 1, defaults);
    EXPECT_FLOAT_EQ(s.x, 1);
    EXPECT_FLOAT_EQ(s.ax, 10);
    const QMCameraType r
        = QMCameraPanelModel::cameraAfterControl(camera, QMCameraPanelModel::Reset, 0, defaults);
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.z, 20);
    EXPECT_FLOAT_EQ(r.ax, 0);
    EXPECT_FLOAT_EQ(r.ay, 0);
    EXPECT_FLOAT_EQ(r.az, 0);
}

TEST(CameraPanel, HangsUnderItsButtonOnlyTheFirstTime)
{
    QMCameraPanelModel model;
    EXPECT_FALSE(model.wasDisplayedBefore());
    const QMCameraPanelModel::Placement first = model.placementForOpening(700, 560, 60);
    EXPECT_TRUE(first.move);
    EXPECT_EQ(first.x, 730);
    EXPECT_EQ(first.y, 560);
    const QMCameraPanelModel::Placement second = model.placementForOpening(100, 100, 60);
    EXPECT_FALSE(second.move);
    EXPECT_TRUE(model.wasDisplayedBefore());
}

} // namespace
