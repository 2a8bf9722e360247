/*
 * Computes each picture's place in a row from its index and the group size alone, so the result
 * does not depend on where the pictures are now. Distance sets the spacing and the axis selects
 * the component that carries it.
 */
#include "animation/behaviors/QMBehaviorLineup.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"

using namespace QMArrangementMotion;

void QMBehaviorLineup::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readFloat(d, QStringLiteral("Distance"), m_distance);
    readInt(d, QStringLiteral("Axis"), m_axis);
}

Dictionary QMBehaviorLineup::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Distance"), static_cast<double>(m_distance));
    d.insert(QStringLiteral("Axis"), static_cast<qint64>(m_axis));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorLineup::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return { number(QStringLiteral("Distance"), QStringLiteral("Distance"), 0, 20),
        menu(QStringLiteral("Axis"), QStringLiteral("Axis"),
            { { QStringLiteral("X"), 0 }, { QStringLiteral("Y"), 1 }, { QStringLiteral("Z"), 2 } }) };
}

QMVector QMBehaviorLineup::targetForObject(int index, int count) const
{
    const float d = m_distance;
    // Shifts the row so that its middle lies at zero. Three pictures at distance 2.5 give c = -2.5
    // and places -2.5, 0 and 2.5; a single picture stays at 0.
    const float c = static_cast<float>(-(d * static_cast<float>(count - 1)) * 0.5);
    const float along = static_cast<float>(index) * d + c;
    // The small depth offset keeps neighbouring pictures out of one plane.
    const float offset = static_cast<float>(-0.001 * index);
    switch (m_axis) {
    case 1:
        return { 0, along, offset };
    case 2:
        // Along z the depth is taken by the row itself, so the small offset goes to x.
        return { offset, 0, along };
    // Covers axis 0 and also any value outside the menu.
    default:
        return { along, 0, offset };
    }
}
