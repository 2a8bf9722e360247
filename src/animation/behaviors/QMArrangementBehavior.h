#pragma once
// The step that Lineup, Wall, Cube and Cylinder share: each held picture moves, on its own
// smoothed time, from where it is to its place in the arrangement. The classes differ only in
// that place (and Cylinder also turns the pictures).
#include "animation/QMBehavior.h"

class QMArrangementBehavior : public QMBehavior {
public:
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) final;

    // The place of object index among count objects, relative to the group's centre.
    virtual QMVector targetForObject(int index, int count) const = 0;

protected:
    QMArrangementBehavior() = default;
    // After the position change of object index is set; position is where the object has got to.
    virtual void didPlaceObject(
        int index, const QMOpenGLObjectList& objects, const QMVector& position, QMObjectChange& change)
    {
    }
};
