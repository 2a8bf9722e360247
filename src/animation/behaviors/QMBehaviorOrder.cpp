/*
 * Both frame hooks are empty overrides, so neither one runs the base class's step.
 */
#include "animation/behaviors/QMBehaviorOrder.h"

void QMBehaviorOrder::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
}

void QMBehaviorOrder::animateObjects(const QMOpenGLObjectList& objects, int time) { }
