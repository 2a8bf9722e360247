#pragma once
// Small items, behaviors and object lists for the animation tests.
#include "animation/QMAnimationItem.h"
#include "animation/QMBehavior.h"
#include "animation/QMOpenGLObject.h"

#include <memory>
#include <vector>

// An item at a fixed place on the timeline; like a timeline item it gives its behavior its length.
class FakeItem : public QMAnimationItem {
public:
    FakeItem(int track, int layer, int x, int width, QMBehavior* behavior)
        : m_track(track)
        , m_layer(layer)
        , m_frame(x, 0, width, 1)
        , m_behavior(behavior)
    {
        if (behavior)
            behavior->setDuration(width);
    }
    int track() const override { return m_track; }
    int layer() const override { return m_layer; }
    QRectF frame() const override { return m_frame; }
    QMBehavior* behavior() const override { return m_behavior; }
    // As a timeline edit does; the caller drops the track's snapshots.
    void moveTo(int x) { m_frame.moveLeft(x); }

private:
    int m_track;
    int m_layer;
    QRectF m_frame;
    QMBehavior* m_behavior;
};

// Moves every held object from where its movement started to an absolute target, following the
// base pattern (start frame, progress, smoothing, per-frame change).
class MoveToTargetBehavior : public QMBehavior {
public:
    explicit MoveToTargetBehavior(QMVector target)
        : m_target(target)
    {
    }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override
    {
        QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
        calls.push_back(time);
        for (int i = fromObject; i <= toObject; ++i) {
            if (!isSeizedObjectAtIndex(i, objects, fromObject, toObject, time))
                continue;
            int last = 0;
            getIntBuffer(1, i, last);
            setIntBuffer(1, i, time);
            if (time - 1 > last)
                setNewInitForObjectAtIndex(i, objects, time);
            const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), smoothType());
            QMVector destination = m_target;
            QMVector position {};
            QMVector change {};
            convertObjectAtIndex(i, objects, destination, position, change, p, true);
            QMObjectChange& c = changes[static_cast<size_t>(i)];
            c.positionChange = change;
            c.positionChangeCount = 1;
        }
    }

    std::vector<int> calls; // relative frames asked for

private:
    QMVector m_target;
};

// Reports fixed shape changes every frame.
class ShapeChangeBehavior : public QMBehavior {
public:
    ShapeChangeBehavior(QMVector centreChange, QMVector rotationChange, bool fixCentre)
        : m_centre(centreChange)
        , m_rotation(rotationChange)
        , m_fix(fixCentre)
    {
    }
    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override
    {
        QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
        trackChanges.centreChange = m_centre;
        trackChanges.hasCentreChange = 1;
        trackChanges.rotationChange = m_rotation;
        trackChanges.hasRotationChange = 1;
        trackChanges.fixCentre = m_fix;
    }

private:
    QMVector m_centre;
    QMVector m_rotation;
    bool m_fix;
};

// Picture objects owned by the test, with the list the engine and behaviors take.
struct ObjectSet {
    explicit ObjectSet(int n)
    {
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, 256.0f, nullptr));
            list.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<QMOpenGLObject>> owned;
    QMOpenGLObjectList list;
};
