#pragma once
// How one timeline item looks: the bar of a container or behavior item (gradient, badge, title,
// seize curve and knobs, end lines, drag texts, lock) and the bar of a track's media, light or
// camera item with its badge and label. The timeline widget calls it for every item it paints.
#include <QRectF>
#include <QString>

class QFontMetricsF;
class QMAnimationGroup;
class QMLeftTimeLineView;
class QPainter;

class QMAnimationGroupPainter {
public:
    // drawRect:selected:selectedSeizeKnob:timelineView: for container and behavior items; only
    // the columns within dirty are filled. pixelsPerFrame: the time axis's zoom (the bar's x and
    // width in frames are multiplied by it; its height, texts and icons keep their size).
    static void drawRect(QPainter& painter, const QMAnimationGroup& item, bool selected,
        int selectedSeizeKnob, int framesPerSecond, const QRectF& dirty, double pixelsPerFrame = 1);
    // drawMediaTrackRect:selected:timelineView: for the items on a track's row.
    static void drawMediaTrackRect(QPainter& painter, const QMAnimationGroup& item, bool selected,
        const QMLeftTimeLineView& tracks, const QRectF& dirty, double pixelsPerFrame = 1);
    // The item's bar on screen at that zoom.
    static QRectF barRect(const QMAnimationGroup& item, double pixelsPerFrame);
    // The title the bar shows in full, or an empty text when it fits (for the tooltip).
    static QString cutTitle(
        const QMAnimationGroup& item, const QMLeftTimeLineView& tracks, double pixelsPerFrame);

    // The media bar's label; poolCount is the number of pictures of the item's track.
    static QString mediaLabel(const QMAnimationGroup& item, int poolCount);
    // "%.2d:%.2d.%.2d" (minutes, seconds, frames), or "%.2d.%.2d" below a minute when short.
    static QString timeText(int frames, int framesPerSecond, bool shortBelowOneMinute);
    // The longest start of the text that fits the width (whole characters dropped from the end).
    static QString fittedText(const QString& text, const QFontMetricsF& metrics, double width);
};
