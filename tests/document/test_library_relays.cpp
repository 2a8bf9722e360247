// The application's relaying of photo-library changes to the texture pools and the track models.
#include "document/QMLibraryRelays.h"

#include "document/QMDocumentTexturePools.h"
#include "rendering/test_album_pool_library.h"
#include "support/RecordingAlertPresenter.h"
#include "timeline/QMTimeLineController.h"

namespace {

const char* const kUpdate = "QMMediaControllerUpdateIPhotoAlbumsNotification";
const char* const kUnload = "QMUnloadMediaNotification";
const char* const kLoad = "QMLoadMediaNotification";

class LibraryRelaysTest : public AlbumLibraryTest {
public:
    void SetUp() override
    {
        AlbumLibraryTest::SetUp();
        relays.observeIPhotoNotifications();
        for (const char* name : { kUpdate, kUnload, kLoad })
            m_center.addObserver(&relayed, name, nullptr, [this](const Notification& n) {
                relayed.push_back(n.name);
                EXPECT_EQ(n.object, &application) << n.name.toStdString();
            });
    }
    void TearDown() override
    {
        m_center.removeObserver(&relayed);
        AlbumLibraryTest::TearDown();
    }

    int application = 0; // stands for the application object
    QMLibraryRelays relays { &application, &m_center };
    QStringList relayed;
};

// What one received notification makes happen, watched at each unload and load: whether the
// album's pool is still the one registered before, and whether its first picture is upright.
TEST_F(LibraryRelaysTest, EachLibraryNotificationIsRelayedAroundItsPoolChange)
{
    TestLibrary lib;
    const QStringList rome = keys({ 1, 2 });
    describe(lib, rome);
    lib.albums = { album("Rome", rome, 1) };
    startLibrary(lib);

    struct Case {
        const char* name;
        QString object;
        QStringList expected;
        std::vector<bool> samePool; // per unload and load, in order
        std::vector<bool> turnedPicture; // likewise
    };
    const QStringList cycle = { kUpdate, kUnload, kLoad };
    const Case cases[] = {
        { "QMIPhotoAlbumAddedNotification", "Venice", cycle, { true, true }, { false, false } },
        { "QMIPhotoAlbumRemovedNotification", "Rome", cycle, { true, false }, { false, false } },
        // Both handlers hear a change: the album one drops the pool, the photo one finds no such photo.
        { "QMIPhotoAlbumChangedNotification", "Rome", cycle + cycle, { true, false, false, false },
            { false, false, false, false } },
        // A photo key: no album of that name, then the photo's pictures read their files again.
        { "QMIPhotoAlbumChangedNotification", key(1), cycle + cycle, { true, true, true, true },
            { false, false, false, true } },
        { "QMIPhotoAlbumListChangedNotification", QString(), { kUpdate }, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (" " + c.object.toStdString()));
        QMTexturePool::removeTexturePoolForAlbum("Rome");
        writePhoto(key(1));
        QMTexturePool::reloadChangedPhotoWithKey(key(1));
        const std::shared_ptr<QMTexturePool> before = QMTexturePool::poolForAlbum("Rome", 64);
        ASSERT_TRUE(before);
        writePhoto(key(1), true); // the photo program has edited the first photo

        std::vector<bool> samePool, turned;
        auto watch = [&](const Notification&) {
            const std::shared_ptr<QMTexturePool> now = QMTexturePool::poolForAlbum("Rome", 64);
            samePool.push_back(now == before);
            turned.push_back(now && now->objectAtIndex(0)->heightToWidthRatio() > 1);
        };
        int watcher = 0;
        m_center.addObserver(&watcher, kUnload, nullptr, watch);
        m_center.addObserver(&watcher, kLoad, nullptr, watch);
        relayed.clear();
        m_center.post(c.name, c.object.isNull() ? nullptr : &c.object);
        m_center.removeObserver(&watcher);

        EXPECT_EQ(relayed, c.expected);
        EXPECT_EQ(samePool, c.samePool);
        EXPECT_EQ(turned, c.turnedPicture);
    }
}

// An album track on a real timeline follows its album on disk through the poll or a forced
// read, the relays and the track model.
TEST_F(LibraryRelaysTest, AnAlbumTrackFollowsItsAlbum)
{
    TestLibrary lib;
    const QStringList rome = keys({ 1, 2 });
    describe(lib, rome + keys({ 3 }));
    lib.albums = { album("Rome", rome, 1) };
    writePhoto(key(3));
    startLibrary(lib);

    RecordingAlertPresenter alerts;
    QMDocumentTexturePools pools;
    QMTimeLineServices services;
    services.alertPresenter = &alerts;
    services.notificationCenter = &m_center;
    services.texturePoolProvider = &pools;
    QMTimeLineController timeline(services);
    auto item = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 100, 23));
    item->setIPhotoAlbumName("Rome");
    ASSERT_TRUE(timeline.addAnimation(item));
    const QMLeftTimeLineView& tracks = *timeline.leftTimeLineView();
    ASSERT_EQ(tracks.openGLObjectsOfTrack(0).size(), 2u);
    const int textureSize = timeline.textureSize();

    auto firstPictureIsTurned = [&] {
        const QMOpenGLObjectList& objects = tracks.openGLObjectsOfTrack(0);
        return !objects.empty() && objects.front()->originalTexture()->heightToWidthRatio() > 1;
    };
    const bool turnedBefore = firstPictureIsTurned();

    struct Step {
        const char* what;
        std::function<void()> edit;
        bool forced;
        size_t objects;
        bool firstPictureEdited;
    };
    const Step steps[] = {
        { "a photo added", [&] { lib.album("Rome").keys.append(key(3)); }, false, 3, false },
        { "the first photo edited",
            [&] {
                writePhoto(key(1), !turnedBefore);
                lib.photos[key(1)].modified = 200;
            },
            true, 3, true },
        { "a photo removed", [&] { lib.album("Rome").keys.removeAt(1); }, false, 2, true },
        { "the album renamed", [&] { lib.album("Rome").name = "Roma"; }, true, 0, false },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.edit();
        write(lib);
        if (s.forced)
            m_controller->updateIPhotoDataIgnoringFileDate(true);
        else
            m_clock.advance(1.0);
        EXPECT_EQ(tracks.openGLObjectsOfTrack(0).size(), s.objects);
        if (s.objects > 0) {
            EXPECT_EQ(firstPictureIsTurned(), s.firstPictureEdited != turnedBefore);
        }
    }
    m_albums.insert("Roma");

    const QStringList expectedKeys = keys({ 1, 3 });
    std::shared_ptr<QMTexturePool> last = QMTexturePool::poolForAlbum("Roma", textureSize);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->albumPhotoKeys(), expectedKeys);
    EXPECT_NE(last->objectAtIndex(0)->heightToWidthRatio() > 1, turnedBefore);

    // The vanished album leaves its track without media, as when it is first added.
    EXPECT_TRUE(item->loadError());
    ASSERT_NE(alerts.lastAlert(), nullptr);
    EXPECT_EQ(alerts.lastAlert()->title, "Error Importing iPhoto Album");
    EXPECT_EQ(alerts.lastAlert()->message,
        "The selected iPhoto Album 'Rome' could not be imported. There won't be any media for track 1.");
}

} // namespace
