/*
 * Checks how a pool turns files and folders into textures of one size: paths are collected and
 * sorted, loaded through a cache keyed by path, then cut or repeated to the number wanted and
 * handed out by index. The cache and the progress panel are static and reach beyond a single pool,
 * so each test works in its own temporary folder and the fixture installs and removes the panel.
 * Further tests cover cancelling, damaged files, the import limit with its alerts, and the choice
 * of the next or a random movie.
 */
#include "rendering/QMTexturePool.h"

#include "foundation/Random.h"
#include "media/QMResources.h"
#include "support/RecordingAlertPresenter.h"
#include "test_texture_fakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace {

class TexturePoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QMTexturePool::setProgressPanel(&m_panel);
    }
    // The pool class holds a bare pointer to a member of this fixture, so it has to be cleared
    // before the fixture is destroyed. googletest calls this even after a failed assertion in the
    // test body.
    void TearDown() override { QMTexturePool::setProgressPanel(nullptr); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Five small pictures 1.png … 5.png, each its own shade of red.
    QStringList writeFivePictures(const QString& folder = QStringLiteral("five"))
    {
        // The names 1 to 5 are written in sorted order, so this list can be compared directly with
        // what a pool loads from the folder.
        QStringList files;
        for (int i = 1; i <= 5; ++i)
            files << writePicture(
                path(QStringLiteral("%1/%2.png").arg(folder).arg(i)), 24, 16, QColor(i * 40, 0, 0));
        return files;
    }
    static QStringList filenames(const QMTexturePool& pool)
    {
        // Goes by index, so a texture repeated by padding is listed once for each place it takes.
        QStringList names;
        for (int i = 0; i < pool.count(); ++i)
            names << pool.objectAtIndex(i)->filename();
        return names;
    }

    QTemporaryDir m_dir;
    RecordingProgressPanel m_panel;
    ScopedLogCapture m_log;
};

TEST_F(TexturePoolTest, FoldersAreWalkedWithoutDotNamesAndSortedIgnoringCase)
{
    // Neither "deeper" nor "y.png" begins with a dot, so that picture is left out only if the walk
    // does not descend into ".dotdir" at all.
    for (const char* name : { "b.png", "A.png", "c.PNG", ".hidden.png", ".dotdir/x.png",
             ".dotdir/deeper/y.png", "sub/d.png", "sub/.e.png" })
        writePicture(path(QString::fromUtf8(name)), 16, 16, Qt::blue);
    writeBytes(path(QStringLiteral("notes.txt")), "not a picture");
    const QString folder = m_dir.path();

    // Collecting does not look at the kind of file: notes.txt is in this list and drops out later,
    // when the pool loads.
    const QStringList expected = { folder + "/A.png", folder + "/b.png", folder + "/c.PNG",
        folder + "/notes.txt", folder + "/sub/d.png" };
    EXPECT_EQ(QMTexturePool::collectFiles({ folder }), expected);
    // A file given directly is taken as it is, even with a dot name, and sorted in.
    EXPECT_EQ(QMTexturePool::collectFiles({ folder + "/sub", folder + "/.hidden.png" }),
        (QStringList { folder + "/.hidden.png", folder + "/sub/d.png" }));

    std::shared_ptr<QMTexturePool> pool = QMTexturePool::sharedTexturePoolForFilenames({ folder }, 64);
    ASSERT_TRUE(pool);
    // Index 3, the text file, is the one left out of the five collected.
    EXPECT_EQ(filenames(*pool), (QStringList { expected[0], expected[1], expected[2], expected[4] }));
    EXPECT_EQ(pool->textureSize(), 64);
    EXPECT_TRUE(m_log.lines.empty()); // an unknown ending is skipped silently
    EXPECT_EQ(m_panel.titles, std::vector<QString> { QStringLiteral("Reading Files") });
    // Progress counts collected files from 1, not textures. The skipped text file still takes step
    // 4, so the panel reaches 5 of 5 with four textures loaded.
    const std::vector<std::pair<int, int>> steps = { { 1, 5 }, { 2, 5 }, { 3, 5 }, { 4, 5 }, { 5, 5 } };
    EXPECT_EQ(m_panel.steps, steps);
    EXPECT_EQ(m_panel.ends, 1);
}

TEST_F(TexturePoolTest, PaddingRepeatsTheFilesInTurn)
{
    const QStringList files = writeFivePictures();
    // The fifth argument is the number of textures wanted, here fewer than the five files, and the
    // last one makes a pool private.
    QMTexturePool three;
    ASSERT_TRUE(three.loadFilenames({ path("five") }, 32, false, false, 3, false));
    EXPECT_EQ(filenames(three), files.mid(0, 3));

    QMTexturePool eight;
    ASSERT_TRUE(eight.loadFilenames({ path("five") }, 32, false, false, 8, false));
    // Place i holds file i % 5, so places 5, 6 and 7 repeat files 0, 1 and 2.
    EXPECT_EQ(filenames(eight), files + files.mid(0, 3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(eight.objectAtIndex(i), eight.objectAtIndex(i + 5)); // the same texture again
        EXPECT_EQ(eight.objectAtIndex(i), three.objectAtIndex(i));
    }

    // Private pools share nothing, not even their own repeats, and leave the cache alone.
    QMTexturePool isolated;
    // The cache already holds these files at the same size from the pools above, so new objects
    // here prove that a private load passes it by. The entry for the first file must still be the
    // shared one afterwards.
    ASSERT_TRUE(isolated.loadFilenames({ path("five") }, 32, false, false, 8, true));
    ASSERT_EQ(isolated.count(), 8);
    EXPECT_NE(isolated.objectAtIndex(0), isolated.objectAtIndex(5));
    EXPECT_NE(isolated.objectAtIndex(0), three.objectAtIndex(0));
    EXPECT_EQ(QMTexturePool::cachedTextureForKey(files[0]).get(), three.objectAtIndex(0));
    EXPECT_TRUE(m_panel.titles.empty()); // no dialog asked for
}

TEST_F(TexturePoolTest, TheCacheSharesTexturesOfTheSameSize)
{
    const QStringList files = writeFivePictures();
    auto first = QMTexturePool::sharedTexturePoolForFilenames(files, 64);
    // Naming the folder instead of its files gives the same paths and therefore the same cache
    // entries.
    auto second = QMTexturePool::sharedTexturePoolForFilenames({ path("five") }, 64);
    ASSERT_TRUE(first && second);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first->objectAtIndex(i), second->objectAtIndex(i));

    // Another size reads the files again and takes over the cache entries.
    auto larger = QMTexturePool::sharedTexturePoolForFilenames(files, 128);
    ASSERT_TRUE(larger);
    // The size is not part of the key: a path has one entry, and loading at 128 replaces the one
    // made at 64.
    EXPECT_NE(larger->objectAtIndex(0), first->objectAtIndex(0));
    EXPECT_EQ(larger->objectAtIndex(0)->textureSize(), 128);
    EXPECT_EQ(QMTexturePool::cachedTextureForKey(files[0]).get(), larger->objectAtIndex(0));
    auto again = QMTexturePool::sharedTexturePoolForFilenames(files, 64);
    ASSERT_TRUE(again);
    // The first pool still holds its 64 texture, yet the cache has moved on to 128, so the file is
    // read anew. Because that first texture is alive, its address cannot have been reused and the
    // comparison is sound.
    EXPECT_NE(again->objectAtIndex(0), first->objectAtIndex(0));
    EXPECT_EQ(again->objectAtIndex(0)->textureSize(), 64);
    // Textures outlive every pool that shared them as long as the cache holds them.
    EXPECT_EQ(first->objectAtIndex(2)->textureWidth(), 64);
}

TEST_F(TexturePoolTest, EmptyPoolsAndPoolsWithNothingLoaded)
{
    auto empty = QMTexturePool::emptyPool();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->textureSize(), 128);
    EXPECT_EQ(empty->objectAtIndex(0), nullptr);
    EXPECT_EQ(empty->sharedObjectAtIndex(0), nullptr);

    // Asking for no demo photos gives an empty pool, whereas file lists from which nothing loads
    // give null, as below. Callers have to tell the two apart.
    auto noDemo = QMTexturePool::sharedTexturePoolWithNumberOfDemoPhotos(0, 256);
    ASSERT_TRUE(noDemo);
    EXPECT_EQ(noDemo->count(), 0);
    EXPECT_TRUE(m_panel.titles.empty());

    // Covers the ways to end with nothing: an unknown ending, a damaged picture, a folder that
    // does not exist and an empty list.
    writeBytes(path("junk/a.txt"), "x");
    writeBytes(path("junk/b.jpg"), "not a jpeg");
    EXPECT_EQ(QMTexturePool::sharedTexturePoolForFilenames({ path("junk") }, 64), nullptr);
    EXPECT_EQ(QMTexturePool::sharedTexturePoolForFilenames({ path("nowhere") }, 64), nullptr);
    EXPECT_EQ(QMTexturePool::sharedTexturePoolForFilenames({}, 64), nullptr);

    auto one = QMTexturePool::sharedTexturePoolForFilenames({ writeFivePictures()[0] }, 64);
    ASSERT_TRUE(one);
    EXPECT_NE(one->objectAtIndex(0), nullptr);
    EXPECT_EQ(one->objectAtIndex(1), nullptr);
    // Indexes outside the range give null on both sides, so callers may probe without checking the
    // count.
    EXPECT_EQ(one->objectAtIndex(-1), nullptr);
}

TEST_F(TexturePoolTest, DemoPhotosComeFromTheResourcesInTurn)
{
    const QStringList shipped
        = QMTexturePool::collectFiles({ qmResourcePath(QStringLiteral("PreviewPhotos")) });
    // The expected names come from the resource folder itself, so adding photos does not break the
    // test. With fewer than four, a pool of three would no longer be a real part of the list.
    ASSERT_GE(shipped.size(), 4);

    auto three = QMTexturePool::sharedTexturePoolWithNumberOfDemoPhotos(3, 64, false);
    ASSERT_TRUE(three);
    EXPECT_EQ(filenames(*three), shipped.mid(0, 3));
    EXPECT_TRUE(m_panel.titles.empty());

    // Asking for more than are shipped starts again from the first.
    auto wrapped = QMTexturePool::sharedTexturePoolWithNumberOfDemoPhotos(int(shipped.size()) + 3, 64);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(filenames(*wrapped), shipped + shipped.mid(0, 3));
    // Place n + 1 of a list of n wraps to photo 1. Both pools use size 64, so the cache gives them
    // the same object.
    EXPECT_EQ(wrapped->objectAtIndex(int(shipped.size()) + 1), three->objectAtIndex(1));
    EXPECT_EQ(m_panel.titles, std::vector<QString> { QStringLiteral("Reading Demo Photos") });

    auto preview = QMTexturePool::privateTexturePoolWithNumberOfDemoPhotos(2);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->count(), 2);
    // The default size equals that of the shared pools above; the separate object below is
    // therefore due to the pool being private and not to another size.
    EXPECT_EQ(preview->textureSize(), 64);
    EXPECT_NE(preview->objectAtIndex(0), three->objectAtIndex(0));
    EXPECT_EQ(m_panel.titles.size(), 1u); // previews show no panel
}

TEST_F(TexturePoolTest, TheTransparentImageIsOneClearPicture)
{
    auto pool = QMTexturePool::sharedTexturePoolWithOneTransparentImageForSize(256);
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->count(), 1);
    const QMTexture* texture = pool->objectAtIndex(0);
    EXPECT_TRUE(texture->hasAlpha());
    EXPECT_EQ(texture->textureWidth(), 256);
    EXPECT_EQ(texture->textureHeight(), 256);
    const std::vector<std::uint8_t>& bitmap = texture->bitmap();
    ASSERT_EQ(bitmap.size(), 256u * 256u * 4u);
    bool clear = true;
    // Alpha is the fourth byte of each pixel. The 65,536 results are gathered into one flag so
    // that a failure prints one line; the colour bytes are not looked at.
    for (std::size_t i = 3; i < bitmap.size(); i += 4)
        clear = clear && bitmap[i] == 0;
    EXPECT_TRUE(clear);
    EXPECT_TRUE(m_panel.titles.empty());
}

TEST_F(TexturePoolTest, CancellingStopsAfterTheCurrentPicture)
{
    const QStringList files = writeFivePictures(QStringLiteral("cancel"));
    // The fake panel says yes on exactly its second question and no on later ones, so the pool has
    // to stop at that answer. The steps show one question per picture.
    m_panel.cancelAtCheck = 2;
    EXPECT_EQ(QMTexturePool::sharedTexturePoolForFilenames({ path("cancel") }, 64), nullptr);
    const std::vector<std::pair<int, int>> steps = { { 1, 5 }, { 2, 5 } };
    EXPECT_EQ(m_panel.steps, steps);
    // The panel is closed on the cancelled path too; otherwise it would stay open after the pool
    // gave up.
    EXPECT_EQ(m_panel.ends, 1);
    // The two pictures loaded stay cached; those decoded ahead were dropped.
    EXPECT_NE(QMTexturePool::cachedTextureForKey(files[0]), nullptr);
    EXPECT_NE(QMTexturePool::cachedTextureForKey(files[1]), nullptr);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(QMTexturePool::cachedTextureForKey(files[i]), nullptr) << i;
}

TEST_F(TexturePoolTest, DecodingAheadKeepsTheOrderAndTheLogLines)
{
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        // Two digits with a leading zero keep the sorted order equal to the number order; without
        // it p10 would come before p2.
        const QString name = path(QStringLiteral("many/p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 17) {
            writeBytes(name, "damaged");
            continue;
        }
        // Green names the picture: it grows by 6 per file and reaches 39 * 6 = 234, still within a
        // byte. Neighbours differ by more than the tolerance of 2 below, so swapped pictures are
        // noticed.
        expected << writePicture(name, 40, 30, QColor(0, i * 6, 255 - i * 6));
    }
    auto pool = QMTexturePool::sharedTexturePoolForFilenames({ path("many") }, 32);
    ASSERT_TRUE(pool);
    EXPECT_EQ(filenames(*pool), expected);
    for (int i = 0; i < pool->count(); ++i) {
        // The damaged file leaves no gap in the pool. Index 16 is file 16, but index 17 is file
        // 18, with a green of 108.
        const int source = i < 17 ? i : i + 1;
        EXPECT_NEAR(pool->objectAtIndex(i)->bitmap()[1], source * 6, 2) << i;
    }
    const std::vector<std::string> lines = { "Can't load image file '" + path("many/p17.png").toStdString(),
        path("many/p17.png").toStdString() + ": it is not a PNG picture" };
    EXPECT_EQ(m_log.lines, lines);
    // The failure list keeps just the line with path and reason, not the general one logged before
    // it.
    EXPECT_EQ(QMTexturePool::lastLoadFailures(),
        QStringList { path("many/p17.png") + ": it is not a PNG picture" });
    // The damaged file counts as a step as well: 40 steps for 39 textures.
    EXPECT_EQ(m_panel.steps.size(), 40u);
}

// The answers are button indexes given to the alerts in turn, 0 for Abort and 1 for Continue; the
// messages are the alerts expected, in order.
struct LimitCase {
    const char* name;
    int visibleFiles;
    int hiddenFiles;
    std::vector<int> answers;
    bool expected;
    std::vector<QString> messages;
};

TEST_F(TexturePoolTest, ImportLimitAsksOnceAndRefusesFarTooMany)
{
    const QString ask = QStringLiteral(
        "You're trying to import more than 250 media files. Do you really wish to continue?");
    const QString refuse = QStringLiteral(
        "You're trying to import more than 1000 media files. This is not supported by Quillmere.");
    // Both limits mean "more than": 250 files pass without a question and 251 ask. With 1001 the
    // question still comes first, and continuing leads to the refusal, which offers no way on.
    const LimitCase cases[] = {
        { "at the limit", 250, 0, {}, true, {} },
        { "above, aborted", 251, 0, { 0 }, false, { ask } },
        { "above, continued", 251, 0, { 1 }, true, { ask } },
        { "far above", 1001, 0, { 1 }, false, { ask, refuse } },
        { "hidden folder not counted", 10, 300, {}, true, {} },
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::fromUtf8(c.name));
        QDir().mkpath(folder + "/.cache");
        // Empty files are enough, since counting does not depend on readable pictures.
        for (int i = 0; i < c.visibleFiles; ++i)
            writeBytes(folder + QStringLiteral("/f%1.jpg").arg(i), {});
        // Together with the 10 visible files these would make 310 and bring up the question if the
        // hidden folder were counted.
        for (int i = 0; i < c.hiddenFiles; ++i)
            writeBytes(folder + QStringLiteral("/.cache/h%1.jpg").arg(i), {});
        RecordingAlertPresenter alerts;
        for (int answer : c.answers)
            alerts.scriptAnswers({ answer });
        EXPECT_EQ(QMTexturePool::numFilesIsBelowMax({ folder }, alerts), c.expected);
        // Has to stop the test on a mismatch, because the loop below indexes the alerts by the
        // number of messages.
        ASSERT_EQ(alerts.alerts().size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(alerts.alerts()[i].title, QStringLiteral("Import Media"));
            EXPECT_EQ(alerts.alerts()[i].message, c.messages[i]);
        }
        if (!c.messages.empty()) {
            EXPECT_EQ(alerts.alerts()[0].buttons, (QStringList { "Abort", "Continue" }));
        }
        if (c.messages.size() == 2) {
            EXPECT_EQ(alerts.alerts()[1].buttons, QStringList { "Abort" });
        }
    }
}

TEST_F(TexturePoolTest, LooseFilesCountTowardsTheImportLimitLikeTheFilesOfAFolder)
{
    // One media item's files, given one by one rather than as a folder.
    QStringList loose;
    // These paths are not created on disk; files named directly count all the same.
    for (int i = 0; i < 1200; ++i)
        loose << path(QStringLiteral("loose/p%1.jpg").arg(i));
    RecordingAlertPresenter alerts;
    alerts.scriptAnswers({ 1 }); // continue past the question
    EXPECT_FALSE(QMTexturePool::numFilesIsBelowMax(loose, alerts));
    ASSERT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(alerts.alerts()[0].message,
        QStringLiteral("You're trying to import more than 250 media files. Do you really wish to continue?"));
    EXPECT_EQ(alerts.alerts()[1].title, QStringLiteral("Import Media"));
    EXPECT_EQ(alerts.alerts()[1].message,
        QStringLiteral(
            "You're trying to import more than 1000 media files. This is not supported by Quillmere."));

    // Loose files and a folder's files add up; declining the question stops at once.
    const QString folder = path(QStringLiteral("some"));
    QDir().mkpath(folder);
    for (int i = 0; i < 60; ++i)
        writeBytes(folder + QStringLiteral("/f%1.jpg").arg(i), {});
    RecordingAlertPresenter declined;
    declined.scriptAnswers({ 0 });
    // 200 loose files and 60 in the folder stay below the limit on their own, but make 260
    // together.
    EXPECT_FALSE(QMTexturePool::numFilesIsBelowMax(loose.mid(0, 200) << folder, declined));
    ASSERT_EQ(declined.alerts().size(), 1u);
    EXPECT_TRUE(declined.alerts()[0].message.contains(QStringLiteral("more than 250")));

    RecordingAlertPresenter quiet;
    EXPECT_TRUE(QMTexturePool::numFilesIsBelowMax(loose.mid(0, 250), quiet));
    EXPECT_TRUE(quiet.alerts().empty());
}

TEST_F(TexturePoolTest, NextAndRandomMoviesSkipStillsAndWrap)
{
    ScopedMovieOpener opener;
    // The files must exist to be found in the folder, but their content does not matter: the fake
    // opener serves the frames.
    for (const char* name : { "a.mov", "b.mov", "c.mov" })
        writeBytes(path(QStringLiteral("movies/") + name), "movie");
    writePicture(path("movies/d.png"), 16, 16, Qt::white);
    auto pool = QMTexturePool::sharedTexturePoolForFilenames({ path("movies") }, 64);
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->count(), 4);
    QMTexture* a = pool->objectAtIndex(0);
    QMTexture* b = pool->objectAtIndex(1);
    QMTexture* c = pool->objectAtIndex(2);
    QMTexture* still = pool->objectAtIndex(3);
    EXPECT_EQ(pool->nextMovieTextureFromPoolForTexture(a), b);
    EXPECT_EQ(pool->nextMovieTextureFromPoolForTexture(c), a);
    // A still is answered with itself, so asking on behalf of a picture does not turn it into a
    // movie.
    EXPECT_EQ(pool->nextMovieTextureFromPoolForTexture(still), still);
    EXPECT_EQ(pool->nextMovieTexture(b), c); // as scene objects ask

    // Seeded so that the draws are the same on every run. Sixty draws from two candidates are
    // plenty for both to turn up, and neither the asking movie nor the still may be among them.
    qmSeedRandom(7);
    std::set<QMTexture*> drawn;
    for (int i = 0; i < 60; ++i) {
        QMTexture* other = pool->randomMovieTextureFromPoolForTexture(a);
        EXPECT_TRUE(other == b || other == c);
        drawn.insert(other);
    }
    EXPECT_EQ(drawn.size(), 2u);

    writeBytes(path("single/only.mov"), "movie");
    writePicture(path("single/still.png"), 16, 16, Qt::white);
    auto single = QMTexturePool::sharedTexturePoolForFilenames({ path("single") }, 64);
    ASSERT_TRUE(single);
    QMTexture* only = single->objectAtIndex(0);
    // With no other movie in the pool both calls give back the one asked about, not null and not
    // the still.
    EXPECT_EQ(single->nextMovieTextureFromPoolForTexture(only), only);
    EXPECT_EQ(single->randomMovieTextureFromPoolForTexture(only), only);
}

} // namespace

// A media folder may hold anything: only regular files (also behind links) are read, so a link
// to /dev/zero or a FIFO named like a picture neither hangs nor counts.
TEST_F(TexturePoolTest, OnlyRegularFilesOfAFolderAreRead)
{
    const QString folder = path(QStringLiteral("odd"));
    // The one real picture, which the link d.png below points to.
    const QString real = writePicture(folder + "/b.png", 16, 16, Qt::green);
    // Reading this device never reaches an end, so a loader that followed the link would not
    // return.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + "/a.jpg"));
    // Opening a FIFO for reading normally waits for a writer, and here none ever comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/c.png").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(real, folder + "/d.png"));
    EXPECT_EQ(
        QMTexturePool::collectFiles({ folder }), (QStringList { folder + "/b.png", folder + "/d.png" }));
    auto pool = QMTexturePool::sharedTexturePoolForFilenames({ folder }, 32);
    ASSERT_TRUE(pool);
    // The link keeps its own path and is not resolved to its target, so one picture appears under
    // two names.
    EXPECT_EQ(filenames(*pool), (QStringList { folder + "/b.png", folder + "/d.png" }));
    // Named one by one they are refused as unreadable, without hanging.
    EXPECT_EQ(
        QMTexturePool::sharedTexturePoolForFilenames({ folder + "/a.jpg", folder + "/c.png" }, 32), nullptr);
}
