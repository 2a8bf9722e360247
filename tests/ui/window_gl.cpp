// The document window with its OpenGL views, under a real X server (skipped on "offscreen"):
// the drawer's views draw only while it is open, the camera panel follows and moves the camera,
// mouse drags turn the camera, the File menu's enabling, and the split limits on resize.
#include "document/QMDemoProject.h"
#include "document/QMSession.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "timeline/QMTimeLineController.h"
#include "ui/scene/QMOpenGLViewWidget.h"
#include "ui/window/QM3DSelectorView.h"
#include "ui/window/QMCameraPanel.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMDocumentWindow.h"
#include "ui/window/QMSplitLimits.h"

#include "rendering/QMStderrProgressPanel.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Overrides only document(), so sessionDocument() stays as the base class has it, unlike in the
// handle of the file tests.
class Handle : public QMDocumentHandle {
public:
    explicit Handle(std::unique_ptr<QMSessionDocument> d)
        : m_document(std::move(d))
    {
    }
    QMDocument& document() override { return m_document->document(); }

private:
    std::unique_ptr<QMSessionDocument> m_document;
};

// The window starts over a new, empty document; a test that needs content builds the demo itself.
// The document draws into the window's view and the window owns the document, so both are made
// after the session and deleted before it.
class WindowGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns before anything is created, and TearDown still runs, with a null window
        // and an empty session.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        session = std::make_unique<QMSession>(alerts, &progress);
        if (!session->setUpGraphics())
            GTEST_SKIP() << "no OpenGL";
        window = new QMDocumentWindow(alerts, progress, {});
        QMSessionDocument::Options options;
        options.view = &window->openGLView();
        window->setDocument(std::make_unique<Handle>(session->newDocument(options)), QString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        // The window goes first because its document came from the session.
        delete window;
        session.reset();
    }
    QMOpenGLView& view() { return window->openGLView(); }

    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    QMStderrProgressPanel progress;
    std::unique_ptr<QMSession> session;
    QMDocumentWindow* window = nullptr;
};

TEST_F(WindowGL, WorkspaceViewsDrawOnlyWhileTheDrawerIsOpen)
{
    QMOpenGLViewWidget* top = window->topOpenGLView();
    QMOpenGLViewWidget* left = window->leftOpenGLView();
    // The top view is compared with its count at this point, while the left one must not have
    // drawn a single frame yet.
    const qint64 before = top->framesDrawn();
    view().setNeedsDisplay(true);
    // Gives the event loop time to draw, as a repaint that should not happen can only be seen by
    // waiting for it.
    QTest::qWait(100);
    EXPECT_EQ(top->framesDrawn(), before);
    EXPECT_EQ(left->framesDrawn(), 0);

    window->setDrawerOpen(true, false);
    // QTRY_* would return from the test unseen by GoogleTest when the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return top->framesDrawn() > before; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return left->framesDrawn() > 0; }));

    window->setDrawerOpen(false, false);
    QTest::qWait(100);
    // Counted after the wait, so that a frame still pending when the drawer closed is not taken
    // for a new one.
    const qint64 closed = top->framesDrawn();
    view().setNeedsDisplay(true);
    QTest::qWait(100);
    EXPECT_EQ(top->framesDrawn(), closed);
}

TEST_F(WindowGL, CameraPanelShowsAndMovesTheCamera)
{
    // A window of the old default size, whose panel has room below it on the test screen
    // (a panel is moved back onto the screen when it would open beyond it).
    window->resize(1024, 768);
    window->move(0, 0);
    QTest::qWait(20);
    // Position 1, 2, 20 and the angles 10 for ax and 20 for ay, which the panel has to show.
    view().setCamera({ 1, 2, 20, 10, 20, 0, 45 });
    window->showCamera(true);
    QMCameraPanel* panel = window->cameraPanel();
    ASSERT_TRUE(panel->isVisible());
    const auto picked = panel->position3DView()->get3DSelection();
    EXPECT_FLOAT_EQ(picked[0], 1);
    EXPECT_FLOAT_EQ(picked[1], 2);
    EXPECT_FLOAT_EQ(picked[2], 20);
    // The sliders run against the camera's angles: an ax of 10 reads -10, and the slider moved to
    // 30 further down gives an ax of -30.
    EXPECT_EQ(panel->angleXSlider()->value(), -10);
    EXPECT_EQ(panel->angleYSlider()->value(), -20);

    // A point chosen in the picker moves the camera; its angles stay.
    panel->position3DView()->field(0)->setValue(-4);
    EXPECT_FLOAT_EQ(view().camera().x, -4);
    EXPECT_FLOAT_EQ(view().camera().ax, 10);
    EXPECT_FLOAT_EQ(view().camera().ay, 20);

    panel->angleXSlider()->setValue(30);
    EXPECT_FLOAT_EQ(view().camera().ax, -30);

    // Reopened where the user left it.
    window->showCamera(false);
    EXPECT_FALSE(panel->isVisible());
    // Moved while hidden, by an offset that a fresh placement beside the button would not repeat.
    panel->move(panel->pos() + QPoint(40, 30));
    const QPoint leftAt = panel->pos();
    window->showCamera(true);
    EXPECT_EQ(panel->pos(), leftAt);

    // Reset restores the whole pose: x comes back from -4, y from 2 and ax from -30, while z
    // already stands at 20.
    panel->resetButton()->click();
    EXPECT_FLOAT_EQ(view().camera().x, 0);
    EXPECT_FLOAT_EQ(view().camera().y, 0);
    EXPECT_FLOAT_EQ(view().camera().z, 20);
    EXPECT_FLOAT_EQ(view().camera().ax, 0);
    EXPECT_FLOAT_EQ(view().camera().ay, 0);
    EXPECT_EQ(panel->angleXSlider()->value(), 0);
}

TEST_F(WindowGL, AltDragTurnsTheCameraAndThePanelFollows)
{
    window->showCamera(true);
    QMOpenGLViewWidget* widget = window->openGLViewWidget();
    // The middle of the view, so that the short drag stays inside the widget.
    const QPoint start(widget->width() / 2, widget->height() / 2);
    QTest::mousePress(widget, Qt::LeftButton, Qt::AltModifier, start);
    // 10 right and 5 up: ay +2, ax -1.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(10, -5)),
        widget->mapToGlobal(QPointF(start + QPoint(10, -5))), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QCoreApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::AltModifier, start + QPoint(10, -5));
    EXPECT_FLOAT_EQ(view().camera().ay, 2);
    EXPECT_FLOAT_EQ(view().camera().ax, -1);
    // The sign is turned round here as well: ay 2 shows as -2.
    EXPECT_EQ(window->cameraPanel()->angleYSlider()->value(), -2);
}

TEST_F(WindowGL, FileMenuFollowsTheDocument)
{
    // A new, empty document: nothing to save yet.
    window->validateMenuItems();
    EXPECT_FALSE(window->saveAction()->isEnabled());
    EXPECT_FALSE(window->revertAction()->isEnabled());
    EXPECT_FALSE(window->saveAsAction()->isEnabled());
    EXPECT_TRUE(window->exportAction()->isEnabled());

    ASSERT_TRUE(QMDemoProject::build(*window->document()));
    window->validateMenuItems();
    EXPECT_TRUE(window->saveAsAction()->isEnabled());
    // Content alone enables Save As; Save also needs a file, which comes with saveDocumentAs
    // below.
    EXPECT_FALSE(window->saveAction()->isEnabled());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.quillmere"));
    // Set before saving, since the reopened document must return this very frame.
    window->timeLineController()->setPlayhead(42);
    ASSERT_TRUE(window->saveDocumentAs(path));
    EXPECT_EQ(window->filePath(), path);
    EXPECT_TRUE(window->saveAction()->isEnabled());
    EXPECT_TRUE(window->revertAction()->isEnabled());
    EXPECT_FALSE(window->isWindowModified());

    // What was written opens with the same playhead.
    QString error;
    QMSessionDocument::Options options;
    // Opened with default options and so without a view: the file is only read back, not shown.
    std::unique_ptr<QMSessionDocument> reopened = session->openDocument(path, options, error);
    ASSERT_NE(reopened, nullptr) << error.toStdString();
    EXPECT_EQ(reopened->timeLineController().playhead(), 42);
}

TEST_F(WindowGL, ClosingAnEditedDocumentAsksAndCancelKeepsIt)
{
    ASSERT_TRUE(QMDemoProject::build(*window->document()));
    // Building the demo counts as an edit. Were the document unedited, closing would ask nothing
    // and the test would prove nothing.
    ASSERT_TRUE(window->document()->undoManager().isDocumentEdited());
    // An index into the buttons checked below: Save is 0, Cancel 1 and Don't Save 2.
    alerts.scriptAnswers({ 1 }); // Cancel
    EXPECT_FALSE(window->close());
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->buttons,
        QStringList({ QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save") }));
    EXPECT_TRUE(window->isVisible());

    // Playback stops before the question.
    window->play();
    ASSERT_TRUE(window->isPlaying());
    // Scripted again for the second close, the first answer having been used.
    alerts.scriptAnswers({ 1 });
    EXPECT_FALSE(window->close());
    // Playback stays stopped even though the close was cancelled.
    EXPECT_FALSE(window->isPlaying());
}

TEST_F(WindowGL, ShrinkingTheWindowKeepsTheScenePaneAt397)
{
    window->resize(1000, 900);
    QTest::qWait(50);
    // The two sizes add up to 1320, more than the 900 high window can hold, so QSplitter shares
    // out the shortage and 420 is a proportion rather than a fixed height.
    window->splitView()->setSizes({ 420, 900 });
    window->resize(1000, 600);
    QTest::qWait(50);
    const QList<int> sizes = window->splitView()->sizes();
    EXPECT_GE(sizes.value(0), QMSplitLimits::minimumUpperHeight);
    // The reserve for the lower part covers the handle too, so the two are added before comparing.
    EXPECT_GE(sizes.value(1) + window->splitView()->handleWidth(), QMSplitLimits::lowerReserve);
}

TEST_F(WindowGL, EveryControlAndPaneHasAnAccessibleName)
{
    window->showCamera(true);
    QStringList unnamed;
    int checked = 0;
    auto check = [&unnamed, &checked](QWidget* root) {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            // Only widgets a user operates, plus the OpenGL panes; labels and plain containers are
            // passed over.
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w)
                || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)
                || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTabWidget*>(w)
                || qobject_cast<QOpenGLWidget*>(w);
            // isVisibleTo asks whether the widget would show if the root did, so controls hidden
            // on purpose are left out.
            if (!control || !w->isVisibleTo(root))
                continue;
            ++checked;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            // A name of blanks alone counts as missing, and so does a widget without an accessible
            // interface.
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 in %2")
                               .arg(QString::fromLatin1(w->metaObject()->className()),
                                   w->parentWidget() ? w->parentWidget()->accessibleName() : QString());
        }
    };
    check(window);
    check(window->cameraPanel());
    // The scene controls, the drawer's, the camera panel's and the timeline's.
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral("; ")).toStdString();
    for (QAction* menu : window->menuBar()->actions()) {
        EXPECT_FALSE(menu->text().isEmpty());
        // Fatal, because the loop below goes through this menu's items.
        ASSERT_NE(menu->menu(), nullptr);
        for (QAction* item : menu->menu()->actions())
            EXPECT_TRUE(item->isSeparator() || !item->text().isEmpty() || item->menu())
                << menu->text().toStdString();
    }
}

} // namespace
