// The tab bar drawn over a tab view: which tab a press selects, the keys, its size following
// the tabs, and the selected tab drawn apart from the others.
#include "ui/controls/QMFlippedView.h"
#include "ui/controls/QMTabViewController.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends mouse and key events to a tab bar and reads the resulting selection back from the
// QTabWidget it controls. The fixture fills the tab widget with four tabs, the third with an empty
// label, before handing it to the bar, because the bar is then resized to a hint that depends on
// the tabs. A separate test at the end checks a plain view that stores a background colour.
class TabViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* title : { "Media", "Library", "", "Inspector" })
            tabs.addTab(new QLabel(title), title);
        bar.setTabView(&tabs);
        bar.resize(bar.sizeHint());
        bar.show();
        tabs.show();
    }
    QTabWidget tabs;
    QMTabViewController bar;
};

TEST_F(TabViewTest, APressSelectsTheTabUnderItUnlessItsLabelIsEmptyOrThereIsNone)
{
    EXPECT_FALSE(tabs.tabBar()->isVisible()) << "the tab view draws no tabs of its own";
    struct Case {
        int x;
        int selected;
    };
    // Each tab is 80 wide, so x = 85 lies in tab 1, while 170 and 239 lie in tab 2, whose label is
    // empty. Those two expect 1 because the earlier selection stays, so the order of the cases
    // matters.
    for (const Case c : { Case { 10, 0 }, Case { 85, 1 }, Case { 170, 1 }, Case { 239, 1 }, Case { 250, 3 },
             Case { 79, 0 }, Case { 330, 0 }, Case { 319, 3 } }) {
        // Four tabs end at 320, so 330 hits none; starting from tab 0 shows that such a press
        // changes nothing.
        if (c.x == 330)
            tabs.setCurrentIndex(0);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(c.x, 10));
        EXPECT_EQ(tabs.currentIndex(), c.selected) << "press at " << c.x;
    }
    EXPECT_EQ(bar.tabIndexAt(-1), -1);
}

TEST_F(TabViewTest, LeftAndRightSelectTheNeighboursPassingEmptyLabels)
{
    tabs.setCurrentIndex(1);
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(tabs.currentIndex(), 3);
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(tabs.currentIndex(), 3);
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(tabs.currentIndex(), 1);
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(tabs.currentIndex(), 0);
}

TEST_F(TabViewTest, FollowsTheTabsAndDrawsTheSelectedOneApart)
{
    EXPECT_EQ(bar.sizeHint(), QSize(4 * 80, QMTabViewController::barHeight));
    tabs.addTab(new QLabel("More"), "More");
    // Delivers queued events first, so that an update the bar has posted is done before its size
    // is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bar.sizeHint().width(), 5 * 80);
    bar.resize(bar.sizeHint());

    tabs.setCurrentIndex(1);
    const QImage image = bar.grab().toImage();
    // Both samples are 6 pixels inside their tab at mid height: x = 86 in tab 1, x = 6 in tab 0.
    const QColor selected = image.pixelColor(80 + 6, QMTabViewController::barHeight / 2);
    const QColor other = image.pixelColor(6, QMTabViewController::barHeight / 2);
    EXPECT_LT(selected.lightness() + 40, other.lightness());
    EXPECT_GT(selected.blue(), selected.red()) << "the selected tab is blue";
}

TEST(FlippedView, KeepsItsColourAndPaintsNothing)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::green);
    parent.setPalette(palette);
    parent.resize(40, 40);
    // The view covers the whole parent, so a red fill would show at the centre pixel.
    auto* view = new QMFlippedView(&parent);
    view->setBackgroundColor(Qt::red);
    view->setGeometry(0, 0, 40, 40);
    EXPECT_EQ(view->backgroundColor(), QColor(Qt::red));
    EXPECT_TRUE(QMFlippedView::isFlipped());
    const QImage image = parent.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::green)) << "the colour is kept, not painted";
}

} // namespace
