#include "foundation/UndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {
// A model value whose setter registers its own inverse, as every undoable command does.
struct Value {
    UndoManager& undo;
    int value = 0;
    void set(int v, const QString& name = {})
    {
        const int old = value;
        undo.registerUndo(this, [this, old] { set(old); });
        if (!undo.isUndoing() && !name.isEmpty())
            undo.setActionName(name);
        value = v;
    }
};

class UndoManagerTest : public ::testing::Test {
protected:
    UndoManager undo;
    Value a { undo };
    Value b { undo };

    void step(Value& v, int to, const QString& name = {})
    {
        v.set(to, name);
        undo.closeEventGroup();
    }
};
} // namespace

TEST_F(UndoManagerTest, InversesGoToTheRedoStackWhileUndoingAndBackWhileRedoing)
{
    step(a, 1, "One");
    step(a, 2, "Two");
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());

    undo.undo();
    EXPECT_EQ(a.value, 1);
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), "One");
    EXPECT_EQ(undo.redoActionName(), "Two");
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoActionName(), "One");

    undo.redo();
    undo.redo();
    EXPECT_EQ(a.value, 2);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), "Two");
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Two");
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo");

    // Undo and redo again: the names still follow their steps.
    undo.undo();
    undo.undo();
    undo.redo();
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(undo.undoActionName(), "One");
    EXPECT_EQ(undo.redoActionName(), "Two");

    // A new edit drops what could have been redone.
    step(b, 5, "Five");
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
}

TEST_F(UndoManagerTest, GroupsRevertAsOneStep)
{
    undo.beginUndoGrouping();
    a.set(1, "Move");
    undo.beginUndoGrouping();
    b.set(1);
    a.set(2);
    EXPECT_FALSE(undo.canUndo()); // refused inside a nested group
    undo.undo();
    EXPECT_EQ(a.value, 2);
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 0);

    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(a.value, 2);
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(undo.undoActionName(), "Move");
}

TEST_F(UndoManagerTest, EventGroupsEndWithTheEventLoopIteration)
{
    a.set(1);
    b.set(1);
    EXPECT_EQ(undo.groupingLevel(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.groupingLevel(), 0);
    a.set(2);
    undo.closeEventGroup();
    a.set(3);
    QCoreApplication::processEvents();

    undo.undo();
    EXPECT_EQ(a.value, 2);
    undo.undo();
    EXPECT_EQ(a.value, 1);
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);

    // Undo closes an event group that is still open.
    a.set(4);
    b.set(4);
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);

    // Without event grouping, each registration outside a group is its own step.
    undo.setGroupsByEvent(false);
    a.set(7);
    a.set(8);
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.undo();
    EXPECT_EQ(a.value, 7);
}

TEST_F(UndoManagerTest, RemovingActionsAndDisablingRegistration)
{
    step(a, 1);
    step(b, 1);
    undo.beginUndoGrouping();
    a.set(2);
    b.set(2);
    undo.endUndoGrouping();
    undo.removeAllActionsWithTarget(&a);
    undo.undo();
    EXPECT_EQ(a.value, 2);
    EXPECT_EQ(b.value, 1);
    undo.undo();
    EXPECT_EQ(b.value, 0);
    EXPECT_FALSE(undo.canUndo()); // a's own step is gone entirely

    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    step(a, 9);
    undo.enableUndoRegistration();
    step(a, 10);
    EXPECT_FALSE(undo.canUndo());
    undo.enableUndoRegistration();
    step(a, 11);
    EXPECT_TRUE(undo.canUndo());

    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, ChangeCountTracksTheSavedState)
{
    EXPECT_FALSE(undo.isDocumentEdited());
    step(a, 1);
    step(a, 2);
    EXPECT_EQ(undo.changeCount(), 2);
    EXPECT_TRUE(undo.isDocumentEdited());
    undo.markSaved();
    EXPECT_FALSE(undo.isDocumentEdited());

    undo.undo();
    EXPECT_EQ(undo.changeCount(), 1);
    EXPECT_TRUE(undo.isDocumentEdited());
    undo.redo();
    EXPECT_FALSE(undo.isDocumentEdited());

    // Back past the save and a different edit: the count matches again but the state does not.
    undo.undo();
    step(b, 5);
    EXPECT_EQ(undo.changeCount(), 2);
    EXPECT_TRUE(undo.isDocumentEdited());
    undo.markSaved();
    EXPECT_FALSE(undo.isDocumentEdited());

    // Clearing the history of an unsaved document keeps it edited.
    step(a, 6);
    undo.removeAllActions();
    EXPECT_TRUE(undo.isDocumentEdited());
    undo.markSaved();
    undo.removeAllActions();
    EXPECT_FALSE(undo.isDocumentEdited());

    // An edit in the same event as the clearing (a revert, then a change) still counts.
    a.set(7);
    undo.removeAllActions();
    undo.markSaved();
    a.set(8);
    undo.closeEventGroup();
    EXPECT_TRUE(undo.isDocumentEdited());
}

TEST_F(UndoManagerTest, ListenersHearEveryChangeOfTheStacks)
{
    int calls = 0;
    const int id = undo.addListener([&] { ++calls; });
    step(a, 1);
    const int afterEdit = calls;
    EXPECT_GE(afterEdit, 1);
    undo.undo();
    EXPECT_EQ(calls, afterEdit + 1); // once per undo, not per registered inverse
    undo.redo();
    EXPECT_EQ(calls, afterEdit + 2);
    undo.removeListener(id);
    undo.undo();
    EXPECT_EQ(calls, afterEdit + 2);
}
