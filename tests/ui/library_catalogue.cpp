// The library of a real document: with a plug-in installed and compositions available, the
// outline lists the "Plug-ins" group with the sample plug-in and the compositions in its last group.
#include "composition_support.h"
#include "foundation/SupportPaths.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "ui/library/QMBehaviorLibraryPane.h"
#include "ui/library/QMOutlineView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts a session with the sample plug-in in its plug-ins directory and builds a text-only
// library pane from the animationsDict() of a new document. The checks then read the last two
// top-level groups of the outline. XDG_DATA_HOME points to a temporary directory before the
// plug-ins path is asked for, so the user's own data stays out of the test, and its earlier value
// is put back at the end.
TEST(LibraryCatalogue, ListsThePluginsGroupAndTheCompositionsLast)
{
    ASSERT_TRUE(qmTestCompositionsReady());
    ScopedTestSettings settings;
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QDir().mkpath(SupportPaths::plugInsPath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_SWIRL_PLUGIN), SupportPaths::plugInsPath() + "/Swirl.so"));
    RecordingAlertPresenter alerts;
    {
        // The inner block ends the pane, the document and the session, in this order, before the
        // environment variable is changed back.
        QMSession session(alerts);
        session.loadPluginsAtStartup();
        std::unique_ptr<QMSessionDocument> document = session.newDocument();
        QMBehaviorLibraryPane pane(document->document().animationsDict(), nullptr, nullptr,
            QMBehaviorLibraryPane::PreviewView::TextOnly);
        QMOutlineView* outline = pane.outline();
        const int groups = outline->topLevelItemCount();
        // The groups below are found by counting from the end, so there must be at least two.
        ASSERT_GE(groups, 2);
        QTreeWidgetItem* plugins = outline->topLevelItem(groups - 2);
        EXPECT_EQ(plugins->text(0), "Plug-ins");
        ASSERT_EQ(plugins->childCount(), 1);
        EXPECT_EQ(plugins->child(0)->text(0), "Swirl (Plugin)");
        // The entry shows a readable title, while its dictionary carries the class name.
        EXPECT_EQ(
            QMOutlineView::itemDictionary(plugins->child(0)).value("Class").toString(), "QMSwirlPlugin");

        QTreeWidgetItem* last = outline->topLevelItem(groups - 1);
        QStringList compositions;
        for (int i = 0; i < last->childCount(); ++i)
            if (QMOutlineView::itemDictionary(last->child(i)).value("Type") == "Composition")
                compositions << last->child(i)->text(0);
        EXPECT_TRUE(compositions.contains("Sepia")) << compositions.join(", ").toStdString();
        EXPECT_FALSE(compositions.contains("__QMBillboard"));
        // The comparison ignores case, so names that differ only in case count as equal and may
        // stand in either order.
        EXPECT_TRUE(std::is_sorted(compositions.begin(), compositions.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    }
    qputenv("XDG_DATA_HOME", savedHome);
}

} // namespace
