#pragma once
// Capture of the drawn frame as a bitmap, for movie export, copying the 3-D view and printing.
// Reads the currently bound framebuffer; the scene view owns one and keeps its last capture.
#include <QImage>
#include <QRectF>

class QMFrameCapture {
public:
    // The bounds' pixels (origin and size truncated) as RGBA with alpha, rows in OpenGL order:
    // the bitmap's first row is the scene's bottom, so it shows the scene upside down. The
    // clear colour's alpha of 0 keeps the background transparent.
    const QImage& getBitmapImage(const QRectF& bounds);
    // The same as RGB without alpha, so the background colour shows.
    const QImage& getBitmapImageWithBackground(const QRectF& bounds);
    // A new, independent image with or without background, rows top to bottom.
    QImage getFlippedBitmapImageWithBackground(const QRectF& bounds, bool withBackground);

    // The last capture; it stays valid until the next one, which replaces it.
    const QImage& image() const { return m_image; }

private:
    const QImage& capture(const QRectF& bounds, bool withBackground);

    QImage m_image;
};
