/*
 * Moves held objects to a point and back in two equal legs with a rest between them. The point and
 * the pause are loaded and encoded after the base options. The frame step turns an object's
 * relative time into a progress that rises on the way out and falls on the way back, then stores
 * the resulting displacement in the object's change entry.
 */
#include "animation/behaviors/QMBehaviorMoveToBack.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"
#include "foundation/NotificationCenter.h"

using namespace QMArrangementMotion;

void QMBehaviorMoveToBack::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Move"), m_point);
    readFloat(d, QStringLiteral("Pause"), m_pause);
}

Dictionary QMBehaviorMoveToBack::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Move"), vectorText(m_point));
    d.insert(QStringLiteral("Pause"), static_cast<double>(m_pause));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorMoveToBack::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list = vector3(QStringLiteral("Move"), QStringLiteral("Move"), -100, 100);
    auto pause = number(QStringLiteral("Pause"), QStringLiteral("Pause"), 0, 100, QStringLiteral("0"));
    // The range is given in percent, while m_pause holds a fraction.
    pause.conversion = QMBehaviorOptionDescription::Conversion::Percent;
    list.append(pause);
    return list;
}

void QMBehaviorMoveToBack::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // Length of one leg as a fraction of the object's time. A pause of 0.5 gives 0.25: out until
    // 0.25, rest until 0.75, back until 1.
    const double half = (1 - static_cast<double>(m_pause)) * 0.5;
    forEachHeldObject(
        *this, changes, objects, fromObject, toObject, time, [&](int i, QMObjectChange& change) {
            // A pause of the whole time (or more) leaves no time to travel: the picture stays put,
            // rather than dividing by a zero-length leg.
            if (half <= 0)
                return;
            const double r = relativeTimeOfObject(i, time);
            float p = 0;
            if (r <= half) {
                p = std::min(squaredSmoothedTime(static_cast<float>(r / half), m_smooth), 1.0f);
            } else if (r >= m_pause + half) {
                // The return leg is rescaled to start at 0. With a pause of 0.5, a relative time
                // of 0.875 gives 0.5 before easing.
                const float back
                    = squaredSmoothedTime(static_cast<float>((r - half - m_pause) / half), m_smooth);
                p = back >= 1 ? 0.0f : 1 - back;
            } else {
                // During the rest no position change is set.
                return;
            }
            QMVector target = m_point;
            QMVector position {};
            QMVector delta {};
            convertObjectAtIndex(i, objects, target, position, delta, p, true);
            setPositionChange(change, delta);
        });
}
