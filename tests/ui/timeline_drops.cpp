// Drags onto the timeline pane as the desktop delivers them: real drag events with MIME data on
// the timeline view and the track headers, the provisional item and the insertion mark they
// paint, the photo-size pop-up, and the real limit on the number of files.
#include "timeline_fixture.h"

#include "foundation/PasteboardTypes.h"
#include "foundation/PropertyList.h"
#include "foundation/UndoManager.h"
#include "timeline/QMTrackHeaderDrop.h"
#include "ui/platform/QMMimeDataPasteboard.h"
#include "ui/timeline/QMTextureSizePopUp.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Sends Qt drag events straight to the timeline view and the track headers, then checks the
// widgets' answers, the track model and the painted pixels. A typical test builds MIME data with
// libraryEntry or files, finds a point with rowPoint, calls hover and goes on with dropAt or
// leave. The clock is manual, so pushed items move on only when a test advances it. The document
// must exist before showPane, because the pane is built on that document's timeline controller.
class TimelineDropTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        document = newDocument(&clock);
        showPane();
    }
    QMLeftTimeLineView& tracks() { return *timeline().leftTimeLineView(); }
    // convertTrack fills in the row's top and height, and the point lies halfway down the row. The
    // check is EXPECT because ASSERT cannot be used in a function that returns a value, so after a
    // failure the test goes on with whatever y and h hold.
    QPoint rowPoint(int x, int track, int layer)
    {
        double y = 0;
        double h = 0;
        EXPECT_TRUE(tracks().convertTrack(track, layer, y, h));
        return { x, int(y + h / 2) };
    }

    // Packs the entry as an XML property list under the behavior type. The caller must keep the
    // returned object until its last event is sent, since drag events hold only a plain pointer to
    // the data.
    static std::unique_ptr<QMimeData> libraryEntry(const QString& className, const QString& type)
    {
        auto data = std::make_unique<QMimeData>();
        const QVariantMap entry { { QStringLiteral("Class"), className }, { QStringLiteral("Type"), type },
            { QStringLiteral("Title"), QStringLiteral("Falling") } };
        data->setData(PasteboardTypes::mimeType(PasteboardTypes::behavior), *PropertyList::toXml(entry));
        return data;
    }
    static std::unique_ptr<QMimeData> files(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }

    // Enter and move as the desktop sends them; true when the last answer takes the drop.
    static bool hover(QWidget& widget, const QMimeData& data, const QPoint& at)
    {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // With the flag cleared first, an accepted event can only be the receiver's own answer.
        enter.ignore();
        QApplication::sendEvent(&widget, &enter);
        if (!enter.isAccepted())
            return false;
        return moveTo(widget, data, at);
    }
    // Both copy and move are offered, so the action is checked as well: an accepted move that
    // answers with the move action counts as refused.
    static bool moveTo(QWidget& widget, const QMimeData& data, const QPoint& at)
    {
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        QApplication::sendEvent(&widget, &move);
        return move.isAccepted() && move.dropAction() == Qt::CopyAction;
    }
    // Meant to follow a hover that was accepted, as in a real drag. Only acceptance is reported
    // here, not the chosen action.
    static bool dropAt(QWidget& widget, const QMimeData& data, const QPoint& at)
    {
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QApplication::sendEvent(&widget, &drop);
        return drop.isAccepted();
    }
    static void leave(QWidget& widget)
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(&widget, &event);
    }

    // Screenshots for people to look at, when a folder is named.
    static void keep(QWidget& widget, const char* name)
    {
        const QByteArray folder = qgetenv("QM_SHOTS_DIR");
        // The result of save is ignored, so a folder that cannot be written to fails no test.
        if (!folder.isEmpty())
            widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }
    // The match is exact, so blended edge pixels do not count. Nor do unpainted ones: paint()
    // fills the image with magenta, whose blue is 255.
    static bool isRed(const QImage& image, int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        return c.red() == 255 && c.green() == 0 && c.blue() == 0;
    }

    // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on.
    static void writePicture(const QString& path, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path));
    }
};

TEST_F(TimelineDropTest, ABehaviorDraggedOverTheTimelinePushesItemsAndDropsWithUndo)
{
    // The item covers 200 to 300 on track 0, layer 1, the row the drag will hover over.
    QMAnimationGroup* pushed = addBehaviorItem(QStringLiteral("QMBehaviorGravity"), 200, 100);
    ASSERT_NE(pushed, nullptr);
    QMTimeLineViewWidget& view = *pane->timeLineView();
    const auto entry = libraryEntry(QStringLiteral("QMBehaviorGravity"), QStringLiteral("Motion"));
    const QPoint at = rowPoint(242, 0, 1);

    ASSERT_TRUE(hover(view, *entry, at));
    clock.advance(0.0045); // four of the eight steps
    // The whole push is 125, from 200 to 325, so after four of eight equal steps the item is at
    // 200 + 62.5 = 262.5.
    EXPECT_DOUBLE_EQ(pushed->frame().x(), 200 + 4 * 125.0 / 8);
    keep(*pane, "timeline-drag-pushing.png");
    // More than enough time for the remaining four steps, and the item stops exactly at 325
    // instead of running past it.
    clock.advance(0.01);
    EXPECT_EQ(pushed->frame().x(), 325);

    // The provisional item's red outline, where the item at 200 was.
    const QImage image = paint(view);
    // Read before the drop, while the provisional item still exists. The two red probes lie at
    // opposite corners of its frame, and the third lies well inside to show that the item is
    // outlined, not filled.
    const QRectF f = timeline().draggedAnimation()->frame();
    EXPECT_TRUE(isRed(image, int(f.x()) + 1, int(f.y()) + 1));
    EXPECT_TRUE(isRed(image, int(f.x() + f.width()) - 2, int(f.y() + f.height()) - 1));
    EXPECT_FALSE(isRed(image, int(f.x()) + 20, int(f.y()) + 15));
    keep(*pane, "timeline-drag-pushed.png");

    ASSERT_TRUE(dropAt(view, *entry, at));
    // No event loop turn ends the undo group here, so the test closes it by hand before it reads
    // the action name.
    document->undoManager().closeEventGroup();
    ASSERT_EQ(timeline().items().size(), 2u);
    const QMAnimationGroup* added = timeline().items().back().get();
    EXPECT_EQ(added->frame().x(), 200);
    ASSERT_NE(added->behavior(), nullptr);
    EXPECT_EQ(added->behavior()->className(), "QMBehaviorGravity");
    // The drop makes the push permanent, whereas leaving would send the item back to 200.
    EXPECT_EQ(pushed->frame().x(), 325);
    EXPECT_TRUE(document->undoManager().undoActionName().startsWith("Add Animation"));
    EXPECT_FALSE(timeline().dragDrawDraggedAnimation());
}

TEST_F(TimelineDropTest, LeavingTheTimelineTakesBackThePush)
{
    QMAnimationGroup* pushed = addBehaviorItem(QStringLiteral("QMBehaviorGravity"), 200, 100);
    QMTimeLineViewWidget& view = *pane->timeLineView();
    const auto entry = libraryEntry(QStringLiteral("QMBehaviorGravity"), QStringLiteral("Motion"));
    ASSERT_TRUE(hover(view, *entry, rowPoint(242, 0, 1)));
    // Longer than the 0.0145 in which the test above sees the full push, so the item is fully
    // displaced before the drag moves on.
    clock.advance(0.02);
    // Over the track row a behavior cannot be dropped, but the drag goes on.
    EXPECT_FALSE(moveTo(view, *entry, rowPoint(242, 0, 0)));
    leave(view);
    // The way back gets clock time too before the position is checked.
    clock.advance(0.02);
    EXPECT_EQ(pushed->frame().x(), 200);
    EXPECT_EQ(timeline().draggedAnimation(), nullptr);
    EXPECT_EQ(timeline().items().size(), 1u);
}

TEST_F(TimelineDropTest, TheHeaderShowsWhereAContainerGoesAndPhotoFilesMakeATrack)
{
    QMLeftTimeLineViewWidget& header = *pane->leftTimeLineView();
    const auto container = libraryEntry(QStringLiteral("QMBehaviorLayer"), QStringLiteral("Layer"));
    ASSERT_TRUE(hover(header, *container, rowPoint(60, 0, 0)));
    const QMInsertionMark mark = pane->headerDrop().insertionMark(header.height());
    ASSERT_TRUE(mark.visible);
    EXPECT_TRUE(mark.encloses);
    const QImage marked = paint(header);
    // An enclosing mark is a box. The probes sit one pixel inside its upper edge at y, its lower
    // edge at y2 and its left side at x.
    EXPECT_TRUE(isRed(marked, 100, int(mark.y) + 1));
    EXPECT_TRUE(isRed(marked, 100, int(mark.y2) + 1));
    EXPECT_TRUE(isRed(marked, int(mark.x) + 1, int((mark.y + mark.y2) / 2)));
    EXPECT_FALSE(isRed(marked, 10, int(mark.y) + 1)); // it starts at the layers' column
    keep(*pane, "header-insertion-mark.png");
    leave(header);
    // The mark was copied before the leave, so its old position can still be probed once the
    // header has dropped it.
    EXPECT_FALSE(isRed(paint(header), 100, int(mark.y) + 1));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString red = folder.filePath(QStringLiteral("red.png"));
    const QString blue = folder.filePath(QStringLiteral("blue.png"));
    writePicture(red, Qt::red);
    writePicture(blue, Qt::blue);
    const auto photos = files({ red, blue });
    // Ten pixels below the last row, where no track lies, so the photos get a track of their own
    // instead of changing track 0.
    const QPoint below(60, int(tracks().heightOfAllTrack()) + 10);
    ASSERT_TRUE(hover(header, *photos, below));
    ASSERT_TRUE(dropAt(header, *photos, below));
    ASSERT_EQ(tracks().numTracks(), 2);
    EXPECT_EQ(tracks().titleForTrack(1, 0), "Media Track 2");
    const QMAnimationGroup* media = timeline().itemForTrackMedia(1);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->mediaFilenames(), QStringList({ red, blue }));
    // One object for each of the two pictures.
    EXPECT_EQ(tracks().openGLObjectsOfTrack(1).size(), 2u);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(TimelineDropTest, AFolderOfTooManyFilesAddsNothingOnEitherTarget)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Creates p000.jpg to p259.jpg, ten more than the 250 that pass without a question. The files
    // stay empty, as only their number matters here.
    for (int i = 0; i < 260; ++i) {
        QFile file(folder.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only the folder's path is dragged, so the count has to come from looking inside it.
    const auto many = files({ folder.path() });
    const int steps = document->undoManager().changeCount();

    QMLeftTimeLineViewWidget& header = *pane->leftTimeLineView();
    // The hover is accepted even with too many files; the question comes with the drop.
    ASSERT_TRUE(hover(header, *many, rowPoint(60, 0, 0)));
    dropAt(header, *many, rowPoint(60, 0, 0));
    QMTimeLineViewWidget& view = *pane->timeLineView();
    ASSERT_TRUE(hover(view, *many, rowPoint(100, 0, 0)));
    dropAt(view, *many, rowPoint(100, 0, 0));

    // The user is asked past 250 files; the default answer aborts.
    ASSERT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(alerts.alerts()[0].title, "Import Media");
    EXPECT_EQ(alerts.alerts()[1].title, "Import Media");
    EXPECT_EQ(tracks().numTracks(), 1);
    EXPECT_TRUE(timeline().items().empty());
    // An unchanged count shows that the aborted imports left no undo step behind.
    EXPECT_EQ(document->undoManager().changeCount(), steps);
}

TEST_F(TimelineDropTest, OnTheDemoProjectADragPushesInsideItsContainerAndTheHeaderMarksANewTrack)
{
    // The pane refers to the old document's timeline controller, so it must go before openDemo
    // replaces that document.
    pane.reset();
    openDemo(&clock);
    showPane(1000, 420);
    QMTimeLineViewWidget& view = *pane->timeLineView();
    const QMAnimationGroupPointers shapes = timeline().itemsInLayer(4, 0);
    ASSERT_EQ(shapes.size(), 2u);
    const double first = shapes[0]->frame().x();
    const double second = shapes[1]->frame().x();

    // The provisional item at 38 reaches 33 frames into the first shape change.
    const auto entry = libraryEntry(QStringLiteral("QMBehaviorGravity"), QStringLiteral("Motion"));
    ASSERT_TRUE(hover(view, *entry, rowPoint(100, 0, 4)));
    clock.advance(0.02);
    EXPECT_EQ(timeline().draggedAnimation()->frame().x(), 38);
    // An item 125 long, as in the first test, would end at 38 + 125 = 163, which is 33 past a
    // shape starting at 130. Both shapes move by the same 33, so the gap between them is kept.
    EXPECT_EQ(shapes[0]->frame().x(), first + 33);
    EXPECT_EQ(shapes[1]->frame().x(), second + 33);
    keep(*pane, "demo-timeline-drag.png");
    leave(view);
    clock.advance(0.02);
    EXPECT_EQ(shapes[0]->frame().x(), first);

    // An album in the lower half of the photo track: a new track right after it.
    QMLeftTimeLineViewWidget& header = *pane->leftTimeLineView();
    QMimeData album;
    album.setData(PasteboardTypes::mimeType(PasteboardTypes::iPhotoAlbum),
        PasteboardTypes::encodeText(QStringLiteral("Holidays")));
    double photoTrackTop = 0;
    tracks().convertTrack(0, 0, photoTrackTop);
    // Three quarters of the way down track 0, clearly in its lower half, so the mark belongs after
    // the track.
    const QPoint lowerHalf(60, int(photoTrackTop + tracks().heightOfTrack(0) * 0.75));
    ASSERT_TRUE(hover(header, album, lowerHalf));
    const QMInsertionMark mark = pane->headerDrop().insertionMark(header.height());
    double cameraTrackTop = 0;
    tracks().convertTrack(1, 0, cameraTrackTop);
    // The mark's top lies two pixels above the next track. It starts at x 0, so the probe at 5
    // hits it, unlike a layer's mark, which begins further right.
    EXPECT_EQ(mark.y, cameraTrackTop - 2);
    EXPECT_EQ(mark.x, 0);
    EXPECT_TRUE(isRed(paint(header), 5, int(mark.y) + 1));
    keep(*pane, "demo-header-new-track-mark.png");
    // The camera track exists already: a camera is refused and the mark goes.
    QMimeData camera;
    camera.setData(PasteboardTypes::mimeType(PasteboardTypes::camera),
        PasteboardTypes::encodeText(QStringLiteral("Dummy")));
    EXPECT_FALSE(moveTo(header, camera, lowerHalf));
    EXPECT_FALSE(isRed(paint(header), 5, int(mark.y) + 1));
    leave(header);
}

TEST_F(TimelineDropTest, DragDataReadsAsAPasteboard)
{
    const auto entry = libraryEntry(QStringLiteral("QMBehaviorLayer"), QStringLiteral("Layer"));
    entry->setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/x.png")) });
    // The board reads the one MIME object, which holds both a behavior entry and a URL, so both
    // types are reported.
    const QMMimeDataPasteboard board(entry.get());
    EXPECT_TRUE(board.hasType(PasteboardTypes::behavior));
    EXPECT_TRUE(board.hasType(PasteboardTypes::fileNames));
    // Trimmed because a URL list ends its lines with a line break.
    EXPECT_EQ(board.data(PasteboardTypes::fileNames).trimmed(), "file:///tmp/x.png");
    // A type that is absent reads as empty data.
    EXPECT_TRUE(board.data(PasteboardTypes::light).isEmpty());
}

TEST_F(TimelineDropTest, ThePhotoSizePopUpAsksFromTheWarningSizeOn)
{
    QMTextureSizePopUp& popUp = *pane->textureSizePopUp();
    EXPECT_EQ(popUp.accessibleName(), "Photo size");
    EXPECT_EQ(popUp.selectedSize(), 128);
    EXPECT_EQ(popUp.count(), 6);
    // 256 goes through without a question and 512 below does not, so the warning starts somewhere
    // above 256 and no later than 512.
    EXPECT_TRUE(popUp.chooseSize(256));
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(timeline().textureSize(), 256);

    alerts.scriptAnswers({ 1 }); // "Cancel"
    EXPECT_FALSE(popUp.chooseSize(512));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].title, "Change Photo Size");
    // After the refusal the pop-up and the controller must still agree on the old size.
    EXPECT_EQ(popUp.selectedSize(), 256);
    EXPECT_EQ(timeline().textureSize(), 256);
}

} // namespace
