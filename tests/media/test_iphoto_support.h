/*
 * Carries a library from memory to disk and the controller's reactions back to the test.
 * TestLibrary turns its albums and photos into a property-list tree, the fixture writes that tree
 * as AlbumData.xml under a fresh modification time, and start() builds a controller on the folder
 * and records each notification it then posts. The manual clock decides when polls happen, so a
 * change shows up after the file is written and the clock is advanced, or after a test asks for a
 * read itself.
 */
#pragma once
// Small photo libraries written by the tests themselves, and a controller set up around one with
// private defaults, a manual clock and its own notification center.
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "media/QMIPhotoController.h"
#include "support/ManualClock.h"
#include "support/ScopedTestSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <vector>

struct TestPhoto {
    double modified = 100.0;
};

// Tests fill this by position, as in { "Paris", "Regular", 8, 7, { "4", "5" } }, so the order of
// the fields must not change.
struct TestAlbum {
    QString name;
    QString type = QStringLiteral("Regular");
    qint64 id = 0;
    // The id of the containing album, not its index: Paris has 7 because Trips has the id 7.
    std::optional<qint64> parent;
    QStringList keys;
};

// A library description: a whole-library entry first, then the albums; photos named by key get
// picture and thumbnail paths under `oldRoot` (as if the library had been moved since).
struct TestLibrary {
    // The order here is the order in the file, and the order in which the controller lists and
    // announces albums.
    std::vector<TestAlbum> albums;
    std::map<QString, TestPhoto> photos;
    QString oldRoot = QStringLiteral("/Old/Lib");

    Dictionary description() const
    {
        Dictionary master;
        QVariantList allKeys;
        for (const auto& [key, photo] : photos) {
            Dictionary p;
            p.insert("ImagePath", oldRoot + "/2005/03/12/" + key + ".jpg");
            p.insert("ThumbPath", oldRoot + "/2005/03/12/Thumbs/" + key + ".jpg");
            p.insert("ModDateAsTimerInterval", photo.modified);
            p.insert("Caption", "Photo " + key);
            master.insert(key, p);
            allKeys.append(key);
        }
        QVariantList list;
        // Must come first, since the controller skips the first entry as the whole library. Its
        // key list covers photos that belong to no album too.
        list.append(Dictionary {
            { "AlbumId", 999 }, { "AlbumName", "Library" }, { "Master", true }, { "KeyList", allKeys } });
        for (const TestAlbum& a : albums) {
            Dictionary d { { "AlbumId", a.id }, { "AlbumName", a.name }, { "Album Type", a.type } };
            // A top-level album gets no Parent key at all, rather than a zero or empty one.
            if (a.parent)
                d.insert("Parent", *a.parent);
            QVariantList keys;
            for (const QString& k : a.keys)
                keys.append(k);
            d.insert("KeyList", keys);
            list.append(d);
        }
        return Dictionary { { "Application Version", "6.0.6" }, { "List of Albums", list },
            { "Master Image List", master } };
    }

    // Rome (1, 2, 3), a folder Trips holding Paris (4, 5), a smart album Best (1, 4).
    static TestLibrary sample()
    {
        TestLibrary lib;
        // Photo 6 is left out of the albums below, so tests have a spare key to add and a photo
        // whose edit should go unnoticed.
        for (const char* key : { "1", "2", "3", "4", "5", "6" })
            lib.photos[key] = TestPhoto {};
        lib.albums = {
            { "Rome", "Regular", 1, std::nullopt, { "1", "2", "3" } },
            { "Trips", "Folder", 7, std::nullopt, {} },
            { "Paris", "Regular", 8, 7, { "4", "5" } },
            { "Best", "Smart", 9, std::nullopt, { "1", "4" } },
        };
        return lib;
    }

    // The reference points into the vector, so adding or erasing albums makes it invalid. With
    // repeated names the first one is returned.
    TestAlbum& album(const QString& name)
    {
        for (TestAlbum& a : albums)
            if (a.name == name)
                return a;
        throw std::out_of_range("no such test album");
    }
};

class IPhotoTest : public ::testing::Test {
public:
    // The folder for this run is static and would otherwise carry over into the next test.
    void TearDown() override { QMIPhotoController::setLibraryFolderForThisRun(QString()); }

    QString libraryFolder() const { return m_dir.path(); }
    QString albumData() const { return m_dir.filePath("AlbumData.xml"); }

    // Each write gets a modification time of its own: the file system's clock is too coarse to
    // tell two quick writes apart.
    void write(const TestLibrary& lib) { writeTree(lib.description()); }
    void writeTree(const QVariant& tree)
    {
        ASSERT_TRUE(PropertyList::writeFile(albumData(), tree));
        stampNext(albumData());
    }
    void writeBytes(const QByteArray& bytes, const QString& path = {})
    {
        const QString target = path.isEmpty() ? albumData() : path;
        QFile file(target);
        // Truncating matters when the new content is shorter, or the end of the old description
        // would remain.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        // Closed before stamping, because bytes flushed later would replace the chosen time with
        // the current one.
        file.close();
        stampNext(target);
    }
    // Times rise by one second per write, starting at 1'000'000'001, so a later write has a later
    // date however quickly it follows.
    void stampNext(const QString& path) { setModificationTime(path, ++m_stamp); }
    static void setModificationTime(const QString& path, long seconds)
    {
        const timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
        // With no flags given, a symbolic link is followed and its target gets the time.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    // A controller on the test library, recording what it posts.
    QMIPhotoController& start()
    {
        // Has to precede the constructor, which already looks for the library and reads it.
        QMIPhotoController::setLibraryFolderForThisRun(libraryFolder());
        m_controller = std::make_unique<QMIPhotoController>(m_clock, &m_center);
        // Registered after construction, so m_posted holds what is posted from then on. The empty
        // name lets a single observer record all the kinds of notification.
        m_center.addObserver(this, QString(), nullptr, [this](const Notification& n) {
            m_posted.push_back({ n.name, QMIPhotoController::textOfNotification(n) });
        });
        return *m_controller;
    }
    // Leaves the list empty, so the next call returns just what was posted in between.
    std::vector<QMIPhotoChange> takePosted() { return std::exchange(m_posted, {}); }

    static QMIPhotoChange listChanged() { return { "QMIPhotoAlbumListChangedNotification", QString() }; }
    static QMIPhotoChange added(const QString& s) { return { "QMIPhotoAlbumAddedNotification", s }; }
    static QMIPhotoChange removed(const QString& s) { return { "QMIPhotoAlbumRemovedNotification", s }; }
    static QMIPhotoChange changed(const QString& s) { return { "QMIPhotoAlbumChangedNotification", s }; }

    ScopedTestSettings m_settings;
    QTemporaryDir m_dir;
    ManualClock m_clock;
    NotificationCenter m_center;
    // Declared after the clock and the center so that it is destroyed before them; its destructor
    // still has a timer to cancel on the clock.
    std::unique_ptr<QMIPhotoController> m_controller;
    std::vector<QMIPhotoChange> m_posted;
    long m_stamp = 1'000'000'000;
};

// GoogleTest picks this up by its name and parameter types, so a failed comparison prints
// "QMIPhotoAlbumAddedNotification(Milan)", with "none" where the object is null.
inline void PrintTo(const QMIPhotoChange& c, std::ostream* os)
{
    *os << c.name.toStdString() << "(" << (c.object.isNull() ? "none" : c.object.toStdString()) << ")";
}
