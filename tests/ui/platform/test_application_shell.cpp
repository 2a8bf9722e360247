/*
 * Drives the application shell through the help menu it fills and through direct calls, then reads
 * the effects from recorders: opened addresses from the workspace, messages from the alert
 * presenter, and stored values from test settings. Each test gets a fresh shell and an empty menu,
 * so a test that needs menu entries has to fill the menu first. The limitations text is checked
 * apart from this, from a capability record filled in by hand.
 */
#include "ui/platform/QMApplicationShell.h"

#include "app/services/QMHelpCommands.h"
#include "foundation/NotificationCenter.h"
#include "rendering/QMOpenGLFeatures.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingWorkspace.h"
#include "support/ScopedTestSettings.h"
#include "ui/platform/QMInfoPanel.h"
#include "ui/preferences/QMPreferencesWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace {
class ApplicationShellTest : public ::testing::Test {
protected:
    // Compares the whole text, including the ellipsis character, and returns null when no entry
    // matches. Most callers trigger the result directly, so a renamed entry has to be renamed in
    // the tests too.
    QAction* action(const QString& text)
    {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    ScopedTestSettings settings;
    NotificationCenter center;
    RecordingAlertPresenter alerts;
    RecordingWorkspace workspace;
    // Declared after the objects it is given, so that they are constructed before it and destroyed
    // after it.
    QMApplicationShell shell { alerts, workspace, &settings.settings(), &center };
    QMenu menu;
};

TEST_F(ApplicationShellTest, HelpMenuOpensTheChaptersFeedbackAndLibrary)
{
    shell.fillHelpMenu(menu);
    // Tags start at 1 because an action without data converts to 0 and so cannot be mistaken for a
    // chapter. Each trigger adds one address, which is why the list's size equals the tag.
    for (int tag = 1; tag <= 4; ++tag) {
        QAction* chapter = nullptr;
        for (QAction* a : menu.actions())
            if (a->data().toInt() == tag)
                chapter = a;
        ASSERT_NE(chapter, nullptr) << tag;
        EXPECT_TRUE(chapter->text().startsWith(QStringLiteral("Chapter %1:").arg(tag)));
        chapter->trigger();
        ASSERT_EQ(workspace.opened.size(), size_t(tag));
        EXPECT_EQ(workspace.opened.back(), QUrl::fromLocalFile(QMHelpCommands::userManualChapterPath(tag)));
    }

    // Without addresses nothing opens (the program beeps).
    action("Send Feedback…")->trigger();
    action("Quillmere Web Library")->trigger();
    EXPECT_EQ(workspace.opened.size(), 4u);
    // The address is stored after the menu was filled, so the entry has to look it up when
    // triggered. The value comes first and the key second.
    settings.settings().setString("feedback@example.org", "FeedbackAddress");
    action("Send Feedback…")->trigger();
    ASSERT_EQ(workspace.opened.size(), 5u);
    EXPECT_EQ(workspace.opened.back().toString(QUrl::FullyEncoded),
        "mailto:feedback@example.org?subject=Quillmere%20Feedback");
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(ApplicationShellTest, UpdateChecksWithoutAnAddress)
{
    shell.fillHelpMenu(menu);
    EXPECT_FALSE(shell.startBackgroundUpdateCheck());
    // Exactly one alert afterwards also proves that the background check above failed without a
    // message.
    action("Check for Updates…")->trigger();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, "Error");
    EXPECT_EQ(alerts.lastAlert()->message, "Can't access Quillmere web site right now. Try again later.");
}

TEST_F(ApplicationShellTest, PreferencesWindowIsMadeOnceAndKept)
{
    EXPECT_EQ(shell.preferencesWindow(), nullptr);
    shell.showPreferences();
    QMPreferencesWindow* first = shell.preferencesWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    shell.showPreferences();
    EXPECT_EQ(shell.preferencesWindow(), first);
    // Opening the window for a fresh user writes the photo size it selects.
    EXPECT_EQ(settings.settings().integerForKey("WarningTextureSize"), 512);
}

TEST_F(ApplicationShellTest, LimitationsTextComesFromTheCapabilityRecord)
{
    QMOpenGLExtensions card;
    card.rectangleTextures = 1;
    card.textureUnits = 8;
    card.videoMemory = 1 << 30;
    card.textureMemory = 1 << 30;
    card.coreImageAccelerated = 1;
    EXPECT_TRUE(QMApplicationShell::systemLimitationsText(card).isEmpty());
    // Only this field changes from the record that gave an empty text, so the whole message is due
    // to the two texture units.
    card.textureUnits = 2;
    EXPECT_EQ(QMApplicationShell::systemLimitationsText(card),
        "The OpenGL driver has only two texture units: picture frames are drawn, but without lighting or "
        "transparency.\n\n");
}

TEST_F(ApplicationShellTest, AboutShowsTheProgramsVersion)
{
    const QString saved = QCoreApplication::applicationVersion();
    // The third part is dropped and the rest printed with two decimals: 3.1.2 is shown as 3.10.
    // The version belongs to the whole process, so it is put back before the panel is examined.
    QCoreApplication::setApplicationVersion("3.1.2");
    shell.fillHelpMenu(menu);
    ASSERT_NE(action("About Quillmere"), nullptr);
    action("About Quillmere")->trigger();
    QCoreApplication::setApplicationVersion(saved);
    QMInfoPanel* panel = nullptr;
    // The panel is found among the program's top-level windows, and hidden ones are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QMInfoPanel*>(w); p && p->isVisible())
            panel = p;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->versionText(), "Version 3.10");
}
} // namespace
