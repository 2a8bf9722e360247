/*
 * Finds the frame a dragged edge snaps to and moves the indicator line along with it. Each search
 * drops the old line and then shows one for the new result, if there is one. The line's frame is
 * kept in the controller, where -1 means no line.
 */
#include "timeline/QMSnapping.h"

#include "timeline/QMTimeLineController.h"

#include <algorithm>
#include <cmath>
#include <limits>

void QMSnapping::clearSnapIndicator()
{
    const int snapped = timeLine().snappedObjectTime();
    if (snapped < 0)
        return;
    setNeedsDisplayInRect(QRectF(snapped - snapDistance, 0, 2 * snapDistance, timeLine().bounds().height()));
    setSnappedObjectTime(-1);
}

double QMSnapping::snapPointForObject(const QMAnimationGroup& item, double frame, QMMouseModifiers modifiers)
{
    const QMTimeLineController& t = timeLine();
    double result = -1;
    bool isEnd = false;
    // The playhead wins over nearer candidates: for an edge at 100, a playhead at 104 beats an
    // item end at 101.
    if (std::abs(frame - t.playhead()) <= snapDistance) {
        result = t.playhead();
    } else {
        QMAnimationGroupPointers excluded { const_cast<QMAnimationGroup*>(&item) };
        if (item.animationType() == QMItemTypeContainer) {
            const QMAnimationGroupPointers own = t.itemsBelongingToLayerItem(item);
            // A container's own items are no targets for its edges, just as the item is none for
            // itself.
            excluded.insert(excluded.end(), own.begin(), own.end());
        }
        double best = std::numeric_limits<double>::max();
        for (const auto& candidate : t.items()) {
            if (modifiers.shift && candidate->track() != item.track())
                continue;
            if (std::find(excluded.begin(), excluded.end(), candidate.get()) != excluded.end())
                continue;
            const double start = candidate->frame().x();
            const double end = start + candidate->frame().width();
            if (std::abs(frame - start) <= snapDistance && std::abs(frame - start) < best) {
                best = std::abs(frame - start);
                result = start;
                isEnd = false;
            }
            if (std::abs(frame - end) <= snapDistance && std::abs(frame - end) < best) {
                best = std::abs(frame - end);
                result = end;
                isEnd = true;
            }
        }
        // The nearest beat on either side of the frame.
        const auto next = std::lower_bound(m_snapFrames.begin(), m_snapFrames.end(), int(std::floor(frame)));
        // Starts one beat before next. With beats 10, 20 and 30 and frame 22.5, next is 30, so 20
        // and 30 are tried and 20 is taken. An empty list gives no pass.
        for (auto it = next == m_snapFrames.begin() ? next : std::prev(next);
             it != m_snapFrames.end() && it <= next; ++it) {
            if (std::abs(frame - *it) <= snapDistance && std::abs(frame - *it) < best) {
                best = std::abs(frame - *it);
                result = *it;
                isEnd = false;
            }
        }
    }
    clearSnapIndicator();
    if (result >= 0) {
        // An item's end is the first frame after it, so the line is drawn on its last frame: for x
        // 100 and width 50 the result is 150 and the line stands at 149.
        const int snapped = static_cast<int>(result) - (isEnd ? 1 : 0);
        setSnappedObjectTime(snapped);
        setNeedsDisplayInRect(QRectF(snapped - snapDistance, 0, 2 * snapDistance, t.bounds().height()));
    }
    return result;
}
