#include "ui/window/QMDocumentWindow.h"

#include "document/QMAutosave.h"
#include "document/QMBehaviorPreview.h"
#include "document/QMDocument.h"
#include "document/QMFrameProducer.h"
#include "document/QMSession.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "foundation/SystemClock.h"
#include "media/QMIPhotoController.h"
#include "timeline/QMTimeLineController.h"
#include "ui/browser/QMMediaBrowserPane.h"
#include "ui/controls/QMTabViewController.h"
#include "ui/inspector/QMInspectorPane.h"
#include "ui/library/QMBehaviorLibraryPane.h"
#include "ui/platform/QMScreenFit.h"
#include "ui/scene/QMMemoryButton.h"
#include "ui/scene/QMOpenGLViewWidget.h"
#include "ui/timeline/QMKeyTranslation.h"
#include "ui/timeline/QMLeftTimeLineViewWidget.h"
#include "ui/timeline/QMSoundtrackStrip.h"
#include "ui/timeline/QMTimeLineEditActions.h"
#include "ui/window/QMCameraPanel.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMSplitLimits.h"
#include "ui/window/QMWindowKeys.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The width at which the opening animation ends, and the size then handed to the splitter.
// kTabViewWidth is only a first size: the user can move the divider, and applyWindowState brings
// back a remembered width.
constexpr int kDrawerWidth = 260;
constexpr int kTabViewWidth = 270;

QToolButton* makeToolButton(
    const QString& text, const QString& toolTip, QWidget* parent, bool checkable = false)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAccessibleName(text);
    button->setAccessibleDescription(toolTip);
    button->setCheckable(checkable);
    // Keys belong to the timeline, never to a button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The range has to be set before the value, because a slider clamps to the range it has. With Qt's
// default range of 0 to 99, the drawer's start value of -20 would become 0, and then -2 once the
// range is -200 to -2. Nothing is connected yet, so the start value reaches no handler.
QSlider* makeSlider(const QString& name, int minimum, int maximum, int value, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setAccessibleName(name);
    slider->setToolTip(name);
    slider->setFocusPolicy(Qt::NoFocus);
    return slider;
}

// A centred, greyed text that holds a place until setDocument brings the real pane. The
// constructor also uses it with an empty text as the lower half of the split view, so that index 1
// exists from the start.
QWidget* emptyStatePane(const QString& name, const QString& text, QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setAccessibleName(name);
    auto* layout = new QVBoxLayout(pane);
    auto* label = new QLabel(text, pane);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(name + QStringLiteral(" (empty)"));
    label->setEnabled(false);
    layout->addStretch();
    layout->addWidget(label);
    layout->addStretch();
    return pane;
}

// The container boxes the scene view draws, from the timeline's tracks.
class TimeLineBoxes : public QMBoundingBoxSource {
public:
    explicit TimeLineBoxes(QMTimeLineController& timeline)
        : m_timeline(timeline)
    {
    }
    int boundingBoxesCount() const override { return m_timeline.boundingBoxesCount(); }
    QMContainerBoundingBox boundingBoxAtIndex(int index, bool& isSelected) const override
    {
        return m_timeline.leftTimeLineView()->boundingBoxAtIndex(index, isSelected);
    }

private:
    // Borrowed from the document. The scene view asks through it whenever it needs boxes, so the
    // view has to let go of this source before the document is destroyed; the window's destructor
    // sees to that.
    QMTimeLineController& m_timeline;
};

} // namespace

QMDocumentWindow::QMDocumentWindow(
    AlertPresenter& alerts, QMProgressPanel& progress, QMWindowHooks hooks, QWidget* parent)
    : QMainWindow(parent)
    , m_alerts(alerts)
    , m_progress(progress)
    , m_hooks(std::move(hooks))
{
    // Closing the window deletes it, so a pointer to it kept elsewhere is dangling after the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("Document window"));
    // The window itself takes the keyboard focus: its buttons, sliders, tabs and splitters refuse
    // it, so key presses arrive at keyPressEvent and go on to the timeline.
    setFocusPolicy(Qt::StrongFocus);
    // The controller is passed as a function and not as a pointer, since there is none yet: the
    // call gives null until setDocument has run.
    new QMWindowKeys(*this, [this] { return timeLineController(); });

    m_splitView = new QSplitter(Qt::Vertical, this);
    m_splitView->setAccessibleName(QStringLiteral("Split view"));
    m_splitView->setChildrenCollapsible(false);
    m_splitView->setFocusPolicy(Qt::NoFocus);

    m_upperSplit = new QSplitter(Qt::Horizontal, m_splitView);
    m_upperSplit->setAccessibleName(QStringLiteral("Scene and tabs"));
    m_upperSplit->setChildrenCollapsible(false);
    // The order of these three calls matters. buildDrawer registers its two views with the main
    // scene view, which buildScenePane has to have made by then. The order also fixes the
    // splitter's indices: 0 tabs, 1 scene, 2 drawer, as the stretch factors and setSizes calls use
    // them.
    m_upperSplit->addWidget(buildTabView());
    m_upperSplit->addWidget(buildScenePane());
    m_upperSplit->addWidget(buildDrawer());
    // Only the scene has a stretch factor, so a wider window gives its extra width to the scene,
    // while tabs and drawer keep theirs.
    m_upperSplit->setStretchFactor(0, 0);
    m_upperSplit->setStretchFactor(1, 1);
    m_upperSplit->setStretchFactor(2, 0);
    m_upperSplit->setMinimumHeight(QMSplitLimits::minimumUpperHeight);
    m_splitView->addWidget(m_upperSplit);

    m_timeLinePlaceholder = emptyStatePane(QStringLiteral("Timeline"), QString(), m_splitView);
    m_splitView->addWidget(m_timeLinePlaceholder);
    // Neither pane collapses; the lower one keeps the 163 points below the divider.
    m_splitView->widget(1)->setMinimumHeight(QMSplitLimits::lowerReserve - m_splitView->handleWidth());
    // A taller window gives the extra height to the timeline; the upper half keeps what it has.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    connect(m_splitView, &QSplitter::splitterMoved, this, [this](int pos, int) { splitterMoved(pos); });
    setCentralWidget(m_splitView);

    m_cameraPanel = new QMCameraPanel(this);
    connect(m_cameraPanel, &QMCameraPanel::takeCameraValueFrom, this,
        &QMDocumentWindow::takeCameraValueFromPanel);
    connect(m_cameraPanel, &QMCameraPanel::selector3DDidChange, this, &QMDocumentWindow::selector3DDidChange);
    connect(m_cameraPanel, &QMCameraPanel::panelClosed, this, [this] {
        // windowWillClose: the camera button goes off.
        const QSignalBlocker quiet(m_showCameraButton);
        // With the button's signals blocked, switching it off does not run its toggled handler,
        // which would call showCamera again while the panel is closing.
        m_showCameraButton->setChecked(false);
        m_cameraAction->setChecked(false);
    });

    buildMenus();
    resize(1024, 768);
    updateTitle();
}

QMDocumentWindow::~QMDocumentWindow()
{
    // A window that goes away is no crash: nothing of it is left to recover.
    if (m_autosave)
        m_autosave->remove();
    // The observers' callbacks capture this window, so the notification centre has to drop them
    // while the session's document still exists.
    if (QMSessionDocument* sessionDocument = m_handle ? m_handle->sessionDocument() : nullptr)
        sessionDocument->notificationCenter().removeObserver(this);
    // The undo listener goes first, so nothing that happens during the teardown calls back into a
    // half-destroyed window. The timeline's play() is called only while it is playing, so that a
    // timeline at rest is not started.
    if (QMDocument* d = document()) {
        d->undoManager().removeListener(m_undoListener);
        QMTimeLineController& timeline = d->timeLineController();
        if (timeline.isPlaying())
            timeline.play();
    }
    // The scene view is a child widget, and Qt deletes children in the base class destructor,
    // after this class's members are gone. It would therefore outlive m_boxes and could outlive
    // the other views and the memory button. Each pointer it was lent is taken back here.
    QMOpenGLView& view = openGLView();
    view.setSecondOpenGLView(nullptr);
    view.setThirdOpenGLView(nullptr);
    view.setDraggingDelegate(nullptr);
    view.setOpenGLMemoryInfoButton(nullptr);
    view.setAdditionalDisplaySource(nullptr);
    // The panes and commands go before the document they show.
    m_openGLView->setFrameProducer(nullptr);
    // The widget has already been told to forget the producer, and the producer, built on the
    // timeline and the scene view, goes while both still exist.
    m_frameProducer.reset();
    delete m_editActions;
    m_editActions = nullptr;
    delete m_timeLinePane;
    m_timeLinePane = nullptr;
    // Library and inspector refer to the document and have to go before it; the media tab at index
    // 0 does not and stays for Qt to delete. Counting down keeps the remaining indices valid, and
    // removeTab only takes a page out, so the pane is deleted by hand.
    for (int index = m_tabView->count() - 1; index >= 1; --index) {
        QWidget* pane = m_tabView->widget(index);
        m_tabView->removeTab(index);
        delete pane;
    }
    // The library pane holds a plain pointer to the preview, and the preview refers to the
    // document's tracks and texture pools. Hence the order: pane, preview, document.
    m_behaviorPreview.reset();
    m_handle.reset();
}

QMOpenGLView& QMDocumentWindow::openGLView()
{
    return m_openGLView->view();
}

// Null until setDocument has been called. Callers that can run earlier, such as the perspective
// slider or the key handler, have to test for it.
QMDocument* QMDocumentWindow::document() const
{
    return m_handle ? &m_handle->document() : nullptr;
}

QMTimeLineController* QMDocumentWindow::timeLineController() const
{
    return m_handle ? &m_handle->document().timeLineController() : nullptr;
}

// The controller seen through one of its base classes, as in timeLineDisplayOptions below; a null
// controller stays null in the conversion.
const QMTimeLineView* QMDocumentWindow::timeLineView() const
{
    return timeLineController();
}

QMTimeLineDisplayOptions* QMDocumentWindow::timeLineDisplayOptions() const
{
    return timeLineController();
}

// The tab positions are fixed: 0 media, 1 library, 2 inspector. installDocumentPanes replaces
// pages 1 and 2 by number, and the destructor removes everything from 1 upward, so a new tab means
// changing both.
QWidget* QMDocumentWindow::buildTabView()
{
    m_tabView = new QTabWidget(this);
    m_tabView->setAccessibleName(QStringLiteral("Tab view"));
    m_tabView->setFocusPolicy(Qt::NoFocus);
    m_tabView->tabBar()->setFocusPolicy(Qt::NoFocus);
    // The photo library is the one album tracks load from.
    m_tabView->addTab(new QMMediaBrowserPane(&QMIPhotoController::sharedIPhotoController(), m_tabView),
        QStringLiteral("Media"));
    m_tabView->addTab(
        emptyStatePane(QStringLiteral("Library"),
            QStringLiteral("The behaviors you can add to the timeline will be listed here."), m_tabView),
        QStringLiteral("Library"));
    m_tabView->addTab(
        emptyStatePane(QStringLiteral("Inspector"),
            QStringLiteral("Select an item on the timeline to see its options here."), m_tabView),
        QStringLiteral("Inspector"));
    // The tabs are drawn by a bar of their own above the tab view.
    auto* pane = new QWidget(this);
    pane->setAccessibleName(QStringLiteral("Tabs and panes"));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QMTabViewController(pane);
    bar->setTabView(m_tabView);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addWidget(m_tabView, 1);
    // Room for all three tabs.
    pane->setMinimumWidth(bar->sizeHint().width() + 16);
    pane->resize(kTabViewWidth, pane->height());
    return pane;
}

QWidget* QMDocumentWindow::buildScenePane()
{
    auto* pane = new QWidget(this);
    pane->setAccessibleName(QStringLiteral("Scene"));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_openGLView = new QMOpenGLViewWidget(pane);
    m_openGLView->setAccessibleName(QStringLiteral("3-D view"));
    layout->addWidget(m_openGLView, 1);

    auto* bar = new QWidget(pane);
    bar->setAccessibleName(QStringLiteral("Scene controls"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 4);
    m_playButton = makeToolButton(QStringLiteral("Play"), QStringLiteral("Play or stop (Space)"), bar, true);
    m_fullScreenButton = makeToolButton(
        QStringLiteral("Full Screen"), QStringLiteral("Play full screen (Escape returns)"), bar);
    m_showCameraButton
        = makeToolButton(QStringLiteral("Camera"), QStringLiteral("Show the camera panel"), bar, true);
    m_drawerToggleButton = makeToolButton(
        QStringLiteral("Workspace"), QStringLiteral("Show the top and left views"), bar, true);
    m_memoryButton = new QMMemoryButton(bar);
    m_memoryButton->setFocusPolicy(Qt::NoFocus);

    auto* zoomLabel = new QLabel(QStringLiteral("Zoom"), bar);
    m_zoomSlider = makeSlider(QStringLiteral("Zoom"), 1, 200, 20, bar);
    // The slider holds the camera's z, from 1 to 200. Inverted, the small values lie on the right,
    // so moving the handle to the right brings z down.
    m_zoomSlider->setInvertedAppearance(true);
    zoomLabel->setBuddy(m_zoomSlider);
    auto* perspectiveLabel = new QLabel(QStringLiteral("Perspective"), bar);
    m_perspectiveAngleSlider = makeSlider(QStringLiteral("Perspective"), 10, 120, 45, bar);
    perspectiveLabel->setBuddy(m_perspectiveAngleSlider);
    for (QSlider* slider : { m_zoomSlider, m_perspectiveAngleSlider }) {
        slider->setMinimumWidth(70);
        slider->setMaximumWidth(120);
    }

    row->addWidget(m_playButton);
    row->addWidget(m_fullScreenButton);
    row->addSpacing(12);
    row->addWidget(zoomLabel);
    row->addWidget(m_zoomSlider);
    row->addWidget(perspectiveLabel);
    row->addWidget(m_perspectiveAngleSlider);
    row->addStretch();
    row->addWidget(m_showCameraButton);
    row->addWidget(m_drawerToggleButton);
    row->addWidget(m_memoryButton);
    layout->addWidget(bar);

    QMOpenGLView& view = m_openGLView->view();
    view.setDraggingDelegate(this);
    view.setOpenGLMemoryInfoButton(m_memoryButton);
    m_openGLView->setFrameDrawnHandler([this] { openGLView().updateOpenGLMemoryInfo(); });

    // A click has already flipped the button's checked state by itself. It is set again from the
    // real state, so the button does not stay down when playback did not start, as without a
    // document.
    connect(m_playButton, &QToolButton::clicked, this, [this] {
        play();
        m_playButton->setChecked(isPlaying());
    });
    connect(m_fullScreenButton, &QToolButton::clicked, this, &QMDocumentWindow::playFullScreen);
    // Toggled, not clicked: a screen reader's toggle action must do what a click does.
    connect(m_showCameraButton, &QToolButton::toggled, this, [this](bool on) { showCamera(on); });
    connect(m_drawerToggleButton, &QToolButton::toggled, this, [this](bool on) { setDrawerOpen(on); });
    connect(m_memoryButton, &QToolButton::clicked, this,
        [this] { openGLView().showOpenGLMemoryDetails(alerts()); });
    // Only the user's own moves reach the camera. refreshCameraControls sets this slider to a
    // rounded z, and without the test a camera at 20.4 would be moved to 20 just by being shown.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updatingControls)
            openGLView().takeCameraZFloatValueFrom(float(value));
    });
    // With a document the angle belongs to the timeline and is set there; without one it goes
    // straight to the scene view.
    connect(m_perspectiveAngleSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_updatingControls)
            return;
        if (QMTimeLineController* timeline = timeLineController())
            timeline->setPerspectiveAngle(float(value));
        else
            openGLView().setPerspectiveAngle(float(value));
    });
    return pane;
}

QWidget* QMDocumentWindow::buildDrawer()
{
    m_drawer = new QWidget(this);
    m_drawer->setAccessibleName(QStringLiteral("Workspace drawer"));
    auto* layout = new QVBoxLayout(m_drawer);
    layout->setContentsMargins(4, 0, 4, 4);
    // Makes one titled view with its zoom slider. The view and slider parameters are references to
    // the window's member pointers, so each call fills in two members.
    auto addView = [&](const QString& name, QMOpenGLViewWidget*& view, QSlider*& zoom) {
        auto* title = new QLabel(name, m_drawer);
        view = new QMOpenGLViewWidget(m_drawer);
        view->setAccessibleName(name);
        view->setMinimumSize(120, 120);
        view->setDrawingEnabled(false);
        zoom = makeSlider(name + QStringLiteral(" zoom"), -200, -2, -20, m_drawer);
        layout->addWidget(title);
        layout->addWidget(view, 1);
        layout->addWidget(zoom);
        QMOpenGLView& v = view->view();
        // The lambda captures a reference to the view object inside the widget, not to the local
        // pointer, so it stays valid after buildDrawer returns and as long as the widget lives.
        connect(zoom, &QSlider::valueChanged, this, [&v](int value) { v.setZoomZ(float(value)); });
    };
    addView(QStringLiteral("Top view"), m_topOpenGLView, m_topZoomSlider);
    addView(QStringLiteral("Left view"), m_leftOpenGLView, m_leftZoomSlider);
    // Start cameras for a window without a document; applyWindowState replaces them with the ones
    // the project stores. The two differ only in which of the angles is 90.
    m_topOpenGLView->view().setCamera({ 0, 0, 20, 90, 0, 0, 45 });
    m_leftOpenGLView->view().setCamera({ 0, 0, 20, 0, 90, 0, 45 });
    openGLView().setSecondOpenGLView(&m_topOpenGLView->view());
    openGLView().setThirdOpenGLView(&m_leftOpenGLView->view());

    // The drawer starts closed: width 0 and hidden, with drawing switched off in addView, matching
    // what the finished handler leaves after a close.
    m_drawer->setMaximumWidth(0);
    m_drawer->setMinimumWidth(0);
    m_drawer->hide();
    m_drawerAnimation = new QPropertyAnimation(m_drawer, "maximumWidth", this);
    m_drawerAnimation->setDuration(180);
    // Runs at the end of both directions and tells them apart by m_drawerOpen. Hiding waits for
    // this moment so that the drawer can be seen sliding shut. After opening, the splitter is
    // given the sizes outright, because a larger maximum width only permits the drawer to grow and
    // does not make it.
    connect(m_drawerAnimation, &QPropertyAnimation::finished, this, [this] {
        if (!m_drawerOpen) {
            m_drawer->hide();
            // drawerDidClose: the views stop drawing and the button goes off.
            m_topOpenGLView->setDrawingEnabled(false);
            m_leftOpenGLView->setDrawingEnabled(false);
        } else {
            m_upperSplit->setSizes(
                { m_upperSplit->sizes().value(0), m_upperSplit->sizes().value(1), kDrawerWidth });
        }
    });
    return m_drawer;
}

void QMDocumentWindow::showTab(int index)
{
    m_tabView->setCurrentIndex(index);
}

// Puts a pane in the place of another at the same index. Removing the current page makes the tab
// widget choose a different one, so whether it was current is noted first and restored after the
// insertion. The old pane is deleted here, since removeTab does not do it.
void QMDocumentWindow::replaceTab(int index, QWidget* pane, const QString& title)
{
    QWidget* old = m_tabView->widget(index);
    const bool current = m_tabView->currentIndex() == index;
    m_tabView->removeTab(index);
    delete old;
    m_tabView->insertTab(index, pane, title);
    if (current)
        m_tabView->setCurrentIndex(index);
}

void QMDocumentWindow::installDocumentPanes()
{
    // Library and inspector need the session's pools and notifications. A handle without a session
    // document keeps the empty panes.
    QMSessionDocument* sessionDocument = m_handle->sessionDocument();
    if (!sessionDocument)
        return;
    QMDocument& doc = sessionDocument->document();
    QMTimeLineController& timeline = doc.timeLineController();

    // Clock and preview are members because the preview keeps working after this call and the
    // library pane gets only a plain pointer to it. The preview makes its behaviors through the
    // document, which the lambda captures by reference.
    m_previewClock = std::make_unique<SystemClock>();
    m_behaviorPreview = std::make_unique<QMBehaviorPreview>(*timeline.leftTimeLineView(),
        sessionDocument->texturePools(), *m_previewClock,
        [&doc](const QString& className) { return doc.newBehaviorOfClassName(className); });
    auto* library = new QMBehaviorLibraryPane(doc.animationsDict(), m_behaviorPreview.get(), m_tabView);
    library->setAccessibleName(QStringLiteral("Library"));
    replaceTab(1, library, QStringLiteral("Library"));

    auto* inspector = new QMInspectorPane(*sessionDocument, m_tabView);
    inspector->setAccessibleName(QStringLiteral("Inspector"));
    replaceTab(2, inspector, QStringLiteral("Inspector"));
    // Needs the timeline pane to exist, which is why setDocument makes that pane before it calls
    // this method. displayAtPlayhead emits the same signal to refresh the inspector.
    connect(m_timeLinePane, &QMTimeLinePaneWidget::inspectorUpdateRequested, inspector,
        &QMInspectorPane::updateInspector);
    inspector->updateInspector();
}

void QMDocumentWindow::observeCompositionResets()
{
    QMSessionDocument* sessionDocument = m_handle->sessionDocument();
    if (!sessionDocument)
        return;
    NotificationCenter& center = sessionDocument->notificationCenter();
    // Registered under this window's address; the destructor removes both observers by it.
    center.addObserver(this, QStringLiteral("QMResetAllTracksNotification"), nullptr,
        [this](const Notification&) { resetAllTracks(); });
    center.addObserver(this, QStringLiteral("QMDisplayAtPlayheadNotification"), nullptr,
        [this](const Notification&) { displayAtPlayhead(); });
}

void QMDocumentWindow::resetAllTracks()
{
    QMTimeLineController* timeline = timeLineController();
    if (!timeline)
        return;
    QMLeftTimeLineView& tracks = *timeline->leftTimeLineView();
    tracks.resetOpenGLObjectsCache();
    tracks.resetAllOpenGLObjects();
}

void QMDocumentWindow::displayAtPlayhead()
{
    QMTimeLineController* timeline = timeLineController();
    if (!timeline)
        return;
    // Away and back, so the scene is computed anew and drawn at the playhead.
    const int playhead = timeline->playhead();
    // For a playhead at 120 in a timeline 900 frames wide, the position goes to 900 and back to
    // 120. Setting 120 directly would be no change of position.
    timeline->setPlayhead(int(timeline->timeLineWidth()), true, true);
    timeline->setPlayhead(playhead);
    emit m_timeLinePane->inspectorUpdateRequested();
}

void QMDocumentWindow::setDocument(std::unique_ptr<QMDocumentHandle> handle, const QString& filePath)
{
    m_handle = std::move(handle);
    m_filePath = filePath;
    QMDocument& doc = m_handle->document();
    QMTimeLineController& timeline = doc.timeLineController();

    // The lower pane: the timeline.
    m_timeLinePane = qmMakeTimeLinePane(timeline, nullptr);
    m_timeLinePane->soundtrackStrip()->setDocument(&doc, &m_alerts);
    m_timeLinePane->setMinimumHeight(QMSplitLimits::lowerReserve - m_splitView->handleWidth());
    m_splitView->replaceWidget(1, m_timeLinePane);
    // replaceWidget hands the replaced widget back without a parent, so Qt would no longer delete
    // it.
    delete m_timeLinePlaceholder;
    m_timeLinePlaceholder = nullptr;
    connect(m_timeLinePane, &QMTimeLinePaneWidget::itemClicked, this, &QMDocumentWindow::showInspectorTab);
    // The one place where button, menu text and accessible name follow the playback state,
    // whatever started or stopped it: button, key or the timeline itself.
    connect(m_timeLinePane, &QMTimeLinePaneWidget::playbackStateChanged, this, [this](bool playing) {
        m_playButton->setChecked(playing);
        m_playButton->setText(playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
        m_playButton->setAccessibleName(m_playButton->text());
        m_playAction->setText(playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
        emit playbackStateChanged(playing);
    });

    installDocumentPanes();
    observeCompositionResets();
    installEditMenu();
    installViewMenu();
    if (m_hooks.albumNames)
        m_timeLinePane->leftTimeLineView()->setAlbumNamesProvider(m_hooks.albumNames);
    if (m_hooks.updateAlbums)
        m_timeLinePane->leftTimeLineView()->setAlbumsUpdater(m_hooks.updateAlbums);
    // Playback and full screen draw the frames the way export makes them.
    m_frameProducer = std::make_unique<QMFrameProducer>(timeline, openGLView());
    m_openGLView->setFrameProducer(m_frameProducer.get());

    m_boxes = std::make_unique<TimeLineBoxes>(timeline);
    openGLView().setAdditionalDisplaySource(m_boxes.get());
    // The setting is stored negated: true under this key hides the indicators.
    openGLView().setDrawAspectRatioIndicators(
        !Settings::standardSettings().boolForKey(QStringLiteral("DontDisplayAspectRatio")));
    // The callback captures this window, so the returned listener is kept for the destructor to
    // remove. The same three updates are made by hand below, as the listener only reports later
    // changes.
    m_undoListener = doc.undoManager().addListener([this] {
        validateMenuItems();
        updateTitle();
        updateStartPanel();
    });
    updateStartPanel();
    applyWindowState();
    refreshCameraControls();
    validateMenuItems();
    updateTitle();
    // Unsaved changes go to the autosave every interval, never to the user's file.
    m_autosave = std::make_unique<QMAutosave>();
    m_autosaveTimer = new QTimer(this);
    // Seconds to the timer's milliseconds: an interval of 30 would give 30000.
    m_autosaveTimer->setInterval(QMAutosave::intervalSeconds() * 1000);
    connect(m_autosaveTimer, &QTimer::timeout, this, &QMDocumentWindow::autosaveNow);
    m_autosaveTimer->start();
    setFocus();
}

void QMDocumentWindow::autosaveNow()
{
    QMDocument* d = document();
    if (!d || !m_autosave)
        return;
    // An edited document is written to the autosave. An unedited one, just saved or undone back to
    // its saved state, needs no recovery copy, so a leftover one is removed.
    if (d->isDocumentEdited())
        m_autosave->saveIfChanged(*d, m_filePath);
    else if (m_autosave->exists())
        m_autosave->remove();
}

void QMDocumentWindow::adoptRecoveredDocument(const QString& originalPath)
{
    QMDocument* d = document();
    if (!d)
        return;
    m_filePath = originalPath;
    d->setFileName(originalPath);
    // Has to come before autosaveNow. Without the mark the recovered document would count as
    // unedited, and autosaveNow would remove the autosave instead of writing it. The path is set
    // earlier for a like reason: it is passed along with the save.
    d->undoManager().markEdited();
    autosaveNow();
    validateMenuItems();
    updateTitle();
}

void QMDocumentWindow::applyWindowState()
{
    QMDocument* doc = document();
    if (!doc)
        return;
    const QMDocumentWindowState& state = doc->windowState();
    // Where the last window was; a project keeps the size it stores.
    const Settings& settings = Settings::standardSettings();
    const QByteArray remembered
        = settings.objectForKey(QString::fromLatin1(kWindowGeometryKey)).toByteArray();
    // restoreGeometry returns false for data it cannot use, so damaged settings are treated like
    // none, and the window gets the first-window frame.
    const bool restored = !remembered.isEmpty() && restoreGeometry(remembered);
    if (!restored && screen())
        setGeometry(qmFirstWindowFrame(screen()->availableGeometry(), minimumSizeHint()));
    const bool project = !m_filePath.isEmpty() && state.frame.isValid();
    // A project's own size wins over the remembered one. showNormal comes first because the
    // restored geometry may have left the window maximized or full screen, where a new size would
    // not show. The stored size is raised to at least 640 wide and the minimum height plus 60.
    if (project) {
        showNormal();
        resize(state.frame.size().toSize().expandedTo(QSize(640, QMSplitLimits::minimumWindowHeight() + 60)));
    }
    qmKeepOnScreen(*this);
    int wantedUpper = int(std::lround(state.upperPaneHeight));
    if (!project && settings.integerForKey(QString::fromLatin1(kUpperPaneKey)) > 0)
        wantedUpper = int(settings.integerForKey(QString::fromLatin1(kUpperPaneKey)));
    if (const int tabs = int(settings.integerForKey(QString::fromLatin1(kTabWidthKey))); tabs > 0) {
        QList<int> sizes = m_upperSplit->sizes();
        if (sizes.size() == 3) {
            // The width moves between tabs and scene only, and the drawer keeps its own. Sizes of
            // 270, 754 and 0 with a remembered 300 become 300, 724 and 0. The scene is worked out
            // first, while sizes[0] still holds the old width, and is kept at 1 or more.
            sizes[1] = std::max(1, sizes[0] + sizes[1] - tabs);
            sizes[0] = tabs;
            m_upperSplit->setSizes(sizes);
        }
    }
    // Until the window is shown its split view has no height of its own to divide.
    m_pendingUpperHeight = wantedUpper;
    if (isVisible())
        applyUpperHeight();
    m_topOpenGLView->view().setCamera(state.topWorkspaceCamera);
    m_leftOpenGLView->view().setCamera(state.leftWorkspaceCamera);
    // The flag keeps the perspective slider from writing its rounded value back to the timeline.
    // The drawer sliders' handlers do not look at it: a changed value goes on to setZoomZ, after
    // the cameras were set above.
    m_updatingControls = true;
    m_topZoomSlider->setValue(int(state.topZoomSlider));
    m_leftZoomSlider->setValue(int(state.leftZoomSlider));
    m_perspectiveAngleSlider->setValue(int(std::lround(doc->timeLineController().perspectiveAngle())));
    m_updatingControls = false;
}

void QMDocumentWindow::applyUpperHeight()
{
    // A negative height means nothing is waiting. It is set back to -1 once used, so showing the
    // window again does not undo a division the user has made since.
    if (m_pendingUpperHeight < 0)
        return;
    // Activating the layout gives the split view its real height now; otherwise the total below
    // could still be the one from before the window was laid out.
    if (QLayout* l = layout())
        l->activate();
    const int total = m_splitView->height();
    const int upper = QMSplitLimits::upperHeightAfterResize(m_pendingUpperHeight, total);
    m_pendingUpperHeight = -1;
    // What the upper pane and the handle leave goes to the lower one: a total of 700 with 400
    // above and a 5-pixel handle gives 295.
    m_splitView->setSizes({ upper, std::max(1, total - upper - m_splitView->handleWidth()) });
}

void QMDocumentWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    applyUpperHeight();
}

void QMDocumentWindow::storeWindowState()
{
    QMDocument* doc = document();
    if (!doc)
        return;
    // The counterpart of applyWindowState: writes size, division, drawer cameras and zooms into
    // the document's state, to be kept with the project. rememberWindowState puts its values into
    // the program's settings instead, for windows opened later.
    QMDocumentWindowState& state = doc->windowState();
    state.frame = QRectF(geometry());
    const QList<int> sizes = m_splitView->sizes();
    state.upperPaneHeight = sizes.value(0);
    state.lowerPane
        = QRectF(0, sizes.value(0) + m_splitView->handleWidth(), m_splitView->width(), sizes.value(1));
    state.topWorkspaceCamera = m_topOpenGLView->view().camera();
    state.leftWorkspaceCamera = m_leftOpenGLView->view().camera();
    state.topZoomSlider = m_topZoomSlider->value();
    state.leftZoomSlider = m_leftZoomSlider->value();
}

void QMDocumentWindow::rememberWindowState() const
{
    Settings& settings = Settings::standardSettings();
    settings.setObject(saveGeometry(), QString::fromLatin1(kWindowGeometryKey));
    settings.setInteger(m_splitView->sizes().value(0), QString::fromLatin1(kUpperPaneKey));
    settings.setInteger(m_upperSplit->sizes().value(0), QString::fromLatin1(kTabWidthKey));
    settings.synchronize();
}

void QMDocumentWindow::splitterMoved(int position)
{
    const int constrained = QMSplitLimits::constrainedPosition(position, m_splitView->height());
    // Corrects a divider dragged too far. If 800 is brought back to 700 in a split view 863 high
    // with a 5-pixel handle, the lower pane gets 863 - 700 - 5 = 158. setSizes does not emit
    // splitterMoved, so this does not call itself.
    if (constrained != position)
        m_splitView->setSizes(
            { constrained, m_splitView->height() - constrained - m_splitView->handleWidth() });
}

void QMDocumentWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The window system can change the full-screen state too, so the menu's check mark follows the
    // event and not the command.
    if (event->type() == QEvent::WindowStateChange && m_windowFullScreenAction)
        m_windowFullScreenAction->setChecked(isFullScreen());
}

void QMDocumentWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    const QList<int> sizes = m_splitView->sizes();
    // Shrinking the window can squeeze the upper pane below its minimum. The sum of both panes is
    // kept and only divided anew; the handle is not part of sizes().
    if (sizes.size() == 2 && sizes[0] < QMSplitLimits::minimumUpperHeight) {
        const int total = sizes[0] + sizes[1];
        m_splitView->setSizes(
            { QMSplitLimits::minimumUpperHeight, total - QMSplitLimits::minimumUpperHeight });
    }
}

// --- Playback and keys ---

void QMDocumentWindow::play()
{
    // Toggles playback. Before setDocument there is no timeline pane, so this does nothing and
    // isPlaying gives false.
    if (!m_timeLinePane)
        return;
    if (m_timeLinePane->isPlaying())
        m_timeLinePane->stopPlayback();
    else
        m_timeLinePane->startPlayback();
}

bool QMDocumentWindow::isPlaying() const
{
    return m_timeLinePane && m_timeLinePane->isPlaying();
}

void QMDocumentWindow::keyPressEvent(QKeyEvent* event)
{
    QMTimeLineController* timeline = timeLineController();
    const QMKey key = qmTimeLineKey(event->key());
    // Keys the timeline has no meaning for, and all keys while there is no document, go on to the
    // base class, so Qt can still pass them on.
    if (!timeline || key == QMKey::Other)
        return QMainWindow::keyPressEvent(event);
    timeline->keyDown(key, event->modifiers().testFlag(Qt::AltModifier));
    event->accept();
}

// --- Camera panel ---

void QMDocumentWindow::refreshCameraControls()
{
    QMOpenGLView& view = openGLView();
    m_updatingControls = true;
    m_zoomSlider->setValue(int(std::lround(view.camera().z)));
    m_updatingControls = false;
    // A hidden panel is not kept up to date; showCamera fills it from the camera each time it
    // opens.
    if (m_cameraPanel->isVisible())
        m_cameraPanel->showValues(
            QMCameraPanelModel::valuesForCamera(view.camera(), view.isDrawCoordSystem()));
}

void QMDocumentWindow::showCamera(bool on)
{
    {
        // Button and menu can both lead here, so both are set to the new state. The blocker keeps
        // the button's toggled signal from calling this method a second time.
        const QSignalBlocker quiet(m_showCameraButton);
        m_showCameraButton->setChecked(on);
    }
    m_cameraAction->setChecked(on);
    if (!on) {
        if (m_cameraPanel->isVisible())
            m_cameraPanel->close();
        return;
    }
    const QPoint buttonOrigin = m_showCameraButton->mapToGlobal(QPoint(0, m_showCameraButton->height()));
    const QMCameraPanelModel::Placement place = m_cameraPanelModel.placementForOpening(
        buttonOrigin.x(), buttonOrigin.y(), m_showCameraButton->width());
    // The panel takes its final size before it is moved and shown, so that qmKeepOnScreen below
    // judges the real frame.
    m_cameraPanel->adjustSize();
    // Its left edge at the button's centre, its top at the button's bottom.
    if (place.move)
        m_cameraPanel->move(place.x, place.y);
    QMOpenGLView& view = openGLView();
    m_cameraPanel->showValues(QMCameraPanelModel::valuesForCamera(view.camera(), view.isDrawCoordSystem()));
    m_cameraPanel->show();
    qmKeepOnScreen(*m_cameraPanel);
    m_cameraPanel->raise();
}

void QMDocumentWindow::takeCameraValueFromPanel(int tag, float value)
{
    QMOpenGLView& view = openGLView();
    if (tag == QMCameraPanelModel::CoordinateSwitch) {
        view.setDrawCoordSystem(value != 0);
    }
    // Starts from the view's present camera, so one control changes its own value and keeps what
    // dragging or the other controls have set.
    const QMCameraType camera
        = QMCameraPanelModel::cameraAfterControl(view.camera(), tag, value, view.defaultCamera());
    view.setCamera(camera);
    // After a reset the panel's controls still show the old camera and have to be refilled. For an
    // angle slider this is not needed: it already stands at the value it sent.
    if (tag == QMCameraPanelModel::Reset)
        m_cameraPanel->showValues(
            QMCameraPanelModel::valuesForCamera(view.camera(), view.isDrawCoordSystem()));
}

void QMDocumentWindow::selector3DDidChange(float x, float y, float z)
{
    QMOpenGLView& view = openGLView();
    view.setCamera(QMCameraPanelModel::cameraAfterPick(view.camera(), x, y, z));
}

void QMDocumentWindow::takeCameraValueFrom(QMOpenGLView&)
{
    // The scene view calls this as its dragging delegate, so zoom slider and open panel follow a
    // drag.
    refreshCameraControls();
}

void QMDocumentWindow::beginDragging(QMOpenGLView&) { }

// --- Drawer ---

void QMDocumentWindow::toggleWorkspaceDrawer()
{
    setDrawerOpen(!m_drawerOpen);
}

void QMDocumentWindow::setDrawerOpen(bool open, bool animated)
{
    if (open == m_drawerOpen)
        return;
    m_drawerOpen = open;
    // The button's toggled signal calls setDrawerOpen again. That call returns at once because
    // m_drawerOpen already has the new value, so the member has to be set before the button.
    m_drawerToggleButton->setChecked(open);
    m_drawerAction->setChecked(open);
    // Stops a movement still under way, so its end does not act on the new state.
    m_drawerAnimation->stop();
    if (open) {
        // drawerWillOpen: both views draw again.
        m_drawer->show();
        m_topOpenGLView->setDrawingEnabled(true);
        m_leftOpenGLView->setDrawingEnabled(true);
        m_drawer->setMinimumWidth(0);
    }
    // Closing starts from the width the drawer really has: closed while it has only opened to 120,
    // it runs from 120 to 0 instead of jumping to 260 first.
    m_drawerAnimation->setStartValue(open ? 0 : m_drawer->width());
    m_drawerAnimation->setEndValue(open ? kDrawerWidth : 0);
    // Without animation the duration is 0: the width goes to its end value at once, and the
    // finished handler still does its hiding or sizing.
    m_drawerAnimation->setDuration(animated ? 180 : 0);
    m_drawerAnimation->start();
}
