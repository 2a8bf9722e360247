// The track header widget driven by real events: switches with Alt single and double clicks,
// renaming a row in place, and the "Track" context menu with its validation.
#include "timeline_fixture.h"

#include "foundation/UndoManager.h"
#include "timeline/QMTrackHeaderCommands.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the track header with mouse events and context menu actions, then checks the track model,
// the title editor and the alerts. Tests turn a track and layer into a pixel with rowPoint and
// hand it to QTest or to buildContextMenu. Row 0 of a track is the track itself and its layers
// follow from 1. The horizontal position matters too: the tests use 50 for a layer's switch and
// 100 for its title.
class TimelineHeaderTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        document = newDocument(&clock);
        showPane();
    }
    QMLeftTimeLineView& tracks() { return *timeline().leftTimeLineView(); }
    QMLeftTimeLineViewWidget& header() { return *pane->leftTimeLineView(); }
    QPoint rowPoint(int x, int track, int layer)
    {
        double y = 0;
        double h = 0;
        EXPECT_TRUE(tracks().convertTrack(track, layer, y, h));
        return { x, int(y + h / 2) };
    }
    // The model keeps one bit for each layer. With a mask of binary 0100, layer 2 gives 0100 >> 2
    // = 1 and is active, while layer 1 gives 0010, whose lowest bit is 0. Only track 0 is asked.
    bool active(int layer) { return (tracks().layerActiveForTrack(0) >> layer) & 1u; }
    // Separators are skipped and disabled entries get " (off)", so one list comparison covers
    // order, wording and state.
    static QStringList titles(const QMenu& menu)
    {
        QStringList list;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                list << a->text() + (a->isEnabled() ? "" : " (off)");
        return list;
    }
};

} // namespace

TEST_F(TimelineHeaderTest, AltClickOnAnActiveSwitchLeavesOnlyThatLayerAndAltDoubleClickAll)
{
    // The track starts with rows 0 and 1, so index 2 adds a row at the end and index 3 another.
    // False asks for an animation layer, true for a container.
    tracks().addLayerAbove(2, false, 0);
    tracks().addLayerAbove(3, false, 0); // three animation layers: 1, 2, 3
    ASSERT_EQ(tracks().numLayersOfTrack(0), 4);
    // The added rows make the header taller, so it is resized to keep their points inside the
    // widget.
    header().resize(header().sizeHint());
    QTest::mouseClick(&header(), Qt::LeftButton, Qt::AltModifier, rowPoint(50, 0, 2));
    EXPECT_FALSE(active(1));
    EXPECT_TRUE(active(2));
    EXPECT_FALSE(active(3));
    // Layers 1 and 3 are off at this point, and the double click has to bring them back.
    QTest::mouseDClick(&header(), Qt::LeftButton, Qt::AltModifier, rowPoint(50, 0, 2));
    EXPECT_TRUE(active(1));
    EXPECT_TRUE(active(2));
    EXPECT_TRUE(active(3));
}

TEST_F(TimelineHeaderTest, DoubleClickRenamesInPlaceWithUndo)
{
    header().resize(header().sizeHint());
    const QString before = tracks().titleForTrack(0, 1);
    QTest::mouseDClick(&header(), Qt::LeftButton, {}, rowPoint(100, 0, 1));
    QLineEdit* editor = header().titleEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), before);
    // The whole title is selected, so typing replaces it.
    EXPECT_EQ(editor->selectedText(), before);
    EXPECT_EQ(editor->x(), 54);
    EXPECT_EQ(editor->width(), 96);
    editor->setText(QStringLiteral("Opening"));
    // setText does not emit this signal, so the test sends it to commit the title. The header then
    // gives up its editor, and the pointer must not be used afterwards.
    emit editor->editingFinished();
    EXPECT_EQ(header().titleEditor(), nullptr);
    EXPECT_EQ(tracks().titleForTrack(0, 1), "Opening");
    UndoManager& undo = *timeline().undoManager();
    undo.undo();
    EXPECT_EQ(tracks().titleForTrack(0, 1), before);
}

TEST_F(TimelineHeaderTest, TheTrackMenuDisablesWhatCannotBeDone)
{
    header().setAlbumNamesProvider([] { return QStringList { "Summer" }; });
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(header().buildContextMenu(rowPoint(100, 0, 0)));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Track");
    EXPECT_EQ(titles(*menu),
        QStringList({ "Delete Track (off)", "Set Media to Album", "Set Media to Files...",
            "Set Media to Demos...", "Set Media to Transparent", "Add Container Layer", "Add Animation Layer",
            "New Media Track" }));

    // A container that still has a layer of animations cannot be deleted.
    tracks().addLayerAbove(1, true, 0); // 0, container 1, animations 2
    // The entries' states are set when a menu is built, so a new one is needed after the layers
    // change.
    menu.reset(header().buildContextMenu(rowPoint(100, 0, 1)));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(*menu).first(), "Delete Layer (off)");
    menu.reset(header().buildContextMenu(rowPoint(100, 0, 2)));
    EXPECT_EQ(titles(*menu).first(), "Delete Layer");
}

TEST_F(TimelineHeaderTest, NewMediaTrackIsOfferedOnEveryRowAndBelowTheTracks)
{
    const int before = tracks().numTracks();
    std::unique_ptr<QMenu> below(header().buildContextMenu(QPointF(60, tracks().heightOfAllTrack() + 30)));
    ASSERT_NE(below, nullptr) << "below the tracks there is a menu too";
    EXPECT_EQ(titles(*below), QStringList { "New Media Track" });
    // Found by object name, so the lookup does not depend on the visible text.
    QAction* add = below->findChild<QAction*>(QStringLiteral("newMediaTrack"));
    ASSERT_NE(add, nullptr);
    add->trigger();
    ASSERT_EQ(tracks().numTracks(), before + 1);
    // Tracks count from zero, so the old number of tracks is the index of the one just added at
    // the end.
    EXPECT_EQ(timeline().itemForTrackMedia(before)->animationType(), QMItemTypeTransparentDummy);

    // From a row's menu it goes below that row's track.
    std::unique_ptr<QMenu> onRow(header().buildContextMenu(rowPoint(100, 0, 0)));
    onRow->findChild<QAction*>(QStringLiteral("newMediaTrack"))->trigger();
    ASSERT_EQ(tracks().numTracks(), before + 2);
    EXPECT_EQ(timeline().itemForTrackMedia(1)->animationType(), QMItemTypeTransparentDummy);
}

TEST_F(TimelineHeaderTest, SetMediaToFilesUsesTheChosenFilesAndCancelKeepsTheTrack)
{
    std::optional<QStringList> chosen;
    // The lambda captures chosen by reference, so one chooser serves both cases: empty stands for
    // a cancelled dialog, and a list assigned later is returned on the next call.
    header().setFilesChooser([&] { return chosen; });
    const size_t itemsBefore = timeline().items().size();
    std::unique_ptr<QMenu> menu(header().buildContextMenu(rowPoint(100, 0, 0)));
    // The menu is built once and its actions are triggered repeatedly, which works because the
    // chooser is asked at trigger time. A title that matches no action triggers nothing.
    auto trigger = [&](const QString& title) {
        for (QAction* a : menu->actions())
            if (a->text() == title)
                a->trigger();
    };
    trigger("Set Media to Files...");
    EXPECT_EQ(timeline().items().size(), itemsBefore); // cancelled

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage red(16, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath("red.png")));
    chosen = QStringList { folder.filePath("red.png") };
    trigger("Set Media to Files...");
    QMAnimationGroup* media = timeline().itemForTrackMedia(0);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->mediaFilenames(), *chosen);

    // A wrong demo count is refused with the alert.
    header().setDemoCountChooser([] { return std::optional<int>(1001); });
    trigger("Set Media to Demos...");
    ASSERT_FALSE(alerts.alerts().empty());
    EXPECT_EQ(alerts.lastAlert()->title, "Number of demo photos too big");
    // Comparing pointers shows that the refused count left the very same media item on the track.
    EXPECT_EQ(timeline().itemForTrackMedia(0), media);
}
