// The desktop's shared thumbnail cache: names by the URI's MD5, entries that say which file and
// which modification they show, private permissions, failures remembered until the file changes,
// and the thumbnail loader reading what another program stored before decoding anything.
#include "document/QMDesktopThumbnailCache.h"
#include "document/QMThumbnailLoader.h"
#include "media/test_movie_support.h"
#include "support/StalledFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString writePicture(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Owner, group and others: what the cache keeps private.
constexpr QFile::Permissions kModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
    | QFile::ExeOther;

bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class DesktopThumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        ASSERT_TRUE(m_cacheDir.isValid());
    }
    QTemporaryDir m_files;
    QTemporaryDir m_cacheDir;
    QMDesktopThumbnailCache m_cache { m_cacheDir.path() + QStringLiteral("/thumbnails") };
};

} // namespace

TEST(DesktopThumbnailNames, FollowTheFileUriAndTheSizeClass)
{
    const QMDesktopThumbnailCache cache(QStringLiteral("/c/thumbnails"));
    // The worked example the desktop thumbnail cache is documented with.
    EXPECT_EQ(cache.thumbnailPath(
                  QStringLiteral("/home/jens/photos/me.png"), QMDesktopThumbnailCache::Size::normal),
        "/c/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(QMDesktopThumbnailCache::uriOf(QStringLiteral("/tmp/a b/\u00e9t\u00e9 #1.jpg")),
        "file:///tmp/a%20b/%C3%A9t%C3%A9%20%231.jpg");
    struct Case {
        int side;
        const char* folder;
    };
    for (const Case& c :
        { Case { 1, "normal" }, Case { 128, "normal" }, Case { 129, "large" }, Case { 256, "large" },
            Case { 400, "x-large" }, Case { 1024, "xx-large" }, Case { 5000, "xx-large" } })
        EXPECT_EQ(QMDesktopThumbnailCache::folderName(QMDesktopThumbnailCache::sizeFor(c.side)), c.folder)
            << c.side;
    EXPECT_TRUE(cache.failurePath(QStringLiteral("/x.jpg")).startsWith("/c/thumbnails/fail/quillmere-"));
}

TEST_F(DesktopThumbnails, AnEntryCarriesTheFileAndItsStateAndGoesStaleWhenTheFileChanges)
{
    const QString photo = writePicture(m_files.filePath("photo.png"), { 400, 200 }, Qt::red);
    setModified(photo, QDateTime::fromSecsSinceEpoch(1'600'000'000));
    const auto normal = QMDesktopThumbnailCache::Size::normal;
    EXPECT_TRUE(m_cache.read(photo, normal).isNull());

    QImage big(400, 200, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(m_cache.write(photo, normal, big));
    const QString entry = m_cache.thumbnailPath(photo, normal);
    const QImage stored(entry);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(128, 64)); // fitted into its class
    EXPECT_EQ(stored.text("Thumb::URI"), QUrl::fromLocalFile(photo).toString(QUrl::FullyEncoded));
    EXPECT_EQ(stored.text("Thumb::MTime"), "1600000000");
    EXPECT_EQ(stored.text("Thumb::Size"), QString::number(QFileInfo(photo).size()));
    // Private to the user: other users must not see what someone looked at.
    EXPECT_EQ(QFileInfo(entry).permissions() & kModeBits, QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& folder : { QFileInfo(entry).absolutePath(), m_cache.root() })
        EXPECT_EQ(QFileInfo(folder).permissions() & kModeBits,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            << folder.toStdString();
    EXPECT_EQ(QDir(QFileInfo(entry).absolutePath()).entryList(QDir::Files),
        QStringList { QFileInfo(entry).fileName() });

    const QImage read = m_cache.read(photo, normal);
    ASSERT_EQ(read.size(), QSize(128, 64));
    EXPECT_TRUE(near(read.pixelColor(64, 32), Qt::red));
    EXPECT_TRUE(m_cache.read(photo, QMDesktopThumbnailCache::Size::large).isNull());

    setModified(photo, QDateTime::fromSecsSinceEpoch(1'600'000'100));
    EXPECT_TRUE(m_cache.read(photo, normal).isNull()) << "an entry of an older state of the file";
}

TEST_F(DesktopThumbnails, FailuresAreRememberedUntilTheFileChangesAndTheCacheIsNotThumbnailedItself)
{
    const QString broken = m_files.filePath("broken.jpg");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    setModified(broken, QDateTime::fromSecsSinceEpoch(1'500'000'000));
    EXPECT_TRUE(QMThumbnailLoader::decodeThumbnail(broken, 48, m_cache).isNull());
    EXPECT_TRUE(QFileInfo::exists(m_cache.failurePath(broken)));
    EXPECT_TRUE(m_cache.hasFailed(broken));
    EXPECT_FALSE(QFileInfo::exists(m_cache.thumbnailPath(broken, QMDesktopThumbnailCache::Size::normal)));

    // Now it is a picture: the old failure no longer counts.
    writePicture(broken + ".png", { 10, 10 }, Qt::green);
    QFile::remove(broken);
    ASSERT_TRUE(QFile::copy(broken + ".png", broken));
    setModified(broken, QDateTime::fromSecsSinceEpoch(1'500'000'500));
    EXPECT_FALSE(m_cache.hasFailed(broken));

    ASSERT_TRUE(QDir().mkpath(m_cache.root() + "/normal"));
    const QString inside = writePicture(m_cache.root() + "/normal/own.png", { 20, 20 }, Qt::blue);
    EXPECT_FALSE(m_cache.write(inside, QMDesktopThumbnailCache::Size::normal, QImage(inside)));
    EXPECT_FALSE(m_cache.write(
        m_files.filePath("missing.png"), QMDesktopThumbnailCache::Size::normal, QImage(inside)));
}

TEST_F(DesktopThumbnails, TheLoaderTakesWhatAnotherProgramStoredAndStoresWhatItMakes)
{
    const QString photo = writePicture(m_files.filePath("red.png"), { 300, 200 }, Qt::red);
    const auto normal = QMDesktopThumbnailCache::Size::normal;

    // A new thumbnail is decoded at its class's size, stored, and handed out at the asked size.
    const QImage made = QMThumbnailLoader::decodeThumbnail(photo, 48, m_cache);
    ASSERT_EQ(made.size(), QSize(48, 32));
    EXPECT_TRUE(near(made.pixelColor(24, 16), Qt::red));
    EXPECT_EQ(QImage(m_cache.thumbnailPath(photo, normal)).size(), QSize(128, 85));

    // Another program's entry for this state of the file (blue, so it shows where it came from).
    QImage other(120, 80, QImage::Format_RGB32);
    other.fill(Qt::blue);
    other.setText("Thumb::URI", QString::fromUtf8(QMDesktopThumbnailCache::uriOf(photo)));
    other.setText("Thumb::MTime", QString::number(QFileInfo(photo).lastModified().toSecsSinceEpoch()));
    ASSERT_TRUE(other.save(m_cache.thumbnailPath(photo, normal), "PNG"));
    const QImage taken = QMThumbnailLoader::decodeThumbnail(photo, 60, m_cache);
    ASSERT_EQ(taken.size(), QSize(60, 40));
    EXPECT_TRUE(near(taken.pixelColor(30, 20), Qt::blue));

    // Through the loader's threads as the folder tree uses it.
    QMThumbnailLoader loader(48, 1);
    loader.setDesktopCache(&m_cache);
    const QString green = writePicture(m_files.filePath("green.png"), { 64, 64 }, Qt::green);
    EXPECT_TRUE(loader.thumbnail(green).isNull());
    EXPECT_EQ(loader.stateOf(green), QMThumbnailLoader::State::loading);
    for (int i = 0; i < 15000 && loader.stateOf(green) == QMThumbnailLoader::State::loading; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    ASSERT_EQ(loader.stateOf(green), QMThumbnailLoader::State::ready);
    EXPECT_EQ(loader.thumbnail(green).size(), QSize(48, 48));
    EXPECT_EQ(QImage(m_cache.thumbnailPath(green, normal)).size(), QSize(64, 64)); // never enlarged
}

// Opening a picture on a stalled file system blocks whatever the file is; so does opening a FIFO
// no one writes to without O_NONBLOCK, which holds the decode here. The loader's end (at quit)
// must not wait for it: with a join this test never ends.
TEST_F(DesktopThumbnails, TheLoaderEndsWithoutJoiningADecodeBlockedInOpen)
{
    StalledFile stalled(m_files.filePath("stalled.jpg"));
    ASSERT_TRUE(stalled.isValid());
    {
        QMThumbnailLoader loader(48, 1);
        loader.setDecoder([&](const QString&, int) {
            stalled.openAndWait();
            return QImage();
        });
        EXPECT_TRUE(loader.thumbnail(stalled.path()).isNull());
        stalled.waitUntilOpening();
    }
    // The loader is gone and its decode has not come back from the open.
    EXPECT_FALSE(stalled.hasReturned());
    // The decode then finds no loader to hand its picture to.
    ASSERT_TRUE(stalled.release());
    QCoreApplication::processEvents();
}

// A movie's thumbnail is its frame a tenth of the way in (frame 2 of 20: the first two differ), and
// goes to the desktop's cache like a picture's; a damaged movie gets the failure entry.
TEST_F(DesktopThumbnails, AMovieShowsAFrameATenthInAndADamagedOneIsNotedAsFailed)
{
    const QString clip = m_files.filePath("clip.mov");
    ASSERT_TRUE(movietest::writeMovie(clip, qmFourCharCode("mp4v"), 25, 64, 48, 20));
    ASSERT_TRUE(QMThumbnailLoader::makesThumbnailOf(clip));
    const QImage made = QMThumbnailLoader::decodeThumbnail(clip, 32, m_cache);
    ASSERT_EQ(made.size(), QSize(32, 24));
    const QColor top = made.pixelColor(16, 4);
    EXPECT_EQ(movietest::nearestFrameColour({ top.red(), top.green(), top.blue() }), 2);
    const QColor bottom = made.pixelColor(16, 20);
    EXPECT_TRUE(near(bottom, QColor(220, 40, 150), 24)) << bottom.name().toStdString();
    EXPECT_EQ(
        QImage(m_cache.thumbnailPath(clip, QMDesktopThumbnailCache::Size::normal)).size(), QSize(64, 48));

    // Not a movie at all, and a movie cut off after its header: a thumbnail or the failure entry,
    // never a crash.
    const QString broken = m_files.filePath("broken.mov");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie, only its name");
    file.close();
    EXPECT_TRUE(QMThumbnailLoader::decodeThumbnail(broken, 32, m_cache).isNull());
    EXPECT_TRUE(m_cache.hasFailed(broken));

    QFile whole(clip);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    for (const qsizetype kept : { qsizetype(64), bytes.size() / 3 }) {
        const QString cut = m_files.filePath(QStringLiteral("cut %1.mov").arg(kept));
        QFile part(cut);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(bytes.left(kept));
        part.close();
        const QImage image = QMThumbnailLoader::decodeThumbnail(cut, 32, m_cache);
        EXPECT_NE(image.isNull(), !m_cache.hasFailed(cut)) << kept;
    }
}
