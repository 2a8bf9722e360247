// Option edits as commands on the model alone: no timeline, no widget.
#include "foundation/NotificationCenter.h"
#include "foundation/UndoManager.h"
#include "show/QMAnimationGroup.h"
#include "show/QMItemOptionsEditing.h"
#include "show/QMLeftTimeLineView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::function<bool(QMAnimationGroup&)> speed(float value)
{
    return [value](QMAnimationGroup& item) {
        item.behavior()->setShapeSpeed(value);
        return true;
    };
}

TEST(ItemOptionsEditing, EachChangeIsOneNoteAndACompletedEditOneUndoStep)
{
    NotificationCenter center;
    QMLeftTimeLineView tracks(center);
    UndoManager undo;
    undo.setGroupsByEvent(false);
    auto editing = std::make_unique<QMItemOptionsEditing>(tracks, center);
    editing->setUndoManager(&undo);
    auto item = std::make_shared<QMAnimationGroup>(QRectF(10, 0, 40, 31));
    item->setLayer(1);
    item->setBehavior(std::make_unique<QMBehavior>());
    std::vector<const void*> heard;
    center.addObserver(&heard, QString::fromLatin1(QMBehavior::optionsDidChangeNotification), nullptr,
        [&](const Notification& n) { heard.push_back(n.object); });

    editing->animationDidStartEditing(item.get());
    EXPECT_TRUE(editing->changeOptions(item, speed(0.7f), false));
    EXPECT_EQ(heard, std::vector<const void*> { item->behavior() });
    EXPECT_TRUE(editing->animationDidChangeDuringEditing());
    EXPECT_EQ(undo.changeCount(), 0);
    EXPECT_TRUE(editing->changeOptions(item, speed(0.5f), true));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(undo.changeCount(), 1);
    EXPECT_EQ(undo.undoActionName(), "Change Options for QMBehavior");
    EXPECT_FALSE(editing->animationDidChangeDuringEditing());
    // A change that changes nothing is neither announced nor recorded.
    EXPECT_FALSE(editing->changeOptions(
        item, [](QMAnimationGroup&) { return false; }, true));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(undo.changeCount(), 1);

    // Undo goes back to the form the edit started from, redo forward; each is one note.
    undo.undo();
    EXPECT_FLOAT_EQ(item->behavior()->shapeSpeed(), 1.0f);
    EXPECT_EQ(heard.size(), 3u);
    undo.redo();
    EXPECT_FLOAT_EQ(item->behavior()->shapeSpeed(), 0.5f);
    EXPECT_EQ(heard.size(), 4u);

    // A media item has no behavior: the item itself is what the note names.
    auto media = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 100, 23));
    media->setMediaDemos(3);
    const int steps = undo.changeCount();
    EXPECT_TRUE(editing->changeOptions(
        media,
        [](QMAnimationGroup& m) {
            m.setBorderTitle(QStringLiteral("Gold"));
            return true;
        },
        true));
    EXPECT_EQ(heard.back(), media.get());
    EXPECT_EQ(undo.changeCount(), steps + 1);

    // The steps go with the model that made them.
    editing.reset();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    center.removeObserver(&heard);
}

} // namespace
