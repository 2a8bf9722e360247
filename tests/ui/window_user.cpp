// The document window as a user and a screen reader meet it, under a real X server (skipped on
// "offscreen"): a new frame rate reaches every open window at once, the photo-size question
// counts the card's memory as the preferences do, a click on an item brings the inspector
// forward with its text laid out inside the pane, a stored split opens as stored, the camera
// panel hangs from its button, and the accessibility interface's toggles and names.
#include "WindowSessionHandle.h"
#include "document/QMDemoProject.h"
#include "document/QMDocument.h"
#include "document/QMSession.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMStderrProgressPanel.h"
#include "show/QMAnimationGroup.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "timeline/QMTimeLineController.h"
#include "ui/export/QMExportController.h"
#include "ui/inspector/QMInspectorPane.h"
#include "ui/preferences/QMPreferences.h"
#include "ui/preferences/QMPreferencesWindow.h"
#include "ui/scene/QMMemoryButton.h"
#include "ui/scene/QMOpenGLViewWidget.h"
#include "ui/timeline/QMLeftTimeLineViewWidget.h"
#include "ui/timeline/QMTimeLinePane.h"
#include "ui/timeline/QMTimeLineViewWidget.h"
#include "ui/window/QMCameraPanel.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMDocumentWindow.h"
#include "ui/window/QMSendToWebPageDialog.h"
#include "ui/window/QMSplitLimits.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives whole document windows with mouse clicks, keys, menu actions and accessibility calls,
// then reads the result back from the widgets and the timeline controller. The tests share one
// fixture, which makes a session with graphics, and openWindow, which builds a window, gives it a
// document from that session and waits until it is exposed. The window has to come first, because
// the document is made with a pointer to the window's own OpenGL view. Windows are kept as raw
// pointers and deleted in TearDown while the session that made their documents still exists. Tests
// that need items on the timeline build the demo project after opening.
class WindowGLUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform is tested before a session is made, so an offscreen run touches no
        // graphics. A skip leaves SetUp at once, but GoogleTest still calls TearDown, which must
        // therefore cope with an empty window list and a null session.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        session = std::make_unique<QMSession>(alerts, &progress);
        if (!session->setUpGraphics())
            GTEST_SKIP() << "no OpenGL";
    }
    void TearDown() override
    {
        // The windows go before the session: each one that was given a document holds it through a
        // handle, and that document came from the session. A window whose document failed to open
        // is in the list too.
        for (QMDocumentWindow* w : windows)
            delete w;
        session.reset();
    }

    // A window as the program opens one: a new document, or the project at path.
    QMDocumentWindow* openWindow(const QString& path = {}, QMWindowHooks hooks = {})
    {
        auto* window = new QMDocumentWindow(alerts, progress, std::move(hooks));
        // Listed before the document is opened, so that the early return below still leaves the
        // window for TearDown to delete.
        windows.push_back(window);
        QMSessionDocument::Options options;
        options.view = &window->openGLView();
        // The rate is read from the preferences at opening. A later change has to reach the window
        // by another way, which the first test checks.
        options.framesPerSecond = QMSession::framesPerSecondPreference();
        QString error;
        // Only openDocument is handed the error string. For a new document the failure message
        // below is empty.
        std::unique_ptr<QMSessionDocument> document
            = path.isEmpty() ? session->newDocument(options) : session->openDocument(path, options, error);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The null return tells the caller, whose own ASSERT then ends the test.
        EXPECT_TRUE(document) << error.toStdString();
        if (!document)
            return nullptr;
        window->setDocument(std::make_unique<SessionHandle>(std::move(document)), path);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
    static QMInspectorPane* inspector(QMDocumentWindow* window)
    {
        // The inspector is the tab at index 2. The cast gives null if that page is some other
        // widget.
        return qobject_cast<QMInspectorPane*>(window->tabView()->widget(2));
    }
    // Gives the first match in the controller's own item order, or null. The pointer is borrowed:
    // the item stays owned by the timeline's list.
    static QMAnimationGroup* firstItemOfType(QMDocumentWindow* window, int type)
    {
        for (const auto& item : window->timeLineController()->items())
            if (item->animationType() == type)
                return item.get();
        return nullptr;
    }

    // Waits for what the event loop brings (a window placed, a frame drawn) and says whether it came.
    template <class Predicate> static bool eventually(Predicate predicate)
    {
        // qWaitFor keeps processing events while it polls, and returns as soon as the predicate
        // holds or after 5000 ms. A false result is no test failure in itself; the caller has to
        // check it.
        return QTest::qWaitFor(predicate, 5000);
    }

    // Members are destroyed in reverse order, so the alerts and progress panel outlive the session
    // built on them, and the test settings outlive them all.
    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    QMStderrProgressPanel progress;
    std::unique_ptr<QMSession> session;
    std::vector<QMDocumentWindow*> windows;
};

TEST_F(WindowGLUser, ANewFrameRateTakesEffectAtOnceInEveryOpenWindow)
{
    QMDocumentWindow* first = openWindow();
    QMDocumentWindow* second = openWindow();
    ASSERT_TRUE(first && second);
    // Both windows must start at 25, or the later change to 30 would prove nothing.
    for (QMDocumentWindow* w : { first, second })
        ASSERT_EQ(w->timeLineController()->framesPerSecond(), 25);

    // Chosen in the preferences window, as a user does.
    QMPreferences preferences(
        settings.settings(), NotificationCenter::defaultCenter(), { 2048, 64 << 20 }, true);
    // The panel works on the fixture's settings and the default notification centre. The windows
    // are never told of the change directly by the test.
    QMPreferencesWindow panel(preferences);
    panel.showPreferences();
    QComboBox* rate = nullptr;
    for (QComboBox* box : panel.findChildren<QComboBox*>())
        if (box->accessibleName() == QLatin1String("Frames per second"))
            rate = box;
    ASSERT_NE(rate, nullptr);
    // Index 1 is the 30 frames entry, as the stored value confirms on the next line. Index 0,
    // chosen further down, brings back 25.
    rate->setCurrentIndex(1);
    ASSERT_EQ(settings.settings().integerForKey("FramesPerSecond"), 30);

    for (QMDocumentWindow* w : { first, second }) {
        QMTimeLineController& timeline = *w->timeLineController();
        EXPECT_EQ(timeline.framesPerSecond(), 30);
        EXPECT_EQ(timeline.scaleView().framesPerSecond(), 30) << "the ruler counts seconds of 30 frames";
        // Alt with an arrow key moves the playhead by one second, so the step shows which rate the
        // window uses: 100 + 30 = 130, and back to 100.
        timeline.setPlayhead(100);
        QTest::keyClick(w, Qt::Key_Right, Qt::AltModifier);
        EXPECT_EQ(timeline.playhead(), 130);
        QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(timeline.playhead(), 100);
    }

    // And back: both follow again.
    rate->setCurrentIndex(0);
    for (QMDocumentWindow* w : { first, second }) {
        // The playhead is set to 100 again so that the step can be read off: at 25 frames a second
        // it lands on 125, where a window still at 30 would give 130.
        w->timeLineController()->setPlayhead(100);
        QTest::keyClick(w, Qt::Key_Right, Qt::AltModifier);
        EXPECT_EQ(w->timeLineController()->playhead(), 125);
    }
}

TEST_F(WindowGLUser, ThePhotoSizeQuestionCountsTheCardsMemoryAsThePreferencesDo)
{
    // A reference, not a copy: the value written below is meant to be seen by the window's
    // question as well as by the preferences built from the same card.
    QMOpenGLExtensions& card = qmOpenGLGlobals().QM_OPENGL_EXTENSIONS;
    const QMOpenGLExtensions saved = card;
    // 2047 << 20 is 2146435072, just under the largest signed 32-bit value, 2147483647. One
    // megabyte more would no longer fit. Both texts are expected to show it as 2047 MB.
    card.textureMemory = 2047 << 20; // a card that reports its memory, whatever this machine's does
    QMDocumentWindow* window = openWindow();
    ASSERT_NE(window, nullptr);

    QMPreferences preferences(settings.settings(), NotificationCenter::defaultCenter(),
        QMPreferences::Card::fromCapabilities(card), true);
    preferences.showPreferences();
    // The optional "of" lets one pattern read both the preferences' wording and the alert's. The
    // figure is the first captured group.
    const QRegularExpression free(QStringLiteral("(\\d+)MB (of )?free texture memory"));
    const QRegularExpressionMatch shown = free.match(preferences.videoCardInfo());
    ASSERT_TRUE(shown.hasMatch()) << preferences.videoCardInfo().toStdString();
    EXPECT_EQ(shown.captured(1), "2047");

    alerts.scriptAnswers({ 1 }); // Cancel
    // The scripted answer cancels the question, so the size change is refused and the call returns
    // false. Exactly one alert must have been recorded by then.
    EXPECT_FALSE(window->timeLineController()->getTextureSizeFrom(1024));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    const Alert& asked = alerts.alerts().front();
    EXPECT_EQ(asked.title, "Change Photo Size");
    const QRegularExpressionMatch told = free.match(asked.message);
    ASSERT_TRUE(told.hasMatch()) << asked.message.toStdString();
    EXPECT_EQ(told.captured(1), shown.captured(1));

    // The question starts at the size the preferences name.
    settings.settings().setInteger(2048, "WarningTextureSize");
    // With the warning size at 2048, a request for 1024 lies below it and is granted unasked. The
    // alert count staying at 1 is the proof that no second question came.
    EXPECT_TRUE(window->timeLineController()->getTextureSizeFrom(1024));
    EXPECT_EQ(alerts.alerts().size(), 1u);
    card = saved;
}

TEST_F(WindowGLUser, AClickOnAnItemBringsTheInspectorForward)
{
    QMDocumentWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QMDemoProject::build(*window->document()));
    QMAnimationGroup* item = firstItemOfType(window, 201);
    ASSERT_NE(item, nullptr);
    QMTimeLineViewWidget* view = window->timeLinePane()->timeLineView();

    // A click on a bare row selects no item: the tab the user chose stays.
    window->showMediaTab();
    // A negative x means nothing found yet. The scan goes 8 pixels down and 16 across at a time,
    // and both loops stop at the first point where the controller reports no item.
    QPoint empty(-1, -1);
    for (int y = 2; y < view->height() && empty.x() < 0; y += 8)
        for (int x = 2; x < view->width() && empty.x() < 0; x += 16)
            if (!window->timeLineController()->itemAtPoint(QPointF(x, y)))
                empty = QPoint(x, y);
    ASSERT_GE(empty.x(), 0) << "the demo leaves no bare row";
    QTest::mouseClick(view, Qt::LeftButton, {}, empty);
    // The media tab is index 0. This check comes before the click on an item, while the inspector
    // has not yet been brought forward.
    EXPECT_EQ(window->tabView()->currentIndex(), 0);

    // The item's frame is used as view coordinates directly, the same space in which itemAtPoint
    // was asked above.
    QTest::mouseClick(view, Qt::LeftButton, {}, item->frame().center().toPoint());
    EXPECT_EQ(window->timeLineController()->selectedItem(), item);
    EXPECT_EQ(window->tabView()->currentIndex(), 2);
    EXPECT_EQ(inspector(window)->titleLabel()->text(), item->behavior()->title());
}

TEST_F(WindowGLUser, TrackTextIsLaidOutInsideTheInspectorFirstShownNarrow)
{
    QMDocumentWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    QSplitter* upper = nullptr;
    // Climbs from the tab view through its parents to the nearest splitter, so the test does not
    // depend on how many widgets lie between them.
    for (QWidget* w = window->tabView()->parentWidget(); w && !upper; w = w->parentWidget())
        upper = qobject_cast<QSplitter*>(w);
    ASSERT_NE(upper, nullptr);
    QMInspectorPane* pane = inspector(window);
    QLabel* info = pane->trackInfoLabel();
    auto* scroll = pane->findChild<QScrollArea*>();
    ASSERT_TRUE(info && scroll);

    // The narrow width comes first, so the text is first laid out at 170. The pass at 320 then
    // checks that the same label is laid out afresh when the pane widens.
    for (const int tabWidth : { 170, 320 }) {
        // The tab pane gets the width under test, the middle pane the rest and the third pane
        // nothing.
        upper->setSizes({ tabWidth, upper->width() - tabWidth, 0 });
        window->timeLineController()->selectRow(0, 1);
        window->timeLineController()->updateInspector();
        window->showInspectorTab();
        // Layout changes are carried out through posted events, so they are processed before
        // anything is measured.
        QApplication::processEvents();
        ASSERT_TRUE(info->isVisible());
        // The label's rectangle is mapped into the scroll area's viewport, because a label can fit
        // its parent and still stick out of the part the user sees.
        const QRect onViewport(info->mapTo(scroll->viewport(), QPoint(0, 0)), info->size());
        EXPECT_GE(onViewport.left(), 0) << tabWidth;
        EXPECT_LE(onViewport.right(), scroll->viewport()->width()) << tabWidth;
        // Every line of the text fits the label as laid out.
        const QRect needed = info->fontMetrics().boundingRect(
            QRect(0, 0, info->contentsRect().width(), 10000), int(Qt::TextWordWrap), info->text());
        // The height of 10000 used for measuring is mere room, so the width alone decides the
        // wrapping. Word wrap does not split a word, so a single word wider than the label would
        // make the needed width too large here.
        EXPECT_LE(needed.width(), info->contentsRect().width()) << tabWidth;
        EXPECT_LE(needed.height(), info->contentsRect().height()) << tabWidth;
    }
}

TEST_F(WindowGLUser, TheStoredSplitOpensAsStoredWithinItsLimits)
{
    QTemporaryDir dir;
    struct Case {
        double topHeight;
        int opens; // the upper pane's height in a 1024 × 768 window
    };
    // Below the minimum the pane keeps 397; one that leaves the timeline too little is not taken.
    const Case cases[] = { { 420, 420 }, { 560, 560 }, { 300, 397 }, { 700, 500 } };
    // In a 768 high window the bottom limit is 768 − 163 = 605. So 420 and 560 are kept and 300 is
    // raised to 397, while 700 is over the limit and the pane opens at 500, not at 605.
    for (const Case& c : cases) {
        // This first window serves to produce a project file: its encoded document gets the two
        // stored values under test, is written out and is then opened in a second window.
        QMDocumentWindow* made = openWindow();
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(QMDemoProject::build(*made->document()));
        Dictionary file = made->document()->encodedDictionary();
        file.insert(QStringLiteral("TopHeight"), c.topHeight);
        // The frame is stored as well, because the bottom limit depends on the window's height.
        // The check for 768 below confirms that it was applied.
        file.insert(QStringLiteral("WindowFrame"), QStringLiteral("{{40, 40}, {1024, 768}}"));
        const QString path = dir.filePath(QStringLiteral("split-%1.quillmere").arg(c.topHeight));
        ASSERT_TRUE(PropertyList::writeFile(path, file));

        QMDocumentWindow* window = openWindow(path);
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(window->height(), 768);
        // value(0) gives 0 for an empty list, so a missing pane shows up as a failed comparison
        // and not as an out-of-range access.
        EXPECT_EQ(window->splitView()->sizes().value(0), c.opens) << "TopHeight " << c.topHeight;
    }
}

TEST_F(WindowGLUser, TheCameraPanelHangsFromItsButtonsCentre)
{
    QMDocumentWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    QToolButton* button = nullptr;
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->accessibleName() == QLatin1String("Camera"))
            button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QMCameraPanel* panel = window->cameraPanel();
    ASSERT_TRUE(panel->isVisible());
    // The middle of the button's lower edge in screen coordinates. For a button 60 wide at x 700
    // that is 700 + 30 = 730, the sum the panel model's own test uses.
    const QPoint centreBelow = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
    // The window's position may arrive some events later. The result is not checked here, because
    // the comparison that follows reports both points if the wait ran out.
    eventually([&] { return panel->frameGeometry().topLeft() == centreBelow; });
    EXPECT_EQ(panel->frameGeometry().topLeft(), centreBelow);

    // Closed and opened again, it stays where it was.
    panel->move(panel->pos() + QPoint(30, 20));
    const QPoint moved = panel->pos();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), moved);
}

TEST_F(WindowGLUser, AccessibleTogglesOpenTheirPanelsAndChangingTextIsReadAsShown)
{
    QMDocumentWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QMDemoProject::build(*window->document()));
    auto buttonNamed = [window](const QString& name) -> QToolButton* {
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->accessibleName() == name)
                return b;
        return nullptr;
    };
    // The lambda returns nothing because ASSERT needs a void function. A failed ASSERT in it
    // leaves the lambda, not the test around it.
    auto toggle = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a && a->actionInterface());
        ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // The press goes through the accessibility action, the way a screen reader does it, so the
        // checks below show that this route works the panels as well as the mouse does.
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };

    QToolButton* camera = buttonNamed(QStringLiteral("Camera"));
    QToolButton* workspace = buttonNamed(QStringLiteral("Workspace"));
    ASSERT_TRUE(camera && workspace);
    toggle(camera);
    EXPECT_TRUE(camera->isChecked());
    EXPECT_TRUE(window->cameraPanel()->isVisible());
    toggle(camera);
    EXPECT_FALSE(window->cameraPanel()->isVisible());
    toggle(workspace);
    EXPECT_TRUE(window->isDrawerOpen());
    // The drawer counts as open at once, but its view may become visible later, so that part is
    // waited for.
    EXPECT_TRUE(eventually([&] { return window->topOpenGLView()->isVisible(); }));
    toggle(workspace);
    EXPECT_FALSE(window->isDrawerOpen());
    // Closing the panel itself puts its switch off without reopening it.
    toggle(camera);
    window->cameraPanel()->close();
    EXPECT_FALSE(camera->isChecked());
    EXPECT_FALSE(window->cameraPanel()->isVisible());

    // The memory button reads its figure.
    auto* memory = window->findChild<QMMemoryButton*>();
    ASSERT_NE(memory, nullptr);
    // Asks for a frame, since the button's figure is filled in as a result of drawing. Until then
    // its text may be empty, and an empty text would make the contains check below pass for
    // nothing.
    window->openGLView().setNeedsDisplay(true);
    ASSERT_TRUE(eventually([&] { return !memory->text().isEmpty(); }));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(memory);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->text(QAccessible::Name).contains(memory->text()))
        << a->text(QAccessible::Name).toStdString() << " / " << memory->text().toStdString();
    EXPECT_TRUE(a->text(QAccessible::Name).startsWith(QStringLiteral("Graphics memory")));

    // The inspector's title and track lines read what they show.
    window->timeLineController()->selectRow(0, 1);
    window->timeLineController()->updateInspector();
    QMInspectorPane* pane = inspector(window);
    for (QLabel* label : { pane->titleLabel(), pane->trackInfoLabel() }) {
        QAccessibleInterface* l = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(l, nullptr);
        // Name and value are joined, so the test accepts the text in either of them. Comparing
        // line by line keeps it independent of how line breaks are passed on.
        const QString read = l->text(QAccessible::Name) + l->text(QAccessible::Value);
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            EXPECT_TRUE(read.contains(line)) << read.toStdString() << " / " << line.toStdString();
    }
}

// A command reads as the window it opens: its title, then the ellipsis that says more will be asked.
TEST_F(WindowGLUser, TheExportAndSendCommandsAreTitledAsTheirWindows)
{
    QMDocumentWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // Removes the ampersand that marks the shortcut letter in a menu text, which a window title
    // does not carry.
    auto shown = [](const QAction* action) { return QString(action->text()).remove(QLatin1Char('&')); };

    QString exportTitle;
    window->setExportDialogueHook([&exportTitle](QMExportFileDialog& panel) {
        exportTitle = panel.windowTitle();
        // The rejection is queued, not made at once, so it takes effect when the event loop next
        // runs, after the hook has returned. With the panel as the timer's context, it is dropped
        // if the panel goes first.
        QTimer::singleShot(0, &panel, [&panel] { panel.reject(); });
    });
    ASSERT_TRUE(QMDemoProject::build(*window->document()));
    // Brings the actions' enabled state up to date with the demo just built. Triggering a disabled
    // action does nothing, and the title would stay empty.
    window->validateMenuItems();
    ASSERT_TRUE(window->exportAction()->isEnabled());
    window->exportAction()->trigger();
    ASSERT_FALSE(exportTitle.isEmpty());
    EXPECT_EQ(shown(window->exportAction()), exportTitle + QStringLiteral("…"));

    // Built to read its title and never shown.
    QMSendToWebPageDialog panel;
    EXPECT_EQ(shown(window->sendProjectAction()), panel.windowTitle() + QStringLiteral("…"));
}

// The display switches of the View menu turn what they name, in the main view and the drawer's.
TEST_F(WindowGLUser, TheViewMenuSwitchesWhatTheSceneAndTimelineShow)
{
    QMDocumentWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QMDemoProject::build(*window->document()));
    QMenu* menu = window->viewMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(window->menuBar()->actions().contains(menu->menuAction()));
    QMTimeLineController& timeline = *window->timeLineController();
    QMOpenGLView& view = window->openGLView();
    QMOpenGLView& top = window->topOpenGLView()->view();
    struct Case {
        const char* objectName;
        // Each check reads the state from the controller or the views, not from the menu, so a
        // check mark that changes without any effect is caught. The lambdas refer to the test's
        // locals.
        std::function<bool()> shows;
    };
    const Case cases[] = {
        { "showContainerBoxes",
            [&] { return timeline.displayBoxBounds() && timeline.boundingBoxesCount() > 0; } },
        { "showCoordinateSystem", [&] { return view.isDrawCoordSystem(); } },
        { "showSeizeInfoAtPlayhead", [&] { return timeline.displaySeizeInfoAtPlayhead(); } },
        { "playMovies", [&] { return !view.isMoviePlaybackDisabled() && !top.isMoviePlaybackDisabled(); } },
        { "playCompositions",
            [&] { return !view.isQuartzCompositionDisabled() && !top.isQuartzCompositionDisabled(); } },
    };
    for (const Case& c : cases) {
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(c.objectName));
        ASSERT_NE(action, nullptr) << c.objectName;
        // Stands in for the user opening the menu, the moment at which the check marks are brought
        // in line with the state.
        emit menu->aboutToShow();
        ASSERT_TRUE(action->isCheckable());
        EXPECT_TRUE(action->isChecked()) << c.objectName << " starts on";
        EXPECT_TRUE(c.shows()) << c.objectName;
        action->trigger();
        EXPECT_FALSE(c.shows()) << c.objectName << " off";
        emit menu->aboutToShow();
        EXPECT_FALSE(action->isChecked()) << c.objectName;
        action->trigger();
        EXPECT_TRUE(c.shows()) << c.objectName << " on again";
    }

    // The camera panel's axes switch and the menu show the same state.
    window->showCamera(true);
    // Control 2 with value 0 puts the axes switch off. The loop above left the axes on, so the
    // unchecked menu entry can only come from the panel.
    window->takeCameraValueFromPanel(2, 0);
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("showCoordinateSystem"))->isChecked());
}

// The View menu's playback statistics switch shows the readout at the menu bar's corner, off at
// first, with the figures of the last playback run.
TEST_F(WindowGLUser, TheViewMenuShowsThePlaybackStatistics)
{
    QMDocumentWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QMDemoProject::build(*window->document()));
    QMenu* menu = window->viewMenu();
    ASSERT_NE(menu, nullptr);
    QAction* action = menu->findChild<QAction*>(QStringLiteral("showPlaybackStatistics"));
    ASSERT_NE(action, nullptr);
    QLabel* readout = window->playbackReadout();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->accessibleName(), QStringLiteral("Playback statistics"));
    emit menu->aboutToShow();
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked()) << "off at first";
    // isVisibleTo asks whether the readout would show whenever the window does, so the answer does
    // not depend on the window's own visibility.
    EXPECT_FALSE(readout->isVisibleTo(window));

    action->trigger();
    EXPECT_TRUE(window->timeLineController()->displayPlaybackStatistics());
    EXPECT_TRUE(readout->isVisibleTo(window));
    // No playback is started in this test, so the readout must have a text to show even then, and
    // it must be the one the controller's statistics give.
    EXPECT_EQ(readout->text(), window->timeLineController()->playbackStatistics().readout());
    EXPECT_TRUE(readout->text().startsWith(QStringLiteral("Playback: "))) << readout->text().toStdString();
    emit menu->aboutToShow();
    EXPECT_TRUE(action->isChecked());

    action->trigger();
    EXPECT_FALSE(window->timeLineController()->displayPlaybackStatistics());
    EXPECT_FALSE(readout->isVisibleTo(window));
}

// Under the albums of a track's menu the user can have the photo library read again.
TEST_F(WindowGLUser, TheTrackMenuReadsThePhotoLibraryAgain)
{
    int updates = 0;
    QMWindowHooks hooks;
    hooks.albumNames = [] { return QStringList { QStringLiteral("Summer"), QStringLiteral("Rome") }; };
    hooks.updateAlbums = [&updates] { ++updates; };
    QMDocumentWindow* window = openWindow({}, hooks);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QMDemoProject::build(*window->document()));
    double y = 0, height = 0;
    // Fills in the top and height of the track in row terms 0, 0. The menu is then asked for at
    // half the height, well inside that track.
    ASSERT_TRUE(window->timeLineController()->leftTimeLineView()->convertTrack(0, 0, y, height));
    // The menu is built without being popped up, so nothing blocks the test. The caller owns it,
    // hence the unique_ptr.
    std::unique_ptr<QMenu> menu(
        window->timeLinePane()->leftTimeLineView()->buildContextMenu(QPointF(10, y + height / 2)));
    ASSERT_NE(menu, nullptr);
    QMenu* albums = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == QStringLiteral("Set Media to Album"))
            albums = action->menu();
    ASSERT_NE(albums, nullptr);
    QStringList entries;
    for (QAction* action : albums->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, QStringList({ "Summer", "Rome", "-", "Update Album List" }));
    // The list compared above shows that the last entry is the update command. One trigger must
    // call the hook exactly once.
    albums->actions().last()->trigger();
    EXPECT_EQ(updates, 1);
}

} // namespace
