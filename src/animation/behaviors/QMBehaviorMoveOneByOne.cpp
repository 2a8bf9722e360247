/*
 * Turns a shared displacement into a separate target for each held picture, namely its own start
 * position plus that displacement. Each frame takes the eased progress of the picture and has the
 * conversion helper produce the position change for it, so pictures keep their own timing while
 * covering the same displacement.
 */
#include "animation/behaviors/QMBehaviorMoveOneByOne.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"
#include "foundation/NotificationCenter.h"

using namespace QMArrangementMotion;

namespace {
// This class only reads the slot; the start position has to be in it before the loop below runs.
constexpr int kStartPositionSlot = 1;
}

void QMBehaviorMoveOneByOne::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Move"), m_moveTo);
}

Dictionary QMBehaviorMoveOneByOne::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Move"), vectorText(m_moveTo));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorMoveOneByOne::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return vector3(QStringLiteral("Move"), QStringLiteral("Move"), -100, 100);
}

void QMBehaviorMoveOneByOne::selector3DDidChange(const QMVector& displacement)
{
    // Updated before the notification, so that listeners see the new displacement.
    m_moveTo = displacement;
    postBehaviorOptionsDidChange();
}

void QMBehaviorMoveOneByOne::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldObject(
        *this, changes, objects, fromObject, toObject, time, [&](int i, QMObjectChange& change) {
            const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
            QMVector start { 0, 0, 0 };
            getBuffer(kStartPositionSlot, i, start);
            // Measured from the start, not the present position, so the target does not run ahead
            // as the picture moves. A start of (2, 0, 0) with the default displacement gives (3,
            // 1, 1).
            QMVector target { start.x + m_moveTo.x, start.y + m_moveTo.y, start.z + m_moveTo.z };
            QMVector position {};
            QMVector delta {};
            // Fills both position and delta, but only delta is passed on as the change.
            convertObjectAtIndex(i, objects, target, position, delta, p, true);
            setPositionChange(change, delta);
        });
}
