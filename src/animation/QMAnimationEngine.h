#pragma once
// Computes every visible track's objects for a frame: steps forward from the nearest usable
// snapshot, asking the active items' behaviors layer by layer for their changes, summing and
// applying them, moving each container group's shape and placing the objects in the world.
#include "animation/QMAnimationItem.h"
#include "animation/QMObjectChange.h"
#include "animation/QMOpenGLObjectList.h"
#include "animation/QMTrackTimedData.h"

#include <cstdint>
#include <span>
#include <vector>

class QMTrackModel;

class QMAnimationEngine {
public:
    explicit QMAnimationEngine(QMTrackModel* trackModel = nullptr)
        : m_trackModel(trackModel)
    {
    }

    void setTrackModel(QMTrackModel* trackModel) { m_trackModel = trackModel; }
    QMTrackModel* trackModel() const { return m_trackModel; }

    // Grows both change arrays to n records (contents not kept); never shrinks them.
    void allocBuffersForNumObjects(int n);
    int changesBufferMaxNumObjects() const { return m_changesBufferMaxNumObjects; }

    static void resetTrackTimedData(QMTrackTimedData& trackData);
    // Clears every field but spareVector in the first n records.
    static void resetChangesArray(std::span<QMObjectChange> changes, int n);
    static void resetTrackChangesArray(QMTrackChange& change);
    static QMVector centreOfOpenGLObjects(const QMOpenGLObjectList& objects, int fromObject, int toObject);

    // All visible tracks up to frame time; groups is not used, items are all items of the timeline.
    void animateGroups(const QMAnimationItemList& groups, const QMAnimationItemList& items, int time);

    // One frame of one track, animations being the items active in that frame.
    void animateObjects(const QMOpenGLObjectList& objects, const QMAnimationItemList& animations, int track,
        QMTrackTimedData& trackData, int time);

    // One frame of one container group: layers shapeLayer..lastLayer over objects
    // fromObject..toObject, using entry layerIndex of the timed data.
    void buildArrayOfShapeTrackChangesForObjects(const QMOpenGLObjectList& objects, int fromObject,
        int toObject, const QMAnimationItemList& animations, int shapeLayer, bool isShapeLayer, int lastLayer,
        int layerIndex, QMTrackTimedData& trackData, int time, uint32_t layerActive);

private:
    // Per track, the items ordered by first frame, and the ones active at the last frame asked
    // for: stepping on to the next frame only looks at the items that start or end there.
    struct IndexedItem {
        double x; // first frame
        double end; // x + width: the first frame after the item
        size_t order; // place in the item list
        QMAnimationItem* item;
    };
    struct TrackItems {
        std::vector<IndexedItem> byStart;
        std::vector<size_t> active; // places in byStart, in item-list order
        size_t next = 0; // the first of byStart not yet started
        bool valid = false; // active holds the items of lastFrame
        int lastFrame = 0;
    };
    // Rebuilt when the item list or the snapshots change (every edit of the items drops some).
    void updateItemIndex(const QMAnimationItemList& items, int numTracks);
    // Fills m_activeItems with the track's items that cover frame f, in item-list order.
    void collectActiveItems(TrackItems& trackItems, int f);

    QMTrackModel* m_trackModel = nullptr;
    int m_changesBufferMaxNumObjects = 0;

public:
    // One object's sums over the layers: the counts and changes of a QMObjectChange, packed.
    struct ChangeSum {
        int32_t positionChangeCount;
        QMVector positionChange;
        int32_t facetoChangeCount;
        QMVector facetoChange;
    };

private:
    std::vector<ChangeSum> m_layerChanges;
    std::vector<QMObjectChange> m_animationChanges;
    // The first this many records of m_animationChanges are known to be cleared.
    int m_clearedAnimationChanges = 0;
    // The items active in the frame being computed; reused from frame to frame.
    QMAnimationItemList m_activeItems;
    std::vector<TrackItems> m_itemIndex;
    const QMAnimationItem* const* m_indexedItems = nullptr;
    size_t m_indexedCount = 0;
    uint64_t m_indexedGeneration = 0;
    bool m_indexBuilt = false;
};
