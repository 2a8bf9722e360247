/*
 * Reads a rectangle of the bound framebuffer into a QImage. The getters share one path that
 * replaces the kept capture; the flipped variant copies that capture and reverses the copy's rows,
 * so the kept one stays in OpenGL order.
 */
#include "rendering/QMFrameCapture.h"

#include "rendering/GLServices.h"

const QImage& QMFrameCapture::getBitmapImage(const QRectF& bounds)
{
    return capture(bounds, false);
}

const QImage& QMFrameCapture::getBitmapImageWithBackground(const QRectF& bounds)
{
    return capture(bounds, true);
}

QImage QMFrameCapture::getFlippedBitmapImageWithBackground(const QRectF& bounds, bool withBackground)
{
    QImage upright = capture(bounds, withBackground).copy();
    if (!upright.isNull())
        GLServices::flipRows(upright.bits(), upright.bytesPerLine(), upright.height());
    return upright;
}

const QImage& QMFrameCapture::capture(const QRectF& bounds, bool withBackground)
{
    // The previous capture goes first, whatever becomes of this one.
    m_image = QImage();
    const int x = int(bounds.x());
    const int y = int(bounds.y());
    const int width = int(bounds.width());
    const int height = int(bounds.height());
    if (width <= 0 || height <= 0)
        return m_image;

    // QImage pads each row to four bytes, so the stride goes along with the pixels: an RGB row 5
    // wide has 15 bytes but a stride of 16.
    QImage bitmap(width, height, withBackground ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    if (bitmap.isNull())
        return m_image;
    if (GLServices::readPixels(
            x, y, width, height, withBackground ? GL_RGB : GL_RGBA, bitmap.bits(), bitmap.bytesPerLine()))
        m_image = std::move(bitmap);
    return m_image;
}
