/*
 * Brings the 3-D objects of the visible tracks to their state at a requested frame. animateGroups
 * starts from a cached state or a reset track and steps one frame at a time: the items covering
 * the frame are collected, the objects are split into shape groups, and each group's behaviors
 * report changes that are summed and applied. A frame builds on the result of the one before, so
 * none between the cached state and the target can be skipped. The change buffers, item index and
 * active list are scratch shared by these steps, so calls on one engine must not overlap.
 */
#include "animation/QMAnimationEngine.h"

#include "animation/QMBehavior.h"
#include "animation/QMOpenGLObject.h"
#include "animation/QMTrackModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Everything after spareVector, in one block.
void clearChange(QMObjectChange& change)
{
    // spareVector, the first 12 bytes, is left as it was, so a behavior can find old values there
    // even in a cleared record. With the layout asserted below, 52 of the 64 bytes are zeroed.
    constexpr size_t offset = offsetof(QMObjectChange, spareValue);
    std::memset(reinterpret_cast<unsigned char*>(&change) + offset, 0, sizeof(QMObjectChange) - offset);
}

bool bitIsSet(uint32_t bits, int index)
{
    // An index outside the layer range reads as a clear bit, which also keeps a negative index out
    // of the shift.
    return index >= 0 && index < QMMaxLayers && ((bits >> index) & 1u);
}

// The first shape layer after `layer` below numLayers, or numLayers.
int nextShapeLayer(uint32_t layerTypes, int layer, int numLayers)
{
    // With shape layers 1 and 4 of 6 layers, the answer is 4 from layer 1 and 6 from layer 4, so
    // the groups span layers 1 to 3 and 4 to 5.
    for (int l = layer + 1; l < numLayers; ++l)
        if (bitIsSet(layerTypes, l))
            return l;
    return numLayers;
}

// When several items lie on one layer, the first in the list wins and the others have no effect.
// collectActiveItems keeps the original item order for this reason.
QMAnimationItem* firstItemOnLayer(const QMAnimationItemList& items, int layer)
{
    for (QMAnimationItem* item : items)
        if (item->layer() == layer)
            return item;
    return nullptr;
}

int relativeFrame(const QMAnimationItem& item, int time)
{
    // The fraction is cut off: at time 12 an item starting at 10.5 is at its frame 1.
    return static_cast<int>(static_cast<double>(time) - item.frame().x());
}

// The sums of one layer: for each record whose count is positive, its change is added to the
// sum and the sum's count goes up by one; then the record is cleared.
void addAndClearChangesOneByOne(QMObjectChange* changes, QMAnimationEngine::ChangeSum* sums, int count)
{
    for (int i = 0; i < count; ++i) {
        QMObjectChange& c = changes[i];
        QMAnimationEngine::ChangeSum& s = sums[i];
        if (c.positionChangeCount > 0) {
            s.positionChange.x += c.positionChange.x;
            s.positionChange.y += c.positionChange.y;
            s.positionChange.z += c.positionChange.z;
            s.positionChangeCount += 1;
        }
        if (c.facetoChangeCount > 0) {
            s.facetoChange.x += c.facetoChange.x;
            s.facetoChange.y += c.facetoChange.y;
            s.facetoChange.z += c.facetoChange.z;
            s.facetoChangeCount += 1;
        }
        // Cleared even if neither count was positive, so the whole range is ready for the next
        // behavior.
        clearChange(c);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same with both halves of a record (count and change of the position, then of the facing:
// eight 32-bit lanes) in one register. The additions are the same IEEE additions; a half whose
// count is not positive keeps its old sum.
static_assert(offsetof(QMObjectChange, positionChangeCount) == 16);
// The wide version reaches the fields by byte offset, so a change of layout has to stop the build
// here.
static_assert(offsetof(QMObjectChange, positionChange) == 20);
static_assert(offsetof(QMObjectChange, facetoChangeCount) == 32);
static_assert(offsetof(QMObjectChange, facetoChange) == 36);
static_assert(offsetof(QMObjectChange, spareValue) == 12 && sizeof(QMObjectChange) == 64);
// A sum holds the same eight lanes, from its start.
using Sum = QMAnimationEngine::ChangeSum;
static_assert(offsetof(Sum, positionChange) == 4 && offsetof(Sum, facetoChangeCount) == 16
    && offsetof(Sum, facetoChange) == 20 && sizeof(Sum) == 32);

// The attribute allows AVX2 instructions in this function alone. It may run only after the
// processor check in addAndClearChanges; elsewhere it would stop on an illegal instruction.
__attribute__((target("avx2"))) void addAndClearChangesWide(
    QMObjectChange* changes, QMAnimationEngine::ChangeSum* sums, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    // Lanes 0 and 4 are the integer counts, the other six are floats. This adds 1 to the counts
    // and nothing elsewhere.
    const __m256i one = _mm256_setr_epi32(1, 0, 0, 0, 1, 0, 0, 0);
    const __m256 floats = _mm256_castsi256_ps(_mm256_setr_epi32(0, -1, -1, -1, 0, -1, -1, -1));
    for (int i = 0; i < count; ++i) {
        unsigned char* c = reinterpret_cast<unsigned char*>(&changes[i]);
        unsigned char* s = reinterpret_cast<unsigned char*>(&sums[i]);
        // Bytes 16 to 47 of the record line up lane for lane with the 32 bytes of a sum. The loads
        // are unaligned, so neither array needs 32-byte alignment.
        const __m256 change = _mm256_loadu_ps(reinterpret_cast<const float*>(c + 16));
        const __m256 sum = _mm256_loadu_ps(reinterpret_cast<const float*>(s));
        // Each half's count, compared with 0 and spread over its half.
        const __m256i positive
            = _mm256_shuffle_epi32(_mm256_cmpgt_epi32(_mm256_castps_si256(change), zero), 0);
        // The count lanes are masked to zero first, because their integer bits have no meaning as
        // floats.
        const __m256 added = _mm256_add_ps(_mm256_and_ps(sum, floats), _mm256_and_ps(change, floats));
        const __m256i counted = _mm256_add_epi32(_mm256_castps_si256(sum), one);
        // 0x11 has bits 0 and 4 set: those two lanes come from the integer addition, the six
        // others from the float addition.
        const __m256 updated = _mm256_blend_ps(added, _mm256_castsi256_ps(counted), 0x11);
        // With a position count of 2 and a facing count of 0, the first half takes the new values
        // and its count rises by 1, while the second half keeps its old sum.
        _mm256_storeu_ps(
            reinterpret_cast<float*>(s), _mm256_blendv_ps(sum, updated, _mm256_castsi256_ps(positive)));
        // Bytes 12 to 63: everything after spareVector.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + 12), zero);
        // The two 32-byte stores cover bytes 12 to 43 and 32 to 63; they overlap so that 52 bytes
        // are cleared without touching the first 12.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + 32), zero);
    }
}

void addAndClearChanges(QMObjectChange* changes, QMAnimationEngine::ChangeSum* sums, int count)
{
    // The processor is asked once and the answer kept for later calls.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        addAndClearChangesWide(changes, sums, count);
    else
        addAndClearChangesOneByOne(changes, sums, count);
}
#else
void addAndClearChanges(QMObjectChange* changes, QMAnimationEngine::ChangeSum* sums, int count)
{
    addAndClearChangesOneByOne(changes, sums, count);
}
#endif

} // namespace

// The buffers only grow, and growing discards their contents, so this must come before a layer's
// changes are gathered. Once animateObjects has made room, the call further down finds enough and
// does nothing.
void QMAnimationEngine::allocBuffersForNumObjects(int n)
{
    if (n <= m_changesBufferMaxNumObjects)
        return;
    m_layerChanges.assign(static_cast<size_t>(n), ChangeSum {});
    m_animationChanges.assign(static_cast<size_t>(n), QMObjectChange {});
    // This counts the leading records known to be clear. Zero is the cautious value: it makes the
    // next behavior layer clear the array first.
    m_clearedAnimationChanges = 0;
    m_changesBufferMaxNumObjects = n;
}

void QMAnimationEngine::resetTrackTimedData(QMTrackTimedData& trackData)
{
    for (int k = 0; k < QMMaxContainerGroups; ++k) {
        trackData.centre[k] = { 0, 0, 0 };
        trackData.rotation[k] = { 0, 0, 0 };
        // -1 in both ends marks a group that has not been formed. A group formed without objects
        // differs: its end is one less than its start.
        trackData.fromObject[k] = -1;
        trackData.toObject[k] = -1;
    }
}

__attribute__((target_clones("avx2", "default"))) void QMAnimationEngine::resetChangesArray(
    std::span<QMObjectChange> changes, int n)
{
    // A negative n clears nothing, and a large one stops at the end of the span.
    const size_t count = std::min(changes.size(), static_cast<size_t>(std::max(n, 0)));
    for (size_t i = 0; i < count; ++i)
        clearChange(changes[i]);
}

void QMAnimationEngine::resetTrackChangesArray(QMTrackChange& change)
{
    change = QMTrackChange {};
}

QMVector QMAnimationEngine::centreOfOpenGLObjects(
    const QMOpenGLObjectList& objects, int fromObject, int toObject)
{
    return QMBehavior::centreOfOpenGLObjects(objects, fromObject, toObject);
}

void QMAnimationEngine::animateGroups(
    const QMAnimationItemList& groups, const QMAnimationItemList& items, int time)
{
    if (!m_trackModel)
        return;
    QMTrackModel& model = *m_trackModel;
    allocBuffersForNumObjects(model.maxNumberOfOpenGLObjectsPerTrack());
    model.setOpenGLCachePlayhead(time);

    const int numTracks = model.numTracks();
    // The index must be current before the loop, since collectActiveItems reads nothing but the
    // index.
    updateItemIndex(items, numTracks);
    for (int track = 0; track < numTracks; ++track) {
        // A hidden track gets no new state or timed data here, though its objects still take part
        // in the last loop of this method.
        if (!model.trackIsVisible(track))
            continue;
        const QMOpenGLObjectList& objects = model.openGLObjectsOfTrack(track);
        QMTrackTimedData trackData;
        resetTrackTimedData(trackData);
        int cached = model.lastOpenGLCacheTimeForTrack(track, time);
        if (cached < 1) {
            // A snapshot at frame 0 is never used: frame 0 itself must be computed.
            model.resetAllOpenGLObjectsForTrack(track);
            // The stepping begins at cached + 1, so -1 makes frame 0 the first one computed.
            cached = -1;
        } else {
            // On a size mismatch the objects keep their state and the run goes on from there.
            model.loadOpenGLObjectsFromCache(objects, trackData, track, cached);
        }
        if (!objects.empty()) {
            TrackItems& trackItems = m_itemIndex[static_cast<size_t>(track)];
            // For frame 47 with a state cached at 40, frames 41 to 47 are computed. If the cached
            // state is for the requested frame itself, the loop does not run.
            for (int f = cached + 1; f <= time; ++f) {
                for (QMOpenGLObject* object : objects)
                    object->setTextureTime(f);
                collectActiveItems(trackItems, f);
                animateObjects(objects, m_activeItems, track, trackData, f);
                // Each tenth frame and the target are stored: a run from 0 to 47 stores 0, 10, 20,
                // 30, 40 and 47. m_activeItems still holds the items of frame f at this point.
                if (f == time || f % 10 == 0)
                    model.addOpenGLObjectToCache(objects, &m_activeItems, trackData, track, f);
            }
        }
        model.setTrackTimedData(trackData, track);
    }
    for (int track = 0; track < numTracks; ++track)
        for (QMOpenGLObject* object : model.openGLObjectsOfTrack(track))
            object->prepareOpenGLEnvironmentForTime(time);
}

void QMAnimationEngine::updateItemIndex(const QMAnimationItemList& items, int numTracks)
{
    // The index is reused while the list's address and length, the cache generation and the track
    // count stay the same. Moving an item in place changes neither address nor length, so such an
    // edit is noticed only if the generation changes.
    const uint64_t generation = m_trackModel->openGLCacheGeneration();
    if (m_indexBuilt && m_indexedItems == items.data() && m_indexedCount == items.size()
        && m_indexedGeneration == generation && m_itemIndex.size() == static_cast<size_t>(numTracks))
        return;
    m_itemIndex.resize(static_cast<size_t>(std::max(numTracks, 0)));
    for (TrackItems& trackItems : m_itemIndex) {
        trackItems.byStart.clear();
        trackItems.valid = false;
    }
    for (size_t k = 0; k < items.size(); ++k) {
        QMAnimationItem* item = items[k];
        const int track = item->track();
        // Items on a track the model does not have are left out, as their number would index past
        // the vector.
        if (track < 0 || track >= numTracks)
            continue;
        const QRectF frame = item->frame();
        const double end = frame.x() + frame.width();
        // An item without a usable first frame or end never covers a frame.
        if (std::isnan(frame.x()) || std::isnan(end))
            continue;
        // k records the place in the original list, which the sort by start would otherwise lose.
        m_itemIndex[static_cast<size_t>(track)].byStart.push_back({ frame.x(), end, k, item });
    }
    for (TrackItems& trackItems : m_itemIndex) {
        // Sorting by start lets collectActiveItems move forward with a single cursor. NaN starts
        // had to be dropped before this, because they would break the ordering that the sort
        // requires.
        std::stable_sort(trackItems.byStart.begin(), trackItems.byStart.end(),
            [](const IndexedItem& a, const IndexedItem& b) { return a.x < b.x; });
        trackItems.active.clear();
        // At most all items of the track are active together, so inserting into this list never
        // reallocates while frames are stepped.
        trackItems.active.reserve(trackItems.byStart.size());
    }
    m_indexedItems = items.data();
    m_indexedCount = items.size();
    m_indexedGeneration = generation;
    m_indexBuilt = true;
}

void QMAnimationEngine::collectActiveItems(TrackItems& trackItems, int f)
{
    const std::vector<IndexedItem>& byStart = trackItems.byStart;
    std::vector<size_t>& active = trackItems.active;
    // The list is carried on only from the frame directly before. After a jump in either direction
    // it is rebuilt from the first item.
    if (!trackItems.valid || trackItems.lastFrame != f - 1) {
        active.clear();
        trackItems.next = 0;
    }
    // The end is exclusive: an item at 10 with width 5 covers frames 10 to 14.
    std::erase_if(active, [&](size_t k) { return !(f < byStart[k].end); });
    for (; trackItems.next < byStart.size() && byStart[trackItems.next].x <= f; ++trackItems.next) {
        const size_t k = trackItems.next;
        // After a restart at frame 41 the cursor also passes items that ended long before; they
        // are stepped over for good.
        if (!(f < byStart[k].end))
            continue;
        // The active list is ordered by place in the original list, not by start. If item 5 is
        // active and item 2 starts later, item 2 goes in front and wins on a layer they share.
        const auto at = std::upper_bound(active.begin(), active.end(), byStart[k].order,
            [&](size_t order, size_t other) { return order < byStart[other].order; });
        active.insert(at, k);
    }
    trackItems.valid = true;
    trackItems.lastFrame = f;
    m_activeItems.clear();
    for (size_t k : active)
        m_activeItems.push_back(byStart[k].item);
}

void QMAnimationEngine::animateObjects(const QMOpenGLObjectList& objects,
    const QMAnimationItemList& animations, int track, QMTrackTimedData& trackData, int time)
{
    if (!m_trackModel)
        return;
    const int numObjects = static_cast<int>(objects.size());
    // The arrays are sized by the model's largest track; a caller with a larger list still fits.
    allocBuffersForNumObjects(numObjects);
    const int numLayers = m_trackModel->numLayersOfTrack(track);
    const uint32_t layerTypes = m_trackModel->layerTypesForTrack(track);
    const uint32_t layerActive = m_trackModel->layerActiveForTrack(track);
    // Layer 0 never takes part, since groups start at layer 1. With no further layer the objects
    // are neither hidden nor reset and keep their state.
    if (numLayers <= 1)
        return;

    for (QMOpenGLObject* object : objects) {
        // Everything starts hidden; an object appears again only if a group below takes it and
        // shows it.
        object->setHidden(true);
        object->resetOpenGLObjectForNewAnimationTime();
    }

    // Finds the last shape layer, where the last group begins; the layers after it belong to that
    // group. Without a shape layer, one group starting at layer 1 spans them all.
    int lastLayer = numLayers - 1;
    for (int l = numLayers - 1; l >= 1; --l) {
        if (bitIsSet(layerTypes, l)) {
            lastLayer = l;
            break;
        }
    }

    int first = 0;
    // This value matters when layer 1 is not a shape layer: its group then takes all the objects.
    int count = numObjects;
    int group = 0;
    int layer = 1;
    // The timed data has room for 8 groups; groups beyond them are not formed and their objects
    // stay hidden.
    while (layer <= lastLayer && group < QMMaxContainerGroups) {
        const bool isShapeLayer = bitIsSet(layerTypes, layer);
        if (isShapeLayer) {
            const QMAnimationItem* item = firstItemOnLayer(animations, layer);
            const QMBehavior* behavior = item ? item->behavior() : nullptr;
            // A shape layer with no item at this frame gets level 0. Its group then has no
            // objects, but it is still processed and keeps its number.
            const float level = behavior ? behavior->seizeLevelForTime(relativeFrame(*item, time)) : 0.0f;
            // The level is a share of the objects still left, rounded to the nearest whole: of 10
            // objects, 0.25 takes 3, and a next group at level 1 takes the remaining 7.
            count = static_cast<int>(static_cast<float>(numObjects - first) * level + 0.5);
        }
        // A level outside 0..1 (from a file) must not reach past the objects.
        count = std::clamp(count, 0, numObjects - first);
        const int next = nextShapeLayer(layerTypes, layer, numLayers);
        const int groupLast = next - 1;

        // Copies of the values before this frame's changes; objects joining the group are fitted
        // to these, and the group then moves with them aboard.
        const QMVector centre = trackData.centre[group];
        const QMVector rotation = trackData.rotation[group];
        for (int i = first; i < first + count; ++i) {
            QMOpenGLObject* object = objects[static_cast<size_t>(i)];
            // Remembering the layer makes this a one-time step on entering a group, not one
            // repeated each frame.
            if (object->seizeLayer() != layer) {
                object->adjustToNewShapeCentre(centre.data(), rotation.data(), true);
                object->setSeizeLayer(layer);
                object->updatePositionFaceUp();
            }
        }
        // The end is inclusive, so an empty group starting at 3 is passed as 3 to 2.
        buildArrayOfShapeTrackChangesForObjects(objects, first, first + count - 1, animations, layer,
            isShapeLayer, groupLast, group, trackData, time, layerActive);
        ++group;
        layer = next;
        first += count;
    }
}

// Applies one frame of one group: sums the changes of its layers per object and for the shape
// itself, moves the objects, lets the centre follow them, then places and shows them.
void QMAnimationEngine::buildArrayOfShapeTrackChangesForObjects(const QMOpenGLObjectList& objects,
    int fromObject, int toObject, const QMAnimationItemList& animations, int shapeLayer, bool isShapeLayer,
    int lastLayer, int layerIndex, QMTrackTimedData& trackData, int time, uint32_t layerActive)
{
    if (layerIndex < 0 || layerIndex >= QMMaxContainerGroups)
        return;
    const int numObjects = static_cast<int>(objects.size());
    allocBuffersForNumObjects(numObjects);
    const int from = std::max(fromObject, 0);
    const int to = std::min(toObject, numObjects - 1);
    // The range is stored as given, while from and to are the limited copies used for indexing.
    trackData.fromObject[layerIndex] = fromObject;
    trackData.toObject[layerIndex] = toObject;

    const std::span<ChangeSum> layerChanges(m_layerChanges.data(), static_cast<size_t>(numObjects));
    const std::span<QMObjectChange> animationChanges(
        m_animationChanges.data(), static_cast<size_t>(numObjects));
    // The sums are the engine's own and only from..to of them are read; the behaviors' array is
    // cleared whole, as they see it.
    if (from <= to)
        std::fill(layerChanges.begin() + from, layerChanges.begin() + to + 1, ChangeSum {});
    QMTrackChange sum;
    resetTrackChangesArray(sum);

    for (int l = shapeLayer; l <= lastLayer; ++l) {
        // A shape layer runs its behavior even when it is not active, so its shape goes on
        // changing while its objects stay hidden; other inactive layers are skipped.
        if (!bitIsSet(layerActive, l) && !(l == shapeLayer && isShapeLayer))
            continue;
        QMAnimationItem* item = firstItemOnLayer(animations, l);
        QMBehavior* behavior = item ? item->behavior() : nullptr;
        if (!behavior)
            continue;
        // Every behavior is handed a cleared array. The sums below clear the records they have read,
        // so a group of all the objects leaves it cleared for the next layer.
        if (m_clearedAnimationChanges < numObjects) {
            resetChangesArray(animationChanges, numObjects);
            m_clearedAnimationChanges = numObjects;
        }
        QMTrackChange part;
        resetTrackChangesArray(part);
        // The behavior sees the objects as they were before this frame's summed changes, because
        // those are applied after the last layer. The order of layers therefore does not feed one
        // layer's movement into the next.
        behavior->buildArrayOfChanges(
            animationChanges, objects, fromObject, toObject, part, relativeFrame(*item, time));
        // The behavior may have written to any record, so none counts as clear until the sums have
        // gone over them.
        m_clearedAnimationChanges = 0;
        if (from <= to)
            addAndClearChanges(animationChanges.data() + from, layerChanges.data() + from, to - from + 1);
        // For a group of objects 3 to 9 out of 10, records 0 to 2 were not cleared by the sums, so
        // the next layer has to clear the array again.
        if (from == 0 && to == numObjects - 1)
            m_clearedAnimationChanges = numObjects;
        if (part.hasCentreChange > 0) {
            sum.centreChange.x += part.centreChange.x;
            sum.centreChange.y += part.centreChange.y;
            sum.centreChange.z += part.centreChange.z;
        }
        if (part.hasRotationChange > 0) {
            sum.rotationChange.x += part.rotationChange.x;
            sum.rotationChange.y += part.rotationChange.y;
            sum.rotationChange.z += part.rotationChange.z;
        }
        // One layer asking for a fixed centre is enough for the whole group.
        if (part.fixCentre)
            sum.fixCentre = true;
    }

    // References into the track's timed data: what is added here carries over to the next frame
    // and goes into the cache with the objects.
    QMVector& centre = trackData.centre[layerIndex];
    QMVector& rotation = trackData.rotation[layerIndex];
    centre = { centre.x + sum.centreChange.x, centre.y + sum.centreChange.y, centre.z + sum.centreChange.z };
    rotation = { rotation.x + sum.rotationChange.x, rotation.y + sum.rotationChange.y,
        rotation.z + sum.rotationChange.z };

    // The changes are applied and, unless the centre is fixed, the bounding box of the moved
    // objects is taken in the same pass (as centreOfOpenGLObjects takes it).
    const bool followObjects = !sum.fixCentre;
    QMVector lo { 65535, 65535, 65535 };
    QMVector hi { -65535, -65535, -65535 };
    for (int i = from; i <= to; ++i) {
        const ChangeSum& s = layerChanges[static_cast<size_t>(i)];
        QMOpenGLObject* object = objects[static_cast<size_t>(i)];
        // A reference, so the box below reads the position just set rather than the old one.
        QMOpenGLObjectDataType& data = object->objectData();
        if (s.positionChangeCount > 0) {
            const float p[3] = { data.localPosition.x + s.positionChange.x,
                data.localPosition.y + s.positionChange.y, data.localPosition.z + s.positionChange.z };
            object->setPosition(p);
        }
        if (s.facetoChangeCount > 0) {
            const float f[3] = { data.faceto.x + s.facetoChange.x, data.faceto.y + s.facetoChange.y,
                data.faceto.z + s.facetoChange.z };
            object->setFaceto(f);
        }
        if (followObjects) {
            const QMVector& p = data.localPosition;
            lo = { std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z) };
            hi = { std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z) };
        }
    }

    if (followObjects) {
        // The shape follows its objects slowly: 4 % of the way per frame.
        const QMVector b = from > to ? QMVector { 0, 0, 0 }
                                     : QMVector { lo.x + (hi.x - lo.x) * 0.5f, lo.y + (hi.y - lo.y) * 0.5f,
                                           lo.z + (hi.z - lo.z) * 0.5f };
        // With the centre at 0 and the objects' box centred on 10, the centre goes to 0.4, then
        // 0.784, nearing 10 without a jump. An empty group uses the origin as its target and
        // drifts there.
        const double k = 0.04;
        centre = { static_cast<float>(centre.x + (static_cast<double>(b.x) - centre.x) * k),
            static_cast<float>(centre.y + (static_cast<double>(b.y) - centre.y) * k),
            static_cast<float>(centre.z + (static_cast<double>(b.z) - centre.z) * k) };
    }

    const bool show = !(isShapeLayer && !bitIsSet(layerActive, shapeLayer));
    // In short runs, so that the objects are still in cache when they are placed and shown;
    // each object's steps stay in order and objects do not depend on each other.
    constexpr int kRun = 16;
    // Objects 0 to 39 are handled as 0 to 15, 16 to 31 and 32 to 39.
    for (int first = from; first <= to; first += kRun) {
        const int last = std::min(first + kRun - 1, to);
        for (int i = first; i <= last; ++i) {
            QMOpenGLObject* object = objects[static_cast<size_t>(i)];
            // This needs a second pass over the objects, because the centre is final only after
            // all of them have moved and the follow step is done.
            object->setShapeCentre(centre.data());
            object->setShapeRotation(rotation.data());
        }
        // Placed before being shown, and hidden objects are placed too, so their position stays
        // current for the following frames.
        QMOpenGLObject::updatePositionFaceUp(
            std::span<QMOpenGLObject* const>(objects.data() + first, static_cast<size_t>(last - first + 1)));
        if (show)
            for (int i = first; i <= last; ++i)
                objects[static_cast<size_t>(i)]->setHidden(false);
    }
}
