// Copy, cut and paste of items, every paste refusal, menu validation and the keyboard.
#include "test_editing_fixture.h"

namespace {

// Data that does not parse gives an empty Dictionary, so a comparison with an item's dictionary
// fails as a normal expectation instead of dereferencing a missing value.
Dictionary pastedDictionary(const MemoryPasteboard& pasteboard)
{
    const auto read = PropertyList::read(pasteboard.data(QMTimeLineController::animationPboardType));
    return read.ok() ? read.value->toMap() : Dictionary();
}

} // namespace

TEST_F(TimeLineTest, CopyPutsTheItemsFileFormOnThePasteboard)
{
    // Nothing is selected yet, so copy must answer with a beep and leave the pasteboard as it was.
    timeline->copy();
    EXPECT_EQ(display.beeps, 1);
    EXPECT_TRUE(pasteboard.types().isEmpty());

    QMAnimationGroup* item = add(behaviorItem(0, 1, 10, 40));
    // A foreign type is put there first, so the check on types() shows that copy replaces the
    // whole content and does not just add its own type.
    pasteboard.setData("public.tiff", "old");
    timeline->selectItem(item);
    timeline->copy();
    EXPECT_EQ(pasteboard.types(), QStringList { QMTimeLineController::animationPboardType });
    EXPECT_EQ(pastedDictionary(pasteboard), item->encodedDictionary());
}

TEST_F(TimeLineTest, CutMediaAndPasteItOntoAnotherTrackReplacesThatTracksMedia)
{
    // The new track gets index 1, the number that filesItem and selectRow use for it below.
    tracks().addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Animation Layer" });
    QMAnimationGroup* first = add(filesItem(0, { "/first.jpg" }));
    add(filesItem(1, { "/second.jpg" }));
    timeline->selectItem(first);

    // The step is counted by hand because expectOneUndoStep would also undo and redo the cut,
    // while the checks below look at the timeline straight after it.
    const int count = undo.changeCount();
    timeline->cut();
    EXPECT_EQ(undo.changeCount(), count + 1);
    // A cut is recorded as a plain delete and carries the delete's name.
    EXPECT_EQ(undo.undoActionName(), "Delete Files");
    EXPECT_EQ(timeline->itemForTrackMedia(0), nullptr);
    EXPECT_EQ(timeline->selectedItem(), nullptr);

    // The cut left no selected item, so a row has to say where the paste goes. The row is an
    // animation layer, yet the pasted files become the media of the whole track.
    timeline->selectRow(1, 1);
    expectOneUndoStep("Add Files", [&] { timeline->paste(); });
    QMAnimationGroup* media = timeline->itemForTrackMedia(1);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->mediaFilenames(), QStringList { "/first.jpg" });
    // filesItem builds a frame 10 wide; as a track's media the item must start at 0 and span the
    // full timeline.
    EXPECT_EQ(media->frame().x(), 0);
    EXPECT_EQ(media->frame().width(), timeline->timeLineWidth());
    // One item is left: the first was cut, and the paste replaced the second.
    EXPECT_EQ(timeline->items().size(), 1u);
    // The fake pool holds three pictures whatever file names it is asked for, so three objects
    // show that the track was filled again from a pool.
    EXPECT_EQ(tracks().openGLObjectsOfTrack(1).size(), 3u);
}

TEST_F(TimeLineTest, PastingABehaviorAtThePlayhead)
{
    QMAnimationGroup* source = add(behaviorItem(0, 1, 10, 40));
    timeline->selectItem(source);
    timeline->copy();
    // The source takes up 10 to 50 on its layer, so 120 is free and the paste has room.
    timeline->setPlayhead(120);

    // With an item selected and no row, the item's row is the target.
    expectOneUndoStep("Add Animation Spin", [&] { timeline->paste(); });
    // The pasted item is looked up after expectOneUndoStep has undone and redone the paste, and it
    // stands last in the list.
    QMAnimationGroup* pasted = timeline->items().back().get();
    EXPECT_NE(pasted, source);
    // The x comes from the playhead and the width from the copied item; y 24 is where layer 1 of
    // track 0 lies.
    EXPECT_EQ(pasted->frame(), QRectF(120, 24, 40, 31));
    EXPECT_EQ(pasted->behavior()->duration(), 40);
}

TEST_F(TimeLineTest, EveryPasteRefusalHasItsAlert)
{
    // className is the animation on the clipboard; track, layer and playhead describe the target
    // it is pasted at.
    struct Case {
        const char* name;
        QString className;
        int track;
        int layer;
        int playhead;
        QString title;
        QString message;
    };
    const QString illegalLayer = "Illegal Layer for Animation";
    const QString illegalTrack = "Illegal Track Type for Animation";
    const QString noSpace = "No space for new Animation";
    // Track 0: row, container (1), animation layer (2), animation layer (3); track 1: a light.
    const std::vector<Case> cases = {
        { "onto the track row", kSpin, 0, 0, 10, illegalLayer,
            "The animation on the clipboard can't be pasted into a media track." },
        { "onto a container layer", kSpin, 0, 1, 10, illegalLayer,
            "The animation on the clipboard can't be pasted into a Container track." },
        { "light animation onto a media track", kLightSweep, 0, 2, 10, illegalTrack,
            "The animation on the clipboard can only be pasted into a light track." },
        { "camera animation onto a media track", kCameraPan, 0, 2, 10, illegalTrack,
            "The animation on the clipboard can only be pasted into a camera track." },
        { "animation onto a light track", kSpin, 1, 1, 10, illegalTrack,
            "The animation on the clipboard can't be pasted into a light or camera track." },
        { "playhead outside the container", kSpin, 0, 2, 150, "No Container for new Animation",
            "The playhead is not located within a Container. Set playhead within a Container and try "
            "again." },
        { "too little room in the container", kSpin, 0, 2, 90, noSpace,
            "There is not enough space left in the Container. Adjust playhead position and try again." },
        { "layer taken at the playhead", kSpin, 0, 3, 10, noSpace,
            "There is not enough space after the timeline. Adjust playhead position and try again." },
    };
    for (const Case& c : cases) {
        // A fresh controller and cleared alerts for each case let the test expect exactly one
        // alert. SetUp does not touch the pasteboard, which is why it is cleared separately below.
        SetUp();
        // The order matters: the container goes in at layer 1 and pushes the existing animation
        // layer up to 2, and only then is 3 the next place for another animation layer.
        tracks().addLayerAbove(1, true, 0);
        tracks().addLayerAbove(3, false, 0);
        tracks().addTrackAboveTrack(1, 2, 0, 3, { "Light 1", "Animation Layer" });
        // The container spans 0 to 100. A playhead at 150 misses it, and at 90 the 20 wide
        // animation would end at 110, past the container's end.
        add(containerItem(0, 1, 0, 100));
        auto light = filesItem(1, {});
        // Setting a light number changes the item's kind, so the empty file list no longer matters
        // and track 1 counts as a light track.
        light->setLightNumber(1);
        add(light);
        // This item holds 20 to 50 on layer 3, so an animation pasted at 10 and reaching to 30
        // runs into it.
        add(behaviorItem(0, 3, 20, 30));
        pasteboard.clear();
        // The data is written directly, so no source item stands on the timeline. The track, layer
        // and x stored in it are not the target; the selected row and the playhead are.
        pasteboard.setData(QMTimeLineController::animationPboardType,
            *PropertyList::toXml(behaviorItem(0, 1, 0, 20, c.className)->encodedDictionary()));
        timeline->setPlayhead(c.playhead);
        timeline->selectRow(c.track, c.layer);
        const QStringList before = state();
        const int count = undo.changeCount();

        timeline->paste();
        // This has to be an ASSERT, because the lines below dereference lastAlert().
        ASSERT_EQ(alerts.alerts().size(), 1u) << c.name;
        EXPECT_EQ(alerts.lastAlert()->title, c.title) << c.name;
        EXPECT_EQ(alerts.lastAlert()->message, c.message) << c.name;
        EXPECT_EQ(alerts.lastAlert()->buttons, QStringList { "Cancel" }) << c.name;
        // A refused paste must change neither the items and layers nor the undo stack.
        EXPECT_EQ(state(), before) << c.name;
        EXPECT_EQ(undo.changeCount(), count) << c.name;
    }
}

TEST_F(TimeLineTest, PasteBeepsWithoutSomethingItCanPaste)
{
    struct Case {
        const char* name;
        std::function<void()> fill;
    };
    // The container pushes the animation layer up to 2. Row (0, 2) would therefore accept an
    // animation, and the refusal can only come from the pasteboard's content.
    tracks().addLayerAbove(1, true, 0);
    const std::vector<Case> cases = {
        { "empty pasteboard", [] {} },
        { "damaged data",
            [this] { pasteboard.setData(QMTimeLineController::animationPboardType, "<plist"); } },
        { "a container item",
            [this] {
                pasteboard.setData(QMTimeLineController::animationPboardType,
                    *PropertyList::toXml(containerItem(0, 1, 0, 50)->encodedDictionary()));
            } },
    };
    // SetUp is not repeated here, so beeps are compared with the count before each paste. Items
    // and alerts can be checked for emptiness because no case may add any.
    for (const Case& c : cases) {
        pasteboard.clear();
        c.fill();
        timeline->selectRow(0, 2);
        const int beeps = display.beeps;
        timeline->paste();
        EXPECT_EQ(display.beeps, beeps + 1) << c.name;
        EXPECT_TRUE(timeline->items().empty()) << c.name;
        EXPECT_TRUE(alerts.alerts().empty()) << c.name;
    }
}

TEST_F(TimeLineTest, MenuValidationOfTheClipboardCommands)
{
    // Without a selection and with an empty pasteboard both commands are off, while Other does not
    // depend on either.
    EXPECT_FALSE(timeline->validateMenuItem(QMTimeLineAction::Copy));
    EXPECT_FALSE(timeline->validateMenuItem(QMTimeLineAction::Paste));
    EXPECT_TRUE(timeline->validateMenuItem(QMTimeLineAction::Other));

    tracks().addLayerAbove(1, true, 0);
    QMAnimationGroup* container = add(containerItem(0, 1, 0, 50));
    timeline->selectItem(container);
    // A selected container is not enough to enable Cut; the media item below is.
    EXPECT_FALSE(timeline->validateMenuItem(QMTimeLineAction::Cut));

    QMAnimationGroup* media = add(filesItem(0, { "/a.jpg" }));
    timeline->selectItem(media);
    EXPECT_TRUE(timeline->validateMenuItem(QMTimeLineAction::Cut));
    EXPECT_TRUE(timeline->validateMenuItem(QMTimeLineAction::Copy));
    timeline->copy();
    EXPECT_TRUE(timeline->validateMenuItem(QMTimeLineAction::Paste));
}

TEST_F(TimeLineTest, DeleteKeyDeletesTheSelectedSeizePointOrItem)
{
    QMAnimationGroup* item = add(behaviorItem(0, 1, 10, 60));
    QMBehavior* behavior = item->behavior();
    // Each point is a time and a value, followed by the index it is inserted at, so knob 1 stands
    // for the point at time 30.
    behavior->insertSeizePoint({ 0, 1 }, 0);
    behavior->insertSeizePoint({ 30, 0.5f }, 1);
    timeline->selectItem(item);
    timeline->setSelectedSeizeKnob(1);

    expectOneUndoStep("Delete Seize Point", [&] { timeline->keyDown(QMKey::Delete, false); });
    EXPECT_EQ(behavior->numSeizePoints(), 1);
    // The helper ends with the deletion redone; this further undo must bring back both the point
    // and the selected knob.
    undo.undo();
    EXPECT_EQ(behavior->numSeizePoints(), 2);
    EXPECT_EQ(behavior->seizePointAtIndex(1).time, 30);
    EXPECT_EQ(timeline->selectedSeizeKnob(), 1);

    // With -1 no knob is selected, so the key now deletes the whole item.
    timeline->setSelectedSeizeKnob(-1);
    expectOneUndoStep("Delete Animation Spin", [&] { timeline->keyDown(QMKey::ForwardDelete, false); });
    EXPECT_FALSE(timeline->containsItem(item));
    EXPECT_EQ(timeline->selectedItem(), nullptr);
}

TEST_F(TimeLineTest, ArrowKeysMoveThePlayheadAndScrollTheTimeline)
{
    struct Case {
        const char* name;
        int framesPerSecond;
        int start;
        QMKey key;
        bool option;
        int expected;
    };
    // With option held, an arrow moves by one second's worth of frames: 100 - 25 = 75 at 25 fps,
    // but 100 - 30 = 70 at 30 fps.
    const std::vector<Case> cases = {
        { "left at 0 clamps", 25, 0, QMKey::LeftArrow, false, 0 },
        { "right", 25, 10, QMKey::RightArrow, false, 11 },
        { "option-left at 25 fps", 25, 100, QMKey::LeftArrow, true, 75 },
        { "option-left at 30 fps", 30, 100, QMKey::LeftArrow, true, 70 },
        { "option-right at 30 fps", 30, 100, QMKey::RightArrow, true, 130 },
    };
    for (const Case& c : cases) {
        // SetUp leaves this member alone, so the value set here reaches the new controller.
        framesPerSecond = c.framesPerSecond;
        SetUp();
        timeline->setPlayhead(c.start);
        timeline->keyDown(c.key, c.option);
        EXPECT_EQ(timeline->playhead(), c.expected) << c.name;
    }

    // A timeline taller than its visible part scrolls, but never past its ends.
    for (int t = 1; t <= 5; ++t)
        tracks().addTrackAboveTrack(t, 2, 0, 3, { "Media Track", "Animation Layer" });
    // The five added tracks make six, each 56 high: 336 in all, of which 100 are visible.
    timeline->setVisibleRect(QRectF(0, 0, 500, 100));
    timeline->keyDown(QMKey::UpArrow, false);
    EXPECT_EQ(timeline->visibleRect().top(), 0);
    timeline->keyDown(QMKey::DownArrow, false);
    EXPECT_EQ(timeline->visibleRect().top(), 32);
    // A page is the visible height, so the top moves from 32 to 132.
    timeline->keyDown(QMKey::PageDown, false);
    EXPECT_EQ(timeline->visibleRect().top(), 132);
    // The first press reaches 232, the second stops at 336 - 100 = 236, and the rest must change
    // nothing.
    for (int i = 0; i < 5; ++i)
        timeline->keyDown(QMKey::PageDown, false);
    EXPECT_EQ(timeline->visibleRect().top(), 6 * 56 - 100);
    ASSERT_FALSE(display.scrolls.empty());
    // The fake display only records the request, so the controller has to move its own visible
    // rectangle as well as ask for the scroll.
    EXPECT_EQ(display.scrolls.back(), QPointF(0, 6 * 56 - 100));
}

TEST_F(TimeLineTest, OptionSpacePlaysBetweenTheMarks)
{
    // Both marks are taken from the playhead, so it is moved before each one and ends at 90.
    // Playing from 40 therefore shows a jump back to the mark in.
    timeline->setPlayhead(40);
    timeline->setMarkInAtPlayhead();
    timeline->setPlayhead(90);
    timeline->setMarkOutAtPlayhead();

    timeline->keyDown(QMKey::Space, true);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->playhead(), 40);
    EXPECT_EQ(timeline->scaleView().repeatLoopStart(), 40);
    EXPECT_EQ(timeline->scaleView().repeatLoopEnd(), 90);

    // While playing, space without option stops playback.
    timeline->keyDown(QMKey::Space, false);
    EXPECT_FALSE(timeline->isPlaying());
}
