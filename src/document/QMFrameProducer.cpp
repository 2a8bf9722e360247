// Fences (OpenGL 3.2) come straight from the dispatch library.
#define GL_GLEXT_PROTOTYPES 1
#include "document/QMFrameProducer.h"

#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMTexture.h"
#include "rendering/QMTextureResidency.h"
#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"
#include "timeline/QMTimeLineController.h"

#include <GL/glext.h>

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
    if (!m_started)
        return;
    // The objects go back to the playhead; the scene view's camera and lights were never
    // touched, so the frame evaluated here is not shown.
    QMSceneView* sceneView = m_timeline.openGLView();
    QMShowFrame playhead;
    if (sceneView)
        playhead.scene = sceneView->sceneState();
    m_timeline.evaluate(m_timeline.playhead(), playhead);
    if (sceneView)
        sceneView->setOpenGLObjectsArrays(playhead.objects);
}

int QMFrameProducer::playhead() const
{
    return m_timeline.playhead();
}

void QMFrameProducer::setStartCamera(const QMCameraType& camera)
{
    m_startCamera = camera;
    // Makes the next prepareFrame() start over from the scene view's whole state, lights included,
    // with only the camera replaced.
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
        decodeAheadStartingItems(frame);
        return;
    }
    if (!m_started) {
        // The first frame starts from the scene view's projection and lights, and the start
        // camera; each later one from the frame before.
        if (const QMSceneView* sceneView = m_timeline.openGLView())
            m_running.scene = sceneView->sceneState();
        m_running.scene.camera = m_startCamera;
        m_started = true;
    }
    m_timeline.evaluate(frame, m_running);
    decodeAheadStartingItems(frame);

    // The producer's view keeps its own projection; camera and lights are the frame's.
    QMSceneState drawn = m_view.sceneState();
    drawn.camera = m_running.scene.camera;
    drawn.lights = m_running.scene.lights;
    m_view.setSceneState(drawn);
    m_view.setOpenGLObjectsArrays(m_running.objects);
}

void QMFrameProducer::decodeAheadStartingItems(int frame) const
{
    QMTextureResidency& residency = QMTextureResidency::shared();
    const QMLeftTimeLineView* tracks = m_timeline.leftTimeLineView();
    if (!tracks || residency.budget() <= 0)
        return;
    for (const std::shared_ptr<QMAnimationGroup>& item : m_timeline.items()) {
        const int start = item->startFrame();
        if (!item->isMediaItem() || start <= frame || start > frame + residency.lookAheadFrames())
            continue;
        const QMTexturePoolRef pool = tracks->texturePoolForTrack(item->track());
        const int pictures = pool ? std::min(pool->count(), residency.lookAheadPictures()) : 0;
        for (int i = 0; i < pictures; ++i) {
            const std::shared_ptr<QMObjectTexture> texture = pool->textureAtIndex(i);
            if (auto* picture = dynamic_cast<QMTexture*>(texture.get()))
                residency.want(*picture);
        }
    }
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
    // Rounds up to a multiple of 8: a width of 1001 is drawn 1008 wide, and the cut below drops 3
    // columns on the left and 4 on the right.
    const int drawnWidth = (m_size.width() + 7) / 8 * 8;
    QImage drawn;
    if (!qmRenderFrameToImage(m_view, drawnWidth, m_size.height(), drawn))
        return false;
    out = drawn.copy((drawnWidth - m_size.width()) / 2, 0, m_size.width(), m_size.height());
    return !out.isNull();
}
