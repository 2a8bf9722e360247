/*
 * Draws the title and caption of a square scene object as textured quads, on its face or in a band
 * below. drawTitleOfObject calls drawText, which swaps a source marker for the picture's own text,
 * measures the face on screen and asks textureOf for a picture of about that size. textureOf
 * caches pictures and has imageOfTitle paint those it lacks. The lookups compare string addresses,
 * so texts and styles must be interned and stay alive. Drawing and releaseTextures need a current
 * GL context; imageOfTitle does not.
 */
#include "rendering/QMTitleDrawing.h"

#include "animation/QMInternedString.h"
#include "animation/QMOpenGLObject.h"
#include "foundation/Log.h"
#include "media/QMPhotoDate.h"
#include "media/QMPhotoDescription.h"
#include "rendering/QMTexture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QColor colourOf(const QMTitleColour& c)
{
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

// The glyphs of the laid out lines as one path, so that outline, shadow and fill all follow the
// shaped, visually ordered glyphs.
QPainterPath glyphPath(const QTextLayout& layout, QPointF offset)
{
    QPainterPath path;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            path.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i] + offset));
    }
    return path;
}

// Text and style are compared by address, not by content. A texture of 0 marks a free slot, whose
// lastUse of 0 makes it the first to be filled.
struct CachedTitle {
    const QString* text = nullptr;
    const QString* style = nullptr;
    int width = 0;
    int height = 0;
    GLuint texture = 0;
    uint64_t lastUse = 0;
};

// Enough for a show's captions on screen at once; the least recently drawn goes first.
std::array<CachedTitle, 96>& cache()
{
    static std::array<CachedTitle, 96> titles;
    return titles;
}

uint64_t& useCounter()
{
    static uint64_t counter = 0;
    return counter;
}

// Gives 0 when no image could be made, leaving the slot as it was. faceHeight is not part of the
// key because drawText derives it from the height and the style's placement, which the key covers.
GLuint textureOf(const QString* text, const QString* style, int width, int height, int faceHeight)
{
    auto& titles = cache();
    CachedTitle* slot = &titles[0];
    for (CachedTitle& t : titles) {
        if (t.texture && t.text == text && t.style == style && t.width == width && t.height == height) {
            t.lastUse = ++useCounter();
            return t.texture;
        }
        if (t.lastUse < slot->lastUse)
            slot = &t;
    }
    const QImage image
        = QMTitleDrawing::imageOfTitle(*text, QMTitleStyle::decode(*style), QSize(width, height), faceHeight);
    if (image.isNull())
        return 0;
    // A reused slot keeps its GL name; glTexImage2D below replaces the old contents.
    if (!slot->texture)
        glGenTextures(1, &slot->texture);
    glBindTexture(GL_TEXTURE_2D, slot->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows of a 32-bit QImage follow one another without gaps; a row length or alignment left by
    // another upload could skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // This format and type read QImage's 0xAARRGGBB pixels as whole 32-bit values, which fits
    // either byte order.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
        image.constBits());
    *slot = { text, style, width, height, slot->texture, ++useCounter() };
    return slot->texture;
}

// Pixel height of a scene segment on screen, by the current matrices.
float screenLength(const QMVector& a, const QMVector& b)
{
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto project = [&](const QMVector& p, double& x, double& y) {
        // OpenGL stores matrices by column, so the translation of row r is element 12 + r.
        double e[4];
        for (int r = 0; r < 4; ++r)
            e[r] = model[r] * p.x + model[4 + r] * p.y + model[8 + r] * p.z + model[12 + r];
        double c[4];
        for (int r = 0; r < 4; ++r)
            c[r] = projection[r] * e[0] + projection[4 + r] * e[1] + projection[8 + r] * e[2]
                + projection[12 + r] * e[3];
        const double w = std::fabs(c[3]) > 1e-9 ? c[3] : 1e-9;
        // Maps -1..1 to pixels: 0.5 in a viewport 1920 wide gives 1440. The viewport's origin is
        // left out because only distances are taken.
        x = (c[0] / w + 1) * 0.5 * viewport[2];
        y = (c[1] / w + 1) * 0.5 * viewport[3];
    };
    double ax, ay, bx, by;
    project(a, ax, ay);
    project(b, bx, by);
    return float(std::hypot(ax - bx, ay - by));
}

// Sizes are kept to steps of a quarter octave, so a moving camera makes a new picture rarely.
int sizeStep(float pixels)
{
    const float clamped = std::clamp(pixels, 16.0f, 2048.0f);
    // For 300 pixels, log2 is about 8.23; times 4 is 32.9, rounded up to 33, and 2 to the power
    // 8.25 is about 304.4, which gives 305. Rounding up means the picture is shrunk rather than
    // enlarged, up to the limit of 2048.
    const float step = std::exp2(std::ceil(std::log2(clamped) * 4) / 4);
    return int(std::ceil(step));
}

QMVector add(const QMVector& a, const QMVector& b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}

QMVector scaled(const QMVector& a, float k)
{
    return { a.x * k, a.y * k, a.z * k };
}

} // namespace

// faceHeight is the pixel height of the whole face, which the font size is a share of, while size
// may cover just the band below. The image is null for an empty size or without a QGuiApplication,
// which Qt's fonts need. Painting goes from back to front: background, shadow, outline, fill.
QImage QMTitleDrawing::imageOfTitle(
    const QString& text, const QMTitleStyle& style, QSize size, int faceHeight)
{
    if (size.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = std::max(2.0, 0.04 * std::min(size.width(), size.height()));
    if (style.background == QMTitleStyle::FrameBackground) {
        // A photo card: off-white paper with a fine darker edge.
        const qreal edge = std::max(1.0, 0.015 * size.height());
        painter.fillRect(image.rect(), QColor(244, 240, 230));
        painter.setPen(QPen(QColor(150, 140, 125), edge));
        // A pen is centred on its line; moving in by half its width keeps the whole edge inside
        // the image.
        painter.drawRect(QRectF(image.rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2));
    }

    QFont font(style.fontFamily);
    // A font size of 0.08 on a face of 600 gives 48 pixels.
    font.setPixelSize(std::max(4, int(std::lround(style.fontSize * faceHeight))));
    QString laidOut = text;
    // QTextLayout does not start a new line at a newline character, but it does at a line
    // separator.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    const Qt::Alignment horizontal = style.alignment == QMTitleStyle::Left ? Qt::AlignLeft
        : style.alignment == QMTitleStyle::Right                           ? Qt::AlignRight
                                                                           : Qt::AlignHCenter;
    // Without AlignAbsolute, Qt would swap left and right for right-to-left text.
    option.setAlignment(horizontal | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    const qreal width = size.width() - 2 * margin;
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    qreal top = margin;
    // In an image 200 high with a margin of 8 and text 60 high, the top is 8 by default, 70 for
    // Middle and 132 for Bottom.
    if (style.verticalPlace == QMTitleStyle::Middle)
        top = (size.height() - height) / 2;
    else if (style.verticalPlace == QMTitleStyle::Bottom)
        top = size.height() - margin - height;
    const QPainterPath path = glyphPath(layout, QPointF(margin, top));
    if (style.background == QMTitleStyle::ColourBackground && !path.isEmpty()) {
        const QRectF box = path.boundingRect().adjusted(-margin / 2, -margin / 2, margin / 2, margin / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colourOf(style.backgroundColour));
        painter.drawRoundedRect(box, margin / 3, margin / 3);
    }
    const qreal letters = font.pixelSize();
    if (style.shadow) {
        const qreal offset = std::max(1.0, letters * 0.06);
        painter.fillPath(path.translated(offset, offset), QColor(0, 0, 0, 150));
    }
    if (style.outline > 0) {
        // Half of the pen falls inside the letters, where the fill is painted over it, hence the
        // doubling: an outline of 0.05 at 48 pixels gives a pen of 4.8, with 2.4 outside.
        QPen pen(colourOf(style.outlineColour), 2 * style.outline * letters);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
    painter.fillPath(path, colourOf(style.colour));
    return image;
}

// A marker from QMTitleSource is replaced by data of the picture; other text comes back unchanged.
// An empty result, as for a picture without a valid date, makes drawText draw nothing.
QString QMTitleDrawing::resolvedText(const QString& text, const QString& pictureFile)
{
    if (text == QMTitleSource::fileName)
        return QFileInfo(pictureFile).completeBaseName();
    if (text == QMTitleSource::date) {
        if (pictureFile.isEmpty())
            return {};
        const QDateTime taken = qmPhotoDateTaken(pictureFile);
        return taken.isValid() ? QLocale().toString(taken.date(), QStringLiteral("d MMMM yyyy")) : QString();
    }
    if (text == QMTitleSource::description)
        return qmPhotoDescription(pictureFile);
    return text;
}

void QMTitleDrawing::drawTitleOfObject(const QMOpenGLObject& object)
{
    const QMOpenGLObjectDataType& d = object.objectData();
    if (d.titleText && d.titleStyle)
        drawText(object, d.titleText, d.titleStyle);
    if (d.captionText && d.captionStyle)
        drawText(object, d.captionText, d.captionStyle);
}

// Call it with the scene's matrices loaded but without the object's position and angle, which are
// applied here.
void QMTitleDrawing::drawText(const QMOpenGLObject& object, const QString* title, const QString* titleStyle)
{
    const QMOpenGLObjectDataType& d = object.objectData();
    if (d.type != QMObjectTypeSquare)
        return;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        static bool told = false;
        if (!told)
            qmLog(
                "Titles are drawn only by a graphical application; this one draws them without their text.");
        told = true;
        return;
    }
    // A caption's text is looked up once per picture and kept, interned, from then on.
    const QString* text = title;
    if (!text->isEmpty() && text->front() == QChar(1)) {
        static QHash<QPair<const QString*, const QString*>, const QString*> resolved;
        // An object whose texture is not a QMTexture is looked up with an empty file name.
        const auto* texture = dynamic_cast<const QMTexture*>(object.texture());
        const QString* file = qmInternedString(texture ? texture->filename() : QString());
        const auto key = qMakePair(text, file);
        auto it = resolved.find(key);
        if (it == resolved.end())
            it = resolved.insert(key, qmInternedString(resolvedText(*text, file ? *file : QString())));
        text = it.value();
        if (!text || text->isEmpty())
            return;
    }
    // Read once per style: decoding a style text every frame would allocate.
    static QHash<const QString*, int> placements;
    auto known = placements.constFind(titleStyle);
    if (known == placements.constEnd())
        known = placements.insert(titleStyle, QMTitleStyle::decode(*titleStyle).placement);
    const int placement = known.value();

    // Corners lower left, upper left, upper right, lower right of what the text covers.
    QMVector ll = d.b1;
    QMVector ul = d.b2;
    QMVector ur = d.b3;
    QMVector lr = d.b4;
    if (placement == QMTitleStyle::BelowPicture) {
        // b1 minus b2 is the face's edge from top to bottom. If bandShare were 0.2, a face 10 high
        // would get a band 2 high, starting at its lower edge.
        const QMVector down = scaled(add(d.b1, scaled(d.b2, -1)), bandShare);
        ul = d.b1;
        ur = d.b4;
        ll = add(d.b1, down);
        lr = add(d.b4, down);
    }
    // The object's own angle is not applied here, so turning it does not by itself ask for new
    // pictures.
    const float faceHeight = screenLength(add(d.position, d.b1), add(d.position, d.b2));
    const float faceWidth = screenLength(add(d.position, d.b1), add(d.position, d.b4));
    // Besides skipping text too small to read, this keeps the division by faceHeight below away
    // from zero.
    if (faceHeight < 4 || faceWidth < 4)
        return;
    const int heightStep
        = sizeStep(placement == QMTitleStyle::BelowPicture ? faceHeight * bandShare : faceHeight);
    // Keeps the proportions seen on screen: text on a face 300 high and 450 wide has a heightStep
    // of 305 and a width of 457.5, rounded to 458.
    const int widthStep
        = std::clamp(int(std::lround(heightStep * faceWidth
                         / (placement == QMTitleStyle::BelowPicture ? faceHeight * bandShare : faceHeight))),
            16, 4096);
    // Turns the band's height back into that of the whole face, so letters below a picture match
    // the size of letters on it.
    const int faceStep
        = placement == QMTitleStyle::BelowPicture ? int(std::lround(heightStep / bandShare)) : heightStep;
    const GLuint texture = textureOf(text, titleStyle, widthStep, heightStep, faceStep);
    if (!texture)
        return;

    // Depth writing and blending are put back as found at the end; the blend function and
    // texturing are left at fixed values instead.
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // the picture's colours are premultiplied
    // The quad's clear parts must not hide things behind them that are drawn later.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the text towards the viewer in depth, since on the face it lies in the same plane as
    // the picture.
    glPolygonOffset(-1, -2);
    glPushMatrix();
    glTranslatef(d.position.x, d.position.y, d.position.z);
    glRotatef(d.angle.x, 1, 0, 0);
    glRotatef(d.angle.y, 0, 1, 0);
    glRotatef(d.angle.z, 0, 0, 1);
    // The text goes with its picture through a wipe or push (the face's drawn part and its shift;
    // a band below follows across only) and fades as the picture dips.
    const QMTextureWindowType& w = d.textureWindow;
    const bool band = placement == QMTitleStyle::BelowPicture;
    const float u0 = std::clamp(w.partX, 0.0f, 1.0f);
    // A part starting at 0.25 with width 0.5 ends at 0.75. Taking u0 as the lower bound turns a
    // negative width into an empty quad.
    const float u1 = std::clamp(w.partX + w.partWidth, u0, 1.0f);
    const float v0 = band ? 0.0f : std::clamp(w.partY, 0.0f, 1.0f);
    const float v1 = band ? 1.0f : std::clamp(w.partY + w.partHeight, v0, 1.0f);
    const float shiftY = band ? 0.0f : w.shiftY;
    // v runs downwards, because the image's top row is uploaded first and lands at v = 0.
    const float corners[4][2] = { { u0, v1 }, { u1, v1 }, { u1, v0 }, { u0, v0 } };
    // An alpha of 0.8 with a wash of 0.25 gives 0.6. It scales red, green and blue too, as
    // premultiplied colours need in order to fade.
    const float a = d.alpha * (1 - std::clamp(w.washAmount, 0.0f, 1.0f));
    glBegin(GL_QUADS);
    glColor4f(a, a, a, a);
    glNormal3fv(d.rotatedFaceto.data());
    for (const auto& c : corners) {
        const float u = c[0];
        const float v = c[1];
        // Bilinear over the covered corners: upper left, upper right, lower right, lower left.
        const QMVector top = add(scaled(ul, 1 - u), scaled(ur, u));
        const QMVector bottom = add(scaled(ll, 1 - u), scaled(lr, u));
        const QMVector p = add(scaled(top, 1 - v), scaled(bottom, v));
        // Shifting the texture and not the vertices slides the text within a face part that stays
        // in place.
        glMultiTexCoord2f(GL_TEXTURE0, u + w.shiftX, v + shiftY);
        glVertex3fv(p.data());
    }
    glEnd();
    glPopMatrix();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(depthWrites);
    // Sets the blending for colours that are not premultiplied, whatever was set before; drawing
    // that needs another function must set it itself.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!blending)
        glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void QMTitleDrawing::releaseTextures()
{
    for (CachedTitle& t : cache()) {
        if (t.texture)
            glDeleteTextures(1, &t.texture);
        // Clearing lastUse and the name frees the slot, so the next drawing makes a new texture
        // instead of binding a deleted one.
        t = {};
    }
}
