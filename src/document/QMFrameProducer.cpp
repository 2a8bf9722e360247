// Fences (OpenGL 3.2) come straight from the dispatch library.
#define GL_GLEXT_PROTOTYPES 1
#include "document/QMFrameProducer.h"

#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "timeline/QMTimeLineController.h"

#include <GL/glext.h>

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
    if (m_services && m_services->makeCurrent()) {
        for (Drawing& drawing : m_drawings)
            dropFence(drawing);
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
    // The frame targets live in the services' own context: framebuffer objects are not shared
    // with the other contexts of the group (a window's, current after it painted).
    if (size.isEmpty() || !m_services || !m_services->makeCurrent())
        return false;
    m_view.setBounds(QSizeF(size));
    Drawing& drawing = m_drawings[(m_firstDrawing + m_drawingCount) % 2];
    if (!drawing.target || drawing.target->width() != size.width()
        || drawing.target->height() != size.height())
        drawing.target = m_services->createOffscreenTarget(size.width(), size.height());
    return drawing.target != nullptr;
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

void QMFrameProducer::drawOnScreen(int frame)
{
    prepareFrame(frame);
    m_view.drawRect();
}

bool QMFrameProducer::produceFrame(int frame, QMImage& out)
{
    while (m_drawingCount > 0 && readFrame(out)) { }
    return drawFrame(frame) && readFrame(out);
}

void QMFrameProducer::dropFence(Drawing& drawing)
{
    if (drawing.done)
        glDeleteSync(drawing.done);
    drawing.done = nullptr;
}

bool QMFrameProducer::drawFrame(int frame)
{
    if (m_size.isEmpty() || !m_services || m_drawingCount >= 2)
        return false;
    prepareFrame(frame);
    if (!m_services->makeCurrent())
        return false;
    Drawing& drawing = m_drawings[(m_firstDrawing + m_drawingCount) % 2];
    if (!drawing.target || drawing.target->width() != m_size.width()
        || drawing.target->height() != m_size.height())
        drawing.target = m_services->createOffscreenTarget(m_size.width(), m_size.height());
    if (!drawing.target)
        return false;
    drawing.target->bind();
    m_view.setBounds(QSizeF(m_size));
    m_view.drawRect();
    // The renderer goes on with this frame while the caller reads back the one before; without
    // fences the read itself waits.
    dropFence(drawing);
    drawing.done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    drawing.target->unbind();
    ++m_drawingCount;
    return true;
}

bool QMFrameProducer::readFrame(QMImage& out)
{
    if (m_drawingCount == 0)
        return false;
    Drawing& drawing = m_drawings[m_firstDrawing];
    m_firstDrawing = (m_firstDrawing + 1) % 2;
    --m_drawingCount;
    if (!m_services->makeCurrent())
        return false;
    // Waiting for this frame's own fence first keeps the read from waiting for the next frame too.
    if (drawing.done) {
        constexpr GLuint64 kSecond = 1000000000;
        for (int i = 0; i < 30; ++i) {
            if (glClientWaitSync(drawing.done, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond) != GL_TIMEOUT_EXPIRED)
                break;
        }
        dropFence(drawing);
    }
    out.width = m_size.width();
    out.height = m_size.height();
    out.hasAlpha = true;
    const bool read = drawing.target->readRGBA(out.pixels);
    drawing.target->unbind();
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
