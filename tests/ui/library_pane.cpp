// The library tab on the shipped catalogue: the expanded outline, the preview started by an
// entry and left alone by a group, and what a drag carries.
#include "animation/behaviors/QMBehaviorMoveTo.h"
#include "document/QMBehaviorLibraryItems.h"
#include "document/QMBehaviorPreview.h"
#include "foundation/PropertyList.h"
#include "timeline/test_editing_fixture.h"
#include "ui/library/QMBehaviorLibraryPane.h"

#include <QLabel>
#include <QMimeData>

namespace {

// The preview runs on the base fixture's clock, so frames advance only when a test calls
// clock.tick().
class LibraryPaneTest : public TimeLineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the tracks, pools and clock used below belong to it.
        TimeLineTest::SetUp();
        const PropertyList::ReadResult read
            = PropertyList::readFile(QStringLiteral(QM_SOURCE_DIR "/resources/AnimationsDictionary.xml"));
        // A failed read must stop here, since the next line dereferences read.value.
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        catalogue = read.value->toMap();
        pools.pictures = 8;
        // The factory ignores the requested name and hands back a move behavior for any entry, so
        // these tests don't depend on the entry's own class.
        preview = std::make_unique<QMBehaviorPreview>(
            tracks(), pools, clock, [](const QString&) { return std::make_unique<QMBehaviorMoveTo>(); });
        pane = std::make_unique<QMBehaviorLibraryPane>(catalogue, preview.get());
        pane->resize(260, 520);
    }
    void TearDown() override
    {
        // The pane holds a plain pointer to the preview, so it has to go first.
        pane.reset();
        preview.reset();
    }

    // Searches all depths for an exact title and takes the first hit; null when there is none.
    QTreeWidgetItem* find(const QString& title)
    {
        const QList<QTreeWidgetItem*> found
            = pane->outline()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    Dictionary catalogue;
    std::unique_ptr<QMBehaviorPreview> preview;
    std::unique_ptr<QMBehaviorLibraryPane> pane;
};

TEST_F(LibraryPaneTest, OutlineShowsEveryGroupExpanded)
{
    QTreeWidget* outline = pane->outline();
    ASSERT_EQ(outline->topLevelItemCount(), QMBehaviorLibraryItems::children(catalogue).size());
    EXPECT_EQ(outline->topLevelItem(0)->text(0), "Containers");
    for (int i = 0; i < outline->topLevelItemCount(); ++i) {
        EXPECT_TRUE(outline->topLevelItem(i)->isExpanded());
        // The last group ("Effects") holds the compositions found on disk: none here.
        if (i + 1 < outline->topLevelItemCount()) {
            EXPECT_GT(outline->topLevelItem(i)->childCount(), 0);
        }
    }
    ASSERT_NE(find("Container"), nullptr);
}

TEST_F(LibraryPaneTest, EntryStartsThePreviewAndAGroupLeavesItAlone)
{
    QTreeWidgetItem* entry = find("Container");
    ASSERT_NE(entry, nullptr);
    entry->setSelected(true);
    EXPECT_TRUE(preview->isRunning());
    // Two ticks leave the zero-based playhead at 1, which the status line shows as frame 2.
    clock.tick();
    clock.tick();
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), 1);
    EXPECT_TRUE(pane->previewStatus()->text().contains("frame 2 of 25"));
    // Neither losing the entry nor selecting a group may stop or restart the preview: the next
    // tick takes the playhead on from 1 to 2.
    entry->setSelected(false);
    pane->outline()->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(preview->isRunning());
    clock.tick();
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), 2);
}

TEST_F(LibraryPaneTest, DraggingAGroupCarriesNothingAndAnEntryItsDictionary)
{
    QTreeWidgetItem* group = pane->outline()->topLevelItem(1);
    EXPECT_FALSE(group->flags() & Qt::ItemIsDragEnabled);
    // A group's dictionary yields no payload, the same answer as an empty list.
    EXPECT_FALSE(QMBehaviorLibraryItems::writeItems({ QMBehaviorLibraryPane::itemDictionary(group) }));
    EXPECT_FALSE(QMBehaviorLibraryItems::writeItems({}));

    QTreeWidgetItem* entry = group->child(0);
    // The empty dictionary beside the entry must be dropped: what is read back equals the entry's
    // dictionary alone, not a list of two.
    const std::optional<QByteArray> payload
        = QMBehaviorLibraryItems::writeItems({ QMBehaviorLibraryPane::itemDictionary(entry), Dictionary() });
    ASSERT_TRUE(payload);
    const PropertyList::ReadResult read = PropertyList::read(*payload);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value->toMap(), QMBehaviorLibraryPane::itemDictionary(entry));
    EXPECT_FALSE(read.value->toMap().value("Class").toString().isEmpty());
}

TEST_F(LibraryPaneTest, PaintsTheCatalogue)
{
    // Selecting an entry and ticking once gets the preview going before the picture is taken.
    find("Container")->setSelected(true);
    clock.tick();
    pane->show();
    const QImage image = pane->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture is written to disk only when the variable names a directory; otherwise the test
    // ends with the null check.
    const QString shots = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(image.save(shots + "/library.png"));
    }
}

} // namespace
