#pragma once
// The step that Light Color and Light Position share: the light of each light-track object
// moves in even steps over the item from what it was at frame 0 to a target. The classes differ
// only in which three fields of the light record they move.
#include "animation/QMBehavior.h"

class QMLightStepBehavior : public QMBehavior {
public:
    int behaviorType() const override { return QMBehaviorTypeLight; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) final;

protected:
    QMLightStepBehavior() = default;
    virtual QMVector lightTarget() const = 0;
    // The three fields of the record that move, read and written.
    virtual QMVector lightFields(const QMLightType& light) const = 0;
    virtual void setLightFields(QMLightType& light, const QMVector& value) const = 0;
};
