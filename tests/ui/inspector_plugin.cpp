// A plug-in's own panel in the inspector (the sample Swirl, loaded for real): shown for its
// animation, a key press in it completes the edit as one undo step, and the panel goes back to
// its plug-in when another item is selected. And the 3-D picker a plug-in puts into its panel.
#include "animation/behaviors/QMBehaviorPlugin.h"
#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "animation/behaviors/QMPlugin3DSelector.h"
#include "document/QMPluginLoader.h"
#include "show/QMAnimationGroup.h"
#include "timeline/test_editing_fixture.h"
#include "ui/controls/QMPlugin3DSelectorView.h"
#include "ui/inspector/QMInspectorPane.h"
#include "ui/window/QM3DSelectorView.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <array>

namespace {

// The fixture copies the built sample plug-in into a temporary folder, loads it from there and
// puts an inspector pane over the timeline. Its test selects an animation made with that plug-in,
// edits the plug-in's own widget, and reads the document's state and undo count. The 3-D picker is
// tested apart from all this: a QMPlugin3DSelector keeps the point, a QMPlugin3DSelectorView
// placed in its placeholder edits it, and a Listener receives the changes in the plug-in's place.
class PluginPanelTest : public TimeLineTest {
protected:
    void SetUp() override
    {
        TimeLineTest::SetUp();
        // A failed ASSERT leaves SetUp at once and the test body is not run. TearDown still is,
        // and resetting a pane that was not created does nothing.
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_SWIRL_PLUGIN), folder.filePath("Swirl.so")));
        loader.loadPlugins(folder.path());
        ASSERT_TRUE(QMBehaviorPluginRegistry().contains("QMSwirlPlugin"));
        pane = std::make_unique<QMInspectorPane>(*timeline, center, QStringList {});
        pane->resize(320, 600);
        pane->show();
    }
    void TearDown() override { pane.reset(); }

    // Assembled by hand because the behavior needs an instance from the plug-in registry, handed
    // over together with its class name.
    QMAnimationGroup* addSwirl(double x)
    {
        auto behavior = std::make_unique<QMBehaviorPlugin>();
        behavior->setPlugin(QMBehaviorPluginRegistry().create("QMSwirlPlugin"), "QMSwirlPlugin");
        auto made = std::make_shared<QMAnimationGroup>(QRectF(x, 0, 50, 31));
        made->setBehavior(std::move(behavior));
        made->setTrack(0);
        made->setLayer(1);
        return add(made);
    }

    // Members are destroyed in reverse order, so the loader is gone before the folder with the
    // library is removed.
    QTemporaryDir folder;
    QMPluginLoader loader;
    std::unique_ptr<QMInspectorPane> pane;
};

TEST_F(PluginPanelTest, ThePluginsPanelShowsAndAKeyInItIsOneUndoStep)
{
    QMAnimationGroup* swirl = addSwirl(10);
    timeline->selectItem(swirl);
    pane->updateInspector();
    // A QPointer turns null when its widget is deleted, which later tells a panel handed back from
    // one destroyed.
    QPointer<QWidget> panel = pane->behaviorPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->accessibleName(), "Swirl options");
    EXPECT_TRUE(panel->isVisibleTo(pane.get()));
    EXPECT_EQ(pane->titleLabel()->text(), "Swirl (Plugin)");

    auto* radius = panel->findChild<QDoubleSpinBox*>();
    ASSERT_NE(radius, nullptr);
    ASSERT_EQ(radius->accessibleName(), "Radius");
    // Compared again after the undo, so that the step has to restore the recorded state and not
    // merely lower the count.
    const QStringList before = state();
    const int steps = undo.changeCount();
    radius->setFocus();
    // A single Up press is a finished edit in itself, with neither Return nor a change of focus
    // after it.
    QTest::keyClick(radius, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(radius->value(), 1.1);
    EXPECT_EQ(undo.changeCount(), steps + 1);
    undo.undo();
    EXPECT_EQ(state(), before);

    // Another item: the panel is handed back to the plug-in, which still has it.
    QMAnimationGroup* other = add(behaviorItem(0, 1, 100, 50));
    timeline->selectItem(other);
    pane->updateInspector();
    ASSERT_FALSE(panel.isNull());
    // Without a parent the panel can no longer be deleted along with the pane's widgets.
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_FALSE(panel->isVisible());
    timeline->selectItem(swirl);
    pane->updateInspector();
    EXPECT_EQ(pane->behaviorPanel(), panel.data());
}

// Plays the plug-in: hears of the user's changes and reads the point.
class Listener : public QMPlugin3DSelectorDelegate {
public:
    void selector3DDidChange(QMPlugin3DSelector* sender) override
    {
        ++changes;
        // Read during the call, so the picker must already hold the new point when it tells its
        // delegate.
        sender->get3DSelection(point.data());
    }
    int changes = 0;
    std::array<float, 3> point { 0, 0, 0 };
};

TEST(Plugin3DSelectorView, FillsThePlaceholderAndPassesTheUsersChangesOn)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* placeholder = new QWidget;
    placeholder->setFixedSize(260, 220);
    layout->addWidget(placeholder);
    QMPlugin3DSelector picker;
    Listener plugin;
    picker.setDelegate(&plugin);
    const float start[3] = { 1, 2, 3 };
    picker.set3DSelection(start);
    picker.placeIn(placeholder);

    // The result is the number of placeholders filled, so a second pass over the same panel gives
    // 0.
    EXPECT_EQ(QMPlugin3DSelectorView::attachToPanel(&panel), 1);
    EXPECT_EQ(QMPlugin3DSelectorView::attachToPanel(&panel), 0) << "filled once";
    auto* view = placeholder->findChild<QMPlugin3DSelectorView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(picker.selector(), view);
    EXPECT_EQ(view->selectorView()->get3DSelection(), (std::array<float, 3> { 1, 2, 3 }))
        << "the point set before is kept";
    // Taking over the existing point is not a change by the user.
    EXPECT_EQ(plugin.changes, 0);

    panel.show();
    view->selectorView()->displayValuesTab();
    QDoubleSpinBox* y = view->selectorView()->field(1);
    y->setFocus();
    y->selectAll();
    QTest::keyClicks(y, "5");
    QTest::keyClick(y, Qt::Key_Return);
    // The number of calls for one typed value is left open; what counts is that the last one
    // delivered the finished point.
    EXPECT_GE(plugin.changes, 1);
    EXPECT_EQ(plugin.point, (std::array<float, 3> { 1, 5, 3 }));

    // Set by the plug-in: shown, and no change by the user.
    const int changes = plugin.changes;
    const float moved[3] = { -4, 0, 7 };
    picker.set3DSelection(moved);
    EXPECT_EQ(view->selectorView()->get3DSelection(), (std::array<float, 3> { -4, 0, 7 }));
    // A delegate that sets the point itself is not called back for it.
    EXPECT_EQ(plugin.changes, changes);

    // Deleted directly, though the placeholder is its parent. The picker must notice and not keep
    // a dangling pointer.
    delete view;
    EXPECT_EQ(picker.selector(), nullptr) << "a picker outliving its view keeps the point itself";
    float kept[3] = { 0, 0, 0 };
    picker.get3DSelection(kept);
    EXPECT_EQ(kept[2], 7.0f);
}

} // namespace
