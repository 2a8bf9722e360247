/*
 * Paints the media browser's icons and keeps them by name for the life of the process. qmMediaIcon
 * looks in its cache first; on a miss it has the picture painted at device pixel ratios 1 and 2
 * and stores both in one QIcon. The album, smart album and demo photo icons share one photo-stack
 * drawing and differ in the colour of the rear picture. QPixmap and the unlocked cache tie this
 * code to the GUI thread.
 */
#include "ui/browser/QMMediaIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Side of an icon in logical units; the coordinates below lie in this 32 by 32 square whatever the
// ratio.
constexpr int kSide = 32;

// Paints back to front, so the front picture covers most of the rear one. It leaves the painter
// with no pen and a yellow brush; a caller that goes on to draw lines has to set its own pen.
void drawPhotoStack(QPainter& p, const QColor& back)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(7, 5, 20, 16), 2, 2);
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(4, 9, 22, 18), 2, 2);
    // A landscape on the front picture.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 170, 225));
    p.drawRect(QRectF(6, 11, 18, 14));
    p.setBrush(QColor(80, 150, 70));
    QPainterPath hill;
    hill.moveTo(6, 25);
    hill.lineTo(12, 17);
    hill.lineTo(17, 22);
    hill.lineTo(20, 19);
    hill.lineTo(24, 25);
    hill.closeSubpath();
    p.drawPath(hill);
    p.setBrush(QColor(250, 220, 80));
    p.drawEllipse(QPointF(20, 14), 1.8, 1.8);
}

// Drawn as paths at the ratio, so a dense screen gets its own pixels rather than enlarged ones.
QPixmap draw(const QString& name, int ratio)
{
    // At ratio 2 this is 64 by 64 pixels. Setting the ratio before the painter opens keeps its
    // coordinates at 0 to 32, so one set of numbers serves both sizes.
    QPixmap pixmap(kSide * ratio, kSide * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(70, 70, 70), 1.2);
    if (name == QLatin1String("MediaAlbum")) {
        drawPhotoStack(p, QColor(210, 210, 210));
    } else if (name == QLatin1String("MediaSmartAlbum")) {
        drawPhotoStack(p, QColor(160, 120, 220));
        // The photo stack left Qt::NoPen set, under which the lines of the plus sign would not
        // show.
        p.setPen(QPen(QColor(120, 60, 200), 2));
        p.drawLine(QPointF(24, 3), QPointF(24, 9));
        p.drawLine(QPointF(21, 6), QPointF(27, 6));
    } else if (name == QLatin1String("MediaRoll")) {
        p.setPen(outline);
        p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(QRectF(3, 8, 26, 16), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 235, 235));
        // x runs 5, 9, ... 25: six holes along each edge, the last ending at 27, inside the
        // frame's right side at 29.
        for (int x = 5; x < 28; x += 4) {
            p.drawRect(QRectF(x, 9.5, 2, 2));
            p.drawRect(QRectF(x, 20.5, 2, 2));
        }
        p.setBrush(QColor(230, 170, 70));
        p.drawRect(QRectF(7, 13, 8, 6));
        p.drawRect(QRectF(17, 13, 8, 6));
    } else if (name == QLatin1String("MediaMonth")) {
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4, 5, 24, 23), 2, 2);
        p.setBrush(QColor(210, 60, 50));
        p.drawRect(QRectF(4, 5, 24, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 120, 120));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(7 + col * 5, 14 + row * 4.5, 3, 2.5));
    } else if (name == QLatin1String("MediaBook")) {
        p.setPen(outline);
        p.setBrush(QColor(60, 100, 170));
        p.drawRoundedRect(QRectF(6, 4, 20, 24), 1.5, 1.5);
        p.setBrush(QColor(245, 240, 225));
        p.drawRect(QRectF(24, 6, 3, 20));
        p.setPen(QPen(QColor(230, 230, 240), 1.2));
        p.drawLine(QPointF(10, 10), QPointF(21, 10));
        p.drawLine(QPointF(10, 14), QPointF(18, 14));
    } else if (name == QLatin1String("MediaFolder")) {
        p.setPen(outline);
        p.setBrush(QColor(120, 170, 230));
        QPainterPath tab;
        tab.moveTo(3, 9);
        tab.lineTo(3, 6);
        tab.lineTo(12, 6);
        tab.lineTo(14, 9);
        tab.closeSubpath();
        p.drawPath(tab);
        p.drawRoundedRect(QRectF(3, 9, 26, 17), 2, 2);
    } else if (name == QLatin1String("MediaLight")) {
        p.setPen(QPen(QColor(200, 150, 20), 1.5));
        for (int i = 0; i < 8; ++i) {
            // Saving and restoring undoes the translation and rotation, which would otherwise add
            // up from ray to ray. Each ray spans 9.5 to 12 units from the centre, clear of the
            // bulb's radius of 7.
            p.save();
            p.translate(16, 14);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -12), QPointF(0, -9.5));
            p.restore();
        }
        p.setPen(outline);
        p.setBrush(QColor(255, 225, 90));
        p.drawEllipse(QPointF(16, 14), 7, 7);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(13, 21, 6, 6));
    } else if (name == QLatin1String("MediaCamera")) {
        p.setPen(outline);
        p.setBrush(QColor(80, 80, 90));
        p.drawRoundedRect(QRectF(3, 10, 26, 16), 3, 3);
        p.drawRect(QRectF(10, 7, 8, 4));
        p.setBrush(QColor(170, 200, 230));
        p.drawEllipse(QPointF(16, 18), 5.5, 5.5);
        p.setBrush(QColor(40, 60, 90));
        p.drawEllipse(QPointF(16, 18), 2.5, 2.5);
    } else if (name == QLatin1String("MediaDemoPhotos")) {
        drawPhotoStack(p, QColor(240, 190, 90));
    } else {
        return {};
    }
    return pixmap;
}

} // namespace

QIcon qmMediaIcon(const QString& name)
{
    static QHash<QString, QIcon> icons;
    const auto found = icons.constFind(name);
    if (found != icons.constEnd())
        return *found;
    QIcon icon;
    for (int ratio : { 1, 2 })
        if (const QPixmap pixmap = draw(name, ratio); !pixmap.isNull())
            icon.addPixmap(pixmap);
    // An unknown name is stored too, as an empty icon, so asking again does not run the drawing
    // code.
    icons.insert(name, icon);
    return icon;
}
