// The document window's commands under a real X server (skipped on "offscreen"): the Edit menu
// is the timeline's and names the step undo takes, the timeline's keys, the track menu's albums,
// Send Project through its panel to a stand-in mail program, playback frames as the frame
// producer makes them, composition resets and a new photo size.
#include "WindowSessionHandle.h"
#include "document/QMDemoProject.h"
#include "document/QMFrameProducer.h"
#include "document/QMSceneStateJson.h"
#include "document/QMSession.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "foundation/UndoManager.h"
#include "rendering/QMBorder.h"
#include "rendering/QMStderrProgressPanel.h"
#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "support/StandInMailProgram.h"
#include "timeline/QMTimeLineController.h"
#include "ui/scene/QMOpenGLViewWidget.h"
#include "ui/timeline/QMLeftTimeLineViewWidget.h"
#include "ui/timeline/QMTimeLineEditActions.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMDocumentWindow.h"
#include "ui/window/QMSendToWebPageDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The session's document, as the program hands it to its windows.
class WindowGLCommands : public ::testing::Test {
protected:
    // The window comes before the document, because the document's options point at the window's
    // 3D view. A skip or a failed assertion here leaves the rest undone; the test body then does
    // not run, but TearDown still does.
    void SetUp() override
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        session = std::make_unique<QMSession>(alerts, &progress);
        if (!session->setUpGraphics())
            GTEST_SKIP() << "no OpenGL";
        QMWindowHooks hooks;
        // One album, "Summer", which is the whole list the track menu test expects to find.
        hooks.albumNames = [] { return QStringList { QStringLiteral("Summer") }; };
        // The hook reads the fixture's flag on each call instead of copying it, so a test can flip
        // the flag and have the window see the change at its next validation.
        hooks.compositionsAvailable = [this] { return compositionsAvailable; };
        hooks.updateQuartzComposers = [this] { ++compositionUpdates; };
        window = new QMDocumentWindow(alerts, progress, hooks);
        QMSessionDocument::Options options;
        options.view = &window->openGLView();
        window->setDocument(std::make_unique<SessionHandle>(session->newDocument(options)), QString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QMDemoProject::build(*window->document()));
        // Building the demo project must not count as something to undo: the open group is closed
        // first, then the history is emptied. The Edit menu test relies on this when it expects
        // Undo to be disabled at the start.
        UndoManager& undo = window->document()->undoManager();
        undo.closeEventGroup();
        undo.removeAllActions();
    }
    void TearDown() override
    {
        // The window goes before the session that made its document. After a skip both pointers
        // are still null, and deleting or resetting them does nothing.
        delete window;
        session.reset();
    }
    QMTimeLineController& timeline() { return *window->timeLineController(); }
    QMOpenGLView& view() { return window->openGLView(); }

    QAction* editAction(const QString& objectName) const
    {
        // The search goes by object name, since the texts of Undo and Redo change with the step
        // they name. Sub-menus are not searched, and a missing name gives null, so callers assert
        // before they use the result.
        for (QAction* action : window->editMenu()->actions())
            if (action->objectName() == objectName)
                return action;
        return nullptr;
    }
    // The menu as it shows: every action brought up to date first.
    void openEditMenu() const { emit window->editMenu()->aboutToShow(); }

    // Adds an animation of the class on the gallery's arrangement layer, one undo step.
    QMAnimationGroup* addAnimation(const QString& className, double x, double width)
    {
        // The item covers x to x + width on the timeline: 400 and 50 place it from 400 to 450.
        // Track, layer and behavior are set before the timeline takes the item, so it arrives
        // complete.
        auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 0, width, 31));
        item->setTrack(0);
        item->setLayer(2);
        item->setBehavior(window->document()->newBehaviorOfClassName(className));
        QMAnimationGroup* added = timeline().addAnimation(item);
        // Closing the group ends the undo step here, so that whatever the test does next becomes a
        // step of its own.
        window->document()->undoManager().closeEventGroup();
        return added;
    }

    // Members are destroyed in reverse order of declaration, so the alerts and the progress panel
    // handed to the session and the window must stay above them.
    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    QMStderrProgressPanel progress;
    std::unique_ptr<QMSession> session;
    // Owned by the fixture and deleted in TearDown; null until SetUp has passed its skips.
    QMDocumentWindow* window = nullptr;
    bool compositionsAvailable = false;
    // Counts the calls of the updateQuartzComposers hook.
    int compositionUpdates = 0;
};

TEST_F(WindowGLCommands, TheEditMenuIsTheTimelinesAndNamesTheStepUndoTakes)
{
    // One Undo in the whole menu bar: the window keeps no commands of its own besides them.
    int undoShortcuts = 0;
    // The search for menus is recursive, so sub-menus are counted as well. An action placed in two
    // menus would count twice and fail the check below.
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            undoShortcuts += action->shortcut() == QKeySequence(QKeySequence::Undo) ? 1 : 0;
    EXPECT_EQ(undoShortcuts, 1);
    ASSERT_NE(window->editActions(), nullptr);
    for (QAction* action : window->editActions()->actions()) {
        // The list may hold null entries, which have no action to look for in the menu.
        if (action) {
            EXPECT_TRUE(window->editMenu()->actions().contains(action)) << action->text().toStdString();
        }
    }

    QAction* undo = editAction(QStringLiteral("undo"));
    QAction* redo = editAction(QStringLiteral("redo"));
    ASSERT_TRUE(undo && redo);
    // Texts and enabled states are read after the menu has been told it is about to show, here and
    // after each step below; without that they could still describe the step before.
    openEditMenu();
    EXPECT_FALSE(undo->isEnabled());

    QMAnimationGroup* added = addAnimation(QStringLiteral("QMBehaviorLineup"), 400, 50);
    ASSERT_NE(added, nullptr);
    // The title is copied now, because the item is taken out of the timeline below while its name
    // is still needed for the checks.
    const QString title = added->behavior()->title();
    openEditMenu();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Add Animation %1").arg(title));

    // Ctrl+Z in the window takes the step back.
    const std::size_t before = timeline().items().size();
    // Shortcuts reach their actions in the active window, so the key press has to wait for
    // activation. The count taken above includes the new item: undo gives one less, redo the same
    // count again, and Delete one less once more.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(timeline().items().size(), before - 1);
    openEditMenu();
    EXPECT_EQ(redo->text(), QStringLiteral("Redo Add Animation %1").arg(title));
    redo->trigger();
    EXPECT_EQ(timeline().items().size(), before);

    // Delete is the timeline's key: the selected item goes, and undo names it.
    timeline().selectItem(timeline().items().back().get());
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(timeline().items().size(), before - 1);
    openEditMenu();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Delete Animation %1").arg(title));
    EXPECT_FALSE(editAction(QStringLiteral("cut"))->isEnabled()) << "nothing selected";
}

TEST_F(WindowGLCommands, TheTimelinesKeysWorkAnywhereInTheWindow)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int playhead; // after the key, from 100
    };
    const Case cases[] = { { Qt::Key_Right, Qt::NoModifier, 101 }, { Qt::Key_Left, Qt::NoModifier, 99 },
        { Qt::Key_Right, Qt::AltModifier, 125 }, { Qt::Key_Left, Qt::AltModifier, 75 } };
    for (const Case& c : cases) {
        // Each case starts from 100 again, so one key's step does not add to the next: Right gives
        // 101, Left 99, and with Alt they give 125 and 75.
        timeline().setPlayhead(100);
        QTest::keyClick(window, c.key, c.modifiers);
        EXPECT_EQ(timeline().playhead(), c.playhead) << c.key << " " << int(c.modifiers);
    }
    // Space is a toggle: the first press starts playback and the second stops it, so the test does
    // not end while playing.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(window->isPlaying());
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(window->isPlaying());
}

TEST_F(WindowGLCommands, TheTrackMenuOffersTheAlbumsOfThePhotoLibrary)
{
    double y = 0, height = 0;
    // The track's vertical place is asked of the timeline rather than assumed, and the menu is
    // built for a point halfway down it, at y + height / 2, clear of the track's edges.
    ASSERT_TRUE(timeline().leftTimeLineView()->convertTrack(0, 0, y, height));
    std::unique_ptr<QMenu> menu(
        window->timeLinePane()->leftTimeLineView()->buildContextMenu(QPointF(10, y + height / 2)));
    ASSERT_NE(menu, nullptr);
    QMenu* albums = nullptr;
    // The action must have a sub-menu as well as the right text; a plain command with that name
    // would leave the pointer null and fail the assertion.
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == QStringLiteral("Set Media to Album"))
            albums = action->menu();
    ASSERT_NE(albums, nullptr);
    QStringList names;
    for (QAction* action : albums->actions())
        names << action->text();
    EXPECT_EQ(names, QStringList { QStringLiteral("Summer") });
}

TEST_F(WindowGLCommands, CopyingThe3DViewPutsItsPictureOnTheClipboard)
{
    QAction* copy = editAction(QStringLiteral("copy3DViewWithBackground"));
    ASSERT_NE(copy, nullptr);
    openEditMenu();
    ASSERT_TRUE(copy->isEnabled());
    // The clipboard is emptied first, so a picture left there earlier cannot pass for the one
    // copied now.
    QApplication::clipboard()->clear();
    copy->trigger();
    const QImage image = QApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    // The picture is measured in device pixels: a 400 by 300 widget on a screen with ratio 2 gives
    // 800 by 600.
    EXPECT_EQ(image.size(), window->openGLViewWidget()->size() * window->devicePixelRatio());
}

class WindowGLSend : public WindowGLCommands {
protected:
    void SetUp() override
    {
        WindowGLCommands::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked about
        // here before the mail program is installed for a window that does not exist.
        if (IsSkipped())
            return;
        ASSERT_TRUE(mail.install());
        ASSERT_TRUE(files.isValid());
        path = files.filePath(QStringLiteral("Autumn.quillmere"));
    }

    // What the user does once the panel shows.
    void whenThePanelShows(std::function<void(QMSendToWebPageDialog&)> answer)
    {
        panelShown = false;
        // Call this before triggering the command. The modal panel keeps the trigger from
        // returning, so the answer is queued as a zero timer that fires inside the panel's own
        // event loop. If no such panel is active by then, panelShown stays false and nothing is
        // pressed. The answer is captured by copy because it runs after this method has returned.
        QTimer::singleShot(0, window, [this, answer] {
            auto* panel = qobject_cast<QMSendToWebPageDialog*>(QApplication::activeModalWidget());
            if (!panel)
                return;
            panelShown = true;
            answer(*panel);
        });
    }
    static std::function<void(QMSendToWebPageDialog&)> typeAndPress(
        const QString& name, const QString& address, const QString& description, bool send)
    {
        // The texts are captured by value, since the function runs later from the timer. Name and
        // address are cleared before typing because the panel opens with the last recipient filled
        // in; the description opens empty. The click closes the panel and lets the waiting trigger
        // return.
        return [=](QMSendToWebPageDialog& panel) {
            panel.recipientNameField()->clear();
            QTest::keyClicks(panel.recipientNameField(), name);
            panel.recipientAddressField()->clear();
            QTest::keyClicks(panel.recipientAddressField(), address);
            QTest::keyClicks(panel.descriptionField(), description);
            QTest::mouseClick(send ? panel.sendButton() : panel.cancelButton(), Qt::LeftButton);
        };
    }
    QStringList message(const QString& to, const QString& description) const
    {
        // The full argument list, in order, that the mail program should receive. The attached
        // path stands at index 6 and the recipient at index 7, the last place.
        return { QStringLiteral("--utf8"), QStringLiteral("--subject"),
            QStringLiteral("Publish My Quillmere Project"), QStringLiteral("--body"),
            QMDocument::webPageMailBody(description), QStringLiteral("--attach"), path, to };
    }

    StandInMailProgram mail;
    QTemporaryDir files;
    QString path;
    bool panelShown = false;
};

TEST_F(WindowGLSend, TheSavedProjectIsMailedWithWhatThePanelSaysAndCancelSendsNothing)
{
    // The action's state is refreshed by validating the menus, so this is repeated after saving;
    // the enabled state read before would be out of date.
    window->validateMenuItems();
    EXPECT_FALSE(window->sendProjectAction()->isEnabled()) << "not saved yet";
    ASSERT_TRUE(window->saveDocumentAs(path));
    window->validateMenuItems();
    ASSERT_TRUE(window->sendProjectAction()->isEnabled());

    struct Case {
        QString name, address, description;
        bool send;
        QString to; // the recipient xdg-email gets; empty: it does not run
    };
    // The second case leaves the name empty and expects "Quillmere" in its place. The third
    // presses Cancel, so its empty recipient means no mail. It has to come last, because the check
    // after the loop shows that a cancelled recipient does not replace the one sent to before.
    const Case cases[] = {
        { QStringLiteral("Quillmere Gallery"), QStringLiteral("gallery@quillmere.example"),
            QStringLiteral("Ten photos open into a wall."), true,
            QStringLiteral("Quillmere Gallery <gallery@quillmere.example>") },
        { QString(), QStringLiteral("submit@quillmere.example"), QString(), true,
            QStringLiteral("Quillmere <submit@quillmere.example>") },
        { QStringLiteral("Someone"), QStringLiteral("else@quillmere.example"), QStringLiteral("never mind"),
            false, QString() },
    };
    for (const Case& c : cases) {
        // The earlier mail is forgotten before each case; otherwise the Cancel case would still
        // find the record of the second one.
        mail.forget();
        whenThePanelShows(typeAndPress(c.name, c.address, c.description, c.send));
        window->sendProjectAction()->trigger();
        EXPECT_TRUE(panelShown) << c.description.toStdString();
        if (c.to.isEmpty()) {
            EXPECT_FALSE(mail.recorded()) << "Cancel sends nothing";
            continue;
        }
        ASSERT_TRUE(mail.recorded()) << c.description.toStdString();
        EXPECT_EQ(*mail.recorded(), message(c.to, c.description));
        // The recipient stays for the next time.
        EXPECT_EQ(
            Settings::standardSettings().stringForKey(QMDocument::projectSubmissionAddressKey), c.address);
    }
    // A project that is saved and unchanged is sent without a question, unlike the edited one in
    // the next test.
    EXPECT_TRUE(alerts.alerts().empty());

    // The panel opens with the recipient last sent to and an empty description.
    whenThePanelShows([](QMSendToWebPageDialog& panel) {
        EXPECT_EQ(panel.recipientNameField()->text(), QStringLiteral("Quillmere"));
        EXPECT_EQ(panel.recipientAddressField()->text(), QStringLiteral("submit@quillmere.example"));
        EXPECT_TRUE(panel.descriptionField()->toPlainText().isEmpty());
        EXPECT_TRUE(panel.subjectField()->isReadOnly());
        // The panel has to be closed here too, or the trigger below would never return.
        QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    });
    window->sendProjectAction()->trigger();
    EXPECT_TRUE(panelShown);
}

TEST_F(WindowGLSend, AnEditedProjectIsSavedFirstOrNothingHappens)
{
    ASSERT_TRUE(window->saveDocumentAs(path));
    ASSERT_NE(addAnimation(QStringLiteral("QMBehaviorLineup"), 400, 50), nullptr);
    ASSERT_TRUE(window->document()->isDocumentEdited());
    ASSERT_TRUE(window->isWindowModified());

    // Answers are button indexes in the order checked below: 0 is Save, 1 is Cancel.
    alerts.scriptAnswers({ 1 }); // Cancel
    whenThePanelShows(typeAndPress({}, QStringLiteral("a@quillmere.example"), {}, true));
    window->sendProjectAction()->trigger();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, QStringLiteral("Send Project to Quillmere Web Page"));
    EXPECT_EQ(
        alerts.lastAlert()->buttons, (QStringList { QStringLiteral("Save"), QStringLiteral("Cancel") }));
    // No panel opened, so the queued timer may still be waiting. It is run off now, finds no panel
    // and leaves panelShown false; left alone, it could fire during the second half and answer
    // that panel with the wrong texts.
    QCoreApplication::processEvents();
    EXPECT_FALSE(panelShown);
    EXPECT_FALSE(mail.recorded());
    EXPECT_TRUE(window->isWindowModified());

    alerts.scriptAnswers({ 0 }); // Save
    whenThePanelShows(typeAndPress({}, QStringLiteral("a@quillmere.example"), QStringLiteral("saved"), true));
    window->sendProjectAction()->trigger();
    EXPECT_TRUE(panelShown);
    EXPECT_FALSE(window->isWindowModified()) << "saved through the window";
    ASSERT_TRUE(mail.recorded());
    // Index 6 is the path after "--attach" in the list that message() builds.
    EXPECT_EQ(mail.recorded()->value(6), path);
}

TEST_F(WindowGLCommands, PlaybackDrawsTheFramesTheProducerMakes)
{
    ASSERT_NE(window->frameProducer(), nullptr);
    EXPECT_EQ(window->openGLViewWidget()->frameProducer(), window->frameProducer());
    // Without the camera and light tracks, a frame does not depend on the frames before it.
    QMLeftTimeLineView& tracks = *timeline().leftTimeLineView();
    tracks.setTrackVisible(false, 1);
    tracks.setTrackVisible(false, 2);
    // These extras of the window's view are switched off so that the screen shows the scene alone,
    // comparable pixel by pixel with the producer's picture.
    view().setDrawCoordSystem(false);
    view().setDrawAspectRatioIndicators(false);
    view().setAdditionalDisplaySource(nullptr);
    const QSize size(320, 240);
    window->openGLViewWidget()->setFixedSize(size);
    QTest::qWait(50);

    window->play();
    // QTRY_* would return from the test unseen by GoogleTest when the wait runs out.
    ASSERT_TRUE(QTest::qWaitFor([this] { return timeline().playhead() >= 45; }, 20000));
    // The same call that started playback stops it. The playhead may have passed 45 by then, so
    // the frame number is read after the stop and the producer is asked for that very frame.
    window->play();
    ASSERT_FALSE(window->isPlaying());
    const int frame = timeline().playhead();
    const QImage played = window->openGLViewWidget()->grabFramebuffer();
    ASSERT_EQ(played.size(), size);

    QImage produced;
    {
        QMFrameProducer producer(timeline());
        // The producer starts from the view's camera; from another one the two pictures could not
        // be expected to match.
        producer.setStartCamera(view().camera());
        ASSERT_TRUE(producer.setSize(size));
        ASSERT_TRUE(producer.produceImage(frame, produced));
    }
    EXPECT_EQ(timeline().playhead(), frame);
    int lit = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = produced.pixel(x, y);
            // Colours must match exactly, but alpha is left out: qRgb makes both sides opaque. The
            // assertion ends the test at the first differing pixel instead of reporting thousands.
            ASSERT_EQ(qRgb(qRed(played.pixel(x, y)), qGreen(played.pixel(x, y)), qBlue(played.pixel(x, y))),
                qRgb(qRed(p), qGreen(p), qBlue(p)))
                << x << "," << y << " at frame " << frame;
            // Two equally black pictures would pass the comparison, so bright pixels are counted
            // too. The three channels must add up to more than 60: (20, 20, 20) does not count,
            // (21, 20, 20) does.
            lit += qRed(p) + qGreen(p) + qBlue(p) > 60 ? 1 : 0;
        }
    EXPECT_GT(lit, 100) << "the pictures are in the frame";
}

TEST_F(WindowGLCommands, OnScreenAnotherFrameIsComputedAndThePlayheadsSceneComesBack)
{
    timeline().setPlayhead(100);
    const QByteArray atPlayhead = qmSceneStateJson(*window->document(), 25);
    {
        // Given the view, the producer works on the window's own scene, and the block sets its
        // lifetime: the playhead's scene must be back once the producer is destroyed, which the
        // checks after the block confirm.
        QMFrameProducer producer(timeline(), view());
        ASSERT_TRUE(producer.isOnScreen());
        EXPECT_FALSE(producer.setSize(QSize(64, 64))) << "the screen keeps its size";
        // Frame 100 is where the playhead stands, so the scene must stay the same; frame 30 must
        // change it, which proves that the restoring afterwards has something to restore.
        producer.prepareFrame(100);
        EXPECT_EQ(qmSceneStateJson(*window->document(), 25), atPlayhead) << "nothing to compute";
        producer.prepareFrame(30);
        EXPECT_NE(qmSceneStateJson(*window->document(), 25), atPlayhead);
    }
    EXPECT_EQ(timeline().playhead(), 100);
    EXPECT_EQ(qmSceneStateJson(*window->document(), 25), atPlayhead);
}

TEST_F(WindowGLCommands, ACompositionResetDrawsTheSceneAgainAtThePlayhead)
{
    timeline().setPlayhead(60);
    const QImage before = window->openGLViewWidget()->grabFramebuffer();
    // The count is read after the grab, so a frame drawn for the grab itself cannot be taken for
    // the redraw waited for below.
    const qint64 drawn = window->openGLViewWidget()->framesDrawn();
    // What the application's updateQuartzComposers posts around dropping the compositions.
    session->applicationCenter().post(QStringLiteral("QMResetAllTracksNotification"), this);
    session->applicationCenter().post(QStringLiteral("QMDisplayAtPlayheadNotification"), this);
    EXPECT_EQ(timeline().playhead(), 60);
    // A new frame has to be drawn before the pictures are compared; otherwise the old one could
    // still be there and match itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->openGLViewWidget()->framesDrawn() > drawn; }));
    EXPECT_EQ(window->openGLViewWidget()->grabFramebuffer(), before);
}

TEST_F(WindowGLCommands, TheMenusComeInTheirOrderNamedAndEveryCommandShowsItsName)
{
    // File, Edit, Control, Window and Help in this order, whatever menus stand between them.
    const QStringList expected { QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Control"),
        QStringLiteral("Window"), QStringLiteral("Help") };
    QStringList titles;
    for (QAction* entry : window->menuBar()->actions()) {
        ASSERT_NE(entry->menu(), nullptr) << entry->text().toStdString();
        const QString title = entry->text().remove(QLatin1Char('&'));
        EXPECT_EQ(entry->menu()->accessibleName(), title);
        // Other menus are left out of the list, but a second menu with one of the expected titles
        // would add an entry and fail the comparison.
        if (expected.contains(title))
            titles << title;
    }
    EXPECT_EQ(titles, expected);

    // Every command built with the bar, in its menus and their sub-menus, says its name in the
    // status bar; a menu built apart from the others would miss it.
    int commands = 0;
    // The lambda calls itself for sub-menus, which needs a named std::function captured by
    // reference.
    std::function<void(QMenu*)> check = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // An entry that opens a sub-menu counts as a command and must have its status tip as
            // well. The minimum at the end keeps the test from passing on nearly empty menus.
            ++commands;
            EXPECT_EQ(action->statusTip(), action->text().remove(QLatin1Char('&')))
                << menu->title().toStdString() << ": " << action->text().toStdString();
            if (action->menu())
                check(action->menu());
        }
    };
    for (QAction* entry : window->menuBar()->actions())
        check(entry->menu());
    EXPECT_GE(commands, 30);
}

TEST_F(WindowGLCommands, ReloadCompositionsIsOfferedWhileCompositionsAreAvailable)
{
    QAction* reload = nullptr;
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Reload Compositions"))
                reload = action;
    ASSERT_NE(reload, nullptr);
    // The order matters: the loop ends with compositions available, and a disabled action would
    // ignore the trigger that follows.
    for (const bool available : { false, true }) {
        compositionsAvailable = available;
        window->validateMenuItems();
        EXPECT_EQ(reload->isEnabled(), available);
    }
    reload->trigger();
    EXPECT_EQ(compositionUpdates, 1);
}

TEST_F(WindowGLCommands, ANewPhotoSizeDropsThePictureFrames)
{
    // Asking for a border puts it in the pool, so the check after the size change starts from a
    // pool that is not empty.
    ASSERT_NE(QMBorder::borderNamed(QStringLiteral("Classic White"), QSizeF(128, 128)), nullptr);
    ASSERT_GT(QMBorder::pooledBorderCount(), 0);
    ASSERT_TRUE(timeline().getTextureSizeFrom(256));
    EXPECT_EQ(QMBorder::pooledBorderCount(), 0);
    EXPECT_EQ(timeline().textureSize(), 256);
}

} // namespace
