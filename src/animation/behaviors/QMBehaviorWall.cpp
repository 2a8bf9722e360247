#include "animation/behaviors/QMBehaviorWall.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"

using namespace QMArrangementMotion;

void QMBehaviorWall::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readInt(d, QStringLiteral("Columns"), m_columns);
    readPair(d, QStringLiteral("Distance"), m_distanceX, m_distanceY);
}

Dictionary QMBehaviorWall::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Columns"), static_cast<qint64>(m_columns));
    d.insert(QStringLiteral("Distance"), QMStringFrom2Float(m_distanceX, m_distanceY));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorWall::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return { integer(QStringLiteral("Columns"), QStringLiteral("Columns"), 1, 50),
        part(QStringLiteral("Distance"), 0, 2, QStringLiteral("Distance X"), 0, 20),
        part(QStringLiteral("Distance"), 1, 2, QStringLiteral("Distance Y"), 0, 20) };
}

QMVector QMBehaviorWall::targetForObject(int index, int count) const
{
    const int columns = divisorCount(m_columns);
    const float dx = m_distanceX;
    const float dy = m_distanceY;
    const int lastRow = std::max(count - 1, 0) / columns;
    const float x = static_cast<float>(static_cast<float>(index % columns) * dx - 0.5 * dx * (columns - 1));
    const float y = static_cast<float>(static_cast<float>(index / columns) * dy - 0.5 * dy * lastRow);
    return { x, y, static_cast<float>(-0.001 * index) };
}

void QMBehaviorWall::buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
    int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    const int count = static_cast<int>(objects.size());
    forEachHeldObject(
        *this, changes, objects, fromObject, toObject, time, [&](int i, QMObjectChange& change) {
            const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
            QMVector target = targetForObject(i, count);
            QMVector position {};
            QMVector delta {};
            convertObjectAtIndex(i, objects, target, position, delta, p, false);
            setPositionChange(change, delta);
        });
}
