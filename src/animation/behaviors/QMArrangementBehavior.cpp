/*
 * Turns the places given by targetForObject() into position changes. After the base class's pass,
 * the shared loop picks the held objects, and the delta computed for each goes into its change
 * record.
 */
#include "animation/behaviors/QMArrangementBehavior.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"

using namespace QMArrangementMotion;

void QMArrangementBehavior::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // Counts the whole list, not just fromObject to toObject, and matches the index i, which also
    // runs over the whole list.
    const int count = static_cast<int>(objects.size());
    forEachHeldObject(
        *this, changes, objects, fromObject, toObject, time, [&](int i, QMObjectChange& change) {
            const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
            QMVector target = targetForObject(i, count);
            QMVector position {};
            QMVector delta {};
            convertObjectAtIndex(i, objects, target, position, delta, p, false);
            setPositionChange(change, delta);
            didPlaceObject(i, objects, position, change);
        });
}
