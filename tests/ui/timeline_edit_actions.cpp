// The Edit menu's actions for a timeline: titles that name the step undo would take, enabling by
// the timeline's validation, and the commands, including copying the 3-D view as a picture.
#include "timeline_fixture.h"

#include "animation/QMBehaviorRegistry.h"
#include "foundation/UndoManager.h"
#include "ui/timeline/QMTimeLineEditActions.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>

namespace {

// Triggers the Edit menu's actions against a real timeline and compares the timeline, the undo
// manager or the clipboard afterwards. Each test gets a fresh document and a shown pane, and the
// actions object is built on top of both. Items are selected through the controller or by a mouse
// click. After a direct controller call the tests refresh the actions with updateActions; after a
// click or a trigger they often read them straight away, so there the actions have to keep up by
// themselves.
class TimelineEditActionsTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        // Has to come first: it registers the built-in behaviors that addGrowTo creates by class
        // name.
        TimelinePaneTest::SetUp();
        document = newDocument(&clock);
        showPane();
        // Needs document and pane in place, since timeline() goes through document and the view
        // belongs to the pane.
        actions = std::make_unique<QMTimeLineEditActions>(timeline(), pane->timeLineView());
    }

    // A "Grow To" animation: it has a strength curve.
    QMAnimationGroup* addGrowTo(double x, double width)
    {
        // The helper closes the undo group, so the add is a finished step before the test does
        // anything else.
        return addBehaviorItem(QStringLiteral("QMBehaviorGrowTo"), x, width);
    }
    UndoManager& undo() { return *timeline().undoManager(); }

    struct Enabling {
        bool undo, redo, cut, copy, del, lock, unlock;
    };
    Enabling enabling()
    {
        actions->updateActions();
        // These fill Enabling by position and are all bool, so a changed order here or in the
        // struct would still compile and mix up the results.
        return { actions->undoAction()->isEnabled(), actions->redoAction()->isEnabled(),
            actions->cutAction()->isEnabled(), actions->copyAction()->isEnabled(),
            actions->deleteAction()->isEnabled(), actions->lockAction()->isEnabled(),
            actions->unlockAction()->isEnabled() };
    }

    // Declared in the derived class, so it is destroyed before the base's pane and document that
    // it was built from.
    std::unique_ptr<QMTimeLineEditActions> actions;
};

} // namespace

TEST_F(TimelineEditActionsTest, UndoAndRedoNameTheStep)
{
    QMAnimationGroup* item = addGrowTo(100, 80);
    ASSERT_NE(item, nullptr);
    const QString title = item->behavior()->title();
    actions->updateActions();
    EXPECT_EQ(actions->undoAction()->text(), "Undo Add Animation " + title);
    EXPECT_FALSE(actions->redoAction()->isEnabled());

    actions->undoAction()->trigger();
    EXPECT_TRUE(timeline().items().empty() || !timeline().containsItem(item));
    actions->updateActions();
    // The step keeps its name when it changes sides; only the leading word differs.
    EXPECT_EQ(actions->redoAction()->text(), "Redo Add Animation " + title);
    EXPECT_TRUE(actions->redoAction()->isEnabled());
    actions->redoAction()->trigger();
    EXPECT_EQ(timeline().items().size(), 1u);

    // Compared with Qt's standard keys, so the expectation follows the platform's own key
    // combinations.
    EXPECT_EQ(actions->undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(actions->copyAction()->shortcut(), QKeySequence(QKeySequence::Copy));
}

TEST_F(TimelineEditActionsTest, EnablingFollowsTheSelection)
{
    QMAnimationGroup* item = addGrowTo(100, 80);
    ASSERT_NE(item, nullptr);
    // A row is selected here, not the item, so the mere presence of an item must not enable the
    // item commands.
    timeline().selectRow(0, 1);
    Enabling e = enabling();
    EXPECT_FALSE(e.cut);
    EXPECT_FALSE(e.copy);
    EXPECT_FALSE(e.del);
    EXPECT_FALSE(e.lock);
    EXPECT_FALSE(e.unlock);

    timeline().selectItem(item);
    e = enabling();
    EXPECT_TRUE(e.cut);
    EXPECT_TRUE(e.copy);
    EXPECT_TRUE(e.del);
    EXPECT_TRUE(e.lock);
    EXPECT_FALSE(e.unlock);

    actions->lockAction()->trigger();
    EXPECT_TRUE(item->isLocked());
    // Read without updateActions, so the trigger itself must have renamed the undo action.
    EXPECT_EQ(actions->undoAction()->text(), "Undo Lock Behavior " + item->behavior()->title());
    e = enabling();
    EXPECT_FALSE(e.lock);
    EXPECT_TRUE(e.unlock);
    actions->unlockAction()->trigger();
    EXPECT_FALSE(item->isLocked());
}

TEST_F(TimelineEditActionsTest, DeleteRemovesTheSelectedItemWithUndo)
{
    QMAnimationGroup* item = addGrowTo(100, 80);
    ASSERT_NE(item, nullptr);
    // A click selects it; the action follows without the menu being opened.
    mouse(*pane->timeLineView(), QEvent::MouseButtonPress, item->frame().center());
    mouse(*pane->timeLineView(), QEvent::MouseButtonRelease, item->frame().center());
    ASSERT_TRUE(actions->deleteAction()->isEnabled());
    actions->deleteAction()->trigger();
    EXPECT_TRUE(timeline().items().empty());
    // The selection went with the item, and the action must turn off without a refresh.
    EXPECT_FALSE(actions->deleteAction()->isEnabled());
    EXPECT_EQ(undo().undoActionName(), "Delete Animation " + item->behavior()->title());
    undo().undo();
    EXPECT_EQ(timeline().items().size(), 1u);
}

TEST_F(TimelineEditActionsTest, TheEditMenuListsTheCommandsInOrder)
{
    QMenu menu(QStringLiteral("Edit"));
    actions->addToMenu(menu);
    QStringList titles;
    // Separators become dashes, so the grouping is compared along with the titles.
    for (QAction* a : menu.actions())
        titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Undo and Redo stand without a step name because nothing has been done in this document yet.
    EXPECT_EQ(titles,
        QStringList({ "Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Lock", "Unlock", "-",
            "Copy 3-D View", "Copy 3-D View With Background" }));
}

TEST_F(TimelineEditActionsTest, Copy3DViewPutsThePictureOnTheClipboard)
{
    EXPECT_FALSE(actions->copy3DViewAction()->isEnabled()); // no scene view handed over yet
    std::vector<bool> asked;
    // The colour tells which flag arrived: blue with background, transparent without. The lambda
    // holds asked by reference, so the vector has to outlive the calls.
    actions->setSceneImageSource([&](bool withBackground) {
        asked.push_back(withBackground);
        QImage image(32, 16, QImage::Format_ARGB32);
        image.fill(withBackground ? Qt::blue : Qt::transparent);
        return image;
    });
    ASSERT_TRUE(actions->copy3DViewAction()->isEnabled());
    actions->copy3DViewWithBackgroundAction()->trigger();
    QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(32, 16));
    EXPECT_EQ(copied.pixelColor(3, 3), QColor(Qt::blue));
    actions->copy3DViewAction()->trigger();
    copied = QApplication::clipboard()->image();
    // Zero alpha shows that transparency survives the trip through the clipboard.
    EXPECT_EQ(copied.pixelColor(3, 3).alpha(), 0);
    // One request for each trigger, in trigger order: with background first, then without.
    EXPECT_EQ(asked, (std::vector<bool> { true, false }));

    // A view that cannot give a picture leaves the clipboard as it was.
    actions->setSceneImageSource([](bool) { return QImage(); });
    actions->copy3DViewAction()->trigger();
    // Still the size of the earlier picture; a null image would have given 0 by 0.
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(32, 16));
}
