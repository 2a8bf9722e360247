// New Show from Photos in the window: the dialogue makes the maker's project for its choices, as
// quillmere-cli make does for the same ones; in an empty window the show arrives as one undo step and the
// first screen goes; in a window that holds a show it opens a new window. Window parts under a real X server.
#include "../support/ClickTrack.h"

#include "WindowSessionHandle.h"
#include "document/QMBuiltInBehaviors.h"
#include "document/QMSession.h"
#include "foundation/PropertyList.h"
#include "foundation/UndoManager.h"
#include "media/QMResources.h"
#include "rendering/QMStderrProgressPanel.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "timeline/QMTimeLineController.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMDocumentWindow.h"
#include "ui/window/QMNewShowDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NewShowDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qmRegisterBuiltInBehaviors();
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
        music = dir.filePath(QStringLiteral("clicks.wav"));
        ASSERT_TRUE(clicktrack::writeWav(music, clicktrack::samples(120, 20, 0.25)));
        folder = qmResourcePath(QStringLiteral("PreviewPhotos"));
    }
    void TearDown() override { qunsetenv("XDG_CACHE_HOME"); }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    QString music;
    QString folder;
};

TEST_F(NewShowDialogTest, TheDialogueMakesWhatMakeMakesForTheSameChoices)
{
    QMNewShowDialog dialogue;
    EXPECT_FALSE(dialogue.makeButton()->isEnabled()) << "nothing to make a show of yet";
    dialogue.setPhotos({ folder });
    dialogue.sortPhotos(QMShowMaker::Order::Name);
    dialogue.setMusic(music);
    ASSERT_TRUE(dialogue.selectStyle(QStringLiteral("Turning Cube")));
    dialogue.setSecondsPerPhoto(2);
    EXPECT_TRUE(dialogue.makeButton()->isEnabled());
    EXPECT_GE(dialogue.photoList()->count(), 8);

    // Dragging a photo elsewhere changes the order the show takes.
    QListWidgetItem* first = dialogue.photoList()->takeItem(0);
    dialogue.photoList()->addItem(first);
    const QStringList order = dialogue.photos();
    EXPECT_EQ(order.last(), first->toolTip());

    QString error;
    const std::optional<Dictionary> made = dialogue.makeProject(&error);
    ASSERT_TRUE(made) << error.toStdString();

    // make builds this request from the same choices (its own test holds that its file is this
    // project): the photos in the order given, the music, the seconds and the style.
    QMShowRequest request;
    request.photos = order;
    request.music = QFileInfo(music).absoluteFilePath();
    request.secondsPerPhoto = 2;
    request.title = QFileInfo(folder).fileName();
    EXPECT_EQ(dialogue.request(), request);
    const std::optional<QMBeats> beats = QMShowMaker::beatsOf(music);
    EXPECT_EQ(
        *made, *QMShowMaker::project(request, *QMShowStyle::named(QStringLiteral("turning-cube")), &*beats));
}

class WindowGLNewShow : public NewShowDialogTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        NewShowDialogTest::SetUp();
        session = std::make_unique<QMSession>(alerts, &progress);
        if (!session->setUpGraphics())
            GTEST_SKIP() << "no OpenGL";
    }
    void TearDown() override
    {
        qDeleteAll(windows);
        session.reset();
        NewShowDialogTest::TearDown();
    }
    QMDocumentWindow* newWindow()
    {
        QMWindowHooks hooks;
        hooks.newDocumentWindow = [this] { return newWindow(); };
        auto* window = new QMDocumentWindow(alerts, progress, hooks);
        QMSessionDocument::Options options;
        options.view = &window->openGLView();
        window->setDocument(std::make_unique<SessionHandle>(session->newDocument(options)), QString());
        window->setNewShowDialogueHook([this](QMNewShowDialog& dialogue) {
            dialogue.setPhotos({ folder });
            dialogue.setMusic(music);
            dialogue.selectStyle(QStringLiteral("carousel"));
            dialogue.setSecondsPerPhoto(0);
            return true;
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        windows.push_back(window);
        return window;
    }

    RecordingAlertPresenter alerts;
    QMStderrProgressPanel progress;
    std::unique_ptr<QMSession> session;
    std::vector<QMDocumentWindow*> windows;
};

TEST_F(WindowGLNewShow, AnEmptyWindowTakesTheShowAsOneStepAndAFullOneOpensANewWindow)
{
    QMDocumentWindow* window = newWindow();
    ASSERT_TRUE(window->startPanel());
    EXPECT_TRUE(window->startPanel()->isVisible()) << "an empty window offers to make a show";
    ASSERT_TRUE(window->newShowAction());
    EXPECT_EQ(window->newShowAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));

    window->newShowAction()->trigger();
    EXPECT_TRUE(alerts.alerts().empty());
    QMTimeLineController* timeline = window->timeLineController();
    EXPECT_GT(timeline->items().size(), 10u);
    EXPECT_FALSE(window->startPanel()->isVisible());
    EXPECT_FALSE(window->document()->soundtrack().isEmpty());

    UndoManager& undo = window->document()->undoManager();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Make Show"));
    undo.undo();
    EXPECT_TRUE(timeline->items().empty()) << "one undo step removes the whole show";
    EXPECT_TRUE(window->startPanel()->isVisible());
    undo.redo();
    const std::size_t items = timeline->items().size();
    EXPECT_GT(items, 10u);

    // The window holds a show now: the next one goes to a window of its own.
    window->newShowFromPhotos();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(timeline->items().size(), items);
    EXPECT_EQ(windows[1]->timeLineController()->items().size(), items);
}

} // namespace
