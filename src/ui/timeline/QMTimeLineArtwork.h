#pragma once
// The timeline's artwork: the bar gradient tables, the fixed colours, and the icons (switches,
// seize knobs, lock, playhead, marks, container and media badges), drawn as vector paths into
// images at the screen's device pixel ratio so they stay crisp on dense screens. The images are
// cached per icon and ratio (images, not pixmaps, so the cache may outlive the application object);
// painting them afterwards allocates nothing.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>

#include <array>
#include <vector>

class QPainter;

enum class QMTimeLineIcon {
    SwitchSmallNormal,
    SwitchSmallSelected,
    SwitchMiniNormal,
    SwitchMiniSelected,
    SeizeKnobNormal,
    SeizeKnobSelected,
    SeizeKnobLayerNormal,
    SeizeKnobLayerSelected,
    Locked,
    Playhead,
    PlayheadYellow,
    PlayheadRed,
    MarkIn,
    MarkOut,
    AnimationTypeBoundingBox,
    MediaAlbum,
    MediaFiles,
    MediaDemoPhotos,
    MediaTransparent,
    MediaLight,
    MediaCamera,
};
inline constexpr int QMTimeLineIconCount = static_cast<int>(QMTimeLineIcon::MediaCamera) + 1;

// Gradient tables of the item bars, one colour per pixel row from the bar's top.
enum class QMBarGradient { TLMN, TLMS, TLLN, TLLS, TLSN, TLSS };

class QMTimeLineArtwork {
public:
    // Logical size of an icon in pixels.
    static QSize iconSize(QMTimeLineIcon icon);
    // The icon at the ratio; made once, then served from the cache.
    static const QImage& image(QMTimeLineIcon icon, qreal devicePixelRatio);
    // Draws the icon with its top-left corner at the point.
    static void drawIcon(QPainter& painter, QMTimeLineIcon icon, const QPointF& topLeft);

    static const std::vector<QColor>& gradient(QMBarGradient table);
    // The same table as a one-pixel-wide image, one row per entry, for stretching across a bar.
    static const QImage& gradientImage(QMBarGradient table);

    // Fonts of the timeline in pixels, as its geometry is laid out in pixels.
    static const QFont& labelFont(); // 9 px
    static const QFont& boldLabelFont(); // 9 px bold
    static const QFont& timeFont(); // 11 px

    static QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level)); }
    static QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

private:
    static QImage render(QMTimeLineIcon icon, qreal devicePixelRatio);
};
