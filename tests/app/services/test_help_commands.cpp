/*
 * Exercises the help menu's commands without starting a real viewer, mail program or browser: the
 * commands hand their URLs to a RecordingWorkspace, and the tests read back what it collected. The
 * version text and the URL builders are checked on their return values alone. The manual, feedback
 * and web library commands are followed through to the workspace, the last two with addresses
 * taken from temporary settings. Their bool result tells whether the command failed, not whether
 * something was opened.
 */
#include "app/services/QMHelpCommands.h"

#include "support/RecordingWorkspace.h"
#include "support/ScopedTestSettings.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
TEST(HelpCommands, InfoPanelVersion)
{
    EXPECT_EQ(QMHelpCommands::infoPanelVersionText(3.0), "Version 3.00");
    EXPECT_EQ(QMHelpCommands::infoPanelVersionText(0.1), "Version 0.10");
    // The third decimal is rounded, not cut off: 2.345 gives 2.35.
    EXPECT_EQ(QMHelpCommands::infoPanelVersionText(2.345), "Version 2.35");
}

TEST(HelpCommands, ManualChaptersAreBuiltAndOpenWithTheViewer)
{
    RecordingWorkspace workspace;
    for (int tag = 1; tag <= 4; ++tag) {
        const QString path = QMHelpCommands::userManualChapterPath(tag);
        EXPECT_TRUE(path.endsWith(QStringLiteral("/User's Manual/Chapter %1.pdf").arg(tag)))
            << qPrintable(path);
        // Opens the real chapter file, so the manual must have been built before this test runs.
        QFile pdf(path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << qPrintable(path);
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        EXPECT_TRUE(QMHelpCommands::showUserManual(tag, workspace));
    }
    ASSERT_EQ(workspace.opened.size(), 4u);
    // Tags 1 to 4 were opened in order, so index 2 holds chapter 3.
    EXPECT_EQ(workspace.opened[2], QUrl::fromLocalFile(QMHelpCommands::userManualChapterPath(3)));

    // Other tags do nothing; a viewer that fails is reported (the menu beeps).
    EXPECT_TRUE(QMHelpCommands::userManualChapterPath(0).isEmpty());
    EXPECT_TRUE(QMHelpCommands::userManualChapterPath(5).isEmpty());
    // An unknown tag counts as success although nothing opens, so the caller has no failure to
    // report.
    EXPECT_TRUE(QMHelpCommands::showUserManual(5, workspace));
    EXPECT_EQ(workspace.opened.size(), 4u);
    workspace.answer = false;
    EXPECT_FALSE(QMHelpCommands::showUserManual(1, workspace));
}

TEST(HelpCommands, FeedbackIsAMailLinkWithTheSubject)
{
    EXPECT_EQ(QMHelpCommands::feedbackUrl("feedback@example.org").toString(QUrl::FullyEncoded),
        "mailto:feedback@example.org?subject=Quillmere%20Feedback");
    // Surrounding spaces and a scheme already present are dropped before the link is built;
    // otherwise the result would begin with mailto: twice.
    EXPECT_EQ(QMHelpCommands::feedbackUrl(" mailto:feedback@example.org ").toString(QUrl::FullyEncoded),
        "mailto:feedback@example.org?subject=Quillmere%20Feedback");
    // A setting cannot smuggle headers or attachments into the message.
    EXPECT_EQ(QMHelpCommands::feedbackUrl("a@example.org?attach=/etc/passwd").toString(QUrl::FullyEncoded),
        "mailto:a@example.org?subject=Quillmere%20Feedback");
    EXPECT_TRUE(QMHelpCommands::feedbackUrl("").isEmpty());

    ScopedTestSettings settings;
    RecordingWorkspace workspace;
    // The settings hold no addresses yet, so both commands must report failure without calling the
    // workspace.
    EXPECT_FALSE(QMHelpCommands::sendFeedback(workspace, settings.settings()));
    EXPECT_FALSE(QMHelpCommands::showQuillmereWebLibrary(workspace, settings.settings()));
    EXPECT_TRUE(workspace.opened.empty());
    settings.settings().setString("feedback@example.org", "FeedbackAddress");
    settings.settings().setString("https://library.example/", "WebLibraryAddress");
    EXPECT_TRUE(QMHelpCommands::sendFeedback(workspace, settings.settings()));
    EXPECT_TRUE(QMHelpCommands::showQuillmereWebLibrary(workspace, settings.settings()));
    ASSERT_EQ(workspace.opened.size(), 2u);
    EXPECT_EQ(workspace.opened[0].scheme(), "mailto");
    EXPECT_EQ(workspace.opened[1], QUrl("https://library.example/"));
}
} // namespace
