/*
 * Turns frame artwork from TIFF files into pictures of a requested size and uploads them as
 * textures. borderNamed is the way in: it searches a process-wide pool, and on a first request
 * initWithTitle finds, decodes and stretches the artwork into a bitmap. The texture is made later,
 * when bindBorderTexture is called with a GL context current. The bitmap is kept after the upload,
 * so the texture can be made again.
 */
#include "rendering/QMBorder.h"

#include "foundation/SupportPaths.h"
#include "media/QMImageDecoder.h"
#include "media/QMResources.h"
#include "rendering/QMOpenGLFeatures.h"

#include <GL/gl.h>

#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

// Owns the borders that borderNamed hands out as plain pointers. Each one is allocated separately,
// so those pointers survive the vector growing past its reserved 32 entries and stay valid until
// deallocAllBorders.
struct Pool {
    Pool() { borders.reserve(32); }
    std::vector<std::unique_ptr<QMBorder>> borders;
    // Titles and sizes whose artwork could not be made: a missing frame is asked for at every
    // binding, and looking for its file each time would touch the disk once per object and frame.
    std::vector<std::pair<QString, QSizeF>> misses;
};

Pool& pool()
{
    static Pool p;
    return p;
}

// Compares exactly, where QSizeF's own operator is fuzzy. Widths of 100 and 100.5 are separate
// entries even though both are drawn 100 pixels wide.
bool sameSize(const QSizeF& a, const QSizeF& b)
{
    return a.width() == b.width() && a.height() == b.height();
}

QImage loadArtwork(const QString& path)
{
    std::optional<QMImage> decoded
        = QMImageDecoder::decodeFile(path, [](int w, int h) { return QSize(w, h); });
    if (!decoded || !decoded->isValid())
        return {};
    const QImage::Format format = decoded->hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    // This image only wraps the decoder's memory. The conversion below always changes the format
    // and so makes a copy, which lets the result outlive decoded.
    const QImage wrapped(decoded->pixels.data(), decoded->width, decoded->height,
        decoded->width * decoded->bytesPerPixel(), format);
    return wrapped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage emptyCanvas(int width, int height)
{
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and areas that nothing is painted on must stay
    // transparent.
    canvas.fill(Qt::transparent);
    return canvas;
}

} // namespace

QMBorder::~QMBorder()
{
    // The name is deleted only if the current context knows it as a texture.
    if (m_borderName != 0 && glIsTexture(m_borderName))
        glDeleteTextures(1, &m_borderName);
}

QMBorder* QMBorder::borderNamed(const QString& title, const QSizeF& size)
{
    if (title.isEmpty())
        return nullptr;
    Pool& p = pool();
    for (const std::unique_ptr<QMBorder>& border : p.borders) {
        if (sameSize(border->m_size, size) && border->m_title == title)
            return border.get();
    }
    for (const auto& [missingTitle, missingSize] : p.misses) {
        if (sameSize(missingSize, size) && missingTitle == title)
            return nullptr;
    }
    std::unique_ptr<QMBorder> made = initWithTitle(title, size);
    if (!made) {
        // A miss is remembered until deallocAllBorders, so artwork added in the meantime is not
        // noticed for this title and size.
        p.misses.emplace_back(title, size);
        return nullptr;
    }
    p.borders.push_back(std::move(made));
    return p.borders.back().get();
}

void QMBorder::deallocAllBorders(QMOpenGLGlobals& globals)
{
    // Clearing the pool runs the destructors, which call GL, so the context owning the textures
    // should be current. Pointers obtained from borderNamed are dangling afterwards.
    pool().borders.clear();
    pool().misses.clear();
    globals.QM_USED_OPENGL_MEMORY.frameTextureMemory = 0;
}

int QMBorder::pooledBorderCount()
{
    return int(pool().borders.size());
}

QStringList QMBorder::borderFolders()
{
    // The order is the priority, as initWithTitle stops at the first folder that has the file.
    return QStringList { qmResourcePath(QStringLiteral("Borders")), SupportPaths::framesPath() }
    + SupportPaths::systemFolders(QStringLiteral("Frames"));
}

QImage QMBorder::scaledImage(const QImage& image, const QSize& size)
{
    QImage canvas = emptyCanvas(size.width(), size.height());
    // A null image yields a fully transparent canvas of the requested size, not a null one.
    if (canvas.isNull() || image.isNull())
        return canvas;
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return canvas;
}

// Fits square-scaled artwork to an oblong without distorting its ends. The artwork is scaled to a
// square on the shorter side, the two end strips are copied from it unchanged, and the gap is
// filled from a second copy stretched along the longer side.
QImage QMBorder::stretchedArtwork(const QImage& artwork, int W, int H)
{
    QImage canvas = emptyCanvas(W, H);
    if (canvas.isNull())
        return canvas;
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Parts are placed unscaled. The artwork's coordinates have their origin at the lower left;
    // QImage rows run from the top, so every vertical position below is turned over.
    auto place = [&](const QImage& from, int x, int yFromBottom, int w, int h, int atX, int atYFromBottom) {
        // On a source 100 high, a 17-high strip at the bottom starts at row 83 from the top; on a
        // canvas 200 high it lands at row 183.
        const QRect source(x, from.height() - yFromBottom - h, w, h);
        painter.drawImage(QPoint(atX, H - atYFromBottom - h), from, source);
    };

    if (W == H) {
        painter.drawImage(QPoint(0, 0), scaledImage(artwork, QSize(W, H)));
    } else if (W < H) {
        // For 100 x 200 this gives 92/512 of 100, rounded down to 17. The stretched copy is then
        // 235 high, and its rows 34 to 199 from the bottom fill canvas rows 17 to 182. With the
        // two strips of 17 that covers all 200 rows.
        const int b = int(std::floor(W * 92 * 0.001953125));
        const QImage S = scaledImage(artwork, QSize(W, W));
        place(S, 0, 0, W, b, 0, 0);
        place(S, 0, W - b, W, b, 0, H - b);
        const double ratio = double(H) / double(W);
        const int middleHeight = int(std::floor(H - 2.0 * b + 2.0 * b * ratio)) + 1;
        const QImage M = scaledImage(S, QSize(W, middleHeight));
        place(M, 0, int(std::floor(b * ratio)), W, int(std::floor(H - 2.0 * b)), 0, b);
    } else {
        // The same steps turned sideways: for 200 x 100 the end strips are 17 wide and the middle
        // comes from a copy 235 wide.
        const int b = int(std::floor(H * 92 * 0.001953125));
        const QImage S = scaledImage(artwork, QSize(H, H));
        place(S, 0, 0, b, H, 0, 0);
        place(S, H - b, 0, b, H, W - b, 0);
        const double ratio = double(W) / double(H);
        const int middleWidth = int(std::floor(W - 2.0 * b + 2.0 * b * ratio)) + 1;
        const QImage M = scaledImage(S, QSize(middleWidth, H));
        place(M, int(std::floor(b * ratio)), 0, int(std::floor(W - 2.0 * b)), H, b, 0);
    }
    return canvas;
}

std::unique_ptr<QMBorder> QMBorder::initWithTitle(const QString& title, const QSizeF& size)
{
    // Fractions are dropped, so a side shorter than one pixel becomes 0 and is refused.
    const int W = int(size.width());
    const int H = int(size.height());
    if (W <= 0 || H <= 0)
        return nullptr;
    QImage artwork;
    for (const QString& folder : borderFolders()) {
        const QString path = QStringLiteral("%1/%2.tif").arg(folder, title);
        if (QFileInfo::exists(path)) {
            artwork = loadArtwork(path);
            // The search ends at the first existing file even if it cannot be decoded; a copy in a
            // later folder is not tried.
            break;
        }
    }
    if (artwork.isNull())
        return nullptr;

    // Painting used premultiplied alpha. This format has straight alpha and bytes in R, G, B, A
    // order on any machine, matching the GL_RGBA upload.
    const QImage rgba = stretchedArtwork(artwork, W, H).convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return nullptr;
    std::unique_ptr<QMBorder> border(new QMBorder);
    border->m_title = title;
    border->m_size = size;
    border->m_bitmap.resize(size_t(W) * size_t(H) * 4);
    // Rows are packed without gaps, top row first, so the texture's first row is the top of the
    // frame.
    for (int y = 0; y < H; ++y)
        std::memcpy(border->m_bitmap.data() + size_t(y) * W * 4, rgba.constScanLine(y), size_t(W) * 4);
    return border;
}

unsigned QMBorder::bindBorderTexture(QMOpenGLGlobals& globals)
{
    // An existing texture is returned by name without being bound. A name the current context does
    // not know leads to a new upload.
    if (m_borderName != 0 && glIsTexture(m_borderName))
        return m_borderName;
    const GLenum target = globals.QM_TEXTURE_TARGET;
    // Truncated just as in initWithTitle, so the size matches the number of bytes in m_bitmap.
    const int W = int(m_size.width());
    const int H = int(m_size.height());
    glEnable(target);
    glGenTextures(1, &m_borderName);
    glBindTexture(target, m_borderName);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The rows are packed. Under an alignment of 8, a width of 5 would make GL step 24 bytes
    // instead of 20.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, GL_RGBA, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_bitmap.data());
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // The target is left disabled, but the new texture remains bound to it.
    glDisable(target);
    // Four bytes per pixel, so 200 x 100 adds 80000. deallocAllBorders sets the total back to
    // zero.
    globals.QM_USED_OPENGL_MEMORY.frameTextureMemory += uint32_t(W) * uint32_t(H) * 4;
    return m_borderName;
}
