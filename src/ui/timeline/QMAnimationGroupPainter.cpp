/*
 * Paints timeline items as horizontal bars and builds their texts. Both drawing functions take the
 * bar from barRect, fill its gradient first, then save the painter, clip to the bar and add badge,
 * text and lock on top. drawRect also draws the seize curve with its knobs, and lifts the clip
 * before it draws the drag texts. mediaLabel and fittedText serve the painting as well as
 * cutTitle, which repeats the painted text widths to find out whether a title was shortened, so
 * margins must change in both places.
 */
#include "ui/timeline/QMAnimationGroupPainter.h"

#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"
#include "ui/timeline/QMTimeLineArtwork.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kInfoBox = QMTimeLineArtwork::rgb(0.99, 0.99, 0.78);

// One band per pixel row, only over the dirty columns: the table's image stretched sideways.
void fillBands(QPainter& p, const QRectF& bar, int rows, QMBarGradient table, const QRectF& dirty)
{
    // The fill covers the overlap of bar and dirty area, with one extra column on the right. A bar
    // from 100 to 300 with dirty columns 150 to 200 is filled from 150 to 201.
    const double left = std::max(bar.left(), dirty.left());
    const double right = std::min(bar.left() + bar.width(), dirty.right() + 1);
    // No overlap leaves nothing to fill, and the subtraction below would give a width of zero or
    // less.
    if (right <= left)
        return;
    const QImage& image = QMTimeLineArtwork::gradientImage(table);
    // Source and target use the same row count, so the rows are not scaled vertically. Bar rows
    // beyond the image's height or the requested count stay unpainted here.
    const int n = std::min(rows, image.height());
    p.drawImage(QRectF(left, bar.top(), right - left, n), image, QRectF(0, 0, 1, n));
}

// Maps a point's time to x and its level to y, with level 0 at the bottom. In a bar at y 0 with
// height 31, level 0 gives 31 - 1.5 = 29.5 and level 1 gives 31 - 28 - 1.5 = 1.5. The half pixels
// put a line one pixel wide on the middle of a pixel.
QPointF seizePointPosition(const QRectF& bar, const QMSeizePoint& point, double pixelsPerFrame)
{
    return { bar.x() + point.time * pixelsPerFrame + 0.5,
        std::floor(bar.y() + bar.height() - point.level * (bar.height() - 3)) - 1.5 };
}

// A text box of two lines on the timeline's pale yellow.
void drawInfoBox(QPainter& p, const QStringList& lines, QPointF topLeft)
{
    const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double lineHeight = std::ceil(metrics.height());
    // Two pixels of padding on the left and right and one above and below; the text positions
    // further down rely on these numbers.
    const QRectF box(topLeft, QSizeF(std::ceil(width) + 4, lineHeight * double(lines.size()) + 2));
    p.fillRect(box, kInfoBox);
    p.setPen(QMTimeLineArtwork::grey(0.5));
    // A one pixel outline is drawn a pixel beyond a rectangle's right and bottom, so the rectangle
    // shrinks by one to keep the outline on the filled area.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.setFont(QMTimeLineArtwork::labelFont());
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(box.left() + 2, box.top() + 1 + lineHeight * i + metrics.ascent()), lines[i]);
}

// Gives the size drawInfoBox will use, so that a caller can place the box before drawing it. Both
// compute it with the same formula and must be changed together, or the boxes end up off their
// intended place.
QSizeF infoBoxSize(const QStringList& lines)
{
    const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return { std::ceil(width) + 4, std::ceil(metrics.height()) * double(lines.size()) + 2 };
}

void drawLockIcon(QPainter& p, const QRectF& bar)
{
    const QSize size = QMTimeLineArtwork::iconSize(QMTimeLineIcon::Locked);
    const QPointF at(bar.right() - size.width() - 4, bar.top() + (bar.height() - size.height()) / 2);
    p.save();
    // On a narrow bar the icon could reach past the left end. The clip is intersected, so one set
    // by the caller still holds.
    if (bar.width() <= 48)
        p.setClipRect(bar, Qt::IntersectClip);
    QMTimeLineArtwork::drawIcon(p, QMTimeLineIcon::Locked, at);
    p.restore();
}

} // namespace

// Splits a frame count by whole number division. At 25 frames per second, 1530 frames give minute
// 1, second 61 % 60 = 1 and frame 5, so "01:01.05"; 130 frames in the short form give "05.05".
// Minutes are not carried into hours and can pass 59.
QString QMAnimationGroupPainter::timeText(int frames, int framesPerSecond, bool shortBelowOneMinute)
{
    // A rate of zero or less would break the divisions below, so 25 stands in for it; negative
    // frame counts are shown as zero.
    const int fps = framesPerSecond > 0 ? framesPerSecond : 25;
    const int f = std::max(frames, 0);
    const int minutes = f / (fps * 60);
    const int seconds = (f / fps) % 60;
    const int frame = f % fps;
    if (shortBelowOneMinute && minutes == 0)
        return QString::asprintf("%.2d.%.2d", seconds, frame);
    return QString::asprintf("%.2d:%.2d.%.2d", minutes, seconds, frame);
}

// Returns the text unchanged when it fits, otherwise a shortened start without any ellipsis. The
// result is empty when not even the first character fits.
QString QMAnimationGroupPainter::fittedText(const QString& text, const QFontMetricsF& metrics, double width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Binary search over the prefix length: the advance grows with every character kept.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Rounding up guarantees progress: with low 3 and high 4, mid is 4 and either bound moves.
        // Rounding down would give 3 and could loop forever.
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low);
}

// Only x and width are in frames and get scaled. An item at frame 50 with 100 frames at zoom 2
// becomes a bar at x 100, 200 wide, with y and height unchanged.
QRectF QMAnimationGroupPainter::barRect(const QMAnimationGroup& item, double pixelsPerFrame)
{
    const QRectF frames = item.frame();
    return { frames.x() * pixelsPerFrame, frames.y(), frames.width() * pixelsPerFrame, frames.height() };
}

// Only the gradient is cut to the dirty columns; everything after it is laid out from the whole
// bar, so a partial repaint puts title, curve and knobs in the same places as a full one.
void QMAnimationGroupPainter::drawRect(QPainter& p, const QMAnimationGroup& item, bool selected,
    int selectedSeizeKnob, int framesPerSecond, const QRectF& dirty, double pixelsPerFrame)
{
    const double zoom = pixelsPerFrame;
    const QRectF frames = item.frame();
    const QRectF bar = barRect(item, zoom);
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    // Decides most of the look: the gradient pair and its row count, the badge, the title's
    // alignment, the curve's colour and the knob icons.
    const bool container = item.animationType() == QMItemTypeContainer;
    const QMBehavior* behavior = item.behavior();

    // 1. Background.
    if (container)
        fillBands(p, bar, 23, selected ? QMBarGradient::TLLS : QMBarGradient::TLLN, dirty);
    else
        fillBands(p, bar, 31, selected ? QMBarGradient::TLSS : QMBarGradient::TLSN, dirty);

    // Title, curve, knobs and lock must not spill over neighbouring bars. The matching restore
    // comes before the drag texts.
    p.save();
    p.setClipRect(bar, Qt::IntersectClip);

    // 2. The container badge.
    if (container) {
        const QSize size = QMTimeLineArtwork::iconSize(QMTimeLineIcon::AnimationTypeBoundingBox);
        QMTimeLineArtwork::drawIcon(p, QMTimeLineIcon::AnimationTypeBoundingBox,
            QPointF(bar.x() + 6, bar.y() + std::floor((bar.height() - size.height()) / 2)));
    }

    // 3. Title.
    if (behavior) {
        const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
        // A container's title starts right of its badge, while other titles are centred over the
        // full width and need no offset.
        const double start = container ? 25 : 0;
        const double room = bar.width() - start - 2;
        // A short bar makes the room negative, for example 20 - 25 - 2 = -7 for a container. It
        // counts as zero, which leaves the title empty.
        const QString title = fittedText(behavior->title(), metrics, std::max(room, 0.0));
        const double textWidth = metrics.horizontalAdvance(title);
        const double x = container ? bar.x() + start : bar.x() + (bar.width() - textWidth) / 2;
        // Behavior bars keep the lower half for the seize curve, so the title sits above it.
        const double baseline = container
            ? bar.y() + (bar.height() + metrics.ascent() - metrics.descent()) / 2
            : bar.y() + 3 + metrics.ascent();
        p.setFont(QMTimeLineArtwork::labelFont());
        p.setPen(selected ? Qt::white : Qt::black);
        p.drawText(QPointF(std::round(x), std::round(baseline)), title);
    }

    // 4. Seize curve and knobs.
    if (behavior && behavior->supportsSeizePoints()) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(
            container ? QMTimeLineArtwork::rgb(0.38, 0.04, 0.32) : QMTimeLineArtwork::rgb(0.5, 0.19, 0.03),
            1));
        const int n = behavior->numSeizePoints();
        const double left = bar.x();
        const double right = bar.x() + bar.width() - 1;
        // Without seize points the line runs along the top, at the height a level of 1 would have.
        if (n == 0) {
            p.drawLine(QPointF(left, bar.y() + 1.5), QPointF(right + 1, bar.y() + 1.5));
        } else {
            const QMSeizePoint first = behavior->seizePointAtIndex(0);
            const QMSeizePoint last = behavior->seizePointAtIndex(n - 1);
            // The curve begins at the first point when that sits on frame 0. Otherwise it begins
            // at level 0 on frame 0, so a first point at frame 10 is reached by a line from the
            // bottom left.
            QPointF previous = first.time == 0 ? seizePointPosition(bar, first, zoom)
                                               : seizePointPosition(bar, QMSeizePoint { 0, 0 }, zoom);
            previous.setX(left + 0.5);
            for (int i = 0; i < n; ++i) {
                const QPointF point = seizePointPosition(bar, behavior->seizePointAtIndex(i), zoom);
                p.drawLine(previous, point);
                previous = point;
            }
            // The last level is held to the end of the bar. A point on the last frame, which is
            // width - 1, already ends there and needs no extension.
            if (last.time < frames.width() - 1)
                p.drawLine(previous, QPointF(right + 0.5, previous.y()));
            p.setRenderHint(QPainter::Antialiasing, false);
            // A second pass, so that no curve segment is drawn over a knob. Antialiasing is off by
            // now because it was only wanted for the slanted lines.
            for (int i = 0; i < n; ++i) {
                // The knob index refers to the selected item, so an unselected bar shows no chosen
                // knob even if the index matches.
                const bool chosen = selected && i == selectedSeizeKnob;
                const QMTimeLineIcon icon = container
                    ? (chosen ? QMTimeLineIcon::SeizeKnobLayerSelected : QMTimeLineIcon::SeizeKnobLayerNormal)
                    : (chosen ? QMTimeLineIcon::SeizeKnobSelected : QMTimeLineIcon::SeizeKnobNormal);
                const QSize size = QMTimeLineArtwork::iconSize(icon);
                const QPointF point = seizePointPosition(bar, behavior->seizePointAtIndex(i), zoom);
                const double half = chosen ? 5 : 3;
                const double x
                    = std::clamp(std::floor(point.x() - half), bar.left(), bar.right() - size.width());
                const double y
                    = std::clamp(std::floor(point.y() - half), bar.top(), bar.bottom() - size.height());
                QMTimeLineArtwork::drawIcon(p, icon, QPointF(x, y));
            }
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    // 5. End lines.
    p.fillRect(QRectF(bar.x(), bar.y(), 1, bar.height()), QMTimeLineArtwork::grey(0.4));
    p.fillRect(QRectF(bar.x() + bar.width() - 1, bar.y(), 1, bar.height()), QMTimeLineArtwork::grey(0.4));

    // 7. The lock.
    if (item.isLocked())
        drawLockIcon(p, bar);
    // Ends the clip to the bar, since a drag text may be wider or taller than the bar it belongs
    // to.
    p.restore();

    // 6. Drag texts, above everything and free to leave the bar.
    if (item.additionalDisplays() == 1) {
        const QStringList lines { QStringLiteral("Start=") + timeText(int(frames.x()), framesPerSecond, true),
            QStringLiteral("Length=") + timeText(int(frames.width()), framesPerSecond, true) };
        const QSizeF size = infoBoxSize(lines);
        // The box is centred on the bar but kept 2 pixels from the timeline's start. For a bar at
        // 0 with width 40 and a box 80 wide, the centred x of -20 becomes 2.
        const double x = std::max(bar.x() + (bar.width() - size.width()) / 2, 2.0);
        drawInfoBox(
            p, lines, QPointF(std::round(x), std::round(bar.y() + (bar.height() - size.height()) / 2)));
    } else if (item.additionalDisplays() == 2 && behavior && selectedSeizeKnob >= 0
        && selectedSeizeKnob < behavior->numSeizePoints()) {
        const QMSeizePoint point = behavior->seizePointAtIndex(selectedSeizeKnob);
        const QStringList lines { QStringLiteral("Time=") + timeText(int(point.time), framesPerSecond, true),
            QString::asprintf("Level=%.0f%%", double(point.level) * 100) };
        const QSizeF size = infoBoxSize(lines);
        const QPointF knob = seizePointPosition(bar, point, zoom);
        // The box goes 7 pixels right of the knob, or to its left when it would pass the bar's
        // end. With the knob at 190, a box 60 wide and the bar ending at 200, 197 + 60 is too far
        // and x becomes 123.
        double x = knob.x() + 7;
        if (x + size.width() > bar.right())
            x = knob.x() - 7 - size.width();
        const double y = std::clamp(knob.y() - size.height() / 2, bar.top(), bar.bottom() - size.height());
        drawInfoBox(p, lines, QPointF(std::round(x), std::round(y)));
    }
}

// Builds the label from the item's type. For albums and files a load error replaces the picture
// count with an "unknown" note, and an empty name or list gives "(None)" without a count.
QString QMAnimationGroupPainter::mediaLabel(const QMAnimationGroup& item, int poolCount)
{
    const QString count = QStringLiteral(" (%1)").arg(poolCount);
    switch (item.animationType()) {
    case QMItemTypeIPhotoAlbum:
        if (item.iPhotoAlbumName().isEmpty())
            return QStringLiteral("(None)");
        return item.iPhotoAlbumName() + (item.loadError() ? QStringLiteral(" (unknown album)") : count);
    case QMItemTypeFiles: {
        const QStringList files = item.mediaFilenames();
        if (files.isEmpty())
            return QStringLiteral("(None)");
        QString text;
        if (files.size() == 1) {
            text = files.front();
            const QString home = QDir::homePath();
            // The slash in the test keeps a folder that merely begins with the same letters, such
            // as /home/user2 next to /home/user, from being shortened.
            if (text == home || text.startsWith(home + QLatin1Char('/')))
                text = QStringLiteral("~") + text.mid(home.size());
        } else {
            // Several files are listed by name without their folders, for example "2 Files (a.jpg,
            // b.jpg) (2)", where the last number is the pool's count.
            QStringList names;
            for (const QString& file : files)
                names.push_back(QFileInfo(file).fileName());
            text = QStringLiteral("%1 Files (").arg(files.size()) + names.join(QStringLiteral(", "))
                + QStringLiteral(")");
        }
        return text + (item.loadError() ? QStringLiteral(" (unknown files)") : count);
    }
    case QMItemTypeDemoPhotos:
        return QStringLiteral("Demo Photos (%1)").arg(poolCount);
    case QMItemTypeTransparentDummy:
        return QStringLiteral("Transparent");
    case QMItemTypeCamera:
        return QStringLiteral("Camera");
    default:
        // Lights are recognised by this query and not by a case of the switch, so the check has to
        // stay in the default branch.
        if (item.isLightItem())
            return QStringLiteral("Light %1").arg(item.lightNumber());
        return QStringLiteral("(None)");
    }
}

// Repeats the text and the room used by the two drawing functions, 30 pixels less for media bars
// and 2 or 27 less for the others. If a margin changes there and not here, the tooltip no longer
// matches what is painted.
QString QMAnimationGroupPainter::cutTitle(
    const QMAnimationGroup& item, const QMLeftTimeLineView& tracks, double pixelsPerFrame)
{
    const QRectF bar = barRect(item, pixelsPerFrame);
    const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
    QString title;
    double room = 0;
    // Layer 0 holds the track's media item, whose text is its media label; items on other layers
    // show their behavior's title.
    if (item.layer() == 0) {
        const QMTexturePoolRef pool = tracks.texturePoolForTrack(item.track());
        title = mediaLabel(item, pool ? pool->count() : 0);
        room = bar.width() - 30;
    } else if (const QMBehavior* behavior = item.behavior()) {
        title = behavior->title();
        room = bar.width() - (item.animationType() == QMItemTypeContainer ? 25 : 0) - 2;
    }
    // An item on another layer without a behavior leaves the title empty, which also comes back as
    // an empty text.
    return fittedText(title, metrics, std::max(room, 0.0)) == title ? QString() : title;
}

void QMAnimationGroupPainter::drawMediaTrackRect(QPainter& p, const QMAnimationGroup& item, bool selected,
    const QMLeftTimeLineView& tracks, const QRectF& dirty, double pixelsPerFrame)
{
    const QRectF bar = barRect(item, pixelsPerFrame);
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    fillBands(p, bar, 23, selected ? QMBarGradient::TLMS : QMBarGradient::TLMN, dirty);

    // The files badge is the starting value, so it also remains for a type that has no case below
    // and is not a light.
    QMTimeLineIcon badge = QMTimeLineIcon::MediaFiles;
    switch (item.animationType()) {
    case QMItemTypeIPhotoAlbum:
        badge = QMTimeLineIcon::MediaAlbum;
        break;
    case QMItemTypeDemoPhotos:
        badge = QMTimeLineIcon::MediaDemoPhotos;
        break;
    case QMItemTypeTransparentDummy:
        badge = QMTimeLineIcon::MediaTransparent;
        break;
    case QMItemTypeCamera:
        badge = QMTimeLineIcon::MediaCamera;
        break;
    default:
        if (item.isLightItem())
            badge = QMTimeLineIcon::MediaLight;
        break;
    }

    p.save();
    p.setClipRect(bar, Qt::IntersectClip);
    // The badge and label stay at the bar's start; the bar spans the whole timeline.
    const QSize size = QMTimeLineArtwork::iconSize(badge);
    {
        QMTimeLineArtwork::drawIcon(
            p, badge, QPointF(bar.x() + 5, bar.y() + std::floor((bar.height() - size.height()) / 2)));
        // A track without a pool is labelled with a count of 0.
        const QMTexturePoolRef pool = tracks.texturePoolForTrack(item.track());
        const QString label = mediaLabel(item, pool ? pool->count() : 0);
        const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
        p.setFont(QMTimeLineArtwork::labelFont());
        p.setPen(selected ? Qt::white : Qt::black);
        const double baseline = bar.y() + (bar.height() + metrics.ascent() - metrics.descent()) / 2;
        // The label starts at 26, right of the badge, and the 30 taken off the width leaves 4
        // pixels free at the right end.
        p.drawText(QPointF(bar.x() + 26, std::round(baseline)),
            fittedText(label, metrics, std::max(bar.width() - 30, 0.0)));
    }
    // Comes after the label, so on a full bar the lock covers the text and not the reverse.
    if (item.isLocked())
        drawLockIcon(p, bar);
    p.restore();
}
