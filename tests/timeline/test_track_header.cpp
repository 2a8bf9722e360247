// The track header's commands: the visibility and active switches, renaming a row, the "Track"
// context menu with its validation, deleting tracks and layers, adding layers and setting media.
#include "test_editing_fixture.h"

#include "timeline/QMTrackHeaderCommands.h"

// Drives the track header's commands directly, with no widget: clicks go in as a point, an Alt
// flag and a click count, and menu commands as plain calls. Results are read back from the
// timeline's tracks and items, from the undo history and from the recorded alerts. The menu
// commands act on a remembered row, which setContextRow or menuForEvent has to set first. Tests of
// undo take a state() snapshot before the command and compare it again after undoing.
class TrackHeaderTest : public TimeLineTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the next line dereferences its timeline to
        // build the commands.
        TimeLineTest::SetUp();
        header = std::make_unique<QMTrackHeaderCommands>(*timeline);
    }
    double rowY(int track, int layer)
    {
        // convertTrack fills in the row's top and height; the answer is the middle, so a click
        // there hits the row whatever its height. A row that does not exist fails the expectation,
        // but the test carries on with the value left here.
        double y = 0;
        double h = 0;
        EXPECT_TRUE(tracks().convertTrack(track, layer, y, h));
        return y + h / 2;
    }
    // Bit n of the mask stands for layer n: with a mask of binary 1011, layer 2 gives (1011 >> 2)
    // & 1 = 0, inactive.
    bool activeBit(int track, int layer) { return (tracks().layerActiveForTrack(track) >> layer) & 1u; }

    std::unique_ptr<QMTrackHeaderCommands> header;
};

TEST_F(TrackHeaderTest, TheTrackSwitchTogglesVisibility)
{
    ASSERT_TRUE(tracks().trackIsVisible(0));
    EXPECT_TRUE(header->mouseDown(QPointF(10, rowY(0, 0)), false, 1));
    EXPECT_FALSE(tracks().trackIsVisible(0));
    EXPECT_TRUE(header->mouseDown(QPointF(10, rowY(0, 0)), false, 1));
    EXPECT_TRUE(tracks().trackIsVisible(0));
    // Outside the switch nothing changes.
    EXPECT_FALSE(header->mouseDown(QPointF(30, rowY(0, 0)), false, 1));
    EXPECT_TRUE(tracks().trackIsVisible(0));
}

TEST_F(TrackHeaderTest, AltClickLeavesOnlyThatLayerActiveAndAltDoubleClickAll)
{
    // Track 0: row, container 1 with parameter layers 2, 3, 4, then container 5 with layer 6.
    tracks().addLayerAbove(1, true, 0); // 0, shape 1, param 2
    tracks().addLayerAbove(3, false, 0);
    tracks().addLayerAbove(4, false, 0);
    tracks().addLayerAbove(5, true, 0);
    tracks().addLayerAbove(6, false, 0);
    // The track starts with two layers, its row and one animation layer, and the five calls add
    // one each: 7. The first container, put in at 1, pushes the old animation layer to 2, where it
    // becomes that container's parameter layer.
    ASSERT_EQ(tracks().numLayersOfTrack(0), 7);
    ASSERT_TRUE(tracks().isShapeLayer(5, 0));

    // The switches step to the right with the level of the row: x 10 hits the track's, 30 a shape
    // layer's and 50 a parameter layer's.
    const double paramX = 50;
    // The group of layer 3 is 2 to 4, the parameter layers under container 1. Layer 6 belongs to
    // container 5, and the container's own bit is not part of the group either.
    header->mouseDown(QPointF(paramX, rowY(0, 3)), true, 1);
    EXPECT_FALSE(activeBit(0, 2));
    EXPECT_TRUE(activeBit(0, 3));
    EXPECT_FALSE(activeBit(0, 4));
    EXPECT_TRUE(activeBit(0, 6)); // another group
    EXPECT_TRUE(activeBit(0, 1));
    header->mouseDown(QPointF(paramX, rowY(0, 3)), true, 2);
    EXPECT_TRUE(activeBit(0, 2));
    EXPECT_TRUE(activeBit(0, 3));
    EXPECT_TRUE(activeBit(0, 4));

    // Shape layers: their switch lies further left.
    header->mouseDown(QPointF(30, rowY(0, 5)), true, 1);
    EXPECT_TRUE(activeBit(0, 5));
    EXPECT_FALSE(activeBit(0, 1));
    EXPECT_TRUE(activeBit(0, 2)); // parameter layers untouched
    header->mouseDown(QPointF(30, rowY(0, 5)), true, 2);
    EXPECT_TRUE(activeBit(0, 1));

    // Without Alt a click toggles the one layer.
    header->mouseDown(QPointF(paramX, rowY(0, 6)), false, 1);
    EXPECT_FALSE(activeBit(0, 6));
    EXPECT_TRUE(activeBit(0, 2));
    // A parameter layer's switch is not where a shape layer's is.
    EXPECT_FALSE(header->mouseDown(QPointF(30, rowY(0, 6)), false, 1));
    // The plain click above cleared bit 6; had this one toggled it, the bit would be set again.
    EXPECT_FALSE(activeBit(0, 6));
}

TEST_F(TrackHeaderTest, DoubleClickRenamesWithUndo)
{
    // The container gives the track one row of each kind: track row 0, shape layer 1 and parameter
    // layer 2, one for each case below.
    tracks().addLayerAbove(1, true, 0);
    struct Case {
        int layer;
        QRectF rect;
        bool bold;
    };
    // rowY answers the middle of the row, so half the row height is taken off to get its top. The
    // layer rows take their tops straight from convertTrack.
    const double y0 = rowY(0, 0) - QMLeftTimeLineView::trackRowHeight / 2;
    double y1 = 0;
    double y2 = 0;
    double h = 0;
    tracks().convertTrack(0, 1, y1, h);
    tracks().convertTrack(0, 2, y2, h);
    // Each level starts 18 further right, at 18, 36 and 54. The fields of both layer rows still
    // end at the same x: 36 + 114 = 54 + 96 = 150.
    const std::vector<Case> cases = {
        { 0, QRectF(18, y0 + 4, 130, 15), true },
        { 1, QRectF(36, y1 + 5, 114, 15), false },
        { 2, QRectF(54, y2 + 9, 96, 15), false },
    };
    for (const Case& c : cases) {
        const QString before = tracks().titleForTrack(0, c.layer);
        // A first click on the title is not taken and opens no field; only the click count of 2
        // does.
        EXPECT_FALSE(header->mouseDown(QPointF(100, rowY(0, c.layer)), false, 1));
        EXPECT_FALSE(header->titleField().has_value()) << c.layer;
        header->mouseDown(QPointF(100, rowY(0, c.layer)), false, 2);
        ASSERT_TRUE(header->titleField().has_value()) << c.layer;
        EXPECT_EQ(header->titleField()->rect, c.rect) << c.layer;
        EXPECT_EQ(header->titleField()->bold, c.bold) << c.layer;
        EXPECT_EQ(header->titleField()->text, before) << c.layer;
        // Ending the edit closes the field and writes the title as one undo step, so the single
        // undo below restores the old title.
        header->endEditing(QStringLiteral("Renamed"));
        EXPECT_FALSE(header->titleField().has_value());
        EXPECT_EQ(tracks().titleForTrack(0, c.layer), "Renamed") << c.layer;
        undo.undo();
        EXPECT_EQ(tracks().titleForTrack(0, c.layer), before) << c.layer;
    }
}

TEST_F(TrackHeaderTest, TheTrackMenuAndItsValidation)
{
    const QStringList albums { "Summer", "Winter" };
    // Besides answering the menu, menuForEvent remembers the row under the point. validateMenuItem
    // is given just the action and judges it for that row.
    auto menu = header->menuForEvent(QPointF(100, rowY(0, 0)), albums);
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->title, "Track");
    QStringList titles;
    for (const auto& item : menu->items)
        titles << item.title;
    EXPECT_EQ(titles,
        QStringList({ "Delete Track", "Set Media to Album", "Set Media to Files...", "Set Media to Demos...",
            "Set Media to Transparent" }));
    // The submenu has one entry for each album, in the order of the list passed in.
    ASSERT_EQ(menu->items[1].submenu.size(), 2u);
    EXPECT_EQ(menu->items[1].submenu[1].title, "Winter");
    EXPECT_TRUE(menu->items[1].separatorBefore);
    EXPECT_FALSE(header->validateMenuItem(QMTrackAction::DeleteTrack)); // the only track

    tracks().addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Animation Layer" });
    // The remembered row is still track 0 from the menu above; the second track alone makes the
    // command valid.
    EXPECT_TRUE(header->validateMenuItem(QMTrackAction::DeleteTrack));

    // A container with parameter layers cannot go; a parameter layer and an empty container can.
    tracks().addLayerAbove(1, true, 0); // 0, container 1, param 2
    tracks().addLayerAbove(3, true, 0); // container 3 with nothing after it
    menu = header->menuForEvent(QPointF(100, rowY(0, 1)), albums);
    ASSERT_TRUE(menu.has_value());
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].title, "Delete Layer");
    EXPECT_FALSE(header->validateMenuItem(QMTrackAction::DeleteLayer));
    // The returned menu is not looked at: the call is here to move the remembered row to layer 2.
    header->menuForEvent(QPointF(100, rowY(0, 2)), albums);
    EXPECT_TRUE(header->validateMenuItem(QMTrackAction::DeleteLayer));
    header->menuForEvent(QPointF(100, rowY(0, 3)), albums);
    EXPECT_TRUE(header->validateMenuItem(QMTrackAction::DeleteLayer));

    // Below the last row: no menu and nothing to delete.
    EXPECT_FALSE(header->menuForEvent(QPointF(100, tracks().heightOfAllTrack() + 5), albums).has_value());
    // A point below the rows also clears the remembered row. There are still two tracks, so a row
    // kept from before would have made this command valid.
    EXPECT_FALSE(header->validateMenuItem(QMTrackAction::DeleteTrack));
}

TEST_F(TrackHeaderTest, DeletingATrackTakesItsItemsAndUndoBringsAllBack)
{
    tracks().addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Animation Layer" });
    tracks().addLayerAbove(1, true, 0);
    add(filesItem(0, { "/a.jpg" }));
    // The container comes first in the list, its animation after it.
    add(containerItem(0, 1, 0, 200));
    add(behaviorItem(0, 2, 50, 60));
    // This item, on track 1, is the one that has to survive the deletion.
    add(behaviorItem(1, 1, 10, 40));
    const QStringList before = state();
    header->setContextRow(0, 0);
    header->contextMenuDeleteTrack();
    EXPECT_EQ(tracks().numTracks(), 1);
    ASSERT_EQ(timeline->items().size(), 1u);
    // Taken in list order, the container would come up for removal while its animation still lies
    // in it; no alert may come of that.
    EXPECT_TRUE(alerts.alerts().empty()); // no container refused
    // How many steps the deletion takes is left open. Undoing stops as soon as the old state is
    // back, so the steps that added the items stay, and canUndo ends the loop if that state never
    // comes.
    while (undo.canUndo() && state() != before)
        undo.undo();
    EXPECT_EQ(state(), before);
}

TEST_F(TrackHeaderTest, DeletingALayerTakesItsItems)
{
    tracks().addLayerAbove(2, false, 0); // layers 0, 1, 2
    add(behaviorItem(0, 1, 10, 40));
    add(behaviorItem(0, 2, 10, 40));
    const QStringList before = state();
    header->setContextRow(0, 1);
    header->contextMenuDeleteLayer();
    EXPECT_EQ(tracks().numLayersOfTrack(0), 2);
    ASSERT_EQ(timeline->items().size(), 1u);
    // The item of layer 1 is gone, and the one from layer 2 has moved down with its layer.
    EXPECT_EQ(timeline->items().front()->layer(), 1);
    EXPECT_EQ(undo.undoActionName(), "Delete Layer");
    // The deletion is two steps, undone in reverse: the layer has to be back before its item can
    // return to it.
    undo.undo(); // the layer
    undo.undo(); // its item
    EXPECT_EQ(state(), before);
}

TEST_F(TrackHeaderTest, AddingShapeAndParameterLayers)
{
    // Track 0: row and one animation layer. A container goes after the clicked group.
    header->setContextRow(0, 0);
    header->contextMenuAddShapeLayer();
    // Row, animation layer and new container make 3. The container lands at 2, behind the group of
    // the existing layer.
    ASSERT_EQ(tracks().numLayersOfTrack(0), 3);
    EXPECT_FALSE(tracks().isShapeLayer(1, 0));
    EXPECT_TRUE(tracks().isShapeLayer(2, 0));
    EXPECT_EQ(undo.undoActionName(), "Add Layer");
    // A parameter layer from the track row lands at the first container.
    header->contextMenuAddParameterLayer();
    ASSERT_EQ(tracks().numLayersOfTrack(0), 4);
    EXPECT_FALSE(tracks().isShapeLayer(2, 0));
    EXPECT_TRUE(tracks().isShapeLayer(3, 0));
}

TEST_F(TrackHeaderTest, SettingATracksMediaReplacesItInTwoUndoSteps)
{
    add(filesItem(0, { "/a.jpg" }));
    const QStringList before = state();
    const int count = undo.changeCount();
    header->setContextRow(0, 0);
    header->contextMenuSetMediaAlbum(QStringLiteral("Summer"));
    // One step removes the old media and one adds the album; the later one gives the undo menu its
    // name.
    EXPECT_EQ(undo.changeCount(), count + 2);
    EXPECT_EQ(undo.undoActionName(), "Add Album Summer");
    QMAnimationGroup* media = timeline->itemForTrackMedia(0);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->animationType(), QMItemTypeIPhotoAlbum);
    // Media set from the menu starts at 0 and covers the whole timeline.
    EXPECT_EQ(media->frame().x(), 0);
    EXPECT_EQ(media->frame().width(), timeline->timeLineWidth());
    EXPECT_EQ(timeline->itemsInLayer(0, 0).size(), 1u);
    // The first undo takes the album away and leaves the media layer empty; the second brings back
    // the old files item.
    undo.undo();
    EXPECT_TRUE(timeline->itemsInLayer(0, 0).empty());
    undo.undo();
    EXPECT_EQ(state(), before);
}

TEST_F(TrackHeaderTest, TheDemoPhotoCountRangesFromOneToAThousand)
{
    header->setContextRow(0, 0);
    // Values below the range get the same "too big" alert as 1001, the first value above it.
    for (int refused : { 0, -3, 1001 }) {
        header->contextMenuSetMediaDemo(refused);
        ASSERT_FALSE(alerts.alerts().empty()) << refused;
        EXPECT_EQ(alerts.lastAlert()->title, "Number of demo photos too big");
        EXPECT_EQ(alerts.lastAlert()->message, "The number of demo photos can range from 1 to 1000.");
        EXPECT_TRUE(timeline->items().empty()) << refused;
    }
    for (int accepted : { 1, 1000 }) {
        header->contextMenuSetMediaDemo(accepted);
        QMAnimationGroup* media = timeline->itemForTrackMedia(0);
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->numberOfDemoPhotos(), accepted);
    }
    // Each accepted choice replaces the media before it, so the layer still holds a single item.
    header->contextMenuSetMediaTransparentDummy();
    ASSERT_EQ(timeline->itemsInLayer(0, 0).size(), 1u);
    EXPECT_EQ(timeline->itemsInLayer(0, 0).front()->animationType(), QMItemTypeTransparentDummy);
}

TEST_F(TrackHeaderTest, ThePhotoSizeChangeWarnsFromTheWarningSizeAndReloadsEveryTrack)
{
    tracks().addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Animation Layer" });
    add(filesItem(0, { "/a.jpg" }));
    add(filesItem(1, { "/b.jpg" }));
    ASSERT_EQ(timeline->textureSize(), 128);
    const QMTexturePoolRef before0 = tracks().texturePoolForTrack(0);
    const QMTexturePoolRef before1 = tracks().texturePoolForTrack(1);
    ASSERT_NE(before0, nullptr);

    // Below 512 no question; every track gets a new pool.
    EXPECT_TRUE(timeline->getTextureSizeFrom(256));
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(timeline->textureSize(), 256);
    EXPECT_NE(tracks().texturePoolForTrack(0), before0);
    EXPECT_NE(tracks().texturePoolForTrack(1), before1);

    // At 512 the alert asks; "Cancel" keeps the size and the pools.
    const QMTexturePoolRef at256 = tracks().texturePoolForTrack(0);
    // A scripted answer is the index of the button pressed: 1 is "Cancel" and 0 is "Change", in
    // the order of the buttons checked below.
    alerts.scriptAnswers({ 1 });
    EXPECT_FALSE(timeline->getTextureSizeFrom(512));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, "Change Photo Size");
    // The amount follows from four bytes a pixel: 512 x 512 x 4 = 1,048,576 bytes, or 1MB. For
    // size 64 below it is 64 x 64 x 4 = 16,384 bytes, or 16KB.
    EXPECT_EQ(alerts.lastAlert()->message,
        "A texture size of 512 pixel requires 1MB of memory for each image (the video card has 0MB of free "
        "texture memory). Change to new texture size?");
    EXPECT_EQ(alerts.lastAlert()->buttons, QStringList({ "Change", "Cancel" }));
    EXPECT_EQ(timeline->textureSize(), 256);
    EXPECT_EQ(tracks().texturePoolForTrack(0), at256);

    alerts.scriptAnswers({ 0 });
    EXPECT_TRUE(timeline->getTextureSizeFrom(512));
    EXPECT_EQ(timeline->textureSize(), 512);
    EXPECT_NE(tracks().texturePoolForTrack(0), at256);
    // The same size again, or a size the menu does not have: nothing.
    EXPECT_FALSE(timeline->getTextureSizeFrom(512));
    EXPECT_FALSE(timeline->getTextureSizeFrom(300));
    // Both alerts come from the two changes to 512 that asked; the two refused calls added none.
    EXPECT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(timeline->textureSizeWarning(64),
        QString("A texture size of 64 pixel requires 16KB of memory for each image (the video card has 0MB "
                "of free texture memory). Change to new texture size?"));
}

TEST_F(TrackHeaderTest, NewMediaTrackAddsATrackWithAPlaceholderInOneUndoStep)
{
    const QStringList before = state();
    const int tracksBefore = tracks().numTracks();
    const int steps = undo.changeCount();
    // Below the row the menu was opened on.
    header->setContextRow(0, 0);
    const int index = header->newMediaTrack();
    ASSERT_EQ(index, 1);
    ASSERT_EQ(tracks().numTracks(), tracksBefore + 1);
    const QMAnimationGroup* media = timeline->itemForTrackMedia(1);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->animationType(), QMItemTypeTransparentDummy);
    EXPECT_TRUE(tracks().titleForTrack(1, 0).startsWith("Media Track "));
    // The track and its placeholder are undone together, unlike new media on an existing track,
    // which takes two steps.
    EXPECT_EQ(undo.changeCount(), steps + 1);
    EXPECT_EQ(undo.undoActionName(), "New Media Track");
    undo.undo();
    EXPECT_EQ(state(), before);

    // Without a row: at the end.
    header->setContextRow(-1, -1);
    // With the row cleared to -1 the track is appended, so its index equals the number of tracks
    // there were before.
    EXPECT_EQ(header->newMediaTrack(), tracksBefore);
    EXPECT_EQ(tracks().numTracks(), tracksBefore + 1);
}
