// The media browser's lists without widgets: album titles, counts and icons from a library on
// disk, the selection, the photo rows, the folder tree, the drag payloads, and re-listing when
// the library changes.
#include "document/FileSystemItem.h"
#include "document/QMLibraryRelays.h"
#include "document/QMMediaController.h"
#include "foundation/PasteboardTypes.h"
#include "media/test_iphoto_support.h"
#include "support/MemoryPasteboard.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

using Table = QMMediaController::Table;

// Fixture that runs the browser against a library written to a temporary folder, with a manual
// clock and one notification center, so changes arrive when a test causes them.
class MediaBrowserTest : public IPhotoTest {
public:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        // The browser goes first because it holds a plain pointer to the library reader; the
        // relays and then the reader follow, before the base fixture cleans up.
        m_media.reset();
        m_relays.reset();
        m_controller.reset();
        IPhotoTest::TearDown();
    }

    // The library on disk, its reader, the application's relays and a browser, all on one center.
    QMMediaController& open(const TestLibrary& lib)
    {
        // The library has to be on disk and its folder set before the reader is created, and the
        // browser comes last because it is given the reader.
        write(lib);
        QMIPhotoController::setLibraryFolderForThisRun(libraryFolder());
        m_controller = std::make_unique<QMIPhotoController>(m_clock, &m_center);
        m_relays = std::make_unique<QMLibraryRelays>(this, &m_center);
        m_relays->observeIPhotoNotifications();
        m_media = std::make_unique<QMMediaController>(m_controller.get(), &m_center, &m_emptyRoot);
        // The handler is set after construction, so a listing made by the constructor is not among
        // the recorded reloads.
        m_media->setReloadHandler([this](QMMediaController::Reload reason) { m_reloads.push_back(reason); });
        return *m_media;
    }

    // Joins each album's title and icon name with a space, so that one list comparison checks both
    // along with the order of the rows.
    static QStringList titles(const QMMediaController& media)
    {
        QStringList result;
        for (int row = 0; row < media.numberOfRowsInTableView(Table::albums); ++row)
            result << media.albumTitleAtRow(row) + " " + media.albumIconAtRow(row);
        return result;
    }

    QTemporaryDir m_rootDir;
    // Built from the path of the directory above, so it must stay declared after it: members are
    // initialised in the order of their declaration.
    FileSystemItem m_emptyRoot { m_rootDir.path() };
    std::unique_ptr<QMLibraryRelays> m_relays;
    std::unique_ptr<QMMediaController> m_media;
    std::vector<QMMediaController::Reload> m_reloads;
};

// Every album kind with its icon; an album in a folder is titled Folder/Name (count).
TEST_F(MediaBrowserTest, AlbumsAreTitledWithTheirFolderAndCountAndIconedByKind)
{
    TestLibrary lib;
    for (const char* key : { "1", "2", "3", "4", "5", "6", "7" })
        lib.photos[key] = TestPhoto {};
    // Each entry gives name, kind, id, the id of the enclosing folder, and photo keys. Rome and
    // Best name folder 3, which is Trips, and so become "Trips/Rome (7)" and "Trips/Best (1)". The
    // slideshow has no icon of its own and shows the plain album's.
    lib.albums = {
        { "Film", "Special Roll", 1, std::nullopt, { "1", "2" } },
        { "March", "Special Month", 2, std::nullopt, { "3" } },
        { "Trips", "Folder", 3, std::nullopt, {} },
        { "Rome", "Regular", 4, 3, { "1", "2", "3", "4", "5", "6", "7" } },
        { "Best", "Smart", 5, 3, { "4" } },
        { "Wedding", "Book", 6, std::nullopt, { "5", "6" } },
        { "Show", "Slideshow", 7, std::nullopt, { "7" } },
    };
    QMMediaController& media = open(lib);
    EXPECT_EQ(titles(media),
        QStringList({ "Film (2) MediaRoll", "March (1) MediaMonth", "Trips (0) MediaFolder",
            "Trips/Rome (7) MediaAlbum", "Trips/Best (1) MediaSmartAlbum", "Wedding (2) MediaBook",
            "Show (1) MediaAlbum" }));
    // Seven albums fill rows 0 to 6, so 7 is the first row past the end; both bounds give an empty
    // title and no failure.
    EXPECT_EQ(media.albumTitleAtRow(7), QString());
    EXPECT_EQ(media.albumTitleAtRow(-1), QString());
}

// Rows of three photos, the last one partly filled; thumbnails come from the moved library.
TEST_F(MediaBrowserTest, TheSelectedAlbumFillsRowsOfThreeWithItsThumbnails)
{
    TestLibrary lib = TestLibrary::sample();
    lib.photos["7"] = TestPhoto {};
    // Seven photos make two full rows and a third with a single photo, hence the 3 rows expected
    // below.
    lib.album("Rome").keys = QStringList { "1", "2", "3", "4", "5", "6", "7" };
    QMMediaController& media = open(lib);
    // With nothing selected there are no photo rows, although the albums are already listed.
    EXPECT_EQ(media.numberOfRowsInTableView(Table::photos), 0);

    media.tableViewSelectionDidChange(0);
    EXPECT_EQ(media.selectedAlbumName(), "Rome");
    EXPECT_EQ(media.selectedAlbumPhotoCount(), 7);
    EXPECT_EQ(media.numberOfRowsInTableView(Table::photos), 3);
    // Indexes count photos and not rows: 6 is the seventh and last photo, and 7 has no path
    // although the third row still has room for it.
    EXPECT_EQ(media.thumbnailPathOfPhotoAtIndex(6), libraryFolder() + "/2005/03/12/Thumbs/7.jpg");
    EXPECT_EQ(media.thumbnailPathOfPhotoAtIndex(7), std::nullopt);
    EXPECT_EQ(media.thumbnailPathOfPhotoAtIndex(-1), std::nullopt);
    ASSERT_FALSE(m_reloads.empty());
    EXPECT_EQ(m_reloads.back(), QMMediaController::Reload::selection);

    // Row -1 means that nothing is selected. It clears the name and the photo rows, unlike a row
    // past the end, which leaves them alone.
    media.tableViewSelectionDidChange(-1);
    EXPECT_TRUE(media.selectedAlbumName().isNull());
    EXPECT_EQ(media.numberOfRowsInTableView(Table::photos), 0);
}

// A selection past the end of the list, by a click or after the list shrank, keeps the values.
TEST_F(MediaBrowserTest, ASelectionPastTheEndKeepsThePreviousAlbum)
{
    TestLibrary lib = TestLibrary::sample();
    QMMediaController& media = open(lib);
    // The sample lists four albums, so row 3 is the last one and row 4 lies just past the end.
    media.tableViewSelectionDidChange(3);
    EXPECT_EQ(media.selectedAlbumName(), "Best");
    media.tableViewSelectionDidChange(4);
    EXPECT_EQ(media.selectedAlbumName(), "Best");
    EXPECT_EQ(media.selectedAlbumRow(), 3);

    lib.albums.resize(2);
    write(lib);
    // Reads the library at once, without waiting for the poll. Two albums are left, so the
    // selected row 3 no longer exists, yet the name and the count of 2 stay as they were.
    m_controller->updateIPhotoData();
    EXPECT_EQ(media.iPhotoAlbumNames(), QStringList({ "Rome", "Trips" }));
    EXPECT_EQ(media.selectedAlbumName(), "Best");
    EXPECT_EQ(media.selectedAlbumPhotoCount(), 2);
}

// The library changing on disk reaches the browser through the poll and the application's relay:
// a new album is listed and the selected album shows its new photo count.
TEST_F(MediaBrowserTest, ListsAgainWhenTheLibraryChanges)
{
    TestLibrary lib = TestLibrary::sample();
    QMMediaController& media = open(lib);
    media.tableViewSelectionDidChange(0);
    // Forgets the reload caused by the selection, so what is recorded from here on comes from the
    // library change.
    m_reloads.clear();

    lib.album("Rome").keys.append("6");
    lib.albums.push_back({ "Venice", "Regular", 20, std::nullopt, { "5" } });
    write(lib);
    // Moving the test clock lets the poll come due without real waiting; the library has to be
    // written before this.
    m_clock.advance(1.0);

    EXPECT_EQ(media.iPhotoAlbumNames(), QStringList({ "Rome", "Trips", "Paris", "Best", "Venice" }));
    EXPECT_EQ(media.albumTitleAtRow(4), "Venice (1)");
    // The selection holds through the new listing, and its count is refreshed to 4 by the photo
    // just added.
    EXPECT_EQ(media.selectedAlbumName(), "Rome");
    EXPECT_EQ(media.selectedAlbumPhotoCount(), 4);
    ASSERT_FALSE(m_reloads.empty());
    EXPECT_EQ(m_reloads.back(), QMMediaController::Reload::albums);
}

TEST_F(MediaBrowserTest, TheStartupReadCanBeSwitchedOffUntilTheLibraryIsRelayed)
{
    // Set before the browser is created, since it is the startup read that this setting
    // suppresses.
    m_settings.settings().setBool(true, QMMediaController::dontReadAlbumsAtStartupKey);
    QMMediaController& media = open(TestLibrary::sample());
    EXPECT_TRUE(media.iPhotoAlbumNames().isEmpty());
    // Posts by hand the notification that the relays send, which makes the browser read the four
    // albums despite the setting.
    m_center.post(QString::fromLatin1(QMLibraryRelays::updateIPhotoAlbumsNotification), this);
    EXPECT_EQ(media.iPhotoAlbumNames().size(), 4);
}

TEST(MediaBrowserLists, WithoutALibraryTheLightsCameraAndDemoPhotosAreStillListed)
{
    ScopedTestSettings settings;
    NotificationCenter center;
    QTemporaryDir dir;
    FileSystemItem root(dir.path());
    // A null library reader is allowed: the album table is then empty, while the fixed entries do
    // not depend on a library.
    QMMediaController media(nullptr, &center, &root);
    EXPECT_EQ(media.numberOfRowsInTableView(Table::albums), 0);
    // Four lights, the camera and the demo photos make six. The count is asserted first because
    // the loop below relies on it.
    ASSERT_EQ(media.numberOfRowsInTableView(Table::lightCamera), 6);
    QStringList rows;
    for (int row = 0; row < 6; ++row)
        rows << QMMediaController::lightCameraEntry(row).title + " "
                + QMMediaController::lightCameraEntry(row).icon;
    EXPECT_EQ(rows,
        QStringList({ "Light 1 MediaLight", "Light 2 MediaLight", "Light 3 MediaLight", "Light 4 MediaLight",
            "Camera MediaCamera", "Demo Photos (32) MediaDemoPhotos" }));
}

// What each kind of row carries, read back as the timeline reads it.
TEST_F(MediaBrowserTest, EveryRowKindCarriesItsPayload)
{
    QMMediaController& media = open(TestLibrary::sample());
    struct Case {
        Table table;
        QList<int> rows;
        QString type;
        QString text;
    };
    // With several rows the first one in the given order counts, not the lowest: { 3, 0 } carries
    // light 4. A light's text is its row plus one, and row 9, past the end of the table, is
    // treated like the demo photos.
    const Case cases[] = {
        { Table::albums, { 2 }, PasteboardTypes::iPhotoAlbum, "Paris" },
        { Table::albums, { 0, 3 }, PasteboardTypes::iPhotoAlbum, "Rome" },
        { Table::lightCamera, { 0 }, PasteboardTypes::light, "1" },
        { Table::lightCamera, { 1 }, PasteboardTypes::light, "2" },
        { Table::lightCamera, { 2 }, PasteboardTypes::light, "3" },
        { Table::lightCamera, { 3, 0 }, PasteboardTypes::light, "4" },
        { Table::lightCamera, { 4 }, PasteboardTypes::camera, "Dummy" },
        { Table::lightCamera, { 5 }, PasteboardTypes::demo, "32" },
        { Table::lightCamera, { 9 }, PasteboardTypes::demo, "32" },
    };
    for (const Case& c : cases) {
        MemoryPasteboard pasteboard;
        // Old content must be gone after a successful write; the comparison of types below would
        // show "stale" if the new data had merely been added.
        pasteboard.setData("stale", "x");
        ASSERT_TRUE(media.writeRows(c.table, c.rows, pasteboard)) << c.type.toStdString();
        EXPECT_EQ(pasteboard.types(), QStringList({ c.type }));
        const QByteArray data = pasteboard.data(c.type);
        // The text travels as two bytes per character with no mark or terminator, so "Paris" takes
        // 10 bytes.
        EXPECT_EQ(data.size(), c.text.size() * 2);
        EXPECT_EQ(PasteboardTypes::decodeText(data), c.text);
    }

    struct Refusal {
        Table table;
        QList<int> rows;
    };
    // Photo rows cannot be dragged, row 4 is one past the sample's four albums, an empty selection
    // has nothing to carry, and -1 is no row.
    const Refusal refusals[] = { { Table::photos, { 0 } }, { Table::albums, { 4 } }, { Table::albums, {} },
        { Table::lightCamera, { -1 } } };
    for (const Refusal& r : refusals) {
        MemoryPasteboard pasteboard;
        pasteboard.setData("kept", "x");
        EXPECT_FALSE(media.writeRows(r.table, r.rows, pasteboard));
        // A refused write must leave the pasteboard as it was, so the check for a valid row has to
        // come before any clearing.
        EXPECT_EQ(pasteboard.types(), QStringList({ "kept" }));
    }
}

// The home folder's tree: hidden entries and packages left out, folders expandable even when
// empty, files leaves; dragged entries travel as file URLs.
class FolderTreeTest : public ::testing::Test {
public:
    // Builds a tree in which some folders must be hidden for different reasons: a leading dot, a
    // package extension, or, as with "Bundled", a Contents folder holding an Info.plist under an
    // ordinary name.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QDir dir(m_dir.path());
        for (const char* folder : { "Empty", "My Photos/2005", ".cache", "Player.app/Contents",
                 "Filter.bundle", "Notes.rtfd", "Bundled/Contents", "Quillmere.AppDir" })
            ASSERT_TRUE(dir.mkpath(folder));
        for (const char* file : { "notes.txt", ".profile", "My Photos/beach 1.jpg",
                 "Bundled/Contents/Info.plist", "Player.app/Contents/Info.plist", "Zebra.quillmere" })
            touch(dir.filePath(file));
    }
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Lists the children in the order the item gives them, so comparisons also check the sorting.
    static QStringList names(FileSystemItem& item)
    {
        QStringList result;
        for (int i = 0; i < item.numberOfChildren(); ++i)
            result << item.childAtIndex(i)->relativePath();
        return result;
    }

    ScopedTestSettings m_settings;
    NotificationCenter m_center;
    QTemporaryDir m_dir;
};

TEST_F(FolderTreeTest, HiddenEntriesAndPackagesAreLeftOut)
{
    FileSystemItem root(m_dir.path());
    QMMediaController media(nullptr, &m_center, &root);
    // A null item stands for the level above the tree, whose single child is the root; asking
    // there for a second child gives null.
    EXPECT_EQ(media.outlineNumberOfChildren(nullptr), 1);
    EXPECT_EQ(media.outlineChild(0, nullptr), &root);
    EXPECT_EQ(media.outlineChild(1, nullptr), nullptr);
    EXPECT_EQ(media.outlineObjectValue(nullptr), "/");
    // The root shows by its own name; its full path stays what is dropped.
    EXPECT_EQ(media.outlineObjectValue(&root), QFileInfo(m_dir.path()).fileName());
    EXPECT_EQ(root.fullPath(), m_dir.path());
    EXPECT_TRUE(media.outlineIsItemExpandable(nullptr));

    // Sorting ignores case: "notes.txt" comes before "Zebra.quillmere", which a plain comparison
    // of characters would put first.
    EXPECT_EQ(names(root), QStringList({ "Empty", "My Photos", "notes.txt", "Zebra.quillmere" }));
    FileSystemItem* empty = media.outlineChild(0, &root);
    EXPECT_TRUE(media.outlineIsItemExpandable(empty));
    EXPECT_EQ(media.outlineNumberOfChildren(empty), 0);
    FileSystemItem* notes = media.outlineChild(2, &root);
    EXPECT_FALSE(media.outlineIsItemExpandable(notes));
    // A file answers -1 and an empty folder 0, which lets the two be told apart by the number
    // alone.
    EXPECT_EQ(media.outlineNumberOfChildren(notes), -1);
    EXPECT_EQ(media.outlineChild(0, notes), nullptr);

    FileSystemItem* photos = media.outlineChild(1, &root);
    EXPECT_EQ(names(*photos), QStringList({ "2005", "beach 1.jpg" }));
    FileSystemItem* beach = photos->childAtIndex(1);
    EXPECT_EQ(beach->fullPath(), m_dir.path() + "/My Photos/beach 1.jpg");
    EXPECT_EQ(beach->parent(), photos);
    // The index is the place in the parent's filtered and sorted list, where "2005" comes first
    // and this picture second.
    EXPECT_EQ(beach->indexInParent(), 1);
    EXPECT_EQ(media.outlineObjectValue(beach), "beach 1.jpg");
}

TEST(FolderTreeRoot, ShowsByItsLastPathComponentAndKeepsItsFullPath)
{
    struct Case {
        const char* folder;
        const char* shown;
        const char* fullPath;
    };
    // A closing slash is dropped from both the name and the path. The root itself has no last
    // component, so it keeps "/" for both.
    const Case cases[] = { { "/home/ann", "ann", "/home/ann" }, { "/home/ann/", "ann", "/home/ann" },
        { "/srv/Photo Shows", "Photo Shows", "/srv/Photo Shows" }, { "/", "/", "/" } };
    for (const Case& c : cases) {
        FileSystemItem root(QString::fromUtf8(c.folder));
        EXPECT_EQ(root.relativePath(), c.shown) << c.folder;
        EXPECT_EQ(root.fullPath(), c.fullPath) << c.folder;
    }
    // The children of the file system's root are found under it, not under "//".
    FileSystemItem top(QStringLiteral("/"));
    // Looks at the real root directory of the machine running the test, so the names are not
    // fixed; what is checked is that each path is one slash and the name.
    ASSERT_GT(top.numberOfChildren(), 0);
    for (int i = 0; i < top.numberOfChildren(); ++i)
        EXPECT_EQ(top.childAtIndex(i)->fullPath(), "/" + top.childAtIndex(i)->relativePath());
}

// Children are read once: entries made later show only in a new window's tree.
TEST_F(FolderTreeTest, AFolderIsReadOnce)
{
    FileSystemItem root(m_dir.path());
    // This first count is what reads the folder, so it has to come before the new file is made.
    ASSERT_EQ(root.numberOfChildren(), 4);
    touch(m_dir.filePath("later.txt"));
    EXPECT_EQ(root.numberOfChildren(), 4);
    // A fresh item for the same folder reads it anew and finds the fifth entry, so the 4 above
    // came from the kept list.
    EXPECT_EQ(FileSystemItem(m_dir.path()).numberOfChildren(), 5);
}

TEST_F(FolderTreeTest, DraggedEntriesCarryTheirFullPathsAsFileUrls)
{
    FileSystemItem root(m_dir.path());
    QMMediaController media(nullptr, &m_center, &root);
    FileSystemItem* photos = root.childAtIndex(1);
    // A nested file, a file and a folder, deliberately not in tree order: the paths below must
    // come out in the order given here.
    const QList<const FileSystemItem*> items { photos->childAtIndex(1), root.childAtIndex(2), photos };
    MemoryPasteboard pasteboard;
    ASSERT_TRUE(media.writeItems(items, pasteboard));
    EXPECT_EQ(pasteboard.types(), QStringList({ PasteboardTypes::fileNames }));
    const QByteArray list = pasteboard.data(PasteboardTypes::fileNames);
    EXPECT_TRUE(list.endsWith("\r\n"));
    QStringList paths;
    // The lines end in a carriage return and a newline. Splitting at the newline leaves the return
    // for trimmed() to remove, and an empty last piece that is skipped.
    for (const QByteArray& line : list.split('\n'))
        if (!line.trimmed().isEmpty())
            paths << QUrl::fromEncoded(line.trimmed()).toLocalFile();
    EXPECT_EQ(paths,
        QStringList({ m_dir.path() + "/My Photos/beach 1.jpg", m_dir.path() + "/notes.txt",
            m_dir.path() + "/My Photos" }));
    // A space travels encoded, as every file manager expects.
    EXPECT_TRUE(list.contains("My%20Photos/beach%201.jpg"));

    MemoryPasteboard untouched;
    // Dragging nothing is refused and puts no type on the pasteboard, not even an empty list.
    EXPECT_FALSE(media.writeItems({}, untouched));
    EXPECT_TRUE(untouched.types().isEmpty());
}

} // namespace
