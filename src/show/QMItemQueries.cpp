/*
 * Answers questions about the timeline's item list by scanning it from start to end, with no index
 * or cached result. The lookups hand a predicate to one of two shared helpers, one gathering the
 * matches and the other stopping at the first; the two frame-range functions run their own loop.
 * Null entries are skipped before an item is examined. Returned pointers are borrowed from the
 * list's shared pointers, so they are good only while something still owns the item.
 */
#include "show/QMItemQueries.h"

#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QMItemQueries {

namespace {

// The null test runs before the predicate, so predicates may use their argument without checking
// it.
template <class Predicate> QMAnimationGroupPointers collect(const QMAnimationGroupList& items, Predicate keep)
{
    QMAnimationGroupPointers result;
    for (const auto& item : items)
        if (item && keep(*item))
            result.push_back(item.get());
    return result;
}

template <class Predicate> QMAnimationGroup* first(const QMAnimationGroupList& items, Predicate match)
{
    for (const auto& item : items)
        if (item && match(*item))
            return item.get();
    return nullptr;
}

// Layer 0 is excluded as the track's media row, and shape layers because they hold containers. The
// model reports no shape layer for an unknown track, so an item there with layer 1 or above
// passes.
bool onParameterLayer(const QMAnimationGroup& item, const QMLeftTimeLineView& tracks)
{
    return item.layer() >= 1 && !tracks.isShapeLayer(item.layer(), item.track());
}

} // namespace

QMAnimationGroupPointers itemsOfTrack(const QMAnimationGroupList& items, int track)
{
    return collect(items, [&](const QMAnimationGroup& i) { return i.track() == track; });
}

QMAnimationGroupPointers itemsInLayer(const QMAnimationGroupList& items, int layer, int track)
{
    return collect(
        items, [&](const QMAnimationGroup& i) { return i.track() == track && i.layer() == layer; });
}

QMAnimationGroup* itemInLayer(const QMAnimationGroupList& items, int layer, int track, double time)
{
    return first(items, [&](const QMAnimationGroup& i) {
        const QRectF f = i.frame();
        // Both ends count, so with items at 0 to 10 and 10 to 20, time 10 matches both and the one
        // earlier in the list is returned.
        return i.track() == track && i.layer() == layer && f.x() <= time && time <= f.x() + f.width();
    });
}

QMAnimationGroup* itemForTrackMedia(const QMAnimationGroupList& items, int track)
{
    return first(items, [&](const QMAnimationGroup& i) { return i.track() == track && i.layer() == 0; });
}

QMAnimationGroup* itemForLight(const QMAnimationGroupList& items, int lightNumber)
{
    // Checked before the conversion, so only 1 to 4 are ever turned into an item type.
    if (lightNumber < 1 || lightNumber > 4)
        return nullptr;
    const int type = QMItemTypeForLight(lightNumber);
    return first(items, [&](const QMAnimationGroup& i) { return i.animationType() == type; });
}

QMAnimationGroup* itemForCamera(const QMAnimationGroupList& items)
{
    return first(items, [](const QMAnimationGroup& i) { return i.isCameraItem(); });
}

bool hasItemOfType(const QMAnimationGroupList& items, int animationType)
{
    return first(items, [&](const QMAnimationGroup& i) { return i.animationType() == animationType; })
        != nullptr;
}

// Ranges that merely touch do not overlap. For time 10 and duration 5, an item from 0 to 10 and
// one starting at 15 both leave the span empty, while one starting at 14 or one running from 0 to
// 11 occupies it.
bool isEmptyAtTime(const QMAnimationGroupList& items, double time, double duration, int track, int layer)
{
    return !first(items, [&](const QMAnimationGroup& i) {
        if (i.track() != track || i.layer() != layer)
            return false;
        const QRectF f = i.frame();
        if (f.x() >= time)
            return f.x() < time + duration;
        return f.x() + f.width() > time;
    });
}

bool itemIntersectsWithOtherItem(const QMAnimationGroupList& items, const QMAnimationGroup& item)
{
    const QRectF a = item.frame();
    // A rectangle without area cannot overlap anything; the same test is applied to the other item
    // below.
    if (a.width() <= 0 || a.height() <= 0)
        return false;
    return first(items, [&](const QMAnimationGroup& other) {
        // The item is recognised by address, so it may itself be in the list without being
        // reported as its own neighbour.
        if (&other == &item || other.track() != item.track() || other.layer() != item.layer())
            return false;
        const QRectF b = other.frame();
        return b.width() > 0 && b.height() > 0 && a.x() < b.x() + b.width() && b.x() < a.x() + a.width()
            && a.y() < b.y() + b.height() && b.y() < a.y() + a.height();
    }) != nullptr;
}

int firstAnimatedFrame(const QMAnimationGroupList& items, const QMLeftTimeLineView& tracks)
{
    // Kept apart from the running minimum so that an empty result returns 0 instead of converting
    // the huge start value to int, which would be undefined.
    bool any = false;
    double smallest = std::numeric_limits<double>::max();
    for (const auto& item : items) {
        if (!item || !onParameterLayer(*item, tracks))
            continue;
        any = true;
        smallest = std::min(smallest, item->frame().x());
    }
    return any ? static_cast<int>(smallest) : 0;
}

int lastAnimatedFrame(const QMAnimationGroupList& items, const QMLeftTimeLineView& tracks)
{
    bool any = false;
    double largest = std::numeric_limits<double>::lowest();
    for (const auto& item : items) {
        if (!item || !onParameterLayer(*item, tracks))
            continue;
        any = true;
        // The last covered frame is one before the end: x 10 and width 5 cover frames 10 to 14.
        largest = std::max(largest, item->frame().x() + item->frame().width() - 1);
    }
    return any ? static_cast<int>(largest) : 0;
}

QMAnimationGroupPointers itemsBelongingToLayerItem(
    const QMAnimationGroupList& items, const QMAnimationGroup& container, const QMLeftTimeLineView& tracks)
{
    const int track = container.track();
    const int shapeLayer = container.layer();
    const int groupLayers = tracks.numLayersBelongingToShapeLayer(shapeLayer, track);
    if (groupLayers < 1)
        return {};
    // The group size includes the shape layer itself. A shape layer 2 with a group of 3 ends at
    // layer 4, so items on layers 3 and 4 qualify.
    const int lastLayer = shapeLayer + groupLayers - 1;
    const QRectF span = container.frame();
    return collect(items, [&](const QMAnimationGroup& i) {
        if (&i == &container || i.track() != track || i.layer() <= shapeLayer || i.layer() > lastLayer)
            return false;
        // The centre decides membership, so an item from 10 to 30 belongs to a container from 20
        // to 40 although half of it lies outside.
        const double centre = i.frame().x() + i.frame().width() / 2;
        return span.x() <= centre && centre <= span.x() + span.width();
    });
}

} // namespace QMItemQueries
