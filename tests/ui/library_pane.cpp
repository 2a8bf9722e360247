// The library tab on the shipped catalogue, through its real outline: presses and keys start
// the preview of an entry and leave it alone for a group, the preview's 25 frames (one for a
// composition), what a drag carries, the drag images and the title cell.
#include "animation/behaviors/QMBehaviorMoveTo.h"
#include "document/QMBehaviorLibraryItems.h"
#include "document/QMBehaviorPreview.h"
#include "foundation/PropertyList.h"
#include "show/QMAnimationGroup.h"
#include "timeline/test_editing_fixture.h"
#include "ui/library/QMBehaviorLibraryPane.h"
#include "ui/library/QMOutlineView.h"
#include "ui/library/QMTextFieldCell.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

namespace {

// The fixture reads the shipped catalogue, adds a composition entry and shows a text-only library
// pane next to a QMBehaviorPreview whose clock the tests tick by hand. A press or key in the
// outline goes through the pane to the preview, and the tests follow the run by its playhead and
// the pane's status line. The playhead stands at -1 after a start and reaches frame 0 with the
// first tick. The tests of the drag image and the title cell call static functions and need no
// pane.
class LibraryPaneTest : public TimeLineTest {
protected:
    void SetUp() override
    {
        TimeLineTest::SetUp();
        const PropertyList::ReadResult read
            = PropertyList::readFile(QStringLiteral(QM_SOURCE_DIR "/resources/AnimationsDictionary.xml"));
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        catalogue = read.value->toMap();
        // One composition entry in the last group, as the document adds them.
        QVariantList groups = catalogue.value("Children").toList();
        // Maps and lists taken out of a QVariant are copies. Each level is therefore changed and
        // put back into the one above it, from the inside out; without this the catalogue would
        // stay as it was read.
        Dictionary last = groups.last().toMap();
        QVariantList entries = last.value("Children").toList();
        entries << Dictionary { { "Title", "Sepia" }, { "Class", "QMBehaviorComposition" },
            { "Type", "Composition" } };
        last.insert("Children", entries);
        groups.last() = last;
        catalogue.insert("Children", groups);

        pools.pictures = 8;
        // The factory ignores the class name it is asked for and returns a MoveTo each time, so
        // even the composition entry plays without its own behavior.
        preview = std::make_unique<QMBehaviorPreview>(
            tracks(), pools, clock, [](const QString&) { return std::make_unique<QMBehaviorMoveTo>(); });
        pane = std::make_unique<QMBehaviorLibraryPane>(
            catalogue, preview.get(), nullptr, QMBehaviorLibraryPane::PreviewView::TextOnly);
        pane->resize(260, 900);
        pane->show();
    }
    void TearDown() override
    {
        // The pane was given a plain pointer to the preview and has to go before it.
        pane.reset();
        preview.reset();
    }

    // Searches groups and entries alike and returns the first match, or null if the title is not
    // there.
    QTreeWidgetItem* find(const QString& title)
    {
        const QList<QTreeWidgetItem*> found
            = pane->outline()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    void press(QTreeWidgetItem* item)
    {
        QMOutlineView* outline = pane->outline();
        // The click position is in viewport coordinates, so a row scrolled out of sight could not
        // be hit.
        outline->scrollToItem(item);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(item).center());
    }
    // The entry the preview plays, as its status line names it.
    QString previewTitle() const
    {
        // The status line has the title in front of a dash, as in "Container — frame 25 of 25",
        // and the part before the dash is returned. Without an animation in the preview the result
        // is empty, whatever the line says.
        return preview->previewAnimation()
            ? pane->previewStatus()->text().section(QStringLiteral(" — "), 0, 0)
            : QString();
    }

    Dictionary catalogue;
    std::unique_ptr<QMBehaviorPreview> preview;
    std::unique_ptr<QMBehaviorLibraryPane> pane;
};

TEST_F(LibraryPaneTest, OutlineShowsEveryGroupExpandedWithTheTitleCell)
{
    QMOutlineView* outline = pane->outline();
    ASSERT_EQ(outline->topLevelItemCount(), QMBehaviorLibraryItems::children(catalogue).size());
    EXPECT_EQ(outline->topLevelItem(0)->text(0), "Containers");
    for (int i = 0; i < outline->topLevelItemCount(); ++i) {
        // The key test walks from an entry up to its group and needs the rows of the group open
        // from the start.
        EXPECT_TRUE(outline->topLevelItem(i)->isExpanded());
        EXPECT_GT(outline->topLevelItem(i)->childCount(), 0);
    }
    EXPECT_NE(qobject_cast<QMTextFieldCell*>(outline->itemDelegateForColumn(0)), nullptr);
    EXPECT_EQ(pane->previewView(), nullptr) << "text only, as asked";
}

// Each entry plays for its frame limit and then stops on its last frame.
struct PreviewCase {
    const char* entry;
    // The length of the run, which is also the number of ticks needed to reach its last frame.
    int frames;
};

// The fixture is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class LibraryPreviewFrames : public LibraryPaneTest, public ::testing::WithParamInterface<PreviewCase> { };

TEST_P(LibraryPreviewFrames, PressingAnEntryPlaysItsFramesThenStops)
{
    const PreviewCase c = GetParam();
    QTreeWidgetItem* entry = find(c.entry);
    ASSERT_NE(entry, nullptr);
    press(entry);
    EXPECT_TRUE(entry->isSelected());
    ASSERT_TRUE(preview->isRunning());
    EXPECT_EQ(previewTitle(), c.entry);
    // From -1 each tick moves on by one frame: 25 ticks end at frame 24, while the status line
    // counts from 1 and reads 25 of 25. An entry with one frame ends at 0 after a single tick.
    for (int i = 0; i < c.frames; ++i)
        clock.tick();
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), c.frames - 1);
    // One arg() call replaces both %1 markers with the same number.
    EXPECT_TRUE(pane->previewStatus()->text().endsWith(QStringLiteral("frame %1 of %1").arg(c.frames)))
        << pane->previewStatus()->text().toStdString();
    EXPECT_TRUE(preview->isRunning());
    // The run is still on at its last frame. It takes one more tick to stop it, and that tick also
    // raises the playhead to c.frames.
    clock.tick();
    EXPECT_FALSE(preview->isRunning()) << "the timer is gone after the last frame";
    // With the preview stopped this tick must change nothing: the playhead stays at 25 for the
    // Container and at 1 for Sepia.
    clock.tick();
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Entries, LibraryPreviewFrames,
    ::testing::Values(PreviewCase { "Container", 25 }, PreviewCase { "Sepia", 1 }));

TEST_F(LibraryPaneTest, AGroupLeavesThePreviewAloneAndPressingAnEntryAgainRestartsIt)
{
    QTreeWidgetItem* entry = find("Container");
    press(entry);
    clock.tick();
    clock.tick();
    QTreeWidgetItem* group = pane->outline()->topLevelItem(1);
    press(group);
    EXPECT_TRUE(group->isSelected());
    EXPECT_TRUE(preview->isRunning());
    // The third tick of the run, after frames 0 and 1. If the press on the group had restarted the
    // preview, the playhead would be 0 here and not 2.
    clock.tick();
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), 2) << "still the same run";
    EXPECT_EQ(previewTitle(), "Container");

    press(entry);
    // The entry is already selected at the second press, so the restart must not depend on a
    // change of the selection.
    press(entry);
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), -1) << "each press on an entry starts from frame 0";
    clock.tick();
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), 0);

    // A press below the last row selects nothing and leaves the preview running.
    QMOutlineView* outline = pane->outline();
    // Folding the groups leaves free space below the last row, which the click 4 pixels above the
    // bottom edge needs.
    outline->collapseAll();
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(20, outline->viewport()->height() - 4));
    EXPECT_TRUE(outline->selectedItems().isEmpty());
    EXPECT_TRUE(preview->isRunning());
}

TEST_F(LibraryPaneTest, KeysMoveTheSelectionAndTellTheLibrary)
{
    QTreeWidgetItem* parent = pane->outline()->topLevelItem(1);
    // Down from the first child must land on another entry of the same group.
    ASSERT_GT(parent->childCount(), 1);
    QTreeWidgetItem* entry = parent->child(0);
    press(entry);
    clock.tick();
    QMOutlineView* outline = pane->outline();
    QTest::keyClick(outline, Qt::Key_Down);
    QTreeWidgetItem* next = parent->child(parent->indexOfChild(entry) + 1);
    EXPECT_TRUE(next->isSelected());
    EXPECT_EQ(previewTitle(), next->text(0));
    // Back at -1 after the tick above, which shows that the key started a new run.
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), -1);

    // Up through the first entry to the group, and Left folds it; the preview of the last entry
    // passed keeps running.
    QTest::keyClick(outline, Qt::Key_Up);
    EXPECT_EQ(previewTitle(), entry->text(0));
    // Puts the playhead at 0. After the move to the group, 0 then means that the run goes on,
    // while a restart would show -1.
    clock.tick();
    QTest::keyClick(outline, Qt::Key_Up);
    ASSERT_TRUE(parent->isSelected());
    QTest::keyClick(outline, Qt::Key_Left);
    EXPECT_FALSE(parent->isExpanded());
    EXPECT_EQ(previewTitle(), entry->text(0));
    EXPECT_TRUE(preview->isRunning());
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), 0);
}

TEST_F(LibraryPaneTest, DraggingAGroupPutsNothingOnTheClipboard)
{
    // A known text, so that a write to the clipboard during the drag would show.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QMOutlineView* outline = pane->outline();
    QTreeWidgetItem* group = outline->topLevelItem(1);
    const QPoint start = outline->visualItemRect(group).center();
    QTest::mousePress(outline->viewport(), Qt::LeftButton, {}, start);
    // Three times the distance at which Qt takes a press and move for a drag.
    const QPoint end = start + QPoint(0, 3 * QApplication::startDragDistance());
    // A move with the button held names no button as its cause but lists the left one as down, and
    // the view needs that to see a drag.
    QMouseEvent move(QEvent::MouseMove, end, outline->viewport()->mapToGlobal(end), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline->viewport(), &move);
    QTest::mouseRelease(outline->viewport(), Qt::LeftButton, {}, end);
    EXPECT_TRUE(group->isSelected());
    // Also asked directly with the group selected, so that the refusal does not rest on the
    // simulated gesture alone.
    EXPECT_FALSE(outline->beginDragging()) << "a group is refused";
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->hasFormat(PasteboardTypes::mimeType(QMBehaviorLibraryItems::behaviorPboardType)));
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    // An entry's payload is its dictionary.
    QTreeWidgetItem* entry = group->child(0);
    // The empty dictionary stands beside the entry's own in the list, yet the payload read back
    // must equal the entry's dictionary alone.
    const std::optional<QByteArray> payload
        = QMBehaviorLibraryItems::writeItems({ QMOutlineView::itemDictionary(entry), Dictionary() });
    ASSERT_TRUE(payload);
    const PropertyList::ReadResult read = PropertyList::read(*payload);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value->toMap(), QMOutlineView::itemDictionary(entry));
}

// An item type with the bar size expected for it and the place of the title in the image.
struct DragImageCase {
    const char* type;
    QSize size;
    double titleCentre; // -1: the title starts at x 26
};

class LibraryDragImage : public ::testing::TestWithParam<DragImageCase> { };

TEST_P(LibraryDragImage, HasTheBarSizeEdgesAndTitle)
{
    const DragImageCase c = GetParam();
    const QImage image = QMOutlineView::dragImageForItem({ { "Title", "Move" }, { "Type", c.type } });
    ASSERT_EQ(image.size(), c.size);
    const QColor edge = QColor::fromRgbF(0.3f, 0.34f, 0.43f);
    // A column 40 pixels right of the middle, clear of the short title: 227 in the bar of 375 and
    // 102 in the bar of 125.
    const int mid = c.size.width() / 2 + 40;
    // rgb() leaves the alpha out, so this compares the colour only. The strength of the bar is
    // checked separately below.
    EXPECT_EQ(image.pixelColor(mid, 0).rgb(), edge.rgb());
    EXPECT_EQ(image.pixelColor(mid, c.size.height() - 1).rgb(), edge.rgb());
    const QColor side = QColor::fromRgbF(0.4f, 0.4f, 0.4f);
    EXPECT_EQ(image.pixelColor(0, c.size.height() / 2).rgb(), side.rgb());
    EXPECT_EQ(image.pixelColor(c.size.width() - 1, c.size.height() / 2).rgb(), side.rgb());
    EXPECT_NEAR(image.pixelColor(mid, c.size.height() / 2).alphaF(), 0.5, 0.02) << "the bar at half strength";
    // The title's dark pixels lie where it is drawn.
    int left = c.size.width();
    // Starts below any column, as left starts beyond the last one. If no title pixel is found,
    // right stays smaller than left and the assertion after the loop fails.
    int right = -1;
    // The border rows and columns are left out so that the edge lines cannot count as text. The
    // alpha limit of 200 keeps out the bar itself, which at half strength is near 128.
    for (int x = 1; x < c.size.width() - 1; ++x)
        for (int y = 2; y < c.size.height() - 2; ++y)
            if (image.pixelColor(x, y).alpha() > 200 && image.pixelColor(x, y).lightness() < 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    if (c.titleCentre < 0) {
        EXPECT_NEAR(left, 26, 2);
    } else {
        EXPECT_NEAR((left + right) / 2.0, c.titleCentre, 3);
    }
    // Half the size in whole pixels, to the left and downwards: (-187, 12) for the bar of 375 by
    // 25.
    EXPECT_EQ(QMOutlineView::dragImageOffset(image), QPoint(-c.size.width() / 2, c.size.height() / 2));
}

// A layer has a long, low bar with its title near the left end; the other two share a short,
// higher one with the title in the middle, at 125 / 2 = 62.5.
INSTANTIATE_TEST_SUITE_P(Kinds, LibraryDragImage,
    ::testing::Values(DragImageCase { "Layer", { 375, 25 }, -1 },
        DragImageCase { "Motion", { 125, 33 }, 62.5 }, DragImageCase { "Composition", { 125, 33 }, 62.5 }));

TEST(LibraryDragImageTitle, AWideTitleIsCutAtItsEnd)
{
    const QString wide = QStringLiteral("Move To Point And Back Again And Again Around The Whole Scene");
    const QString cut = QMOutlineView::dragImageTitle(wide);
    EXPECT_LT(cut.size(), wide.size());
    EXPECT_TRUE(wide.startsWith(cut));
    QFont font = QApplication::font();
    // The widths below hold only if they are measured in the font the title is cut for, the
    // application's font at 9 points.
    font.setPointSizeF(9);
    const QFontMetricsF metrics(font);
    EXPECT_LE(metrics.horizontalAdvance(cut), QMOutlineView::dragTitleWidth);
    // One more character would no longer fit, so the cut title is the longest beginning that does.
    EXPECT_GT(metrics.horizontalAdvance(wide.left(cut.size() + 1)), QMOutlineView::dragTitleWidth);
    EXPECT_EQ(QMOutlineView::dragImageTitle("Wall"), "Wall");
}

TEST(LibraryTitleCell, SplitsATitleAndAnImageNameAtTheOneAt)
{
    struct Case {
        const char* text;
        const char* title;
        const char* image;
    };
    // Only a text with exactly one @ is split. With two, as in a@b@c, it stays whole as the title
    // and the image name is empty, as it is for a text without any. A leading @ gives an empty
    // title.
    for (const Case& c : { Case { "Sepia@effect", "Sepia", "effect" }, Case { "Wall", "Wall", "" },
             Case { "a@b@c", "a@b@c", "" }, Case { "@x", "", "x" } }) {
        const QMTextFieldCell::Parts parts = QMTextFieldCell::split(c.text);
        EXPECT_EQ(parts.title, c.title) << c.text;
        EXPECT_EQ(parts.imageName, c.image) << c.text;
    }
}

} // namespace
