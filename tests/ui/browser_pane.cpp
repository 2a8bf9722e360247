// The Media tab on a photo library written to disk: the album list and its drags, the thumbnail
// grid filling from decodes off the interface thread, the folder tree, the lights and camera,
// the source menu, and the grid following a changed library.
#include "document/FileSystemItem.h"
#include "document/QMLibraryRelays.h"
#include "foundation/PasteboardTypes.h"
#include "media/test_iphoto_support.h"
#include "media/test_movie_support.h"
#include "ui/browser/QMFolderOutlineModel.h"
#include "ui/browser/QMMediaBrowserPane.h"
#include "ui/browser/QMMediaIcons.h"
#include "ui/browser/QMMediaListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>
#include <QTreeView>

#include <functional>

namespace {

// Runs the event loop until the condition holds; false when it never did (a generous bound, so
// a slow machine only waits longer).
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 30000)
{
    // The condition is tested before the clock, so one that already holds returns at once without
    // running any events. Otherwise each pass runs the event loop, which delivers what the
    // decoding threads have posted, and then sleeps briefly to leave them the processor.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

bool near(QColor a, QColor b, int tolerance = 16)
{
    // Each channel may differ by the tolerance, which takes up the small losses of JPEG
    // compression and scaling. Alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor colourOfPhoto(int n)
{
    // Consecutive photos lie 47 degrees of hue apart, and the nine in use all differ: photo 1 has
    // hue 47, photo 8 has 376 % 360 = 16. The fixed saturation and value keep every one of them
    // clear of white and black.
    return QColor::fromHsv((n * 47) % 360, 200, 220);
}

class BrowserPaneTest : public IPhotoTest {
public:
    void SetUp() override
    {
        // Tests write into both folders. A fatal failure in SetUp keeps the test body from running
        // without them.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_home.isValid());
    }
    void TearDown() override
    {
        // The pane was given a raw pointer to the controller, so it has to go first.
        m_pane.reset();
        m_relays.reset();
        m_controller.reset();
        IPhotoTest::TearDown();
    }

    QString thumbPath(int n) const
    {
        // The path has to agree with the one the written library gives for a default TestPhoto,
        // because the loader is asked about photos by it.
        return libraryFolder() + QStringLiteral("/2005/03/12/Thumbs/%1.jpg").arg(n);
    }
    // A landscape thumbnail of one colour.
    void writeThumb(int n, QColor colour)
    {
        QDir().mkpath(QFileInfo(thumbPath(n)).absolutePath());
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(colour);
        // The high quality keeps the colour within the tolerance of near. A failed assertion
        // leaves only this helper, not the test that called it.
        ASSERT_TRUE(image.save(thumbPath(n), "JPG", 95));
    }

    // Rome holds photos 1 to 7, each with its thumbnail on disk; Trips/Paris holds 8 and 9.
    TestLibrary library()
    {
        TestLibrary lib;
        QStringList rome;
        for (int n = 1; n <= 9; ++n) {
            lib.photos[QString::number(n)] = TestPhoto {};
            writeThumb(n, colourOfPhoto(n));
            if (n <= 7)
                rome << QString::number(n);
        }
        // The third value is the album's id and the fourth its parent's. Paris names 2, the id of
        // Trips, and is therefore listed as Trips/Paris.
        lib.albums = { { "Rome", "Regular", 1, std::nullopt, rome },
            { "Trips", "Folder", 2, std::nullopt, {} }, { "Paris", "Smart", 3, 2, { "8", "9" } } };
        return lib;
    }

    QMMediaBrowserPane& open(const TestLibrary& lib)
    {
        // The order matters: the library is on disk and its folder is set before the controller is
        // made, and the relays are listening on the same notification centre before the pane
        // opens.
        write(lib);
        QMIPhotoController::setLibraryFolderForThisRun(libraryFolder());
        m_controller = std::make_unique<QMIPhotoController>(m_clock, &m_center);
        m_relays = std::make_unique<QMLibraryRelays>(this, &m_center);
        m_relays->observeIPhotoNotifications();
        // The thumbnail cache and the home folder are temporary ones, so the user's own are
        // neither read nor written. The last argument is the folder the tree opens at when there
        // are no albums.
        m_pane = std::make_unique<QMMediaBrowserPane>(m_controller.get(), nullptr, &m_center, &m_root,
            m_thumbnailCache.path(), m_home.filePath(QStringLiteral("Pictures")));
        m_pane->resize(270, 640);
        m_pane->show();
        return *m_pane;
    }

    void selectAlbum(int row) { m_pane->albumTableView()->setCurrentIndex(m_pane->albumModel()->index(row)); }

    // Paints the grid (which asks for the cells on screen) until every thumbnail of the album
    // is in, and answers the last picture.
    QImage gridWhenFilled(int photos)
    {
        // An album with at least this many photos must be selected first, since the path of each
        // index below the count is dereferenced.
        QMMediaTable* grid = m_pane->photoTableView();
        QMThumbnailLoader& loader = m_pane->thumbnails();
        const bool filled = waitUntil([&] {
            // Painting is what requests the thumbnails, so the grid is grabbed on every pass and
            // not just once.
            grid->viewport()->grab();
            for (int i = 0; i < photos; ++i)
                if (loader.stateOf(*m_pane->controller().thumbnailPathOfPhotoAtIndex(i))
                    != QMThumbnailLoader::State::ready)
                    return false;
            return true;
        });
        EXPECT_TRUE(filled);
        // Painted once more, because the last grab in the loop was made before the states were
        // found ready.
        return grid->viewport()->grab().toImage();
    }

    QColor cellCentre(const QImage& grid, int index) const
    {
        // Cell rectangles are in widget coordinates and the grabbed image is in device pixels: on
        // a screen of ratio 2, a centre at (35, 35) is pixel (70, 70).
        const QPoint centre = m_pane->photoTableView()->cellRect(index).center();
        return grid.pixelColor(centre * grid.devicePixelRatio());
    }

    QTemporaryDir m_home;
    QTemporaryDir m_thumbnailCache;
    // Built from the path of m_home, which therefore has to be declared above it: members are
    // initialised in the order of their declaration.
    FileSystemItem m_root { m_home.path() };
    std::unique_ptr<QMLibraryRelays> m_relays;
    std::unique_ptr<QMMediaBrowserPane> m_pane;
};

TEST_F(BrowserPaneTest, AlbumsAreListedWithTitlesAndIcons)
{
    QMMediaBrowserPane& pane = open(library());
    QMMediaListModel& albums = *pane.albumModel();
    ASSERT_EQ(albums.rowCount(), 3);
    // The number counts an album's own photos. Trips shows 0 although Paris inside it holds 2.
    const QStringList expected { "Rome (7)", "Trips (0)", "Trips/Paris (2)" };
    const QStringList icons { "MediaAlbum", "MediaFolder", "MediaSmartAlbum" };
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(albums.data(albums.index(row), Qt::DisplayRole).toString(), expected[row]);
        const QIcon icon = albums.data(albums.index(row), Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull()) << row;
        // QIcon has no comparison, so both icons are drawn at the same size and their pixels
        // compared.
        EXPECT_EQ(icon.pixmap(32).toImage(), qmMediaIcon(icons[row]).pixmap(32).toImage()) << row;
    }
    EXPECT_FALSE(pane.findChild<QLabel*>()->isVisible());
}

// Selecting an album shows its photos three to a row; the pictures arrive later from the
// decoding threads, each fitted into its cell on white.
TEST_F(BrowserPaneTest, TheGridFillsAsThumbnailsAreDecoded)
{
    QMMediaBrowserPane& pane = open(library());
    QMMediaTable* grid = pane.photoTableView();
    // The spy is in place before the album is selected, so that no finished thumbnail goes
    // uncounted.
    QSignalSpy ready(&pane.thumbnails(), &QMThumbnailLoader::thumbnailReady);
    selectAlbum(0);
    EXPECT_EQ(pane.controller().selectedAlbumName(), "Rome");
    ASSERT_EQ(grid->numberOfItems(), 7);
    // Seven photos at three a row fill two rows and begin a third.
    EXPECT_EQ(grid->numberOfRows(), 3);

    // The first paint asks for the pictures and draws none yet: they are not decoded here.
    const QImage first = grid->viewport()->grab().toImage();
    EXPECT_TRUE(near(cellCentre(first, 0), Qt::white, 2));
    // A fast thread may already have finished some pictures. Those count through the signal and
    // the rest through pendingCount, so the sum holds at any speed.
    EXPECT_GE(pane.thumbnails().pendingCount() + ready.count(), 7);

    const QImage filled = gridWhenFilled(7);
    EXPECT_GE(ready.count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(near(cellCentre(filled, i), colourOfPhoto(i + 1))) << i;
    // A 120 x 80 thumbnail fills its cell's width and leaves white above and below.
    const QRect cell = grid->cellRect(0);
    // Scaled to the cell's width of 70, the picture is about 47 high (80 x 70 / 120). That leaves
    // some 11 pixels of white above it, and the sample is taken 3 from the top.
    EXPECT_TRUE(near(filled.pixelColor(cell.center().x(), cell.top() + 3), Qt::white, 2));
    EXPECT_TRUE(near(filled.pixelColor(cell.left() + 2, cell.center().y()), colourOfPhoto(1)));
    // The row of 7 has one picture; its other two places stay white.
    EXPECT_TRUE(near(filled.pixelColor(grid->cellRect(6).center() + QPoint(73, 0)), Qt::white, 2));
}

TEST_F(BrowserPaneTest, TheSelectedCellIsFilledWithTheSelectionColour)
{
    QMMediaBrowserPane& pane = open(library());
    selectAlbum(0);
    gridWhenFilled(7);
    QMMediaTable* grid = pane.photoTableView();
    grid->setSelectedIndex(4);
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->cellRect(4);
    // The picture is wider than tall: the band above it shows the cell's fill.
    EXPECT_TRUE(near(
        image.pixelColor(cell.center().x(), cell.top() + 3), grid->palette().color(QPalette::Highlight), 2));
    EXPECT_EQ(grid->indexAt(cell.center()), 4);
    // topRight is the cell's last pixel column, so 2 further right lies in the 3 pixel gap, which
    // belongs to no item.
    EXPECT_EQ(grid->indexAt(cell.topRight() + QPoint(2, 0)), -1);
}

// A photo file that cannot be read leaves its cell empty and is not tried again.
TEST_F(BrowserPaneTest, AnUnreadableThumbnailFailsOnce)
{
    QMMediaBrowserPane& pane = open(library());
    // Two kinds of failure are set up, a missing file and one with no picture in it. It has to
    // happen before the grid is painted, because painting starts the decoding.
    QFile::remove(thumbPath(2));
    QFile damaged(thumbPath(3));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("\xff\xd8\xff\xe0 not a picture");
    damaged.close();
    QSignalSpy ready(&pane.thumbnails(), &QMThumbnailLoader::thumbnailReady);
    selectAlbum(0);
    QMThumbnailLoader& loader = pane.thumbnails();
    // Photo 1 is waited for as well: one bad file must not hold up the good ones.
    ASSERT_TRUE(waitUntil([&] {
        pane.photoTableView()->viewport()->grab();
        return loader.pendingCount() == 0 && loader.stateOf(thumbPath(2)) == QMThumbnailLoader::State::failed
            && loader.stateOf(thumbPath(3)) == QMThumbnailLoader::State::failed
            && loader.stateOf(thumbPath(1)) == QMThumbnailLoader::State::ready;
    }));
    const int before = ready.count();
    // Asking again for a failed thumbnail answers an empty image and queues nothing. The event
    // loop then runs once to show that no late signal follows either.
    EXPECT_TRUE(loader.thumbnail(thumbPath(2)).isNull());
    EXPECT_EQ(loader.pendingCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), before);
    int failures = 0;
    // The signal's second argument is true for a failure; exactly photos 2 and 3 must have
    // reported one.
    for (const QList<QVariant>& signal : ready)
        failures += signal.at(1).toBool() ? 1 : 0;
    EXPECT_EQ(failures, 2);
}

// A thumbnail edited in the photo program shows its new picture once the library is read again.
TEST_F(BrowserPaneTest, TheGridFollowsAChangedLibrary)
{
    TestLibrary lib = library();
    QMMediaBrowserPane& pane = open(lib);
    selectAlbum(0);
    EXPECT_TRUE(near(cellCentre(gridWhenFilled(7), 0), colourOfPhoto(1)));
    // Scrolled down a little, the grid stays there when its album is read again.
    QScrollBar* bar = pane.photoTableView()->verticalScrollBar();
    pane.resize(270, 300);
    QCoreApplication::processEvents();
    // The shorter pane has to leave room to scroll. With a smaller maximum the bar would clamp the
    // 10 set next, and the check after the reload would prove nothing.
    ASSERT_GT(bar->maximum(), 10);
    bar->setValue(10);

    writeThumb(1, Qt::black);
    lib.photos["1"].modified = 200.0;
    lib.album("Rome").keys.append("8");
    lib.albums.push_back({ "Venice", "Regular", 4, std::nullopt, { "9" } });
    write(lib);
    // The controller runs on this clock. Moving it on is all it takes for the rewritten library to
    // be read: the checks below come without running the event loop.
    m_clock.advance(1.0);

    EXPECT_EQ(pane.albumModel()->rowCount(), 4);
    EXPECT_EQ(pane.albumModel()->data(pane.albumModel()->index(0), Qt::DisplayRole).toString(), "Rome (8)");
    EXPECT_EQ(pane.albumTableView()->currentIndex().row(), 0);
    ASSERT_EQ(pane.photoTableView()->numberOfItems(), 8);
    EXPECT_EQ(bar->value(), 10);
    pane.resize(270, 640);
    QCoreApplication::processEvents();
    // Eight photos still make three rows, 3 x 72 - 2 = 214 high. They fit the taller pane, so the
    // scroll range shrinks to nothing and takes the offset with it.
    EXPECT_EQ(bar->value(), 0);
    const QImage image = gridWhenFilled(8);
    // Black shows that the picture decoded earlier for the same path was dropped and not reused.
    EXPECT_TRUE(near(cellCentre(image, 0), Qt::black));
    EXPECT_TRUE(near(cellCentre(image, 7), colourOfPhoto(8)));
}

// What a drag out of each list carries, as MIME data the timeline reads back.
TEST_F(BrowserPaneTest, DragsCarryTheirPayloadsAsMimeData)
{
    QMMediaBrowserPane& pane = open(library());
    struct Case {
        QAbstractItemModel* model;
        int row;
        QString type;
        QString text;
    };
    // The album row is listed as "Trips/Paris" but carries the bare name. Lights carry their
    // number counted from one, so row 0 gives "1" and row 3 gives "4".
    const Case cases[] = {
        { pane.albumModel(), 2, PasteboardTypes::iPhotoAlbum, "Paris" },
        { pane.lightCameraModel(), 0, PasteboardTypes::light, "1" },
        { pane.lightCameraModel(), 3, PasteboardTypes::light, "4" },
        { pane.lightCameraModel(), 4, PasteboardTypes::camera, "Dummy" },
        { pane.lightCameraModel(), 5, PasteboardTypes::demo, "32" },
    };
    for (const Case& c : cases) {
        // mimeData hands over a new object that the caller owns; a drag would normally take it.
        std::unique_ptr<QMimeData> data(c.model->mimeData({ c.model->index(c.row, 0) }));
        ASSERT_TRUE(data) << c.text.toStdString();
        const QString format = "application/x-" + c.type;
        // Each drag offers exactly one format, so what kind of thing is dropped can be told from
        // the format alone.
        EXPECT_EQ(data->formats(), QStringList({ format }));
        EXPECT_TRUE(c.model->mimeTypes().contains(format));
        EXPECT_EQ(PasteboardTypes::decodeText(data->data(format)), c.text);
        EXPECT_TRUE(c.model->flags(c.model->index(c.row, 0)) & Qt::ItemIsDragEnabled);
    }
    QMMediaListModel& lights = *pane.lightCameraModel();
    ASSERT_EQ(lights.rowCount(), 6);
    EXPECT_EQ(lights.data(lights.index(5), Qt::DisplayRole).toString(), "Demo Photos (32)");
}

TEST_F(BrowserPaneTest, TheFolderTreeLeavesOutHiddenEntriesAndPackagesAndDragsFiles)
{
    const QDir home(m_home.path());
    // m_root was built before these entries existed and they must still show up, so the folder is
    // not read for good when the item is constructed.
    for (const char* folder : { "Pictures/Empty", ".local", "Viewer.app", "Stuff.bundle" })
        ASSERT_TRUE(home.mkpath(folder));
    for (const char* file : { "Pictures/a b.jpg", ".bashrc", "todo.txt" }) {
        QFile f(home.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QMMediaBrowserPane& pane = open(library());
    QMFolderOutlineModel& folders = *pane.folderModel();
    ASSERT_EQ(folders.rowCount(), 1);
    const QModelIndex root = folders.index(0, 0);
    // The home folder shows by its own name; the tip gives where it is.
    EXPECT_EQ(folders.data(root, Qt::DisplayRole).toString(), QFileInfo(m_home.path()).fileName());
    EXPECT_EQ(folders.data(root, Qt::ToolTipRole).toString(), m_home.path());
    EXPECT_TRUE(pane.fileSystemOutlineView()->isExpanded(root));
    QStringList names;
    for (int row = 0; row < folders.rowCount(root); ++row)
        names << folders.data(folders.index(row, 0, root), Qt::DisplayRole).toString();
    // Names starting with a dot are left out, and so are the .app and .bundle folders, although
    // they are ordinary directories on disk.
    EXPECT_EQ(names, QStringList({ "Pictures", "todo.txt" }));

    const QModelIndex pictures = folders.index(0, 0, root);
    EXPECT_TRUE(folders.hasChildren(pictures));
    EXPECT_FALSE(folders.hasChildren(folders.index(1, 0, root)));
    // Folders are not sorted ahead of files: "a b.jpg" is row 0 of Pictures and "Empty" is row 1.
    const QModelIndex empty = folders.index(1, 0, pictures);
    EXPECT_EQ(folders.data(empty, Qt::DisplayRole).toString(), "Empty");
    // A folder claims children even when it has none; the row count then gives the real number,
    // here 0.
    EXPECT_TRUE(folders.hasChildren(empty));
    EXPECT_EQ(folders.rowCount(empty), 0);
    // The parent must compare equal to the index the child was reached through, as Qt's tree views
    // rely on it.
    EXPECT_EQ(folders.parent(empty), pictures);
    EXPECT_EQ(folders.parent(pictures), root);

    std::unique_ptr<QMimeData> data(
        folders.mimeData({ folders.index(0, 0, pictures), folders.index(1, 0, root) }));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList({ "text/uri-list" }));
    // The files come in the order the rows were passed, and the space in "a b.jpg" survives the
    // trip through a URL.
    EXPECT_EQ(data->urls(),
        QList<QUrl>({ QUrl::fromLocalFile(home.filePath("Pictures/a b.jpg")),
            QUrl::fromLocalFile(home.filePath("todo.txt")) }));
}

TEST_F(BrowserPaneTest, WithoutAlbumsThePaneOpensOnTheFoldersAtPictures)
{
    const QDir home(m_home.path());
    for (const char* folder : { "Documents", "Pictures/Trips" })
        ASSERT_TRUE(home.mkpath(folder));
    // With albums the album pane comes first, as always.
    open(library());
    EXPECT_EQ(m_pane->sourcePopUpButton()->currentIndex(), 0);
    // The album list sits two levels inside the page that the stack shows, hence the grandparent.
    EXPECT_EQ(
        m_pane->mediaTabView()->currentWidget(), m_pane->albumTableView()->parentWidget()->parentWidget());
    // open() replaces the controller, and the old pane still points to it, so the pane has to be
    // destroyed beforehand.
    m_pane.reset();

    QMMediaBrowserPane& pane = open(TestLibrary());
    EXPECT_EQ(pane.sourcePopUpButton()->currentText(), "Folders");
    EXPECT_EQ(pane.mediaTabView()->currentWidget(), pane.fileSystemOutlineView());
    const QModelIndex current = pane.fileSystemOutlineView()->currentIndex();
    ASSERT_TRUE(current.isValid());
    // The folder handed to the pane in open() is the current row and is already expanded, without
    // any call from the test.
    EXPECT_EQ(QMFolderOutlineModel::itemOf(current)->fullPath(), home.filePath("Pictures"));
    EXPECT_TRUE(pane.fileSystemOutlineView()->isExpanded(current));
    // A folder outside the tree's root is refused. One below it is found through its parents and
    // becomes the current row.
    EXPECT_FALSE(pane.revealFolder(QDir::tempPath() + "/elsewhere"));
    EXPECT_TRUE(pane.revealFolder(home.filePath("Pictures/Trips")));
    EXPECT_EQ(
        pane.folderModel()->data(pane.fileSystemOutlineView()->currentIndex(), Qt::DisplayRole), "Trips");
}

TEST_F(BrowserPaneTest, PicturesInTheFolderTreeShowThumbnailsStoredInTheDesktopCache)
{
    const QDir home(m_home.path());
    ASSERT_TRUE(home.mkpath("Pictures"));
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    ASSERT_TRUE(red.save(home.filePath("Pictures/red.png")));
    QFile notes(home.filePath("Pictures/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    QMMediaBrowserPane& pane = open(TestLibrary());
    QMFolderOutlineModel& folders = *pane.folderModel();
    // With an empty library the pane opens at Pictures, so the current index is that folder's row.
    const QModelIndex pictures = pane.fileSystemOutlineView()->currentIndex();
    ASSERT_EQ(folders.rowCount(pictures), 2);
    const QModelIndex notesRow = folders.index(0, 0, pictures);
    const QModelIndex redRow = folders.index(1, 0, pictures);
    ASSERT_EQ(folders.data(redRow, Qt::DisplayRole), "red.png");
    const QSize side = pane.fileSystemOutlineView()->iconSize();
    // The text file's icon serves as the reference for a row without a thumbnail.
    const QImage fileIcon
        = qvariant_cast<QIcon>(folders.data(notesRow, Qt::DecorationRole)).pixmap(side).toImage();

    // The tree paints (asking for the icons on screen) while the thumbnail is made elsewhere.
    QSignalSpy changed(&folders, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(waitUntil([&] {
        pane.fileSystemOutlineView()->viewport()->grab();
        return pane.folderThumbnails().stateOf(home.filePath("Pictures/red.png"))
            == QMThumbnailLoader::State::ready;
    }));
    // The loader's state and the model's change signal are waited for separately, since a view
    // redraws the row only on the signal.
    EXPECT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    const QImage icon = qvariant_cast<QIcon>(folders.data(redRow, Qt::DecorationRole)).pixmap(side).toImage();
    EXPECT_NE(icon, fileIcon);
    EXPECT_TRUE(near(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(220, 30, 30)));
    // The text file keeps its file icon and is never decoded.
    EXPECT_EQ(pane.folderThumbnails().stateOf(home.filePath("Pictures/notes.txt")),
        QMThumbnailLoader::State::notLoaded);

    const QString entry = pane.desktopThumbnailCache().thumbnailPath(
        home.filePath("Pictures/red.png"), QMDesktopThumbnailCache::Size::normal);
    EXPECT_TRUE(entry.startsWith(m_thumbnailCache.path()));
    // The long side comes down to 128 and the other follows: 200 x 128 / 300 = 85.3, stored as 85.
    EXPECT_EQ(QImage(entry).size(), QSize(128, 85));
}

// A movie shows one of its frames, made off the interface's thread; a damaged one keeps the file icon.
TEST_F(BrowserPaneTest, MoviesInTheFolderTreeShowAFrameAndDamagedOnesTheFileIcon)
{
    const QDir home(m_home.path());
    ASSERT_TRUE(home.mkpath("Pictures"));
    const QString clip = home.filePath("Pictures/clip.mov");
    ASSERT_TRUE(movietest::writeMovie(clip, qmFourCharCode("mp4v"), 25, 64, 48, 20));
    const QString broken = home.filePath("Pictures/broken.mp4");
    QFile damaged(broken);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The name ends like a movie's, so the file is tried, but its content holds no movie and the
    // attempt has to fail.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    QFile notes(home.filePath("Pictures/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    QMMediaBrowserPane& pane = open(TestLibrary());
    QMFolderOutlineModel& folders = *pane.folderModel();
    const QModelIndex pictures = pane.fileSystemOutlineView()->currentIndex();
    ASSERT_EQ(folders.rowCount(pictures), 3);
    // Rows are looked up by name, so the test does not depend on the tree's order. The indexes
    // stay good only while the model's rows do not change.
    QHash<QString, QModelIndex> rows;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = folders.index(row, 0, pictures);
        rows.insert(folders.data(index, Qt::DisplayRole).toString(), index);
    }
    const QSize side = pane.fileSystemOutlineView()->iconSize();
    const auto iconOf = [&](const QString& name) {
        return qvariant_cast<QIcon>(folders.data(rows.value(name), Qt::DecorationRole))
            .pixmap(side)
            .toImage();
    };
    const QImage fileIcon = iconOf("notes.txt");

    QMThumbnailLoader& loader = pane.folderThumbnails();
    EXPECT_TRUE(waitUntil([&] {
        pane.fileSystemOutlineView()->viewport()->grab();
        // Both files have to reach their end state, one ready and one failed, before any icon is
        // compared.
        return loader.stateOf(clip) == QMThumbnailLoader::State::ready
            && loader.stateOf(broken) == QMThumbnailLoader::State::failed;
    }));
    const QImage movie = iconOf("clip.mov");
    EXPECT_NE(movie, fileIcon);
    // The movie's frames: the bottom half one colour, the top half the frame's own (a tenth in:
    // the third of twenty).
    ASSERT_GT(movie.height(), 8);
    // The wider tolerance leaves room for the losses of the movie's compression.
    EXPECT_TRUE(near(movie.pixelColor(movie.width() / 2, movie.height() * 3 / 4), QColor(220, 40, 150), 32));
    const QColor top = movie.pixelColor(movie.width() / 2, movie.height() / 4);
    // Frames are counted from zero: a tenth of twenty is 2, the third frame.
    EXPECT_EQ(movietest::nearestFrameColour({ top.red(), top.green(), top.blue() }), 2);
    EXPECT_EQ(iconOf("broken.mp4"), fileIcon);
    // The failure is recorded in the desktop cache as well, and not just in the loader.
    EXPECT_TRUE(pane.desktopThumbnailCache().hasFailed(broken));
}

TEST_F(BrowserPaneTest, TheSourceMenuShowsEachPane)
{
    QMMediaBrowserPane& pane = open(library());
    QComboBox* source = pane.sourcePopUpButton();
    ASSERT_EQ(source->count(), 3);
    // The list follows the order of the menu, so an entry's number is also the index of its pane.
    const QList<QWidget*> panes { pane.albumTableView()->parentWidget()->parentWidget(),
        pane.fileSystemOutlineView(), pane.lightCameraTableView() };
    // The pane starts at entry 0, where choosing 0 would change nothing. Coming to it last makes
    // every step a real switch.
    for (int entry : { 1, 2, 0 }) {
        source->setCurrentIndex(entry);
        EXPECT_EQ(pane.mediaTabView()->currentWidget(), panes[entry]) << entry;
    }
    // This is the other direction: showing a pane from code has to bring the menu along.
    pane.showMediaTabAtIndex(QMMediaController::lightCameraSource);
    EXPECT_EQ(source->currentIndex(), 2);
    EXPECT_EQ(pane.mediaTabView()->currentWidget(), pane.lightCameraTableView());
    // There are only three entries, so 7 is ignored and the selection stays where it was.
    pane.showMediaTabAtIndex(7);
    EXPECT_EQ(source->currentIndex(), 2);
}

TEST_F(BrowserPaneTest, EveryControlHasAnAccessibleName)
{
    QMMediaBrowserPane& pane = open(TestLibrary());
    // Without albums the pane opens on the folders, and the label on the hidden album page could
    // not be visible there.
    pane.showMediaTabAtIndex(QMMediaController::albumSource);
    EXPECT_TRUE(pane.findChild<QLabel*>()->isVisible()); // no albums: said so
    int controls = 0;
    for (QWidget* widget : pane.findChildren<QWidget*>()) {
        // The folder tree's header is hidden: nothing to name.
        if (qobject_cast<QHeaderView*>(widget))
            continue;
        if (!qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractItemView*>(widget)
            && !qobject_cast<QMMediaTable*>(widget) && !qobject_cast<QStackedWidget*>(widget))
            continue;
        ++controls;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    }
    // These are the source menu, the stack of panes, the album list, the photo grid, the folder
    // tree and the lights and camera list. Another control of these kinds changes the count.
    EXPECT_EQ(controls, 6);
    EXPECT_EQ(pane.accessibleName(), "Media");
}

TEST(ThumbnailLoader, FitsPicturesIntoItsSquareWithoutEnlarging)
{
    QTemporaryDir dir;
    struct Case {
        QSize picture;
        QSize thumbnail;
    };
    // The longer side is brought down to 70: 200 x 100 becomes 70 x 35, and 100 x 300 becomes 23 x
    // 70, from 23.3. Pictures that already fit keep their size.
    const Case cases[] = { { { 200, 100 }, { 70, 35 } }, { { 100, 300 }, { 23, 70 } },
        { { 50, 40 }, { 50, 40 } }, { { 70, 70 }, { 70, 70 } } };
    for (const Case& c : cases) {
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path
            = dir.filePath(QStringLiteral("%1x%2.png").arg(c.picture.width()).arg(c.picture.height()));
        ASSERT_TRUE(image.save(path));
        EXPECT_EQ(QMThumbnailLoader::decodeThumbnail(path, 70).size(), c.thumbnail) << path.toStdString();
    }
    EXPECT_TRUE(QMThumbnailLoader::decodeThumbnail(dir.filePath("missing.jpg"), 70).isNull());
}

} // namespace

namespace {

// Supplies only a number of items, which a test can change midway, and empty images: layout and
// selection need no pictures.
class CountingDelegate : public QMMediaTableDelegate {
public:
    int count = 7;
    int numberOfItemsInMediaTable(QMMediaTable&) override { return count; }
    QImage mediaTableImageAtIndex(QMMediaTable&, int) override { return {}; }
};

// Cells of 70 x 70, 3 apart across and 2 down; the arrows move the selection within the items.
TEST(MediaTable, LaysOutThreeCellsARowAndMovesTheSelectionWithTheArrows)
{
    CountingDelegate delegate;
    QMMediaTable table;
    table.setDelegate(&delegate);
    // The width comes from the size hint, which is to hold exactly three columns.
    table.resize(table.sizeHint().width(), 400);
    table.show();
    EXPECT_EQ(table.numberOfRows(), 3);
    // Each row takes 70 plus a gap of 2, but no gap follows the last one: 214.
    EXPECT_EQ(table.contentHeight(), 3 * 72 - 2);
    const QRect first = table.cellRect(0);
    EXPECT_EQ(first.size(), QSize(70, 70));
    EXPECT_EQ(table.cellRect(1).topLeft(), first.topLeft() + QPoint(73, 0));
    // Item 5 is in the third column of the second row: 2 x 73 = 146 across and 72 down.
    EXPECT_EQ(table.cellRect(5).topLeft(), first.topLeft() + QPoint(146, 72));
    EXPECT_EQ(table.indexAt(first.topLeft() + QPoint(71, 10)), -1); // between two cells
    EXPECT_EQ(table.indexAt(table.cellRect(6).center() + QPoint(73, 0)), -1); // past the last item

    struct Step {
        Qt::Key key;
        int selected;
    };
    // With nothing selected, the first arrow picks item 0. Down from 4 would lead to 7, past the
    // last item 6, so the selection stays; Right at 6 and Up at 0 stay for the same reason.
    const Step steps[] = { { Qt::Key_Down, 0 }, { Qt::Key_Right, 1 }, { Qt::Key_Down, 4 },
        { Qt::Key_Down, 4 }, { Qt::Key_Left, 3 }, { Qt::Key_Down, 6 }, { Qt::Key_Right, 6 },
        { Qt::Key_Up, 3 }, { Qt::Key_Home, 0 }, { Qt::Key_Up, 0 }, { Qt::Key_End, 6 } };
    for (const Step& step : steps) {
        // The event is sent straight to the table, so the test does not depend on which window has
        // the focus.
        QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
        QApplication::sendEvent(&table, &press);
        EXPECT_EQ(table.selectedIndex(), step.selected) << step.key;
    }
    // Fewer items drop a selection past their end.
    QSignalSpy changed(&table, &QMMediaTable::selectionChanged);
    // Item 6 is selected at this point. With five items left it no longer exists, so the selection
    // is cleared, not moved to the new last item, and one signal reports it.
    delegate.count = 5;
    table.reloadData();
    EXPECT_EQ(table.selectedIndex(), -1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(table.numberOfRows(), 2);
}

} // namespace
