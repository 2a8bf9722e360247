// The desktop's services: the clipboard as pasteboard and the progress panel.
#include "ui/platform/QMClipboardPasteboard.h"
#include "ui/platform/QMProgressDialogPanel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressDialog>

#include <gtest/gtest.h>

namespace {

TEST(ClipboardPasteboard, KeepsEveryTypeUntilCleared)
{
    QMClipboardPasteboard pasteboard;
    // The system clipboard may hold earlier contents, so the test empties it first.
    pasteboard.clear();
    EXPECT_TRUE(pasteboard.types().isEmpty());
    pasteboard.setData(QStringLiteral("ComQuillmereAnimationPboardType"), "<plist/>");
    // A second type is added beside the first rather than replacing it, as the reads below
    // confirm.
    pasteboard.setData(QStringLiteral("text/plain"), "hello");
    EXPECT_TRUE(pasteboard.hasType(QStringLiteral("ComQuillmereAnimationPboardType")));
    EXPECT_EQ(pasteboard.data(QStringLiteral("ComQuillmereAnimationPboardType")), QByteArray("<plist/>"));
    EXPECT_EQ(pasteboard.data(QStringLiteral("text/plain")), QByteArray("hello"));
    // Other programs see our types as MIME formats.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(
        QStringLiteral("application/x-ComQuillmereAnimationPboardType")));
    pasteboard.clear();
    EXPECT_FALSE(pasteboard.hasType(QStringLiteral("ComQuillmereAnimationPboardType")));
    // Asking for a type that is gone gives empty bytes.
    EXPECT_TRUE(pasteboard.data(QStringLiteral("text/plain")).isEmpty());
}

TEST(ProgressDialogPanel, ShowsProgressAndReportsCancel)
{
    QMProgressDialogPanel panel;
    EXPECT_FALSE(panel.cancelled());
    panel.begin(QStringLiteral("Export QuickTime Movie"));
    ASSERT_NE(panel.dialog(), nullptr);
    EXPECT_EQ(panel.dialog()->labelText(), QStringLiteral("Export QuickTime Movie"));
    panel.progress(1, 4);
    // The bar runs on a scale of 1000: 1 of 4 gives 1000 * 1 / 4 = 250.
    EXPECT_EQ(panel.dialog()->value(), 250);
    EXPECT_FALSE(panel.cancelled());
    // Pictures loading inside an export use the same panel; the inner end keeps it up.
    panel.begin(QStringLiteral("Reading Demo Photos"));
    // Calls to begin and end nest. This end closes only the inner begin, so the dialog must still
    // be there to be cancelled.
    panel.end();
    ASSERT_NE(panel.dialog(), nullptr);
    panel.dialog()->cancel();
    EXPECT_TRUE(panel.cancelled());
    // The outer end removes the dialog and also forgets the cancel, so the next use starts fresh.
    // Callers have to ask cancelled() before it.
    panel.end();
    EXPECT_EQ(panel.dialog(), nullptr);
    EXPECT_FALSE(panel.cancelled());
}

} // namespace
