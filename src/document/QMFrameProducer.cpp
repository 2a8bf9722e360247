#include "document/QMFrameProducer.h"

#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "timeline/QMTimeLineController.h"

namespace {

// While the engine works for the producer, a main view does not draw (nor its secondary views).
class HeldDrawing {
public:
    explicit HeldDrawing(QMSceneView* view)
        : m_view(dynamic_cast<QMOpenGLView*>(view))
        , m_wasDisabled(m_view && m_view->isDrawDisabled())
    {
        if (m_view && !m_wasDisabled)
            m_view->setDrawDisabled(true);
    }
    ~HeldDrawing()
    {
        if (m_view && !m_wasDisabled)
            m_view->setDrawDisabled(false);
    }
    HeldDrawing(const HeldDrawing&) = delete;
    HeldDrawing& operator=(const HeldDrawing&) = delete;

private:
    QMOpenGLView* m_view;
    bool m_wasDisabled;
};

} // namespace

QMFrameProducer::QMFrameProducer(
    QMTimeLineController& timeline, QMOpenGLGlobals& globals, GLServices* services)
    : m_timeline(timeline)
    , m_services(services ? services : globals.glServices.get())
    , m_ownView(std::in_place, globals, m_services)
    , m_view(*m_ownView)
{
    m_view.setDrawCoordSystem(false);
    m_view.setDrawAspectRatioIndicators(false);
}

QMFrameProducer::QMFrameProducer(QMTimeLineController& timeline, QMOpenGLView& screenView)
    : m_timeline(timeline)
    , m_services(screenView.glServices())
    , m_view(screenView)
{
}

QMFrameProducer::~QMFrameProducer()
{
    if (isOnScreen()) {
        if (m_offPlayhead)
            m_timeline.animateFrame(m_timeline.playhead());
        return;
    }
    QMSceneView* sceneView = m_timeline.openGLView();
    if (!m_started || !sceneView)
        return;
    const HeldDrawing held(sceneView);
    const QMSceneState saved = sceneView->sceneState();
    m_timeline.animateFrame(m_timeline.playhead());
    sceneView->setSceneState(saved);
}

void QMFrameProducer::setStartCamera(const QMCameraType& camera)
{
    m_startCamera = camera;
    m_started = false;
}

bool QMFrameProducer::setSize(const QSize& size)
{
    // On screen the view keeps the size of its window.
    if (isOnScreen())
        return false;
    m_size = size;
    if (size.isEmpty() || !m_services || !m_services->ensureCurrent())
        return false;
    m_view.setBounds(QSizeF(size));
    return m_view.offscreenTarget(size.width(), size.height()) != nullptr;
}

void QMFrameProducer::prepareFrame(int frame)
{
    if (isOnScreen()) {
        const bool offPlayhead = frame != m_timeline.playhead();
        if (offPlayhead || m_offPlayhead)
            m_timeline.animateFrame(frame);
        m_offPlayhead = offPlayhead;
        return;
    }
    QMSceneView* sceneView = m_timeline.openGLView();
    if (!sceneView)
        return;
    const HeldDrawing held(sceneView);
    const QMSceneState saved = sceneView->sceneState();
    if (!m_started) {
        m_running = saved;
        m_running.camera = m_startCamera;
        m_started = true;
    }
    sceneView->setSceneState(m_running);
    m_timeline.animateFrame(frame);
    m_running = sceneView->sceneState();
    sceneView->setSceneState(saved);

    // The producer's view keeps its own projection; camera and lights are the frame's.
    QMSceneState drawn = m_view.sceneState();
    drawn.camera = m_running.camera;
    drawn.lights = m_running.lights;
    m_view.setSceneState(drawn);
    m_view.setOpenGLObjectsArrays(m_timeline.objectsOfAllTracks());
}

void QMFrameProducer::drawFrame(int frame)
{
    prepareFrame(frame);
    m_view.drawRect();
}

bool QMFrameProducer::produceFrame(int frame, QMImage& out)
{
    if (m_size.isEmpty() || !m_services)
        return false;
    prepareFrame(frame);
    GLOffscreenTarget* target
        = m_services->ensureCurrent() ? m_view.offscreenTarget(m_size.width(), m_size.height()) : nullptr;
    if (!target)
        return false;
    target->bind();
    m_view.setBounds(QSizeF(m_size));
    m_view.drawRect();
    out.width = m_size.width();
    out.height = m_size.height();
    out.hasAlpha = true;
    const bool read = target->readRGBA(out.pixels);
    target->unbind();
    return read;
}

bool QMFrameProducer::produceImage(int frame, QImage& out)
{
    out = QImage();
    if (m_size.isEmpty())
        return false;
    prepareFrame(frame);
    const int drawnWidth = (m_size.width() + 7) / 8 * 8;
    QImage drawn;
    if (!qmRenderFrameToImage(m_view, drawnWidth, m_size.height(), drawn))
        return false;
    out = drawn.copy((drawnWidth - m_size.width()) / 2, 0, m_size.width(), m_size.height());
    return !out.isNull();
}
