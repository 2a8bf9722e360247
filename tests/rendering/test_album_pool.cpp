// Album pools: pictures of a photo-library album, shared through the registry and the cache.
#include "test_album_pool_library.h"

namespace {

using AlbumPoolTest = AlbumLibraryTest;

// Loads one album at four sizes on both sides of the switch between 256 and 512. Which file was
// read shows twice: in the file name, and in the shape, since a 32 x 24 thumbnail has a ratio of
// 0.75 and a 96 x 128 picture one of 1.33.
TEST_F(AlbumPoolTest, SmallSizesUseThumbnailsAndLargeOnesThePictures)
{
    TestLibrary lib;
    const QStringList rome = keys({ 1, 2, 3 });
    describe(lib, rome);
    // album() writes the JPEG files and notes the name for TearDown, while describe() only fills
    // in the library's photo entries. Both must come before startLibrary(), which writes the
    // description to disk.
    lib.albums = { album("Rome", rome, 1) };
    startLibrary(lib);
    EXPECT_EQ(QMTexturePool::cacheKeyForPhoto("7", 64), "7___QM64___");

    struct Case {
        int size;
        bool thumbnails;
    };
    for (const Case& c :
        { Case { 64, true }, Case { 256, true }, Case { 512, false }, Case { 2048, false } }) {
        SCOPED_TRACE(c.size);
        // Assigned in place because the pools hold the address of this panel since SetUp; each
        // size then starts with empty records.
        m_panel = RecordingProgressPanel();
        const std::shared_ptr<QMTexturePool> pool = QMTexturePool::poolForAlbum("Rome", c.size);
        ASSERT_TRUE(pool);
        EXPECT_EQ(pool->album(), "Rome");
        EXPECT_EQ(pool->textureSize(), c.size);
        EXPECT_EQ(pool->albumPhotoKeys(), rome);
        QStringList expected;
        for (const QString& k : rome)
            expected << (c.thumbnails ? thumbPath(k) : imagePath(k));
        EXPECT_EQ(filenames(*pool), expected);
        for (int i = 0; i < pool->count(); ++i) {
            EXPECT_EQ(pool->objectAtIndex(i)->heightToWidthRatio() < 1, c.thumbnails);
            // The same pointer from cache and pool shows that they share one texture, filed under
            // photo key and size together.
            EXPECT_EQ(
                QMTexturePool::cachedTextureForKey(QMTexturePool::cacheKeyForPhoto(rome[i], c.size)).get(),
                pool->objectAtIndex(i));
        }
        EXPECT_EQ(m_panel.titles, std::vector<QString> { "Reading iPhoto Album 'Rome'" });
        EXPECT_EQ(m_panel.steps, (std::vector<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
        EXPECT_EQ(m_panel.ends, 1);
    }
    EXPECT_TRUE(m_log.lines.empty());
}

// Follows the identity of pools and textures by comparing pointers. The old pools stay held in
// local variables to the end, so a new pool cannot turn up at the address of a dropped one and
// pass for it.
TEST_F(AlbumPoolTest, OnePoolPerAlbumAndSizeUntilTheAlbumIsRemoved)
{
    TestLibrary lib;
    const QStringList rome = keys({ 1, 2 }), paris = keys({ 3 });
    describe(lib, rome + paris);
    lib.albums = { album("Rome", rome, 1), album("Paris", paris, 2) };
    startLibrary(lib);

    const std::shared_ptr<QMTexturePool> rome64 = QMTexturePool::poolForAlbum("Rome", 64);
    const std::shared_ptr<QMTexturePool> paris64 = QMTexturePool::poolForAlbum("Paris", 64);
    ASSERT_TRUE(rome64 && paris64);
    m_panel = RecordingProgressPanel();
    EXPECT_EQ(QMTexturePool::poolForAlbum("Rome", 64), rome64);
    EXPECT_TRUE(m_panel.titles.empty()); // a registered pool loads nothing

    const std::shared_ptr<QMTexturePool> rome128 = QMTexturePool::poolForAlbum("Rome", 128);
    ASSERT_TRUE(rome128);
    EXPECT_NE(rome128, rome64);
    // Both sizes read the same thumbnail file, yet the size is part of the cache key, so each gets
    // a texture of its own.
    EXPECT_NE(rome128->objectAtIndex(0), rome64->objectAtIndex(0));

    // Removal goes by album name alone: it drops the pools of 64 and 128 together and leaves Paris
    // registered.
    QMTexturePool::removeTexturePoolForAlbum("Rome");
    EXPECT_EQ(QMTexturePool::poolForAlbum("Paris", 64), paris64);
    const std::shared_ptr<QMTexturePool> again = QMTexturePool::poolForAlbum("Rome", 64);
    ASSERT_TRUE(again);
    EXPECT_NE(again, rome64);
    EXPECT_EQ(again->objectAtIndex(1), rome64->objectAtIndex(1)); // the cached pictures are reused
    EXPECT_NE(QMTexturePool::poolForAlbum("Rome", 128), rome128);

    // A pool loaded on its own, not held by shared owners, cannot be shared and is not registered.
    QMTexturePool alone;
    EXPECT_TRUE(alone.loadPhotosForAlbum("Paris", 1024, false, false));
    EXPECT_EQ(alone.count(), 1);
    EXPECT_NE(QMTexturePool::poolForAlbum("Paris", 1024).get(), &alone);
}

// Paths the library stored before it was moved are rebuilt under the library folder; the root
// of an absolute path counts as one component.
TEST_F(AlbumPoolTest, StoredPathsAreRebuiltUnderTheLibraryFolder)
{
    // One photo is on disk throughout; each case stores another path for it in the description and
    // looks at which file gets loaded.
    const QString k = key(1);
    writePhoto(k);
    struct Case {
        const char* what;
        QString stored;
        int size;
        QString loaded; // empty: nothing could be read there
    };
    // "/Lib/2005/03/12/x.jpg" has six components with the root, so its last four are put under the
    // library folder. "/2005/03/12/x.jpg" has five and is used as it stands, where no such file
    // exists. A path through "Thumbs" keeps five, so that the folder itself is not lost.
    const Case cases[] = {
        { "thumbnail, five kept", "/Old/Lib/2005/03/12/Thumbs/" + k + ".jpg", 64, thumbPath(k) },
        { "picture, four kept", "/Old/Lib/2005/03/12/" + k + ".jpg", 512, imagePath(k) },
        { "six components", "/Lib/2005/03/12/" + k + ".jpg", 512, imagePath(k) },
        { "inside the library", imagePath(k), 512, imagePath(k) },
        { "Thumbs decides, not the size", "/Old/Lib/2005/03/12/Thumbs/" + k + ".jpg", 1024, thumbPath(k) },
        { "five components kept as stored", "/2005/03/12/" + k + ".jpg", 512, QString() },
    };
    TestLibrary lib;
    describe(lib, { k });
    // Built by hand because the photo is already written; the name must then be added to m_albums
    // here for TearDown to drop its pools.
    lib.albums = { { "Probe", "Regular", 1, std::nullopt, { k } } };
    m_albums.insert("Probe");
    startLibrary(lib);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from the library's own description, so the path changed for the previous
        // case does not linger. toMap() returns copies, which is why the changed maps are put back
        // from the innermost outwards.
        Dictionary description = lib.description();
        Dictionary master = description.value("Master Image List").toMap();
        Dictionary photo = master.value(k).toMap();
        // Sizes up to 256 read the thumbnail entry and larger ones the picture entry, so the probe
        // has to go into the one this size will use.
        photo.insert(c.size <= 256 ? "ThumbPath" : "ImagePath", c.stored);
        master.insert(k, photo);
        description.insert("Master Image List", master);
        writeTree(description);
        // The file is rewritten in quick succession, and its date might not show the change, so
        // the controller must read it regardless.
        m_controller->updateIPhotoDataIgnoringFileDate(true);
        QMTexturePool::removeTexturePoolForAlbum("Probe");
        m_log.lines.clear();

        QMTexturePool pool;
        const bool loaded = pool.loadPhotosForAlbum("Probe", c.size, true, false);
        if (c.loaded.isEmpty()) {
            EXPECT_FALSE(loaded);
            ASSERT_FALSE(m_log.lines.empty());
            // The message names the path exactly as stored, which shows that it was not rebuilt
            // before the attempt to read it.
            EXPECT_EQ(m_log.lines.back(),
                "can't read iphoto photo '" + c.stored.toStdString() + "', import of album 'Probe'canceled.");
            continue;
        }
        ASSERT_TRUE(loaded);
        EXPECT_EQ(filenames(pool), QStringList { c.loaded });
    }
}

TEST_F(AlbumPoolTest, AlbumsThatCannotBeLoadedGiveNoPool)
{
    TestLibrary lib;
    // Key 6 is left out of describe(), but album() still writes its files. "Partial" therefore
    // fails for want of an entry in the library, not for want of a picture.
    const QStringList good = keys({ 1, 2, 3 }), broken = keys({ 4, 5 }), partial = keys({ 1, 6, 2 });
    describe(lib, good + broken);
    lib.albums = { album("Good", good, 1), album("Broken", broken, 2), album("Partial", partial, 3),
        album("Empty", {}, 4) };
    // Must follow album(), which would otherwise write a good JPEG over these bytes.
    writeBytes("not a picture", imagePath(key(4))); // the full picture only: thumbnails still load
    startLibrary(lib);

    EXPECT_EQ(QMTexturePool::poolForAlbum("Nowhere", 64), nullptr);
    EXPECT_TRUE(m_panel.titles.empty());

    // An unreadable picture ends the import there; the log names it and the album.
    ASSERT_TRUE(QMTexturePool::poolForAlbum("Broken", 64));
    m_log.lines.clear();
    m_panel = RecordingProgressPanel();
    EXPECT_EQ(QMTexturePool::poolForAlbum("Broken", 512), nullptr);
    EXPECT_EQ(m_log.lines.back(),
        "can't read iphoto photo '" + imagePath(key(4)).toStdString()
            + "', import of album 'Broken'canceled.");
    // The step is reported before the first picture fails; the second is never tried, and the
    // panel is still closed once.
    EXPECT_EQ(m_panel.steps, (std::vector<std::pair<int, int>> { { 1, 2 } }));
    EXPECT_EQ(m_panel.ends, 1);

    // A key the library has no photo for reads as a photo without a path.
    m_log.lines.clear();
    EXPECT_EQ(QMTexturePool::poolForAlbum("Partial", 64), nullptr);
    EXPECT_EQ(m_log.lines,
        std::vector<std::string> { "can't read iphoto photo '', import of album 'Partial'canceled." });

    // Cancelling after the second picture: no pool, and the next request loads again.
    m_panel = RecordingProgressPanel();
    // The panel reports a cancel at its second check, so two of the three steps are seen.
    m_panel.cancelAtCheck = 2;
    EXPECT_EQ(QMTexturePool::poolForAlbum("Good", 128), nullptr);
    EXPECT_EQ(m_panel.steps.size(), 2u);
    EXPECT_EQ(m_panel.ends, 1);
    m_panel = RecordingProgressPanel();
    const std::shared_ptr<QMTexturePool> good128 = QMTexturePool::poolForAlbum("Good", 128);
    ASSERT_TRUE(good128);
    EXPECT_EQ(good128->count(), 3);
    // Three steps mean a full load: the cancelled attempt left no half-filled pool to be handed
    // out.
    EXPECT_EQ(m_panel.steps.size(), 3u);

    // An album without photos is a pool without pictures, shared like any other.
    const std::shared_ptr<QMTexturePool> empty = QMTexturePool::poolForAlbum("Empty", 64);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(QMTexturePool::poolForAlbum("Empty", 64), empty);
}

TEST_F(AlbumPoolTest, AChangedPhotoIsReadAgainAtEverySize)
{
    TestLibrary lib;
    const QStringList rome = keys({ 1, 2 });
    describe(lib, rome);
    lib.albums = { album("Rome", rome, 1) };
    startLibrary(lib);
    const std::shared_ptr<QMTexturePool> small = QMTexturePool::poolForAlbum("Rome", 64);
    const std::shared_ptr<QMTexturePool> large = QMTexturePool::poolForAlbum("Rome", 1024);
    ASSERT_TRUE(small && large);
    // Kept as plain pointers to show that a reload changes the texture objects in place, so pools
    // already holding them see the new picture.
    QMTexture* smallFirst = small->objectAtIndex(0);
    QMTexture* largeFirst = large->objectAtIndex(0);
    ASSERT_LT(smallFirst->heightToWidthRatio(), 1);
    ASSERT_GT(largeFirst->heightToWidthRatio(), 1);

    // Both photos change on disk but only the first is reported. The second must keep its old
    // shape, which shows that the reload goes by key and does not look for changed files.
    writePhoto(key(1), true);
    writePhoto(key(2), true);
    QMTexturePool::reloadChangedPhotoWithKey(key(1));
    QMTexturePool::reloadChangedPhotoWithKey(key(99)); // nothing cached under it

    EXPECT_EQ(small->objectAtIndex(0), smallFirst);
    // Turning makes the thumbnail 24 x 32 (0.75 becomes 1.33) and the picture 128 x 96 (1.33
    // becomes 0.75), so the two comparisons now point the other way.
    EXPECT_GT(smallFirst->heightToWidthRatio(), 1);
    EXPECT_LT(largeFirst->heightToWidthRatio(), 1);
    EXPECT_LT(small->objectAtIndex(1)->heightToWidthRatio(), 1); // another photo is left alone
    EXPECT_TRUE(m_log.lines.empty());
}

} // namespace
