// Structural operations of the track model and its five undoable commands.
#include "TrackTestFakes.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs layer and track changes first directly and then through the undoable commands, which take
// dictionaries. A direct change edits the bit sets and titles, renumbers or drops the items behind
// it, discards snapshots, tells the controller and asks for a redraw. The commands add one named
// undo step to that. Both refuse bad rows and full tracks without touching anything, and the tests
// compare the track dictionaries before and after to prove it.
class TrackCommandsTest : public ::testing::Test {
protected:
    TrackCommandsTest()
    {
        // Redraws are logged in the same list as the controller's own calls, so one comparison
        // checks their order too.
        tracks.setNeedsDisplayHandler([this] { controller.calls << "display"; });
    }

    // Everything a command may change, in comparable form.
    QVariantList state() const
    {
        // Holds the track dictionaries alone; items and snapshots are not in it and need checks of
        // their own.
        QVariantList all;
        for (int t = 0; t < tracks.numTracks(); ++t)
            all << tracks.trackInfoDictionary(t);
        return all;
    }

    // A track [row, shape, parameter] with layer 1 inactive: "LayerTypes" 2, "LayerActive" 0b101.
    void useContainerTrack()
    {
        tracks.setTrackInfo(
            { Dictionary { { "NumberOfLayers", 3 }, { "LayerTypes", 2 }, { "LayerActive", 0b101 },
                { "LayerTitles", QVariantList { "Media Track 1", "Container 1", "Fog" } } } });
        // Starts the log afresh, so a test sees just the calls that its own changes cause.
        controller.calls.clear();
    }

    // Puts the item straight into the controller's list, without going through its add. The
    // returned pointer lets a test watch the numbers of an item even after the list has dropped
    // it.
    std::shared_ptr<QMAnimationGroup> itemAt(int track, int layer)
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(10, 0, 20, 31));
        item->setTrack(track);
        item->setLayer(layer);
        controller.itemList.push_back(item);
        return item;
    }

    void storeSnapshot(int track, int time)
    {
        // This object is gone when the helper returns. The tests only ask the cache for counts and
        // track numbers afterwards, never for the object.
        QMOpenGLObject object(1, 128, nullptr);
        tracks.addOpenGLObjectToCache({ &object }, nullptr, QMTrackTimedData {}, track, time);
    }

    NotificationCenter center;
    // Declared before the controller, which holds on to the model, and after the center the model
    // needs.
    QMLeftTimeLineView tracks { center };
    FakeTrackController controller { tracks };
};

TEST_F(TrackCommandsTest, AddingAShapeLayerShiftsBitsAndTitles)
{
    useContainerTrack();
    const auto below = itemAt(0, 2);
    const auto above = itemAt(0, 1);
    // The new layer takes number 2 and the old layer 2 becomes 3. Types go from 0b010 to 0b110,
    // since the new layer is a container.
    ASSERT_TRUE(tracks.addLayerAbove(2, true, 0));
    EXPECT_EQ(tracks.numLayersOfTrack(0), 4);
    EXPECT_EQ(tracks.layerTypesForTrack(0), 6u);
    // Bits 0 and 1 stay, the new bit 2 is set, the old bit 2 moved to 3.
    EXPECT_EQ(tracks.layerActiveForTrack(0), 0b1101u);
    EXPECT_EQ(tracks.layerTitlesForTrack(0),
        (QStringList { "Media Track 1", "Container 1", "Container 2", "Fog" }));
    // Items move with their layer: the one on layer 2 goes to 3, the one on layer 1 is before the
    // insertion and stays.
    EXPECT_EQ(below->layer(), 3);
    EXPECT_EQ(above->layer(), 1);
    EXPECT_EQ(controller.calls, (QStringList { "addLayerAbove 2 0", "display" }));

    // 4 equals the number of layers, so this appends. A parameter layer sets no type bit, hence
    // the types are still 6.
    ASSERT_TRUE(tracks.addLayerAbove(4, false, 0));
    EXPECT_EQ(tracks.titleForTrack(0, 4), "Animation Layer");
    EXPECT_EQ(tracks.layerTypesForTrack(0), 6u);

    // Deletes the higher layer first, because deleting 2 would renumber 4 to 3.
    ASSERT_TRUE(tracks.deleteLayer(4, 0));
    ASSERT_TRUE(tracks.deleteLayer(2, 0));
    EXPECT_EQ(tracks.layerTypesForTrack(0), 2u);
    EXPECT_EQ(tracks.layerActiveForTrack(0), 0b101u);
    EXPECT_EQ(tracks.layerTitlesForTrack(0), (QStringList { "Media Track 1", "Container 1", "Fog" }));
    EXPECT_EQ(below->layer(), 2);
}

TEST_F(TrackCommandsTest, DeletingALayerDropsItsItems)
{
    useContainerTrack();
    const auto onLayer = itemAt(0, 1);
    const auto after = itemAt(0, 2);
    // Taking out bit 1 moves the bits above it down: active 0b101 becomes 0b11 and types 0b010
    // becomes 0. The item on layer 1 leaves the list and the one on layer 2 moves to 1.
    ASSERT_TRUE(tracks.deleteLayer(1, 0));
    EXPECT_EQ(controller.calls, (QStringList { "deleteLayer 1 0", "display" }));
    ASSERT_EQ(controller.itemList.size(), 1u);
    EXPECT_EQ(controller.itemList.front(), after);
    EXPECT_EQ(after->layer(), 1);
    EXPECT_EQ(tracks.layerTypesForTrack(0), 0u);
    EXPECT_EQ(tracks.layerActiveForTrack(0), 0b11u);
}

TEST_F(TrackCommandsTest, RefusedLayerChangesLeaveEverythingAlone)
{
    useContainerTrack();
    const QVariantList before = state();
    EXPECT_FALSE(tracks.deleteLayer(0, 0)); // the track row
    EXPECT_FALSE(tracks.deleteLayer(3, 0)); // beyond the last layer
    // New layers may go in from 1 up to the number of layers, here 3. Row 0 is the track itself,
    // so nothing can go before it.
    EXPECT_FALSE(tracks.addLayerAbove(0, false, 0));
    EXPECT_FALSE(tracks.addLayerAbove(4, false, 0));
    EXPECT_FALSE(tracks.addLayerAbove(1, false, 1));
    // With one track, 0 and 1 are valid places for a new one; 2 would leave a gap.
    EXPECT_FALSE(tracks.addTrackAboveTrack(2, 2, 0, 3, {}));
    EXPECT_FALSE(tracks.deleteTrackAtIndex(1));
    EXPECT_EQ(state(), before);
    // A refusal is silent as well: no controller call and no redraw.
    EXPECT_TRUE(controller.calls.isEmpty());

    // 30 layers is as many as the bit sets hold; 8 containers as many as the timed data holds.
    tracks.setTrackInfo(
        { Dictionary { { "NumberOfLayers", 30 }, { "LayerTypes", 0 }, { "LayerActive", 1 } } });
    EXPECT_FALSE(tracks.addLayerAbove(1, false, 0));
    tracks.setTrackInfo(
        { Dictionary { { "NumberOfLayers", 9 }, { "LayerTypes", 0b111111110 }, { "LayerActive", 1 } } });
    // Bits 1 to 8 are set, so the track already has eight containers. A ninth is refused, while a
    // parameter layer still fits and brings the count to 10.
    EXPECT_FALSE(tracks.addLayerAbove(9, true, 0));
    EXPECT_TRUE(tracks.addLayerAbove(9, false, 0));
    // The command form meets the same limit, and must not leave an undo step for a change that
    // never happened.
    tracks.addLayer({ { "Track", 0 }, { "Layer", 1 }, { "IsShapeLayer", true } });
    EXPECT_EQ(tracks.numLayersOfTrack(0), 10);
    EXPECT_FALSE(controller.undo.canUndo());
}

TEST_F(TrackCommandsTest, TrackAndLayerCountsStayWithinWhatTheModelHolds)
{
    // A track asked for more layers than the bit sets hold gets as many as they do.
    EXPECT_TRUE(tracks.addTrackAboveTrack(1, QMMaxLayers + 2, 0, 1, {}));
    EXPECT_EQ(tracks.numLayersOfTrack(1), QMMaxLayers);
    tracks.setTrackInfo({ Dictionary { { "NumberOfLayers", QMMaxLayers + 5 } } });
    EXPECT_EQ(tracks.numLayersOfTrack(0), QMMaxLayers);

    // The timed data holds QMMaxTracks tracks: the next one is refused, through the command too.
    while (tracks.numTracks() < QMMaxTracks)
        ASSERT_TRUE(tracks.addTrackAboveTrack(tracks.numTracks(), 2, 0, 3, {}));
    const QVariantList full = state();
    // Empties the stack, so that canUndo below speaks only of the refused command.
    controller.undo.removeAllActions();
    EXPECT_FALSE(tracks.addTrackAboveTrack(0, 2, 0, 3, {}));
    tracks.addTrack({ { "Track", 0 }, { "NumberOfLayers", 2 } });
    EXPECT_EQ(tracks.numTracks(), QMMaxTracks);
    EXPECT_EQ(state(), full);
    EXPECT_FALSE(controller.undo.canUndo());
}

TEST_F(TrackCommandsTest, TrackChangesRenumberItemsAndClearTheWholeCache)
{
    const auto first = itemAt(0, 1);
    storeSnapshot(0, 10);
    ASSERT_TRUE(tracks.addTrackAboveTrack(0, 2, 0, 3, { "Light 1", "Animation Layer" }));
    EXPECT_EQ(controller.calls, (QStringList { "addTrackAboveTrack 0", "display" }));
    // The new track went in at 0, so the item's track has become 1.
    EXPECT_EQ(first->track(), 1);
    // Snapshots are filed by track number. Once tracks are renumbered the old entries would answer
    // for the wrong track, so none may stay.
    EXPECT_EQ(tracks.openGLObjectsCache().count(), 0);
    // The view is given one object list for each track, and must hear of it whenever the number of
    // tracks changes.
    EXPECT_EQ(controller.view.objectArrays.size(), 2u);

    // Sits on the track about to be deleted and goes with it; the item on track 1 survives and
    // moves back to 0.
    const auto doomed = itemAt(0, 0);
    storeSnapshot(1, 10);
    controller.calls.clear();
    ASSERT_TRUE(tracks.deleteTrackAtIndex(0));
    EXPECT_EQ(controller.calls, (QStringList { "deleteTrack 0 2", "display" }));
    EXPECT_EQ(first->track(), 0);
    EXPECT_EQ(controller.itemList.size(), 1u);
    EXPECT_EQ(tracks.openGLObjectsCache().count(), 0);
    EXPECT_EQ(controller.view.objectArrays.size(), 1u);
}

TEST_F(TrackCommandsTest, LayerChangesDropOnlyThatTracksSnapshots)
{
    tracks.addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Animation Layer" });
    storeSnapshot(0, 10);
    storeSnapshot(1, 10);
    storeSnapshot(1, 20);
    // Layers of one track leave the numbers of the other tracks alone, so both snapshots of track
    // 1 go and that of track 0 stays.
    tracks.addLayerAbove(2, true, 1);
    ASSERT_EQ(tracks.openGLObjectsCache().count(), 1);
    EXPECT_EQ(tracks.openGLObjectsCache().at(0).track(), 0);
    storeSnapshot(1, 10);
    // Switching layers on or off changes what the track computes, so its snapshots are stale too:
    // 0b101 turns layer 1 off.
    tracks.setLayerActive(0b101, 1);
    ASSERT_EQ(tracks.openGLObjectsCache().count(), 1);
    EXPECT_EQ(tracks.openGLObjectsCache().at(0).track(), 0);
}

// The name only labels a failure; the action name is what the undo stack must show.
struct CommandCase {
    const char* name;
    std::function<void(QMLeftTimeLineView&)> run;
    const char* actionName;
};

TEST_F(TrackCommandsTest, EveryCommandIsOneNamedStepThatUndoesAndRedoes)
{
    const CommandCase cases[] = {
        { "addTrack",
            [](QMLeftTimeLineView& t) { t.addTrack(QMLeftTimeLineView::newTrackDictionary(1, "Camera")); },
            "Add Track" },
        { "deleteTrack", [](QMLeftTimeLineView& t) { t.deleteTrack(t.trackCommandDictionary(0)); },
            "Delete Track" },
        { "addShapeLayer",
            [](QMLeftTimeLineView& t) {
                t.addLayer({ { "Track", 0 }, { "Layer", 2 }, { "IsShapeLayer", true } });
            },
            "Add Layer" },
        { "addTitledLayer",
            [](QMLeftTimeLineView& t) {
                // Layer 3 is one past the last, so this appends, with a title of its own in place
                // of the generated one.
                t.addLayer(
                    { { "Track", 0 }, { "Layer", 3 }, { "IsShapeLayer", false }, { "LayerTitle", "Spin" } });
            },
            "Add Layer" },
        { "deleteLayer",
            [](QMLeftTimeLineView& t) {
                t.deleteLayer({ { "Track", 0 }, { "Layer", 2 }, { "IsShapeLayer", false } });
            },
            "Delete Layer" },
        { "renameTrack",
            [](QMLeftTimeLineView& t) {
                // Layer 0 is the track row, which is why this step is called Rename Track; the
                // same command on layer 1 gives Rename Layer.
                t.renameLayer({ { "Track", 0 }, { "Layer", 0 }, { "LayerTitle", "Holiday" } });
            },
            "Rename Track" },
        { "renameLayer",
            [](QMLeftTimeLineView& t) {
                t.renameLayer({ { "Track", 0 }, { "Layer", 1 }, { "LayerTitle", "Box" } });
            },
            "Rename Layer" },
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        useContainerTrack();
        // The case before ended with an undo and left a redo step behind, which would blur the
        // checks on canUndo and canRedo.
        controller.undo.removeAllActions();
        const QVariantList before = state();
        c.run(tracks);
        const QVariantList after = state();
        // A command that did nothing would make the comparison after undo pass for no reason.
        ASSERT_NE(after, before);
        ASSERT_TRUE(controller.undo.canUndo());
        EXPECT_EQ(controller.undo.undoActionName(), c.actionName);

        controller.undo.undo();
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(controller.undo.canUndo()); // exactly one step
        ASSERT_TRUE(controller.undo.canRedo());
        EXPECT_EQ(controller.undo.redoActionName(), c.actionName);

        // Going round a second time shows that redo registers its own undo and that the step keeps
        // its name.
        controller.undo.redo();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(controller.undo.undoActionName(), c.actionName);
        controller.undo.undo();
        EXPECT_EQ(state(), before);
    }
}

TEST_F(TrackCommandsTest, UndoingADeletedLayerBringsBackItsTitleAndKind)
{
    useContainerTrack();
    // A title the model would not generate, so undo can only pass by restoring the stored one.
    tracks.renameLayer({ { "Track", 0 }, { "Layer", 1 }, { "LayerTitle", "Outer box" } });
    EXPECT_EQ(controller.inspectorUpdates, 1);
    // The dictionary's kind is wrong; the layer's own bit decides what comes back.
    tracks.deleteLayer({ { "Track", 0 }, { "Layer", 1 }, { "IsShapeLayer", false } });
    EXPECT_EQ(tracks.layerTypesForTrack(0), 0u);
    controller.undo.undo();
    EXPECT_EQ(tracks.titleForTrack(0, 1), "Outer box");
    EXPECT_TRUE(tracks.isShapeLayer(1, 0));
    EXPECT_EQ(tracks.layerTypesForTrack(0), 2u);
    // The rename and the deletion are two steps; the first undo brought the layer back, this one
    // takes back the title.
    controller.undo.undo();
    EXPECT_EQ(tracks.titleForTrack(0, 1), "Container 1");
}

TEST_F(TrackCommandsTest, CommandsOnMissingRowsRegisterNothing)
{
    tracks.deleteTrack({ { "Track", 3 } });
    tracks.addTrack({ { "Track", 5 } });
    // Layer 0 exists, but as the track row it cannot be deleted as a layer. The other commands
    // name rows past the end.
    tracks.deleteLayer({ { "Track", 0 }, { "Layer", 0 } });
    tracks.renameLayer({ { "Track", 0 }, { "Layer", 9 }, { "LayerTitle", "x" } });
    EXPECT_FALSE(controller.undo.canUndo());
    EXPECT_EQ(tracks.numTracks(), 1);
}

} // namespace
