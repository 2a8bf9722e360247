#pragma once
// The timeline's item list and the queries over it. All walk the list in its order, so the first
// match is the earliest inserted item.
#include <memory>
#include <vector>

class QMAnimationGroup;
class QMLeftTimeLineView;

// The timeline owns its items; the undo manager may keep a removed item alive for a later undo.
using QMAnimationGroupList = std::vector<std::shared_ptr<QMAnimationGroup>>;
using QMAnimationGroupPointers = std::vector<QMAnimationGroup*>;

namespace QMItemQueries {

QMAnimationGroupPointers itemsOfTrack(const QMAnimationGroupList& items, int track);
QMAnimationGroupPointers itemsInLayer(const QMAnimationGroupList& items, int layer, int track);
// The first item on the layer with x <= time <= x + width.
QMAnimationGroup* itemInLayer(const QMAnimationGroupList& items, int layer, int track, double time);
QMAnimationGroup* itemForTrackMedia(const QMAnimationGroupList& items, int track);
QMAnimationGroup* itemForLight(const QMAnimationGroupList& items, int lightNumber);
QMAnimationGroup* itemForCamera(const QMAnimationGroupList& items);
bool hasItemOfType(const QMAnimationGroupList& items, int animationType);
// False when an item on the layer overlaps time .. time + duration.
bool isEmptyAtTime(const QMAnimationGroupList& items, double time, double duration, int track, int layer);
// Another item on the same track and layer whose rectangle overlaps with positive area.
bool itemIntersectsWithOtherItem(const QMAnimationGroupList& items, const QMAnimationGroup& item);
// First frame and last covered frame of the items on parameter layers; 0 when there are none.
int firstAnimatedFrame(const QMAnimationGroupList& items, const QMLeftTimeLineView& tracks);
int lastAnimatedFrame(const QMAnimationGroupList& items, const QMLeftTimeLineView& tracks);
// The items of a container's group whose horizontal centre lies within its span (ends included);
// empty for an item that is not on a shape layer.
QMAnimationGroupPointers itemsBelongingToLayerItem(
    const QMAnimationGroupList& items, const QMAnimationGroup& container, const QMLeftTimeLineView& tracks);

} // namespace QMItemQueries
