// The scene view's services beside drawing: camera control by zoom controls and mouse, capture of
// the drawn frame, the video-memory estimate, and drawing a frame off-screen.
#include "rendering/QMOpenGLView.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Settings.h"
#include "geometry/QMCommonMethods.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"

// --- Camera control ---

void QMOpenGLView::setZoomX(float value)
{
    // Works on a copy and hands it to setCamera, so the other camera values stay as they are and
    // the change gets the redraw and the delegate call that a direct write to m_state would miss.
    QMCameraType c = m_state.camera;
    c.x = value;
    setCamera(c);
}

void QMOpenGLView::setZoomY(float value)
{
    QMCameraType c = m_state.camera;
    c.y = -value;
    setCamera(c);
}

void QMOpenGLView::setZoomZ(float value)
{
    QMCameraType c = m_state.camera;
    c.z = -value;
    setCamera(c);
}

// Unlike setZoomZ, this takes the value with its sign: 5 gives z = 5 here and z = -5 there.
void QMOpenGLView::takeCameraZFloatValueFrom(float value)
{
    QMCameraType c = m_state.camera;
    c.z = value;
    setCamera(c);
}

void QMOpenGLView::mouseDown(const QPointF& location, int clickCount)
{
    if (!m_draggingDelegate)
        return;
    // setCamera redraws and tells the delegate.
    if (clickCount > 1)
        resetCamera();
    // Recorded after a possible reset, so a drag that follows a double click starts from the reset
    // camera.
    m_lastDragMouseLoc = location;
    m_dragStartCamera = m_state.camera;
}

void QMOpenGLView::mouseDragged(const QPointF& location, int clickCount, bool shift, bool option)
{
    if (!m_draggingDelegate)
        return;
    // Checked before the click count and the modifiers, so a forwarded drag leaves this view's
    // camera alone.
    if (m_forwardDragsToDelegate) {
        m_draggingDelegate->beginDragging(*this);
        return;
    }
    if (clickCount >= 2) {
        resetCamera();
        return;
    }
    // Offsets run from the press point, which stays fixed during the drag, and are added to the
    // camera saved at the press. Repeated events therefore don't accumulate: moving 50 right and
    // back to the start restores the old value.
    const float dx = float(location.x() - m_lastDragMouseLoc.x());
    const float dy = float(location.y() - m_lastDragMouseLoc.y());
    // Starts from the current camera, so values changed under another modifier earlier in the same
    // drag are kept.
    QMCameraType c = m_state.camera;
    const QMCameraType& start = m_dragStartCamera;
    if (option && shift) {
        c.az = start.az + dy / 5;
    } else if (option) {
        // Angles change by 1 for 5 units of mouse travel, shifts by 1 for 25: 50 to the right adds
        // 10 to ay here, but 2 to x in a plain drag.
        c.ay = start.ay + dx / 5;
        c.ax = start.ax + dy / -5;
    } else if (shift) {
        c.z = start.z + dy / -25;
    } else {
        c.x = start.x + dx / 25;
        c.y = start.y + dy / 25;
    }
    setCamera(c);
}

// --- Capture ---

const QImage& QMOpenGLView::getBitmapImage()
{
    return m_capture.getBitmapImage(QRectF(QPointF(0, 0), m_bounds));
}

const QImage& QMOpenGLView::getBitmapImageWithBackground()
{
    return m_capture.getBitmapImageWithBackground(QRectF(QPointF(0, 0), m_bounds));
}

QImage QMOpenGLView::getFlippedBitmapImageWithBackground(bool withBackground)
{
    return m_capture.getFlippedBitmapImageWithBackground(QRectF(QPointF(0, 0), m_bounds), withBackground);
}

QImage QMOpenGLView::printOpenGLView()
{
    return getFlippedBitmapImageWithBackground(m_settings.boolForKey(QStringLiteral("PrintBackground")));
}

// --- Memory estimate ---

QColor QMOpenGLView::memoryTitleColour(uint32_t total, int32_t textureMemory)
{
    const double available = double(textureMemory);
    // Both limits are exclusive: with 1000 available, 751 is red, 750 yellow and 500 still the
    // normal colour. With 0 available, a total above 0 is red.
    if (total > available * 0.75)
        return Qt::red;
    if (total > available * 0.5)
        return Qt::yellow;
    return QColor::fromRgbF(0.2f, 0.22f, 0.26f, 1.0f);
}

void QMOpenGLView::updateOpenGLMemoryInfo()
{
    if (!m_openGLMemoryInfoButton)
        return;
    QMUsedOpenGLMemory& used = m_globals.QM_USED_OPENGL_MEMORY;
    // Truncated to an unsigned count at each addition.
    uint32_t pixelBuffer = uint32_t(m_bounds.width() * m_bounds.height() * 96 * 0.125);
    // For bounds of 800 x 600 the product above is 5,760,000; these parts add 3,107,456, which
    // makes 8,867,456.
    for (uint32_t part : { 2000000u, 480000u, 480000u, 147456u })
        pixelBuffer += part;
    // Stored in the globals, where openGLMemoryDetails reads it back without computing it again.
    used.pixelBufferMemory = pixelBuffer;
    const uint32_t total = used.finderMemory + used.textureMemory + used.pixelBufferMemory
        + used.frameTextureMemory + used.compositionMemory + used.compositionBlendMemory;
    m_openGLMemoryInfoButton->setMemoryTitle(QMFormattedMemoryString(total),
        memoryTitleColour(total, m_globals.QM_OPENGL_EXTENSIONS.textureMemory));
}

QString QMOpenGLView::openGLMemoryDetails() const
{
    const QMUsedOpenGLMemory& used = m_globals.QM_USED_OPENGL_MEMORY;
    const uint32_t total = used.finderMemory + used.textureMemory + used.pixelBufferMemory
        + used.frameTextureMemory + used.compositionMemory + used.compositionBlendMemory;
    const int32_t video = m_globals.QM_OPENGL_EXTENSIONS.videoMemory;
    QString text;
    text += QStringLiteral("Textures - %1\n").arg(QMFormattedMemoryString(used.textureMemory));
    text += QStringLiteral("Frame Textures - %1\n").arg(QMFormattedMemoryString(used.frameTextureMemory));
    text += QStringLiteral("Pixel Buffer - %1\n").arg(QMFormattedMemoryString(used.pixelBufferMemory));
    text += QStringLiteral("Composition Buffer - %1\n")
                .arg(QMFormattedMemoryString(used.compositionMemory + used.compositionBlendMemory));
    text += QStringLiteral("(Used by the screen - %1)\n").arg(QMFormattedMemoryString(used.finderMemory));
    // Also keeps the division below from a zero or negative size.
    if (video > 0) {
        const double percent = double(total) * 100.0 / double(video);
        // The percent sign goes in as an argument because a literal one would sit among the
        // numbered place markers.
        text += QStringLiteral("\nTotal - %1 (%2%3 of %4 video memory)\n")
                    .arg(QMFormattedMemoryString(total), QString::number(percent, 'f', 0),
                        QStringLiteral("%"), QMFormattedMemoryString(uint32_t(video)));
    } else {
        text += QStringLiteral("\nTotal - %1 (video memory unknown)\n").arg(QMFormattedMemoryString(total));
    }
    text += QStringLiteral("\nThese are Quillmere's own counts; the graphics driver's tools (for example "
                           "glxinfo) tell what it reports.");
    return text;
}

void QMOpenGLView::showOpenGLMemoryDetails(AlertPresenter& alerts) const
{
    alerts.showAlert(
        QStringLiteral("OpenGL Memory Details"), openGLMemoryDetails(), { QStringLiteral("OK") });
}

// --- Off-screen frames ---

bool qmRenderFrameToImage(QMOpenGLView& view, int width, int height, QImage& out, bool withBackground)
{
    // Cleared first, so an early return leaves a null image and not the caller's old picture.
    out = QImage();
    GLServices* services = view.glServices();
    // The context is made current last, only for a usable size, and before the target is
    // requested.
    if (width <= 0 || height <= 0 || !services || !services->ensureCurrent())
        return false;
    GLOffscreenTarget* target = view.offscreenTarget(width, height);
    if (!target)
        return false;
    target->bind();
    // Set before drawing because the capture below takes its rectangle from the bounds.
    view.setBounds(QSizeF(width, height));
    view.drawRect();
    // Must come before unbind, since the capture reads whichever framebuffer is bound.
    out = view.getFlippedBitmapImageWithBackground(withBackground);
    target->unbind();
    return !out.isNull();
}
