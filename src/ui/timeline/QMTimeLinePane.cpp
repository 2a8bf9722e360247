/*
 * Keeps the separate widgets of one timeline agreeing on zoom, scroll position and size. The zoom
 * changes in one place, setPixelsPerFrame(), which hands it to the tracks, the ruler and the music
 * strip. Horizontal positions are pixels here, while the controller is told frames, converted by
 * toFrames(). Scrolling, resizing and zooming end in scrolled(), which shifts the rulers and strip
 * and reports the visible part to the controller. The constructor hooks the pane into the
 * controller and the destructor takes those hooks off again.
 */
#include "ui/timeline/QMTimeLinePane.h"

#include "rendering/QMOpenGLFeatures.h"
#include "timeline/QMTimeLineController.h"
#include "timeline/QMTrackHeaderCommands.h"
#include "timeline/QMTrackHeaderDrop.h"
#include "ui/timeline/QMLeftTimeLineViewWidget.h"
#include "ui/timeline/QMPlaybackTimer.h"
#include "ui/timeline/QMRulerView.h"
#include "ui/timeline/QMScaleViewWidget.h"
#include "ui/timeline/QMScrollView.h"
#include "ui/timeline/QMSoundtrackStrip.h"
#include "ui/timeline/QMTLHeadView.h"
#include "ui/timeline/QMTLTailView.h"
#include "ui/timeline/QMTextureSizePopUp.h"
#include "ui/timeline/QMTimeLineArtwork.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

// Members are initialised in the order the header declares them, and the rulers are built from
// widgets created before them: m_header and m_tail have to stay declared ahead of m_verticalRuler,
// and m_scale and m_head ahead of m_horizontalRuler. The pop-up starts as null because its parent
// is the tail's inner view, so the body makes it.
QMTimeLinePane::QMTimeLinePane(QMTimeLineController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_timeLine(new QMTimeLineViewWidget(controller))
    , m_scroll(new QMScrollView)
    , m_header(new QMLeftTimeLineViewWidget(*controller.leftTimeLineView()))
    , m_tail(new QMTLTailView)
    , m_verticalRuler(new QMRulerView(Qt::Vertical, m_header, m_tail))
    , m_scale(new QMScaleViewWidget(controller))
    , m_head(new QMTLHeadView)
    , m_horizontalRuler(new QMRulerView(Qt::Horizontal, m_scale, m_head))
    , m_playback(new QMPlaybackTimer(controller, this))
    , m_soundtrack(new QMSoundtrackStrip(controller))
    , m_headerCommands(std::make_unique<QMTrackHeaderCommands>(controller))
    , m_headerDrop(std::make_unique<QMTrackHeaderDrop>(controller))
    , m_textureSizePopUp(nullptr)
{
    m_header->setCommands(m_headerCommands.get());
    m_header->setDropTarget(m_headerDrop.get());
    m_headerDrop->setNeedsDisplayHandler([this] { m_header->update(); });

    // The track options below the headers: the photo size, as far as the card takes it.
    const QMOpenGLGlobals& gl = qmOpenGLGlobals();
    // Until the OpenGL features have been tested there is no measured limit, so the pop-up's own
    // largest size stands in.
    const int maxTextureSize
        = gl.openGLFeatureTested ? gl.QM_OPENGL_EXTENSIONS.maxTextureSize : QMTextureSizePopUp::largestSize;
    m_textureSizePopUp = new QMTextureSizePopUp(controller, maxTextureSize, m_tail->trackTailView());
    auto* options = new QHBoxLayout(m_tail->trackTailView());
    options->setContentsMargins(4, 0, 2, 0);
    options->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("Photo Size"), m_tail->trackTailView());
    label->setFont(QMTimeLineArtwork::labelFont());
    label->setAccessibleName(QStringLiteral("Photo size label"));
    label->setBuddy(m_textureSizePopUp);
    options->addWidget(label);
    options->addWidget(m_textureSizePopUp, 1);
    setObjectName(QStringLiteral("QMTimeLinePane"));
    setAccessibleName(QStringLiteral("Timeline pane"));
    m_scroll->setWidget(m_timeLine);
    m_horizontalRuler->setFixedHeight(QMScaleViewWidget::rulerHeight);
    m_verticalRuler->setFixedWidth(QMLeftTimeLineViewWidget::headerWidth);
    m_horizontalRuler->setBackground(QMTimeLineArtwork::rgb(0.76, 0.78, 0.83));
    m_verticalRuler->setBackground(QMTimeLineArtwork::rgb(0.53, 0.55, 0.6));

    // The ruler and the music strip span both columns. The header column and the scroll view share
    // the last row, so the headers stand beside their tracks.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_horizontalRuler, 0, 0, 1, 2);
    grid->addWidget(m_soundtrack, 1, 0, 1, 2);
    grid->addWidget(m_verticalRuler, 2, 0);
    grid->addWidget(m_scroll, 2, 1);

    // Size changes announced before the connections below exist go unheard; the
    // timeLineSizeChanged() call at the end of the constructor catches up with them.
    m_controller.setDisplay(m_timeLine);
    // The header's size can change along with its content, so it is resized before it is
    // repainted. The handler captures the pane, which is why the destructor has to clear it.
    m_controller.leftTimeLineView()->setNeedsDisplayHandler([this] {
        m_header->resize(m_header->sizeHint());
        m_header->update();
    });

    // Both bars lead to the same slot, which ignores the value they send and reads the position
    // from the visible rectangle.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &QMTimeLinePane::scrolled);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &QMTimeLinePane::scrolled);
    connect(m_scroll, &QMScrollView::viewportResized, this, &QMTimeLinePane::viewportResized);
    // The signal carries a size in frames; the slot drops it and asks the view for its size in
    // pixels.
    connect(
        m_timeLine, &QMTimeLineViewWidget::timeLineSizeChanged, this, &QMTimeLinePane::timeLineSizeChanged);
    connect(m_timeLine, &QMTimeLineViewWidget::scrollRequested, this, &QMTimeLinePane::scrollTo);
    connect(m_timeLine, &QMTimeLineViewWidget::rulerUpdateRequested, m_scale, qOverload<>(&QWidget::update));
    connect(
        m_timeLine, &QMTimeLineViewWidget::rulerUpdateRequested, m_soundtrack, qOverload<>(&QWidget::update));
    connect(m_timeLine, &QMTimeLineViewWidget::inspectorUpdateRequested, this,
        &QMTimeLinePane::inspectorUpdateRequested);
    connect(m_timeLine, &QMTimeLineViewWidget::itemClicked, this, &QMTimeLinePane::itemClicked);
    connect(m_timeLine, &QMTimeLineViewWidget::selectedItemIndicatorChanged, this,
        &QMTimeLinePane::selectedItemIndicatorChanged);
    // Play state changes arrive from the controller through the timeline view; the timer reacts,
    // and its own signal is what the pane passes on.
    connect(m_timeLine, &QMTimeLineViewWidget::playStateChanged, m_playback,
        &QMPlaybackTimer::playStateDidChange);
    connect(m_playback, &QMPlaybackTimer::playbackStateChanged, this, &QMTimeLinePane::playbackStateChanged);
    // After a drag in the ruler the keys go to the timeline again.
    connect(m_scale, &QMScaleViewWidget::dragFinished, m_timeLine, [this] { m_timeLine->setFocus(); });

    // Ctrl+wheel zooms wherever the time axis shows: the tracks, the ruler, the music.
    for (QWidget* w : std::initializer_list<QWidget*> { m_scroll->viewport(), m_scale, m_soundtrack })
        w->installEventFilter(this);

    timeLineSizeChanged();
    setFocusProxy(m_timeLine);
}

// Plain wheel events go on to normal scrolling; with Ctrl the event is consumed, even with a zero
// delta, so that it does not scroll as well. The factor is a power of 1.25: a delta of 120 gives
// 1.25, -120 gives 0.8, and two steps of 60 give the same as one of 120.
bool QMTimeLinePane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!wheel->modifiers().testFlag(Qt::ControlModifier))
        return QWidget::eventFilter(watched, event);
    const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    if (delta == 0)
        return true;
    // The column under the mouse, in the viewport's coordinates, stays under it.
    const QPointF global = wheel->globalPosition();
    // The event may come from the ruler or the strip, whose own coordinates differ from the
    // viewport's, so the position goes through global coordinates.
    const double anchorX = m_scroll->viewport()->mapFromGlobal(global.toPoint()).x();
    // A wheel notch is 120; finer wheels zoom in finer steps.
    setPixelsPerFrame(m_pixelsPerFrame * std::pow(1.25, delta / 120.0), anchorX);
    return true;
}

// With 2 pixels per frame and the bar at 300, frame 200 is at column 100. The result may be
// negative or beyond the viewport when the frame is out of view.
double QMTimeLinePane::viewportXOfFrame(double frame) const
{
    return frame * m_pixelsPerFrame - m_scroll->horizontalScrollBar()->value();
}

double QMTimeLinePane::frameAtViewportX(double x) const
{
    return (x + m_scroll->horizontalScrollBar()->value()) / m_pixelsPerFrame;
}

// The frame under the anchor is taken before anything changes, as it depends on the old zoom and
// scroll position. At zoom 1, scrolled to 100, column 50 shows frame 150; at zoom 2 the bar goes
// to 150 * 2 - 50 = 250, which puts frame 150 at column 50 again.
void QMTimeLinePane::setPixelsPerFrame(double pixelsPerFrame, double anchorX)
{
    const double zoom = std::clamp(pixelsPerFrame, minimumPixelsPerFrame, maximumPixelsPerFrame);
    if (zoom == m_pixelsPerFrame)
        return;
    const double anchorFrame = frameAtViewportX(anchorX);
    m_pixelsPerFrame = zoom;
    m_timeLine->setPixelsPerFrame(zoom);
    m_scale->setPixelsPerFrame(zoom);
    m_soundtrack->setPixelsPerFrame(zoom);
    // The timeline is at least as many frames wide as the view shows now.
    m_controller.scrollViewSizeHasChanged(m_timeLine->toFrames(QRectF(m_scroll->visibleRect())));
    timeLineSizeChanged();
    // The scroll range must have its new size by now, or the bar would cut the value to the old
    // range. Near the ends of the timeline the bar still limits it, and the anchor frame then
    // shifts.
    m_scroll->horizontalScrollBar()->setValue(int(std::lround(anchorFrame * zoom - anchorX)));
    // The bar signals nothing when its value stays the same, yet the visible frames differ after a
    // zoom, so this call is made directly.
    scrolled();
    m_timeLine->cursorRectsNeedReset();
    m_timeLine->update();
}

void QMTimeLinePane::zoomAroundPlayhead(double factor)
{
    double anchor = viewportXOfFrame(m_controller.playhead());
    if (anchor < 0 || anchor > m_scroll->viewport()->width())
        anchor = m_scroll->viewport()->width() / 2.0;
    setPixelsPerFrame(m_pixelsPerFrame * factor, anchor);
}

void QMTimeLinePane::zoomIn()
{
    zoomAroundPlayhead(zoomStep);
}

void QMTimeLinePane::zoomOut()
{
    zoomAroundPlayhead(1 / zoomStep);
}

// lastAnimatedFrame() is an index, hence the + 1 to get a count; the 1 keeps an empty show from
// dividing by zero. A viewport of 808 pixels and 400 frames give 800 / 400 = 2 pixels per frame. A
// very short or long show meets the zoom limits instead.
void QMTimeLinePane::zoomToFit()
{
    const int end = std::max({ m_controller.lastAnimatedFrame() + 1, m_controller.markOut(), 1 });
    // A little room after the end, so the last item's edge is seen.
    const double width = std::max(1, m_scroll->viewport()->width() - 8);
    setPixelsPerFrame(width / end, 0);
    // Needed even when the zoom was already right and setPixelsPerFrame() returned early.
    m_scroll->horizontalScrollBar()->setValue(0);
}

QMTimeLinePane::~QMTimeLinePane()
{
    // Playback stops while the pane can still hear about it; then the timeline draws nowhere.
    m_playback->stop();
    m_soundtrack->setDocument(nullptr, nullptr);
    // Another display may have been set since, and that one must stay.
    if (m_controller.display() == m_timeLine)
        m_controller.setDisplay(nullptr);
    m_controller.leftTimeLineView()->setNeedsDisplayHandler({});
}

void QMTimeLinePane::startPlayback()
{
    m_playback->start();
}

void QMTimeLinePane::stopPlayback()
{
    m_playback->stop();
}

bool QMTimeLinePane::isPlaying() const
{
    return m_playback->isPlaying();
}

QMTimeLineDisplay& QMTimeLinePane::display()
{
    return *m_timeLine;
}

void QMTimeLinePane::scrolled()
{
    const QRect visible = m_scroll->visibleRect();
    m_horizontalRuler->setOffset(visible.x());
    m_soundtrack->setOffset(visible.x());
    m_verticalRuler->setOffset(visible.y());
    // The controller works in frames across and pixels down, so the rectangle is converted first.
    m_controller.setVisibleRect(m_timeLine->toFrames(QRectF(visible)));
    // The cursor areas are clipped to what is in view.
    m_timeLine->cursorRectsNeedReset();
    m_scale->update();
}

// scrolled() comes last because the call before it can resize the timeline and thereby move the
// visible rectangle.
void QMTimeLinePane::viewportResized()
{
    m_verticalRuler->setClipLength(m_scroll->viewport()->height());
    // The width follows the visible width, which may call back into timeLineSizeChanged.
    m_controller.scrollViewSizeHasChanged(m_timeLine->toFrames(QRectF(m_scroll->visibleRect())));
    scrolled();
}

void QMTimeLinePane::timeLineSizeChanged()
{
    const QSize size = m_timeLine->sizeHint();
    if (m_timeLine->size() != size)
        m_timeLine->resize(size);
    // The ruler gets the timeline's pixel width, so that it reaches as far as the tracks when
    // scrolled to the end.
    m_scale->resize(size.width(), QMScaleViewWidget::rulerHeight);
    m_header->resize(m_header->sizeHint());
    // A project read anew brings its own photo size.
    m_textureSizePopUp->selectCurrentSize();
}

// The origin is already in view pixels; scrollToPoint() of the view converted it. The bars limit
// it to their ranges, and each bar that moves triggers scrolled().
void QMTimeLinePane::scrollTo(const QPointF& origin)
{
    m_scroll->horizontalScrollBar()->setValue(int(std::lround(origin.x())));
    m_scroll->verticalScrollBar()->setValue(int(std::lround(origin.y())));
}
