/*
 * Produces the timeline's gradients, fonts and icon pictures, which are built on first use and
 * then shared. For an icon, drawIcon() reads the paint device's pixel ratio, image() searches the
 * cache, and on a miss render() sizes a transparent image with iconSize() and calls the matching
 * draw function. Those functions work in logical pixels, mostly at half-pixel positions so that
 * one-pixel outlines fill whole pixels. Bar colours run from a few stops through table() to one
 * colour per row, which gradientImage() copies into images.
 */
#include "ui/timeline/QMTimeLineArtwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Stops must be listed in rising row order, as table() walks them once from the front; the colour
// parts run from 0 to 1.
struct Stop {
    double row; // 0 = top, 1 = last row
    double r, g, b;
};

// Linear runs between the stops, one colour per row.
std::vector<QColor> table(int rows, std::initializer_list<Stop> stops)
{
    std::vector<QColor> colours;
    colours.reserve(size_t(rows));
    const std::vector<Stop> s(stops);
    for (int i = 0; i < rows; ++i) {
        // Dividing by rows - 1 makes the last row land exactly on 1; a single row takes the first
        // stop's colour.
        const double t = rows > 1 ? double(i) / (rows - 1) : 0;
        size_t k = 0;
        // Finds the pair of stops around t and halts at the last pair, so at least two stops are
        // needed. With stops at 0, 0.45 and 1 and 24 rows, row 10 (t = 0.435) is in the first pair
        // and row 11 (t = 0.478) in the second.
        while (k + 2 < s.size() && t > s[k + 1].row)
            ++k;
        const Stop& a = s[k];
        const Stop& b = s[k + 1];
        // The tiny lower limit avoids a division by zero when two stops share a row. Row 11 of the
        // example gets u = 0.028 / 0.55, about 0.05, so it is still close to the middle stop.
        const double u = std::clamp((t - a.row) / std::max(b.row - a.row, 1e-9), 0.0, 1.0);
        colours.push_back(
            QMTimeLineArtwork::rgb(a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u));
    }
    return colours;
}

// The colour is taken by value, so the caller's own colour keeps its alpha.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

void drawSwitch(QPainter& p, double size, bool on)
{
    // A round push switch: sunken grey when off, a lit green lamp when on.
    const QRectF outer(0.5, 0.5, size - 1, size - 1);
    // The rim and face are given as fractions of the size, so the same code serves the 13 and the
    // 11 pixel switch.
    QLinearGradient rim(0, 0, 0, size);
    rim.setColorAt(0, QMTimeLineArtwork::grey(0.45));
    rim.setColorAt(1, QMTimeLineArtwork::grey(0.25));
    p.setPen(QPen(QBrush(rim), 1));
    // The bright centre sits above and left of the middle, which makes the face look lit from the
    // upper left.
    QRadialGradient face(size * 0.4, size * 0.35, size * 0.6);
    if (on) {
        face.setColorAt(0, QMTimeLineArtwork::rgb(0.75, 1.0, 0.7));
        face.setColorAt(0.6, QMTimeLineArtwork::rgb(0.25, 0.78, 0.3));
        face.setColorAt(1, QMTimeLineArtwork::rgb(0.1, 0.5, 0.15));
    } else {
        face.setColorAt(0, QMTimeLineArtwork::grey(0.98));
        face.setColorAt(1, QMTimeLineArtwork::grey(0.7));
    }
    p.setBrush(face);
    p.drawEllipse(outer);
    if (!on) {
        // A small dimple says "off" without colour alone.
        p.setPen(Qt::NoPen);
        p.setBrush(QMTimeLineArtwork::grey(0.55));
        const double d = size * 0.28;
        p.drawEllipse(QRectF((size - d) / 2, (size - d) / 2, d, d));
    }
}

// The selected state changes shape as well as colour, from a circle to a white-edged diamond, so
// it can be told apart without colour.
void drawKnob(QPainter& p, double size, const QColor& colour, bool selected)
{
    const QRectF r(0.5, 0.5, size - 1, size - 1);
    p.setPen(QPen(selected ? Qt::white : QMTimeLineArtwork::grey(0.15), selected ? 1.5 : 1));
    QRadialGradient face(size * 0.35, size * 0.3, size * 0.7);
    face.setColorAt(0, colour.lighter(selected ? 190 : 160));
    face.setColorAt(1, colour);
    p.setBrush(face);
    if (selected) {
        QPainterPath diamond;
        const double c = size / 2;
        // The inset of 0.75 is half the 1.5 pen, which keeps the outline inside the image.
        diamond.moveTo(c, 0.75);
        diamond.lineTo(size - 0.75, c);
        diamond.lineTo(c, size - 0.75);
        diamond.lineTo(0.75, c);
        diamond.closeSubpath();
        p.drawPath(diamond);
    } else {
        p.drawEllipse(r);
    }
}

void drawLock(QPainter& p)
{
    // Shackle above a body with a key hole; 11 x 14.
    p.setPen(QPen(QMTimeLineArtwork::grey(0.2), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(2.8, 6.5);
    shackle.lineTo(2.8, 4.2);
    // Qt counts angles counterclockwise, so starting at 180 and sweeping -180 leads from the left
    // leg over the top to the right leg. The rectangle spans x 2.8 to 8.2, the same as the legs.
    shackle.arcTo(QRectF(2.8, 0.9, 5.4, 6.4), 180, -180);
    shackle.lineTo(8.2, 6.5);
    p.drawPath(shackle);
    QLinearGradient body(0, 6, 0, 14);
    body.setColorAt(0, QMTimeLineArtwork::rgb(0.98, 0.85, 0.35));
    body.setColorAt(1, QMTimeLineArtwork::rgb(0.78, 0.58, 0.12));
    p.setPen(QPen(QMTimeLineArtwork::grey(0.2), 1));
    p.setBrush(body);
    // Painted after the shackle, so the body covers the round ends of its legs.
    p.drawRoundedRect(QRectF(0.5, 6.5, 10, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QMTimeLineArtwork::grey(0.2));
    p.drawEllipse(QRectF(4.5, 8.3, 2, 2));
    p.drawRect(QRectF(5.1, 9.5, 0.8, 2.5));
}

void drawPlayheadIcon(QPainter& p, const QColor& colour)
{
    // A house pointing down onto the frame; 11 x 10.
    QPainterPath path;
    path.moveTo(0.5, 0.5);
    path.lineTo(10.5, 0.5);
    path.lineTo(10.5, 5);
    // The tip at x 5.5 is the centre of the sixth pixel column, so an icon drawn 5 pixels left of
    // a frame points at the middle of that frame's column.
    path.lineTo(5.5, 9.5);
    path.lineTo(0.5, 5);
    path.closeSubpath();
    QLinearGradient fill(0, 0, 0, 10);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(200), 1));
    p.setBrush(fill);
    p.drawPath(path);
}

void drawMark(QPainter& p, bool in)
{
    // A flag on a pole at the mark; the pole is at the icon's right (in) or left (out) edge.
    const double w = 7;
    // The pole is centred half a pixel inside the edge, at 6.5 for in and 0.5 for out, so its
    // one-pixel line is not cut off. The width of 7 has to agree with iconSize().
    const double pole = in ? w - 0.5 : 0.5;
    QPainterPath flag;
    flag.moveTo(pole, 0.5);
    flag.lineTo(in ? 0.5 : w - 0.5, 3.5);
    flag.lineTo(pole, 6.5);
    flag.closeSubpath();
    const QColor colour
        = in ? QMTimeLineArtwork::rgb(0.2, 0.6, 0.25) : QMTimeLineArtwork::rgb(0.75, 0.2, 0.15);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawPath(flag);
    p.drawLine(QPointF(pole, 0.5), QPointF(pole, 12.5));
}

void drawBoundingBox(QPainter& p)
{
    // A wire cube; 14 x 14.
    p.setPen(QPen(QMTimeLineArtwork::rgb(0.38, 0.04, 0.32), 1));
    // The faces are half transparent, so the edges of the back square show through the front one.
    p.setBrush(withAlpha(Qt::white, 0.45));
    const QRectF front(1.5, 4.5, 8, 8);
    const QRectF back(4.5, 1.5, 8, 8);
    p.drawRect(back);
    p.drawRect(front);
    // Joins matching corners of the two squares, which lie 3 pixels apart in both directions.
    p.drawLine(front.topLeft(), back.topLeft());
    p.drawLine(front.topRight(), back.topRight());
    p.drawLine(front.bottomRight(), back.bottomRight());
    p.drawLine(front.bottomLeft(), back.bottomLeft());
}

void drawPhoto(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QMTimeLineArtwork::grey(0.25), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    // Of the 1.5 inset, half a pixel is the outline's inner half and the remaining pixel is the
    // white border of the print.
    const QRectF inner = r.adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient sky(inner.topLeft(), inner.bottomLeft());
    sky.setColorAt(0, QMTimeLineArtwork::rgb(0.45, 0.7, 1.0));
    sky.setColorAt(1, QMTimeLineArtwork::rgb(0.8, 0.9, 1.0));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(inner);
    QPainterPath hill;
    hill.moveTo(inner.left(), inner.bottom());
    // The hill is placed by fractions of the inner area, so it fits photos of different sizes. For
    // a 13 x 11 photo the inner area is 10 x 8, and the first peak is 4 from the left and 3.6 from
    // the top.
    hill.lineTo(inner.left() + inner.width() * 0.4, inner.top() + inner.height() * 0.45);
    hill.lineTo(inner.left() + inner.width() * 0.65, inner.top() + inner.height() * 0.75);
    hill.lineTo(inner.left() + inner.width() * 0.8, inner.top() + inner.height() * 0.6);
    hill.lineTo(inner.right(), inner.bottom());
    hill.closeSubpath();
    p.setBrush(QMTimeLineArtwork::rgb(0.25, 0.55, 0.25));
    p.drawPath(hill);
}

// Badges are laid out for a 16 x 16 image. An icon without a case here draws nothing and leaves
// its image transparent.
void drawMediaBadge(QPainter& p, QMTimeLineIcon icon)
{
    switch (icon) {
    case QMTimeLineIcon::MediaAlbum:
        // A stack of photos.
        drawPhoto(p, QRectF(4.5, 1.5, 10, 8));
        // Drawn second, so the front photo overlaps the lower left of the one behind.
        drawPhoto(p, QRectF(1.5, 5.5, 11, 9));
        return;
    case QMTimeLineIcon::MediaFiles: {
        // A page with a folded corner.
        QPainterPath page;
        page.moveTo(3.5, 0.5);
        page.lineTo(10.5, 0.5);
        page.lineTo(13.5, 3.5);
        page.lineTo(13.5, 15.5);
        page.lineTo(3.5, 15.5);
        page.closeSubpath();
        p.setPen(QPen(QMTimeLineArtwork::grey(0.25), 1));
        p.setBrush(Qt::white);
        p.drawPath(page);
        // These two lines close the cut corner into a triangle, which reads as the fold.
        p.drawLine(QPointF(10.5, 0.5), QPointF(10.5, 3.5));
        p.drawLine(QPointF(10.5, 3.5), QPointF(13.5, 3.5));
        drawPhoto(p, QRectF(5.5, 6.5, 6, 6));
        return;
    }
    case QMTimeLineIcon::MediaDemoPhotos:
        drawPhoto(p, QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QMTimeLineArtwork::rgb(1.0, 0.85, 0.2));
        p.drawEllipse(QRectF(3.5, 4.5, 3, 3));
        return;
    case QMTimeLineIcon::MediaTransparent:
        // A checkerboard, the usual sign for "nothing to see".
        p.setPen(Qt::NoPen);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Neighbouring squares differ in the parity of x + y. Four squares of 3 pixels run
                // from 2 to 14, just inside the frame drawn last.
                p.setBrush((x + y) % 2 ? QMTimeLineArtwork::grey(0.6) : QMTimeLineArtwork::grey(0.95));
                p.drawRect(QRectF(2 + x * 3, 2 + y * 3, 3, 3));
            }
        p.setPen(QPen(QMTimeLineArtwork::grey(0.25), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        return;
    case QMTimeLineIcon::MediaLight: {
        // A bulb with rays.
        QRadialGradient glass(7, 6, 6);
        glass.setColorAt(0, QMTimeLineArtwork::rgb(1.0, 1.0, 0.85));
        glass.setColorAt(1, QMTimeLineArtwork::rgb(1.0, 0.8, 0.2));
        p.setPen(QPen(QMTimeLineArtwork::grey(0.3), 1));
        p.setBrush(glass);
        p.drawEllipse(QRectF(3.5, 1.5, 9, 9));
        p.setBrush(QMTimeLineArtwork::grey(0.55));
        p.drawRect(QRectF(6, 10.5, 4, 3.5));
        p.drawLine(QPointF(6.5, 14.5), QPointF(9.5, 14.5));
        return;
    }
    case QMTimeLineIcon::MediaCamera: {
        p.setPen(QPen(QMTimeLineArtwork::grey(0.15), 1));
        p.setBrush(QMTimeLineArtwork::grey(0.35));
        p.drawRoundedRect(QRectF(0.5, 4.5, 15, 10), 2, 2);
        p.drawRect(QRectF(4.5, 2.5, 5, 2));
        QRadialGradient lens(8, 9.5, 4);
        lens.setColorAt(0, QMTimeLineArtwork::rgb(0.5, 0.7, 1.0));
        lens.setColorAt(1, QMTimeLineArtwork::rgb(0.05, 0.1, 0.3));
        p.setBrush(lens);
        // The light pen sets the lens off from the dark body; the brush was set before and is
        // unaffected.
        p.setPen(QPen(QMTimeLineArtwork::grey(0.85), 1));
        p.drawEllipse(QRectF(4.5, 6, 7, 7));
        return;
    }
    default:
        return;
    }
}

} // namespace

// These sizes are the canvas render() creates, so they must match the coordinates in the draw
// functions: a shape reaching beyond them is cut off. A knob is 7 pixels when normal and 11 when
// selected, so its centre moves relative to its top-left corner.
QSize QMTimeLineArtwork::iconSize(QMTimeLineIcon icon)
{
    switch (icon) {
    case QMTimeLineIcon::SwitchSmallNormal:
    case QMTimeLineIcon::SwitchSmallSelected:
        return { 13, 13 };
    case QMTimeLineIcon::SwitchMiniNormal:
    case QMTimeLineIcon::SwitchMiniSelected:
        return { 11, 11 };
    case QMTimeLineIcon::SeizeKnobNormal:
    case QMTimeLineIcon::SeizeKnobLayerNormal:
        return { 7, 7 };
    case QMTimeLineIcon::SeizeKnobSelected:
    case QMTimeLineIcon::SeizeKnobLayerSelected:
        return { 11, 11 };
    case QMTimeLineIcon::Locked:
        return { 11, 14 };
    case QMTimeLineIcon::Playhead:
    case QMTimeLineIcon::PlayheadYellow:
    case QMTimeLineIcon::PlayheadRed:
        return { 11, 10 };
    case QMTimeLineIcon::MarkIn:
    case QMTimeLineIcon::MarkOut:
        return { 7, 13 };
    case QMTimeLineIcon::AnimationTypeBoundingBox:
        return { 14, 14 };
    default:
        return { 16, 16 };
    }
}

QImage QMTimeLineArtwork::render(QMTimeLineIcon icon, qreal ratio)
{
    const QSize size = iconSize(icon);
    // Rounding up keeps the last partial pixel: 11 at a ratio of 1.25 is 13.75 and becomes 14.
    QImage picture(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
        QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so the draw functions can use logical pixels at each
    // ratio.
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, so it has to be cleared before shapes are blended
    // onto it.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor behaviorKnob = rgb(0.5, 0.19, 0.03);
    const QColor containerKnob = rgb(0.38, 0.04, 0.32);
    switch (icon) {
    case QMTimeLineIcon::SwitchSmallNormal:
    case QMTimeLineIcon::SwitchSmallSelected:
        drawSwitch(p, 13, icon == QMTimeLineIcon::SwitchSmallSelected);
        break;
    case QMTimeLineIcon::SwitchMiniNormal:
    case QMTimeLineIcon::SwitchMiniSelected:
        drawSwitch(p, 11, icon == QMTimeLineIcon::SwitchMiniSelected);
        break;
    case QMTimeLineIcon::SeizeKnobNormal:
        drawKnob(p, 7, behaviorKnob, false);
        break;
    case QMTimeLineIcon::SeizeKnobSelected:
        drawKnob(p, 11, behaviorKnob, true);
        break;
    case QMTimeLineIcon::SeizeKnobLayerNormal:
        drawKnob(p, 7, containerKnob, false);
        break;
    case QMTimeLineIcon::SeizeKnobLayerSelected:
        drawKnob(p, 11, containerKnob, true);
        break;
    case QMTimeLineIcon::Locked:
        drawLock(p);
        break;
    case QMTimeLineIcon::Playhead:
        drawPlayheadIcon(p, rgb(0.25, 0.45, 0.85));
        break;
    case QMTimeLineIcon::PlayheadYellow:
        drawPlayheadIcon(p, rgb(0.95, 0.78, 0.05));
        break;
    case QMTimeLineIcon::PlayheadRed:
        drawPlayheadIcon(p, rgb(0.88, 0.12, 0.08));
        break;
    case QMTimeLineIcon::MarkIn:
    case QMTimeLineIcon::MarkOut:
        drawMark(p, icon == QMTimeLineIcon::MarkIn);
        break;
    case QMTimeLineIcon::AnimationTypeBoundingBox:
        drawBoundingBox(p);
        break;
    default:
        drawMediaBadge(p, icon);
        break;
    }
    return picture;
}

const QImage& QMTimeLineArtwork::image(QMTimeLineIcon icon, qreal ratio)
{
    // References handed out stay valid while the cache grows, because a std::map does not move its
    // entries and none are removed here. The map has no lock, so calls must come from one thread
    // at a time.
    static std::map<std::pair<int, int>, QImage> cache;
    // Ratios are keyed in hundredths: 1.25 and 1.2500001 are the same screen.
    const std::pair<int, int> key(static_cast<int>(icon), static_cast<int>(std::lround(ratio * 100)));
    auto it = cache.find(key);
    // The image is rendered at the ratio of the first request for a key, and later ratios that
    // round to the same hundredth reuse it.
    if (it == cache.end())
        it = cache.emplace(key, render(icon, ratio)).first;
    return it->second;
}

void QMTimeLineArtwork::drawIcon(QPainter& painter, QMTimeLineIcon icon, const QPointF& topLeft)
{
    // A painter that is not active has no device, and the ratio then falls back to 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The image carries its own ratio, so a 22 pixel wide picture made at ratio 2 still covers 11
    // logical pixels.
    painter.drawImage(topLeft, image(icon, ratio));
}

const std::vector<QColor>& QMTimeLineArtwork::gradient(QMBarGradient which)
{
    // Each bar is a glossy top half running into a deeper lower half.
    static const std::vector<QColor> tlmn
        = table(24, { { 0, 0.616, 0.847, 1.0 }, { 0.45, 0.412, 0.631, 0.902 }, { 1, 0.29, 0.5, 0.8 } });
    static const std::vector<QColor> tlms
        = table(24, { { 0, 0.459, 0.690, 1.0 }, { 0.45, 0.36, 0.58, 0.92 }, { 1, 0.255, 0.475, 0.824 } });
    static const std::vector<QColor> tlln
        = table(24, { { 0, 0.996, 0.682, 0.737 }, { 0.45, 0.9, 0.58, 0.65 }, { 1, 0.792, 0.467, 0.557 } });
    static const std::vector<QColor> tlls
        = table(24, { { 0, 0.918, 0.525, 0.580 }, { 0.45, 0.82, 0.43, 0.5 }, { 1, 0.7, 0.33, 0.42 } });
    // These last two tables have 32 rows instead of 24, and they share their top colour but differ
    // from there down.
    static const std::vector<QColor> tlsn
        = table(32, { { 0, 0.922, 0.745, 0.816 }, { 0.5, 0.855, 0.667, 0.616 }, { 1, 0.8, 0.6, 0.55 } });
    static const std::vector<QColor> tlss
        = table(32, { { 0, 0.922, 0.745, 0.816 }, { 0.5, 0.776, 0.510, 0.459 }, { 1, 0.68, 0.42, 0.38 } });
    // There is no default case, so a compiler can warn when a new gradient is not handled; the
    // return after the switch covers values outside the enum.
    switch (which) {
    case QMBarGradient::TLMN:
        return tlmn;
    case QMBarGradient::TLMS:
        return tlms;
    case QMBarGradient::TLLN:
        return tlln;
    case QMBarGradient::TLLS:
        return tlls;
    case QMBarGradient::TLSN:
        return tlsn;
    case QMBarGradient::TLSS:
        return tlss;
    }
    return tlmn;
}

const QImage& QMTimeLineArtwork::gradientImage(QMBarGradient which)
{
    // The enum values 0 to 5 serve as indexes here, so a seventh gradient needs a larger array and
    // a higher loop limit. The images are built together on the first call.
    static const std::array<QImage, 6> images = [] {
        std::array<QImage, 6> made;
        for (int t = 0; t < 6; ++t) {
            const std::vector<QColor>& colours = gradient(static_cast<QMBarGradient>(t));
            QImage image(1, int(colours.size()), QImage::Format_RGB32);
            for (int row = 0; row < image.height(); ++row)
                image.setPixelColor(0, row, colours[size_t(row)]);
            made[size_t(t)] = image;
        }
        return made;
    }();
    return images[static_cast<size_t>(which)];
}

namespace {

QFont pixelFont(int pixels, bool bold)
{
    // Starts from the application's font to keep its family, then replaces size and weight.
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

const QFont& QMTimeLineArtwork::labelFont()
{
    // The font is made on the first call and kept, so a later change of the application font does
    // not reach it; the same holds for the two fonts below.
    static const QFont font = pixelFont(9, false);
    return font;
}

const QFont& QMTimeLineArtwork::boldLabelFont()
{
    static const QFont font = pixelFont(9, true);
    return font;
}

const QFont& QMTimeLineArtwork::timeFont()
{
    static const QFont font = pixelFont(11, false);
    return font;
}
