/*
 * Drives the photo controller through its polling cycle and checks both its answers and the exact
 * notifications it posts. A test typically writes a library, starts a controller, edits the
 * library in memory, writes it again and moves the manual clock on, so that the next poll finds a
 * newer file date and compares the new description with the old one. Postings gather in the
 * fixture until takePosted() hands them over and clears them, which lets one test check several
 * rounds. An edit has no effect on the controller until write() has put it on disk.
 */
#include "test_iphoto_support.h"

#include <QDir>
#include <functional>

namespace {

using Changes = std::vector<QMIPhotoChange>;

TEST_F(IPhotoTest, FirstReadPostsNothingAndAnswersAlbumQuestions)
{
    TestLibrary lib = TestLibrary::sample();
    lib.albums.push_back({ "Roll 1", "Special Roll", 20, std::nullopt, { "6" } });
    lib.albums.push_back({ "March", "Special Month", 21, std::nullopt, {} });
    lib.albums.push_back({ "Album Book", "Book", 22, std::nullopt, {} });
    lib.albums.push_back({ "Odd", "Slideshow", 23, std::nullopt, {} });
    // Lookups by name stop at the first match: Rome below still has type 4 and three photos, not
    // the type 5 and single photo of this entry. The list of names shows both.
    lib.albums.push_back({ "Rome", "Smart", 24, std::nullopt, { "6" } }); // a second Rome is never answered
    write(lib);
    QMIPhotoController& c = start();

    EXPECT_TRUE(takePosted().empty());
    EXPECT_TRUE(c.updateThreadDidFinish());
    EXPECT_EQ(c.iPhotoAlbumNames(),
        QStringList({ "Rome", "Trips", "Paris", "Best", "Roll 1", "March", "Album Book", "Odd", "Rome" }));
    // Library gives 0 because the whole-library entry that heads the file is not counted as an
    // album. Odd gives 0 because its Slideshow type has no number of its own, the same answer as
    // for a name that does not exist.
    const std::pair<const char*, int> kinds[]
        = { { "Rome", 4 }, { "Trips", 8 }, { "Best", 5 }, { "Roll 1", 2 }, { "March", 3 },
              { "Album Book", 7 }, { "Odd", 0 }, { "Library", 0 }, { "Nowhere", 0 } };
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(c.iPhotoAlbumType(name), kind) << name;

    EXPECT_EQ(c.iPhotoAlbumNumberOfPhotos("Rome"), 3);
    EXPECT_EQ(c.numPhotosInAlbum("Paris"), 2);
    EXPECT_EQ(c.numPhotosInAlbum("Trips"), 0);
    // The file stores a parent as a number: Paris has parent 7, which is the id of Trips, and the
    // controller turns that into the name.
    EXPECT_EQ(c.iPhotoParentNameForAlbum("Paris"), QString("Trips"));
    EXPECT_EQ(c.iPhotoParentNameForAlbum("Rome"), std::nullopt);

    const std::optional<Dictionary> rome = c.iPhotoAlbum("Rome");
    ASSERT_TRUE(rome);
    // Map keys come out sorted, and a space sorts before letters, so "Album Type" precedes
    // "AlbumId". ImageList is not in the written album; the controller builds it from the album's
    // keys and the master list. Parent is missing because Rome has none.
    EXPECT_EQ(QStringList(rome->keys()),
        QStringList({ "Album Type", "AlbumId", "AlbumName", "ImageList", "KeyList" }));
    EXPECT_EQ(rome->value("KeyList").toList(), QVariantList({ "1", "2", "3" }));
    const Dictionary images = rome->value("ImageList").toMap();
    EXPECT_EQ(QStringList(images.keys()), QStringList({ "1", "2", "3" }));
    // The dictionary keeps the path as stored, under the old root; moving it into the current
    // library is left to the thumbnail and path-correcting calls.
    EXPECT_EQ(images.value("2").toMap().value("ImagePath").toString(), "/Old/Lib/2005/03/12/2.jpg");
    EXPECT_TRUE(c.iPhotoAlbum("Paris")->contains("Parent"));

    EXPECT_EQ(c.iPhotoAlbum("Nowhere"), std::nullopt);
    EXPECT_EQ(c.numPhotosInAlbum("Nowhere"), 0);
    EXPECT_EQ(c.iPhotoParentNameForAlbum("Nowhere"), std::nullopt);
    EXPECT_EQ(c.thumbnailPathOfPhotoAtIndex(0, "Nowhere"), std::nullopt);
    EXPECT_EQ(c.iPhotoDict().value("Application Version").toString(), "6.0.6");
}

// One edit made between two writes of the sample library, with the postings it must cause. The
// comparison is exact, so order and repeats both count.
struct ChangeCase {
    // Also becomes the test's name, so it must be unique and, apart from spaces, hold only
    // letters, digits or underscores.
    const char* what;
    std::function<void(TestLibrary&)> edit;
    Changes expected;
};

class IPhotoChanges : public IPhotoTest, public ::testing::WithParamInterface<ChangeCase> { };

TEST_P(IPhotoChanges, APollAfterAnEditPostsExactlyTheseNotifications)
{
    TestLibrary lib = TestLibrary::sample();
    write(lib);
    start();
    GetParam().edit(lib);
    write(lib);
    // One second is the polling interval, so this runs a single poll, which sees the later date
    // that write() gave the file.
    m_clock.advance(1.0);
    EXPECT_EQ(takePosted(), GetParam().expected);
}

// Shared by several tests. Afterwards album("Rome") throws, so further edits must ask for "Milan".
const auto rename = [](TestLibrary& l) { l.album("Rome").name = "Milan"; };

INSTANTIATE_TEST_SUITE_P(Edits, IPhotoChanges,
    ::testing::Values(
        // Once because the lengths differ, once because the new key was not there before.
        ChangeCase { "add photo", [](TestLibrary& l) { l.album("Rome").keys.append("6"); },
            { { "QMIPhotoAlbumChangedNotification", "Rome" },
                { "QMIPhotoAlbumChangedNotification", "Rome" } } },
        ChangeCase { "remove photo", [](TestLibrary& l) { l.album("Rome").keys.removeAll("2"); },
            { { "QMIPhotoAlbumChangedNotification", "Rome" },
                { "QMIPhotoAlbumChangedNotification", "Rome" } } },
        ChangeCase { "reorder",
            [](TestLibrary& l) {
                // The length is the same and no key is new, so neither reason for a double posting
                // applies and the changed order is announced once.
                l.album("Rome").keys = { "3", "1", "2" };
            },
            { { "QMIPhotoAlbumChangedNotification", "Rome" } } },
        ChangeCase { "edit photo", [](TestLibrary& l) { l.photos["2"].modified = 200.0; },
            { { "QMIPhotoAlbumChangedNotification", "2" } } },
        // Photo 1 is in Rome and in Best: each album announces it.
        ChangeCase { "edit shared photo", [](TestLibrary& l) { l.photos["1"].modified = 200.0; },
            { { "QMIPhotoAlbumChangedNotification", "1" }, { "QMIPhotoAlbumChangedNotification", "1" } } },
        ChangeCase { "rename", rename,
            { { "QMIPhotoAlbumListChangedNotification", QString() },
                { "QMIPhotoAlbumAddedNotification", "Milan" },
                { "QMIPhotoAlbumRemovedNotification", "Rome" } } },
        ChangeCase { "delete and add",
            [](TestLibrary& l) {
                // The first sample album is Rome. The three albums left behind keep their
                // contents, so they are not announced even though their positions shift.
                l.albums.erase(l.albums.begin());
                l.albums.push_back({ "New", "Regular", 30, std::nullopt, { "6" } });
            },
            { { "QMIPhotoAlbumListChangedNotification", QString() },
                { "QMIPhotoAlbumAddedNotification", "New" },
                { "QMIPhotoAlbumRemovedNotification", "Rome" } } },
        ChangeCase { "swap order", [](TestLibrary& l) { std::swap(l.albums[0], l.albums[3]); },
            { { "QMIPhotoAlbumListChangedNotification", QString() } } },
        ChangeCase { "rewritten unchanged", [](TestLibrary&) {}, {} },
        ChangeCase { "photo outside albums", [](TestLibrary& l) { l.photos["6"].modified = 5.0; }, {} }),
    [](const ::testing::TestParamInfo<ChangeCase>& param) {
        std::string name = param.param.what;
        // Test names may not contain spaces: "add photo" becomes "add_photo".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(IPhotoTest, ReceiversSeeTheNewAlbumsAndMayAskForAReadWhileBeingTold)
{
    TestLibrary lib = TestLibrary::sample();
    write(lib);
    QMIPhotoController& c = start();
    QStringList seen;
    // The address of `seen` serves as the observer's identity, separate from the fixture's own
    // observer, which goes on recording in m_posted.
    m_center.addObserver(&seen, "QMIPhotoAlbumAddedNotification", nullptr, [&](const Notification& n) {
        // The new albums must already be in place when the first receiver is told, so this reads
        // Milan and no longer Rome.
        seen = c.iPhotoAlbumNames();
        c.updateIPhotoDataIgnoringFileDate(true); // an observer asking again must not disturb the rest
        seen.append(QMIPhotoController::textOfNotification(n));
    });
    rename(lib);
    write(lib);
    c.updateIPhotoData();
    EXPECT_EQ(seen, QStringList({ "Milan", "Trips", "Paris", "Best", "Milan" }));
    // The read requested from inside the observer must not repeat, drop or reorder the outer
    // read's postings.
    EXPECT_EQ(takePosted(), (Changes { listChanged(), added("Milan"), removed("Rome") }));
}

TEST_F(IPhotoTest, PollsOnASecondTimerAndReadsOnlyWhenTheDateMoved)
{
    TestLibrary lib = TestLibrary::sample();
    write(lib);
    QMIPhotoController& c = start();
    EXPECT_EQ(m_clock.pendingTimers(), 1);

    lib.album("Rome").keys.append("6");
    write(lib);
    // Time adds up across calls: 0.9 and then 0.1 reach the full second at which the poll is due.
    m_clock.advance(0.9);
    EXPECT_EQ(c.numPhotosInAlbum("Rome"), 3) << "no poll before the first second";
    m_clock.advance(0.1);
    EXPECT_EQ(c.numPhotosInAlbum("Rome"), 4);
    EXPECT_EQ(takePosted().size(), 2u);

    // New content under the old date: the poll does not look inside, a forced read does.
    const long unchanged = m_stamp;
    lib.album("Paris").keys.append("6");
    write(lib);
    // write() has just moved the date on by one second, for example from 1'000'000'002 to
    // 1'000'000'003. Putting the earlier value back leaves new content under a date the controller
    // has already seen.
    setModificationTime(albumData(), unchanged);
    m_clock.advance(3.0);
    EXPECT_EQ(c.numPhotosInAlbum("Paris"), 2);
    EXPECT_TRUE(takePosted().empty());
    EXPECT_EQ(m_clock.pendingTimers(), 1) << "one timer at a time, rescheduled after each poll";
    c.updateIPhotoDataIgnoringFileDate(true);
    EXPECT_EQ(c.numPhotosInAlbum("Paris"), 3);
    // Two postings for one added key, as in the "add photo" case: the length differs and the key
    // is new.
    EXPECT_EQ(takePosted(), (Changes { changed("Paris"), changed("Paris") }));
    EXPECT_EQ(c.lastFileModificationDate(), QDateTime::fromSecsSinceEpoch(unchanged, Qt::UTC));

    // The destructor has to cancel the pending timer, otherwise the clock would still hold a call
    // into a destroyed controller.
    m_controller.reset();
    EXPECT_EQ(m_clock.pendingTimers(), 0);
}

TEST_F(IPhotoTest, TheDateOfALinkedDescriptionIsTheDateOfItsTarget)
{
    TestLibrary lib = TestLibrary::sample();
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("AlbumData.xml");
    ASSERT_TRUE(PropertyList::writeFile(target, lib.description()));
    stampNext(target);
    // The description in the library folder is now a symbolic link. Both stamps go to the target,
    // so the link's own date stays as it was, and a controller comparing that date would miss the
    // edit below.
    ASSERT_TRUE(QFile::link(target, albumData()));
    QMIPhotoController& c = start();
    EXPECT_EQ(c.numPhotosInAlbum("Rome"), 3);

    lib.album("Rome").keys.append("6");
    ASSERT_TRUE(PropertyList::writeFile(target, lib.description()));
    stampNext(target);
    m_clock.advance(1.0);
    EXPECT_EQ(c.numPhotosInAlbum("Rome"), 4);
}

TEST_F(IPhotoTest, WithAutomaticUpdatesOffOnlyAForcedReadLooks)
{
    TestLibrary lib = TestLibrary::sample();
    write(lib);
    QMIPhotoController& c = start();
    m_settings.settings().setBool(true, "NoAutomaticiPhotoAlbumUpdate");

    rename(lib);
    write(lib);
    m_clock.advance(5.0);
    EXPECT_TRUE(c.iPhotoAlbum("Rome"));
    EXPECT_TRUE(takePosted().empty());
    // The timer keeps being rescheduled while the setting is on; the polls simply do not read.
    // That is why clearing the setting later takes effect without a new controller.
    EXPECT_EQ(m_clock.pendingTimers(), 1);

    c.updateIPhotoDataIgnoringFileDate(true);
    EXPECT_EQ(takePosted(), (Changes { listChanged(), added("Milan"), removed("Rome") }));

    m_settings.settings().setBool(false, "NoAutomaticiPhotoAlbumUpdate");
    lib.album("Milan").keys.append("6");
    write(lib);
    m_clock.advance(1.0);
    EXPECT_EQ(takePosted().size(), 2u);
}

TEST_F(IPhotoTest, AVanishedOrDamagedDescriptionRemovesEveryAlbumOnce)
{
    // Three ways of losing the description, all with the same outcome: every album is reported
    // removed, in the order of the old list.
    const std::pair<const char*, std::function<void(IPhotoTest&)>> losses[] = {
        { "deleted", [](IPhotoTest& t) { ASSERT_TRUE(QFile::remove(t.albumData())); } },
        { "garbage", [](IPhotoTest& t) { t.writeBytes("<plist><dict><key>List of"); } },
        { "empty", [](IPhotoTest& t) { t.writeBytes(QByteArray()); } },
    };
    for (const auto& [what, lose] : losses) {
        SCOPED_TRACE(what);
        write(TestLibrary::sample());
        QMIPhotoController& c = start();
        lose(*this);
        m_clock.advance(1.0);
        EXPECT_EQ(takePosted(),
            (Changes {
                listChanged(), removed("Rome"), removed("Trips"), removed("Paris"), removed("Best") }));
        EXPECT_TRUE(c.iPhotoAlbumNames().isEmpty());
        // The empty result becomes the state that later polls compare with, so two more polls find
        // no difference.
        m_clock.advance(2.0);
        EXPECT_TRUE(takePosted().empty()) << "a missing file is not announced again";

        write(TestLibrary::sample());
        m_clock.advance(1.0);
        EXPECT_EQ(takePosted(),
            (Changes { listChanged(), added("Rome"), added("Trips"), added("Paris"), added("Best") }));
        // start() registers the fixture again on the next round. Without this removal two
        // observers would record each posting, and the expected lists would no longer match.
        m_center.removeObserver(this);
        // Ends this round's polling before the next one rewrites the file; the reference `c` must
        // not be used after this.
        m_controller.reset();
    }
}

TEST_F(IPhotoTest, NotificationsGoToTheDefaultCenterWhenNoneIsGiven)
{
    TestLibrary lib = TestLibrary::sample();
    write(lib);
    QMIPhotoController::setLibraryFolderForThisRun(libraryFolder());
    // Built directly because start() would pass the fixture's center. The folder for this run has
    // to be set first, as start() also does.
    QMIPhotoController c(m_clock);
    QStringList removedNames;
    NotificationCenter::defaultCenter().addObserver(&removedNames, "QMIPhotoAlbumRemovedNotification",
        nullptr, [&](const Notification& n) { removedNames << QMIPhotoController::textOfNotification(n); });
    rename(lib);
    write(lib);
    m_clock.advance(1.0);
    // The default center outlives this test, and the observer holds a reference to a local list,
    // so it must be removed before the function returns.
    NotificationCenter::defaultCenter().removeObserver(&removedNames);
    EXPECT_EQ(removedNames, QStringList({ "Rome" }));
}

} // namespace
