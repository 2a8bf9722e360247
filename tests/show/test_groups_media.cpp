// Items bringing their track's media, light or camera onto the timeline and taking it away.
#include "TrackTestFakes.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// Works on track 1, above the track 0 that the view starts with, so a test can also see whether
// the neighbouring track was touched.
class GroupMediaTest : public ::testing::Test {
protected:
    GroupMediaTest() { tracks.addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Animation Layer" }); }

    std::shared_ptr<QMAnimationGroup> layer0Item(void (*setKind)(QMAnimationGroup&))
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(0, 56, 1000, 23));
        item->setTrack(1);
        setKind(*item);
        return item;
    }

    // The order of these three matters: the view needs the center, and the controller registers
    // itself with the view. Destruction runs in reverse, so the view still exists when the
    // controller detaches from it.
    NotificationCenter center;
    QMLeftTimeLineView tracks { center };
    FakeTrackController controller { tracks };
};

TEST_F(GroupMediaTest, EachKindBuildsItsTracksObjects)
{
    // request is null for kinds that ask the provider for nothing, which are lights and the
    // camera.
    struct Case {
        const char* name;
        void (*setKind)(QMAnimationGroup&);
        size_t objects;
        int objectType;
        const char* request;
    };
    // The object counts follow the provider's defaults: 3 for an album, 2 for files, 1 for the
    // transparent picture. For demos the item's own number, 4, decides.
    const Case cases[] = {
        { "album", [](QMAnimationGroup& i) { i.setIPhotoAlbumName("Rome"); }, 3, 1, "album Rome @512" },
        { "files",
            [](QMAnimationGroup& i) {
                i.setMediaFilenames({ "/a", "/b" });
            },
            2, 1, "files /a,/b @512" },
        { "demos", [](QMAnimationGroup& i) { i.setMediaDemos(4); }, 4, 1, "demo 4 @512" },
        { "transparent", [](QMAnimationGroup& i) { i.setTransparentDummy(); }, 1, 1, "transparent @512" },
        { "light", [](QMAnimationGroup& i) { i.setLightNumber(1); }, 1, 200, nullptr },
        { "camera", [](QMAnimationGroup& i) { i.setCamera(); }, 1, 100, nullptr },
    };
    // Differs from the controller's default of 128, so the "@512" in the requests proves that the
    // size was read from the controller.
    controller.texture = 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one track, so the item, the requests and the pool of the case before
        // have to go first.
        controller.itemList.clear();
        controller.pools.requests.clear();
        tracks.setTexturePool(nullptr, 1);
        const auto item = layer0Item(c.setKind);
        ASSERT_EQ(controller.add(item), item.get());
        EXPECT_FALSE(item->loadError());
        const QMOpenGLObjectList& objects = tracks.openGLObjectsOfTrack(1);
        ASSERT_EQ(objects.size(), c.objects);
        EXPECT_EQ(objects.front()->originalType(), c.objectType);
        // Compares the whole list, so a second request or an unexpected one fails as well.
        EXPECT_EQ(controller.pools.requests, c.request ? QStringList { c.request } : QStringList {});
        EXPECT_TRUE(tracks.trackIsEmptyTrack(0));
    }
}

TEST_F(GroupMediaTest, MediaThatCannotBeLoadedLeavesTheTimelineUnchanged)
{
    struct Case {
        const char* name;
        void (*setKind)(QMAnimationGroup&);
        const char* title;
        const char* message;
        bool loadError;
    };
    // The album name contains "%1" on purpose: it must appear unchanged in the message and not be
    // filled in as a placeholder. Messages count tracks from 1, so track 1 is called "track 2".
    // Demos and the transparent picture fail without an alert or a load error.
    const Case cases[] = {
        { "album", [](QMAnimationGroup& i) { i.setIPhotoAlbumName("Lost %1"); },
            "Error Importing iPhoto Album",
            "The selected iPhoto Album 'Lost %1' could not be imported. There won't be any media for track "
            "2.",
            true },
        { "files", [](QMAnimationGroup& i) { i.setMediaFilenames({ "/x" }); }, "Error Importing Files",
            "The selected files could not be imported. There won't be any media for track 2.", true },
        { "demos", [](QMAnimationGroup& i) { i.setMediaDemos(3); }, nullptr, nullptr, false },
        { "transparent", [](QMAnimationGroup& i) { i.setTransparentDummy(); }, nullptr, nullptr, false },
    };
    // A negative count makes the provider answer null for that kind.
    controller.pools.albumPictures = -1;
    controller.pools.filePictures = -1;
    controller.pools.demoPictures = -1;
    controller.pools.transparentPictures = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.alerts.clear();
        const auto item = layer0Item(c.setKind);
        EXPECT_EQ(controller.add(item), nullptr);
        EXPECT_EQ(item->loadError(), c.loadError);
        EXPECT_TRUE(controller.itemList.empty());
        EXPECT_TRUE(tracks.trackIsEmptyTrack(1));
        // A failed add must leave no trace: no playhead move and no undo step, besides the empty
        // list and track checked above.
        EXPECT_EQ(controller.playheadSets, 0);
        EXPECT_FALSE(controller.undo.canUndo());
        if (!c.title) {
            EXPECT_TRUE(controller.alerts.alerts().empty());
            continue;
        }
        ASSERT_EQ(controller.alerts.alerts().size(), 1u);
        const Alert& alert = controller.alerts.alerts().front();
        EXPECT_EQ(alert.title, c.title);
        EXPECT_EQ(alert.message, c.message);
        EXPECT_EQ(alert.effectiveButtons(), QStringList { "OK" });
    }
}

TEST_F(GroupMediaTest, RemovingAnItemEmptiesItsTrackButThePlaceholderStays)
{
    struct Case {
        const char* name;
        void (*setKind)(QMAnimationGroup&);
        bool keepsObjects;
    };
    // Only the transparent placeholder and behavior items leave the track's objects in place when
    // they go.
    const Case cases[] = {
        { "album", [](QMAnimationGroup& i) { i.setIPhotoAlbumName("Rome"); }, false },
        { "demos", [](QMAnimationGroup& i) { i.setMediaDemos(2); }, false },
        { "light", [](QMAnimationGroup& i) { i.setLightNumber(4); }, false },
        { "camera", [](QMAnimationGroup& i) { i.setCamera(); }, false },
        { "transparent", [](QMAnimationGroup& i) { i.setTransparentDummy(); }, true },
        { "behavior", [](QMAnimationGroup& i) { i.setBehavior(std::make_unique<QMBehavior>()); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the track two pictures up front. A behavior item brings no media of its own, so
        // without this there would be nothing whose survival could be checked.
        tracks.setTexturePool(std::make_shared<TrackFakePool>(2), 1);
        const auto item = layer0Item(c.setKind);
        ASSERT_NE(controller.add(item), nullptr);
        const size_t before = tracks.openGLObjectsOfTrack(1).size();
        ASSERT_GE(before, 1u);
        // The hook runs while the item is still in the list; the list is emptied only afterwards.
        item->itemWillBeRemovedFromTimeline(controller);
        EXPECT_EQ(tracks.openGLObjectsOfTrack(1).size(), c.keepsObjects ? before : 0u);
        if (!c.keepsObjects) {
            // The track must keep a pool object that is merely empty, since count is called on it
            // without a check for null.
            EXPECT_EQ(tracks.texturePoolForTrack(1)->count(), 0);
        }
        controller.itemList.clear();
    }
}

} // namespace
