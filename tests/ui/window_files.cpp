// The document window's files under a real X server (skipped on "offscreen"): the export
// dialogue's movie carries the project's music, as the command line's render does; Ctrl+S on a
// new document asks where to save it, proposing its title; the desktop's Save As and Redo keys;
// the last window's place and split come back in the next and stay on the screen; panels close
// with Escape; edits go to the autosave, which saving removes.
#include "../media/test_movie_support.h"

#include "document/QMAutosave.h"
#include "document/QMDemoProject.h"
#include "document/QMSession.h"
#include "foundation/UndoManager.h"
#include "rendering/QMStderrProgressPanel.h"
#include "show/QMAnimationGroup.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "ui/export/QMExportAccessory.h"
#include "ui/export/QMExportController.h"
#include "ui/timeline/QMTimeLineEditActions.h"
#include "ui/window/QMCameraPanel.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMDocumentWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Owns the session's document and hands it out in both forms. The window receives this handle by
// unique_ptr, so the document goes away with the window that shows it.
class SessionHandle : public QMDocumentHandle {
public:
    explicit SessionHandle(std::unique_ptr<QMSessionDocument> d)
        : m_document(std::move(d))
    {
    }
    QMDocument& document() override { return m_document->document(); }
    QMSessionDocument* sessionDocument() override { return m_document.get(); }

private:
    std::unique_ptr<QMSessionDocument> m_document;
};

// Each test gets a shown window over the demo project, with settings, alerts and a temporary
// folder of its own. The document draws into the window's OpenGL view, while the window owns the
// document through its handle, so the two have to be taken down together and before the session.
class WindowGLFiles : public ::testing::Test {
protected:
    // A skip or a failed assertion here returns early, and GoogleTest then leaves out the test
    // body but still calls TearDown. The window may therefore still be null there, which delete
    // accepts.
    void SetUp() override
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(dir.isValid());
        session = std::make_unique<QMSession>(alerts, &progress);
        if (!session->setUpGraphics())
            GTEST_SKIP() << "no OpenGL";
        window = new QMDocumentWindow(alerts, progress, {});
        QMSessionDocument::Options options;
        // The view belongs to the window, so the window has to exist before the document is made.
        options.view = &window->openGLView();
        window->setDocument(std::make_unique<SessionHandle>(session->newDocument(options)), QString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QMDemoProject::build(*window->document()));
        // Ends the undo group in which the demo was built. Without this an edit made by a test
        // could fall into the same group, and one undo would take the demo away with it.
        window->document()->undoManager().closeEventGroup();
    }
    void TearDown() override
    {
        delete window; // null once a test closed it
        // Only after the window, which owns a document that this session made.
        session.reset();
    }
    // A second window over a new document, as File › New makes it.
    QMDocumentWindow* newWindow()
    {
        auto* another = new QMDocumentWindow(alerts, progress, {});
        QMSessionDocument::Options options;
        options.view = &another->openGLView();
        another->setDocument(std::make_unique<SessionHandle>(session->newDocument(options)), QString());
        return another;
    }
    // Adds one item to the timeline as an undo step of its own. Since ASSERT_NE returns only from
    // this helper, a failure is recorded but the calling test runs on.
    void addAnimation(double x)
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 0, 100, 31));
        item->setTrack(0);
        item->setLayer(2);
        item->setBehavior(window->document()->newBehaviorOfClassName(QStringLiteral("QMBehaviorLineup")));
        ASSERT_NE(window->timeLineController()->addAnimation(item), nullptr);
        window->document()->undoManager().closeEventGroup();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Runs File › Export Movie… with the dialogue answered by choosing the file.
    void exportThroughTheDialogue(const QString& movie)
    {
        // The hook outlives this call, so it holds the file name by value and not by reference.
        window->setExportDialogueHook([movie](QMExportFileDialog& panel) {
            // The choice is queued instead of made at once: the hook runs before the dialogue's
            // own event loop, and a zero timer fires when that loop starts. With the panel as
            // context, the timer is dropped should the panel be destroyed first.
            QTimer::singleShot(0, &panel, [&panel, movie] {
                panel.selectFile(movie);
                panel.accept();
            });
        });
        window->exportMovie();
    }

    // The first member, so it is constructed before the others and destroyed after them.
    ScopedTestSettings settings;
    QTemporaryDir dir;
    // The alerts and the progress panel are handed to the session and to each window, so they are
    // declared ahead of the session and outlive it.
    RecordingAlertPresenter alerts;
    QMStderrProgressPanel progress;
    std::unique_ptr<QMSession> session;
    // Owned by the fixture through a plain pointer. A test that closes or deletes the window must
    // set this to null or to a new window, or TearDown deletes it twice.
    QMDocumentWindow* window = nullptr;
};

TEST_F(WindowGLFiles, TheExportDialoguesMovieCarriesTheProjectsMusic)
{
    if (!movietest::haveFfmpegCommand())
        GTEST_SKIP() << "the ffmpeg command makes the test sound";
    // Twelve seconds of a 440 Hz tone in stereo. The quotes keep a temporary path with spaces
    // together as one argument.
    ASSERT_TRUE(movietest::ffmpegCommand(
        "-f lavfi -i sine=frequency=440:duration=12 -ac 2 '" + path("tone.flac").toStdString() + "'"));
    QMDocument& document = *window->document();
    // Saved beside the music, which the project names relative to its folder.
    ASSERT_TRUE(window->saveDocumentAs(path("show.quillmere")));
    QMSoundtrack soundtrack;
    soundtrack.files = QStringList { QStringLiteral("tone.flac") };
    document.setSoundtrack(soundtrack);
    document.setMovieExportSize(QSizeF(160, 120));

    const QString movie = path("show.mov");
    exportThroughTheDialogue(movie);
    // Exactly one alert is allowed: a complaint about the sound would come as a second one ahead
    // of the closing message.
    ASSERT_EQ(alerts.alerts().size(), 1u) << alerts.lastAlert()->message.toStdString();
    EXPECT_EQ(alerts.lastAlert()->title, QStringLiteral("Export Finished")) << "no sound alert before it";

    const movietest::Probe probe = movietest::probeMovie(movie);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.width, 160);
    const auto [first, last] = QMMovieExport::exportRange(*window->timeLineController(), {});
    // Both ends of the range belong to it, hence the one added: frames 0 to 99 are 100 frames.
    const int frames = last - first + 1;
    // More than a second of film at 25 frames a second, so that the tolerance of 0.1 s below
    // cannot let an empty sound stream through.
    ASSERT_GT(frames, 25);
    EXPECT_EQ(probe.packets, frames);
    EXPECT_NE(probe.audioCodec, AV_CODEC_ID_NONE) << "the movie has a sound stream";
    // The length is measured against the picture and not against the twelve seconds of the tone:
    // 250 frames, for example, call for 9.9 to 10.1 s of sound.
    EXPECT_NEAR(probe.audioSeconds, frames / 25.0, 0.1) << "as long as the show";
}

TEST_F(WindowGLFiles, CtrlSOnANewDocumentAsksWhereProposingItsTitle)
{
    // Qt gives a window's shortcuts only to the active window, so the key presses below would be
    // lost without this wait.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // No menu is opened here, so the enabling is brought up to date by hand.
    window->validateMenuItems();
    EXPECT_FALSE(window->saveAction()->isEnabled()) << "Save waits for a file, as the menu shows";

    QString proposed;
    QString proposedFolder;
    int asked = 0;
    const QString target = path("first show");
    // This hook stays set for the second Ctrl+S as well, where a dialogue opened by mistake would
    // raise the count to 2.
    window->setSaveDialogueHook([&](QFileDialog& dialog) {
        ++asked;
        // value(0) gives an empty string when nothing is selected, so a missing proposal fails the
        // comparison below instead of reading past the list.
        proposed = QFileInfo(dialog.selectedFiles().value(0)).fileName();
        proposedFolder = dialog.directory().absolutePath();
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("quillmere"));
        QTimer::singleShot(0, &dialog, [&dialog, target] {
            // Typed without an ending: the default suffix has to turn "first show" into "first
            // show.quillmere".
            dialog.selectFile(target);
            static_cast<QDialog&>(dialog).accept(); // QFileDialog hides it
        });
    });
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(asked, 1) << "Ctrl+S opened the Save As dialogue";
    EXPECT_EQ(proposed, QStringLiteral("Untitled.quillmere"));
    EXPECT_TRUE(QFileInfo(proposedFolder).isDir()) << proposedFolder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral(".quillmere"))) << "saved with the ending";
    EXPECT_EQ(window->filePath(), target + QStringLiteral(".quillmere"));
    EXPECT_TRUE(window->saveAction()->isEnabled());
    EXPECT_FALSE(window->document()->isDocumentEdited());

    // Now Ctrl+S saves in place; Save As proposes the file's own name.
    addAnimation(300);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, 1) << "no dialogue for a document with a file";
    EXPECT_FALSE(window->document()->isDocumentEdited());
    // Cancelled this time, so only the proposal is tested and the document keeps its file and its
    // title.
    window->setSaveDialogueHook([&](QFileDialog& dialog) {
        ++asked;
        proposed = QFileInfo(dialog.selectedFiles().value(0)).fileName();
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    });
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(asked, 2) << "Ctrl+Shift+S is Save As";
    EXPECT_EQ(proposed, QStringLiteral("first show.quillmere"));
    EXPECT_EQ(window->projectTitle(), QStringLiteral("first show"));
}

TEST_F(WindowGLFiles, RedoAnswersBothOfTheDesktopsKeys)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const size_t before = window->timeLineController()->items().size();
    addAnimation(300);
    ASSERT_EQ(window->timeLineController()->items().size(), before + 1);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } redoKeys[]
        = { { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier }, { Qt::Key_Y, Qt::ControlModifier } };
    // Each pass undoes the addition and redoes it, so it ends with the item in place, as the next
    // pass needs.
    for (const auto& redo : redoKeys) {
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        // This has to be fatal: had the undo done nothing, the count would already be one higher
        // and the redo check would pass without any redo.
        ASSERT_EQ(window->timeLineController()->items().size(), before) << "Ctrl+Z undid the addition";
        QTest::keyClick(window, redo.key, redo.modifiers);
        EXPECT_EQ(window->timeLineController()->items().size(), before + 1) << "redone by " << redo.key;
    }
}

TEST_F(WindowGLFiles, TheNextWindowTakesTheLastOnesPlaceAndSplitWithinTheScreen)
{
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << "a first window fits its screen";

    window->resize(1100, 760);
    window->move(screen.topLeft() + QPoint(60, 40));
    // An X server and its window manager carry out moves and resizes later, so the events need
    // time to arrive before the geometry is read.
    QTest::qWait(50);
    QSplitter* split = window->splitView();
    // The panes and the handle add up to the splitter's height, so QSplitter has nothing to share
    // out and keeps 430 exactly. With a height of 736 and a handle of 6 the lower pane gets 300.
    split->setSizes({ 430, split->height() - 430 - split->handleWidth() });
    const QSize size = window->size();
    const QPoint place = window->pos();
    window->document()->undoManager().markSaved(); // closes without asking
    window->close();
    // Dropped at once, so that nothing here touches or deletes the closed window again.
    window = nullptr;

    window = newWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->splitView()->sizes().value(0), 430);

    // A remembered window larger than the screen (another monitor, another scaling) is fitted.
    window->resize(screen.width() + 400, screen.height() + 300);
    // The window now reaches far beyond the right and bottom edges, with only its top left corner
    // about 100 pixels inside the screen.
    window->move(screen.right() - 100, screen.bottom() - 100);
    // Called directly because the window is deleted next and never goes through close().
    window->rememberWindowState();
    delete window;
    window = newWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " at "
        << window->frameGeometry().x() << "," << window->frameGeometry().y();
}

TEST_F(WindowGLFiles, TheCameraPanelOpensOnScreenAndEscapeClosesIt)
{
    // The window at the screen's right edge: the panel, which opens beside its button, stays on it.
    const QRect screen = window->screen()->availableGeometry();
    // About half of the window hangs over the right edge, which leaves little or no room for a
    // panel placed beside its button.
    window->move(screen.right() - window->width() / 2, screen.top());
    QTest::qWait(50);
    window->showCamera(true);
    QMCameraPanel* panel = window->cameraPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(screen.contains(panel->frameGeometry()));
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(window->cameraPanel()->isVisible());
}

TEST_F(WindowGLFiles, EditsGoToTheAutosaveWhichSavingRemoves)
{
    ASSERT_TRUE(window->saveDocumentAs(path("show.quillmere")));
    QFile saved(path("show.quillmere"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes as saved, to show later that an autosave leaves this file alone.
    const QByteArray onDisk = saved.readAll();
    saved.close();
    QMAutosave* autosave = window->autosave();
    ASSERT_NE(autosave, nullptr);

    // Right after a save there are no edits, so this call must not create an entry.
    window->autosaveNow();
    EXPECT_FALSE(autosave->exists()) << "nothing unsaved";
    addAnimation(300);
    window->autosaveNow();
    ASSERT_TRUE(autosave->exists());
    const std::vector<QMAutosave::Entry> none = QMAutosave::entriesToRecover();
    EXPECT_TRUE(none.empty()) << "the running program's own entry is not offered";
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), onDisk) << "the user's file waits for Save";
    saved.close();

    ASSERT_TRUE(window->saveDocument());
    EXPECT_FALSE(autosave->exists());
    addAnimation(500);
    window->autosaveNow();
    EXPECT_TRUE(autosave->exists());
    // Read while the window lives, because the check comes after the window and its autosave are
    // gone.
    const QString entry = autosave->projectPath();
    // The edit made just above is still unsaved, yet an orderly end has to remove the entry all
    // the same.
    delete window; // closed without a crash: nothing is left to recover
    window = nullptr;
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(WindowGLFiles, TheWebFormatSavesMp4AndTheClosingMessageShowsTheFolderOrPlays)
{
    ASSERT_TRUE(window->saveDocumentAs(path("Holiday.quillmere")));
    window->document()->setMovieExportSize(QSizeF(160, 120));
    std::vector<QUrl> opened;
    // Stands in for the desktop: it records the address, opens nothing, and reports success.
    window->setExportOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QString proposed;
    const QString typed = path("web version.mov"); // typed with the other ending
    window->setExportDialogueHook([&](QMExportFileDialog& panel) {
        proposed = QFileInfo(panel.selectedFiles().value(0)).fileName();
        QComboBox* format = panel.accessory()->formatMenu();
        format->setCurrentIndex(format->findData(QMWebFormatTag));
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit format->activated(format->currentIndex()); // as a choice with the mouse ends
        QTimer::singleShot(0, &panel, [&panel, typed] {
            panel.selectFile(typed);
            static_cast<QDialog&>(panel).accept(); // QFileDialog hides it
        });
    });
    // The answer is an index into the alert's buttons: 0 is OK, 1 Show in Folder and 2 Play.
    alerts.scriptAnswers({ 1 }); // Show in Folder
    window->exportMovie();
    EXPECT_EQ(proposed, QStringLiteral("Holiday.mov")) << "the project's name with the format's ending";
    const QString movie = path("web version.mp4");
    ASSERT_TRUE(QFileInfo::exists(movie)) << "the web format is an .mp4 file";
    // The typed .mov has to be replaced by .mp4, and no file may be left under the typed name.
    EXPECT_FALSE(QFileInfo::exists(typed));
    // A file's ending proves nothing about its contents, so the container is probed too.
    EXPECT_NE(movietest::probeMovie(movie).formatName.find("mp4"), std::string::npos);

    ASSERT_EQ(alerts.alerts().size(), 1u);
    const Alert& finished = alerts.alerts()[0];
    EXPECT_EQ(finished.title, QStringLiteral("Export Finished"));
    EXPECT_TRUE(finished.message.contains(QStringLiteral("“web version.mp4”")))
        << finished.message.toStdString();
    EXPECT_EQ(finished.buttons, (QStringList { "OK", "Show in Folder", "Play" }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.path())) << "the folder, in the desktop's file manager";

    // The next export starts from this one: the web format, named after the project.
    EXPECT_EQ(settings.settings().integerForKey(QStringLiteral("ExportFormatType")), QMWebFormatTag);
    // No valid menu value, so the check below also fails if the hook never runs.
    int format = -1;
    window->setExportDialogueHook([&](QMExportFileDialog& panel) {
        proposed = QFileInfo(panel.selectedFiles().value(0)).fileName();
        format = panel.accessory()->formatMenu()->currentData().toInt();
        QTimer::singleShot(0, &panel, [&panel, this] {
            panel.selectFile(path("again")); // typed without an ending
            static_cast<QDialog&>(panel).accept(); // QFileDialog hides it
        });
    });
    // Clears the first export's alert before the next answer is set.
    alerts.clear();
    alerts.scriptAnswers({ 2 }); // Play
    opened.clear();
    window->exportMovie();
    EXPECT_EQ(format, QMWebFormatTag);
    EXPECT_EQ(proposed, QStringLiteral("Holiday.mp4"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).fileName(), QStringLiteral("again.mp4"))
        << "the movie plays";
}

} // namespace
