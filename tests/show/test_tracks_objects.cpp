// The track model's scene objects, media reloading, snapshots, container boxes, and the engine
// running over the real track model.
#include "TrackTestFakes.h"

#include "foundation/NotificationCenter.h"
#include "support/ScopedTestSettings.h"

#include <gtest/gtest.h>

namespace {

// Follows scene objects from the texture pool that makes them, through reset, hiding and
// snapshots, to the view that draws them. Adding a layer 0 item fills its track: an album gives
// one object per texture, a light or camera track a single one. The view receives pointers to the
// model's own object lists. The later tests attach behaviors and let the engine move the playhead,
// so that camera and light values travel from the objects into the view.
QMVector localPosition(const QMOpenGLObject* object)
{
    QMVector v {};
    object->getPosition(v);
    return v;
}

// The checks do not stop at the first mismatch, so a failure shows each component that is wrong.
void expectVector(const QMVector& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

class TrackObjectsTest : public ::testing::Test {
protected:
    // Adds the item through the controller, which also loads it, so the track has its three
    // objects on return. No layer is set; the tests count on a new item starting on layer 0.
    QMAnimationGroup* addAlbum(int track, const QString& border = QString())
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 1000, 24));
        item->setTrack(track);
        item->setIPhotoAlbumName("Summer");
        item->setBorderTitle(border);
        return controller.add(item);
    }
    void addTrack(const QString& title)
    {
        // Inserting at the current count appends, so the first call in a test makes track 1 and
        // the next track 2.
        tracks.addTrackAboveTrack(tracks.numTracks(), 2, 0, 3, { title, "Animation Layer" });
    }

    NotificationCenter center;
    QMLeftTimeLineView tracks { center };
    FakeTrackController controller { tracks };
};

TEST_F(TrackObjectsTest, APoolGivesOnePictureObjectPerTextureInPoolOrder)
{
    const auto pool = std::make_shared<TrackFakePool>(3);
    const QMOpenGLObjectOwnedList objects = tracks.createNewOpenGLObjectsArrayForTexturePool(pool);
    ASSERT_EQ(objects.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QMOpenGLObject& object = *objects[size_t(i)];
        EXPECT_EQ(object.originalType(), 1);
        EXPECT_EQ(object.texture(), pool->textures[size_t(i)].get());
        EXPECT_EQ(object.texturePool(), pool.get());
        EXPECT_EQ(object.openGLView(), &controller.view);
        EXPECT_FLOAT_EQ(object.objectData().textureData.renderEngineTextureSize, 128);
        // These are the positions at creation, spread along x: object 2 is at (2, 1, 1). Once a
        // pool is set on a track, the reset replaces them.
        expectVector(localPosition(&object), float(i), 1, 1);
        QMVector faceto {};
        object.getFaceto(faceto);
        expectVector(faceto, 0, 0, 1);
    }
    // A null pool is valid and gives no objects.
    EXPECT_TRUE(tracks.createNewOpenGLObjectsArrayForTexturePool(nullptr).empty());
}

TEST_F(TrackObjectsTest, SettingAPoolStoresResetsAndRedrawsTheTrack)
{
    // Has nothing to do with the track's later objects; its snapshot is only there to be thrown
    // out when the pool changes.
    QMOpenGLObject stray(1, 128, nullptr);
    tracks.addOpenGLObjectToCache({ &stray }, nullptr, QMTrackTimedData {}, 0, 10);
    // Hides the track before it has any objects, so that the new ones must pick up the state by
    // themselves.
    tracks.setTrackVisible(false, 0);
    const auto pool = std::make_shared<TrackFakePool>(2);
    tracks.setTexturePool(pool, 0);

    EXPECT_EQ(tracks.texturePoolForTrack(0), pool);
    const QMOpenGLObjectList& objects = tracks.openGLObjectsOfTrack(0);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(tracks.maxNumberOfOpenGLObjectsPerTrack(), 2);
    EXPECT_FALSE(tracks.trackIsEmptyTrack(0));
    for (size_t k = 0; k < objects.size(); ++k) {
        EXPECT_TRUE(objects[k]->hidden());
        // The reset puts each object 0.01 further back than the one before: -0.01, then -0.02. No
        // two share a depth, and the list order becomes the depth order.
        expectVector(localPosition(objects[k]), 0, 0, -0.01f * float(k + 1));
    }
    EXPECT_EQ(tracks.openGLObjectsCache().count(), 0);
    ASSERT_EQ(controller.view.objectArrays.size(), 1u);
    // Compares addresses: the view works on the model's own list, not on a copy, so the list must
    // stay alive while the view has it.
    EXPECT_EQ(controller.view.objectArrays[0], &objects);
    // Setting a pool also sets the playhead again, so that the new objects are computed for the
    // current frame.
    EXPECT_EQ(controller.playheadSets, 1);

    // Clearing the pool counts as a change and sets the playhead a second time. The call for track
    // 4 does nothing, so the count stays at 2.
    tracks.setTexturePool(nullptr, 0);
    EXPECT_TRUE(tracks.trackIsEmptyTrack(0));
    tracks.setTexturePool(pool, 4); // no such track
    EXPECT_EQ(controller.playheadSets, 2);
}

TEST_F(TrackObjectsTest, ResetPlacesObjectsAndTakesTheLayer0ItemsBorder)
{
    ASSERT_NE(addAlbum(0, "Gold"), nullptr);
    const QMOpenGLObjectList& objects = tracks.openGLObjectsOfTrack(0);
    ASSERT_EQ(objects.size(), 3u);
    // Away from any reset position, so the reset has something to undo.
    const float moved[3] = { 5, 5, 5 };
    objects[1]->setPosition(moved);
    tracks.resetAllOpenGLObjects();
    for (size_t k = 0; k < objects.size(); ++k) {
        expectVector(localPosition(objects[k]), 0, 0, -0.01f * float(k + 1));
        // The title is reached through a pointer, so it must be checked before the next line reads
        // it.
        ASSERT_NE(objects[k]->borderTitle(), nullptr);
        EXPECT_EQ(*objects[k]->borderTitle(), "Gold");
    }
}

TEST_F(TrackObjectsTest, LightAndCameraTracksGetOneObjectAndResetTheView)
{
    addTrack("Light 3");
    addTrack("Camera");
    // The item makes this a light track; the title given above has no part in it.
    controller.addLayer0Item(1, [](QMAnimationGroup& i) { i.setLightNumber(3); });
    // Done before the camera item arrives, so its object has to start out hidden.
    tracks.setTrackVisible(false, 2);
    controller.addLayer0Item(2, [](QMAnimationGroup& i) { i.setCamera(); });

    const QMOpenGLObjectList& light = tracks.openGLObjectsOfTrack(1);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_EQ(light[0]->originalType(), 200);
    EXPECT_EQ(light[0]->lightNumber(), 3);
    EXPECT_FALSE(light[0]->hidden());
    const QMOpenGLObjectList& camera = tracks.openGLObjectsOfTrack(2);
    ASSERT_EQ(camera.size(), 1u);
    EXPECT_EQ(camera[0]->originalType(), 100);
    EXPECT_TRUE(camera[0]->hidden());

    // Loading the items may already have reset the light or camera, so one log is emptied and the
    // other count is kept as a baseline.
    controller.view.lightResets.clear();
    const int cameraResets = controller.view.cameraResets;
    tracks.resetAllOpenGLObjectsForTrack(1);
    tracks.resetAllOpenGLObjectsForTrack(2); // hidden camera track: the camera stays
    EXPECT_EQ(controller.view.lightResets, std::vector<int> { 3 });
    EXPECT_EQ(controller.view.cameraResets, cameraResets);
    // Showing the track unhides the object and resets the camera. The check asks for more resets
    // than before without fixing how many.
    tracks.setTrackVisible(true, 2);
    EXPECT_FALSE(camera[0]->hidden());
    EXPECT_GT(controller.view.cameraResets, cameraResets);
}

TEST_F(TrackObjectsTest, MediaNotificationsUnloadAndReloadLayer0Items)
{
    addTrack("Media Track 2");
    addTrack("Camera");
    ASSERT_NE(addAlbum(0), nullptr);
    controller.addLayer0Item(1, [](QMAnimationGroup& i) { i.setTransparentDummy(); });
    controller.addLayer0Item(2, [](QMAnimationGroup& i) { i.setCamera(); });
    controller.pools.requests.clear();
    // Changed after the first load, so the requests below prove that reloading asks for the size
    // in force now.
    controller.texture = 256;

    center.post(QString::fromLatin1(QMLeftTimeLineView::unloadMediaNotification));
    EXPECT_TRUE(tracks.trackIsEmptyTrack(0));
    EXPECT_EQ(tracks.openGLObjectsOfTrack(1).size(), 1u); // the placeholder's object stays
    // The camera's object goes as well, although it comes from no pool; only the placeholder keeps
    // its own.
    EXPECT_TRUE(tracks.trackIsEmptyTrack(2));

    center.post(QString::fromLatin1(QMLeftTimeLineView::loadMediaNotification));
    EXPECT_EQ(tracks.openGLObjectsOfTrack(0).size(), 3u);
    EXPECT_EQ(tracks.openGLObjectsOfTrack(1).size(), 1u);
    EXPECT_EQ(tracks.openGLObjectsOfTrack(2).size(), 1u);
    // The placeholder is requested again even though its object was never unloaded. The camera is
    // rebuilt without asking for a pool.
    EXPECT_EQ(controller.pools.requests, (QStringList { "album Summer @256", "transparent @256" }));
}

TEST_F(TrackObjectsTest, DroppingSnapshotsFromFrame0AlsoResetsTheTrack)
{
    ASSERT_NE(addAlbum(0), nullptr);
    const QMOpenGLObjectList& objects = tracks.openGLObjectsOfTrack(0);
    for (int time : { 10, 20, 30 })
        tracks.addOpenGLObjectToCache(objects, nullptr, QMTrackTimedData {}, 0, time);
    const float moved[3] = { 5, 5, 5 };
    objects[0]->setPosition(moved);

    // Drops the snapshots at 20 and later. The one at 10 remains the latest up to frame 100, and
    // the objects are not touched.
    tracks.removeAllOpenGLObjectsFromCacheForTrack(0, 20);
    EXPECT_EQ(tracks.lastOpenGLCacheTimeForTrack(0, 100), 10);
    expectVector(localPosition(objects[0]), 5, 5, 5);
    tracks.removeAllOpenGLObjectsFromCacheForTrack(0, 0);
    // -1 means that no snapshot is left. Playback must then start from the reset state, which is
    // why dropping from 0 also moves the objects back.
    EXPECT_EQ(tracks.lastOpenGLCacheTimeForTrack(0, 100), -1);
    expectVector(localPosition(objects[0]), 0, 0, -0.01f);
}

TEST_F(TrackObjectsTest, ContainerBoundingBoxesSpanTheirObjects)
{
    // Track 0 has no shape layer (one box); track 1 has containers on layers 1 and 3.
    tracks.addTrackAboveTrack(1, 4, 0b1010, 0b1111, { "T", "C1", "A", "C2" });
    tracks.setTexturePool(std::make_shared<TrackFakePool>(3), 1);
    const QMOpenGLObjectList& objects = tracks.openGLObjectsOfTrack(1);
    const QMVector positions[3] = { { 1, -2, 0 }, { 3, 4, -1 }, { 9, 9, 9 } };
    for (int i = 0; i < 3; ++i) {
        objects[size_t(i)]->objectData().position = positions[i];
        // Ties the first two objects to the container on layer 1 and the third to the one on layer
        // 3.
        objects[size_t(i)]->setSeizeLayer(i < 2 ? 1 : 3);
    }
    QMTrackTimedData data {};
    // Index 1 counts containers, not layers: it is the second container, which sits on layer 3.
    data.centre[1] = { 7, 8, 9 };
    data.rotation[1] = { 0, 90, 0 };
    tracks.setTrackTimedData(data, 1);

    // A track without containers still counts for one box, which shifts the flat index of the
    // tracks after it.
    EXPECT_EQ(tracks.boundingBoxesCount(), 1 + 2);
    const QMContainerBoundingBox first = tracks.boundingBoxForTrack(1, 0);
    // Each axis is taken by itself over (1, -2, 0) and (3, 4, -1), so a corner need not be the
    // position of any object.
    expectVector(first.minimum, 1, -2, -1);
    expectVector(first.maximum, 3, 4, 0);
    const QMContainerBoundingBox second = tracks.boundingBoxForTrack(1, 1);
    // With a single object both corners fall on its position.
    expectVector(second.minimum, 9, 9, 9);
    expectVector(second.centre, 7, 8, 9);
    expectVector(second.rotation, 0, 90, 0);

    auto item = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 10, 31));
    item->setTrack(1);
    item->setLayer(2); // a parameter layer of the first container
    controller.itemList.push_back(item);
    controller.selected = item.get();
    // Starts as true, so the first call has to write false.
    bool selected = true;
    tracks.boundingBoxAtIndex(0, selected);
    EXPECT_FALSE(selected);
    // Flat index 0 is track 0, and 1 and 2 are the containers of track 1. The selected item is on
    // layer 2, which belongs to the first container, so index 1 is the selected one.
    expectVector(tracks.boundingBoxAtIndex(1, selected).maximum, 3, 4, 0);
    EXPECT_TRUE(selected);
    tracks.boundingBoxAtIndex(2, selected);
    EXPECT_FALSE(selected);

    // No objects, or an inactive container: all zero.
    expectVector(tracks.boundingBoxForTrack(0, 0).maximum, 0, 0, 0);
    // Clears bit 3 and so switches off the container on layer 3; its object is still there, but
    // the box is zero.
    tracks.setLayerActive(0b0111, 1);
    expectVector(tracks.boundingBoxForTrack(1, 1).minimum, 0, 0, 0);
}

TEST_F(TrackObjectsTest, LoadedHiddenTracksHideTheirObjects)
{
    addTrack("Media Track 2");
    ASSERT_NE(addAlbum(0), nullptr);
    ASSERT_NE(addAlbum(1), nullptr);
    // Active 2 is 0b10: bit 0 is clear, so the second track comes back hidden while its layer 1
    // stays active.
    tracks.setTrackInfo({ tracks.trackInfoDictionary(0),
        Dictionary { { "NumberOfLayers", 2 }, { "LayerTypes", 0 }, { "LayerActive", 2 } } });
    tracks.loadAllMediaItems();
    // Shows all objects by hand, so that only the call after this loop can be what hides them.
    for (int t = 0; t < 2; ++t)
        for (QMOpenGLObject* object : tracks.openGLObjectsOfTrack(t))
            object->setHidden(false);
    tracks.hideObjectsInHiddenTracks();
    EXPECT_FALSE(tracks.openGLObjectsOfTrack(0).front()->hidden());
    for (const QMOpenGLObject* object : tracks.openGLObjectsOfTrack(1))
        EXPECT_TRUE(object->hidden());
}

// Writes the camera record of every object it holds: the camera backs away one unit a frame.
class DollyBehavior : public QMBehavior {
public:
    int behaviorType() const override { return QMBehaviorTypeCamera; }
    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override
    {
        // The base class runs first; the camera is then written on top of what it did.
        QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
        // Depends on the frame alone: frame 5 gives z 25, whichever frame was computed before.
        const QMVector position { 0, 1, 20 + float(time) };
        // toObject is the last object, not one past it.
        for (int i = fromObject; i <= toObject; ++i)
            objects[size_t(i)]->setCameraPosition(position);
    }
};

// Brightens the light's red a tenth per frame.
class DawnBehavior : public QMBehavior {
public:
    int behaviorType() const override { return QMBehaviorTypeLight; }
    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override
    {
        QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
        for (int i = fromObject; i <= toObject; ++i) {
            // Takes the whole light and puts it back with red changed, so its other values
            // survive.
            QMLightType light = objects[size_t(i)]->light();
            // Computed from the frame, not added up, so a skipped frame cannot shift it. Nothing
            // limits it to 1: frame 12 gives 1.2.
            light.red = 0.1f * float(time);
            objects[size_t(i)]->setLight(light);
        }
    }
};

TEST_F(TrackObjectsTest, EngineAnimatesCameraAndLightTracksIntoTheView)
{
    addTrack("Light 2");
    controller.addLayer0Item(0, [](QMAnimationGroup& i) { i.setCamera(); });
    controller.addLayer0Item(1, [](QMAnimationGroup& i) { i.setLightNumber(2); });
    for (int track : { 0, 1 }) {
        // Runs from 0 to 50, which takes in all the playhead positions used below.
        auto item = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 50, 31));
        item->setTrack(track);
        item->setLayer(1);
        if (track == 0)
            item->setBehavior(std::make_unique<DollyBehavior>());
        else
            item->setBehavior(std::make_unique<DawnBehavior>());
        item->setFrame(item->frame());
        controller.itemList.push_back(item);
    }

    // Until this is set the playhead calls are only counted; from here on they run the engine.
    controller.animate = true;
    controller.setPlayhead(5, false, false);
    EXPECT_FLOAT_EQ(controller.view.camera.z, 25);
    EXPECT_FLOAT_EQ(controller.view.camera.y, 1);
    ASSERT_EQ(controller.view.lights.count(2), 1u);
    EXPECT_FLOAT_EQ(controller.view.lights[2].red, 0.5f);
    // The computed frame was also stored, and it is the starting point for the next move forward.
    EXPECT_EQ(tracks.lastOpenGLCacheTimeForTrack(0, 5), 5);
    ASSERT_EQ(controller.view.objectArrays.size(), 2u);
    EXPECT_EQ(controller.view.objectArrays[1], &tracks.openGLObjectsOfTrack(1));

    // Forward from the snapshot at 5; then backwards to a frame computed afresh.
    controller.setPlayhead(12, false, false);
    EXPECT_FLOAT_EQ(controller.view.camera.z, 32);
    EXPECT_FLOAT_EQ(controller.view.lights[2].red, 1.2f);
    // The snapshots at 5 and 12 lie ahead of frame 3 and cannot be used, so the values must come
    // out right without them.
    controller.setPlayhead(3, false, false);
    EXPECT_FLOAT_EQ(controller.view.camera.z, 23);
    EXPECT_FLOAT_EQ(controller.view.lights[2].red, 0.3f);

    // A hidden light track is not computed and hands nothing to the view.
    tracks.setTrackVisible(false, 1);
    controller.setPlayhead(9, false, false);
    EXPECT_FLOAT_EQ(controller.view.camera.z, 29);
    // Frame 9 would have given 0.9. The camera on the visible track did move on, to 20 + 9.
    EXPECT_NE(controller.view.lights[2].red, 0.9f);
}

} // namespace

TEST(TrackSnapshotBudget, ComesFromTheSettingOrIsTheDefault)
{
    ScopedTestSettings settings;
    struct Case {
        qint64 megabytes; // 0: absent
        size_t expected;
    };
    // The absent case has to come first: the settings object is shared by all three, so a value
    // written once stays for the later ones. 64 megabytes become 64 times 2 to the 20th bytes, and
    // a negative value counts as absent.
    for (const Case& c : { Case { 0, QMOpenGLObjectCacheList::kDefaultMemoryBudget },
             Case { 64, size_t(64) << 20 }, Case { -3, QMOpenGLObjectCacheList::kDefaultMemoryBudget } }) {
        if (c.megabytes != 0)
            settings.settings().setInteger(c.megabytes, QStringLiteral("ObjectStateCacheMegabytes"));
        NotificationCenter center;
        // Built after the setting is written, and anew for each case, so that each model starts
        // with the value under test.
        QMLeftTimeLineView tracks(center);
        EXPECT_EQ(tracks.openGLObjectsCache().memoryBudget(), c.expected) << c.megabytes;
    }
}
