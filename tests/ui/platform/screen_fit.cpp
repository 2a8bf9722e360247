// Frames fitted into a screen's free area: moved in, shrunk to it but not below the minimum, and
// the first window's frame on screens of several sizes and scalings.
#include "ui/platform/QMScreenFit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, FramesAreMovedAndShrunkIntoTheArea)
{
    const QRect area(0, 30, 1600, 970); // below a 30-pixel panel
    const struct {
        QRect wanted;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        { QRect(100, 100, 800, 600), {}, QRect(100, 100, 800, 600) }, // inside: unchanged
        { QRect(1200, 700, 800, 600), {}, QRect(800, 400, 800, 600) }, // over the right and bottom
        { QRect(-300, 0, 800, 600), {}, QRect(0, 30, 800, 600) }, // left of it and under the panel
        { QRect(50, 50, 2400, 1400), {}, QRect(0, 30, 1600, 970) }, // larger: the whole area
        { QRect(0, 0, 2400, 1400), QSize(1700, 500), QRect(0, 30, 1700, 970) }, // the minimum wins
        { QRect(3000, 2000, 200, 100), {}, QRect(1400, 900, 200, 100) }, // on another screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(qmFitRectInto(c.wanted, area, c.minimum), c.fitted)
            << c.wanted.x() << "," << c.wanted.y() << " " << c.wanted.width() << "x" << c.wanted.height();
}

TEST(ScreenFit, TheFirstWindowTakesFourFifthsOfItsScreenUpTo1600By1000)
{
    const struct {
        QRect area;
        QSize size;
    } cases[] = {
        { QRect(0, 0, 1600, 1000), QSize(1280, 800) },
        { QRect(0, 0, 3840, 2160), QSize(1600, 1000) }, // a large screen at 1×
        { QRect(0, 0, 800, 500), QSize(640, 400) }, // 1600 × 1000 at 2×
        { QRect(1920, 40, 1280, 984), QSize(1024, 787) }, // a second screen below a panel
    };
    for (const auto& c : cases) {
        const QRect frame = qmFirstWindowFrame(c.area);
        EXPECT_EQ(frame.size(), c.size);
        EXPECT_TRUE(c.area.contains(frame));
    }
}

} // namespace
