/*
 * Fills a grid row by row, working out each place from the index, the count and the options alone,
 * with no state kept between calls.
 */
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
    // Both distances share one key, X first, in step with parts 0 and 1 of the option
    // descriptions.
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
    // Rows count from 0: 12 objects in 5 columns give 11 / 5 = 2. An empty group counts as having
    // row 0.
    const int lastRow = std::max(count - 1, 0) / columns;
    // Centred on the full column count, so a short row stays aligned with the others. With 12
    // objects, 5 columns and distances of 2.5, object 7 is in column 2 of row 1: x = 5 - 5 = 0 and
    // y = 2.5 - 2.5 = 0.
    const float x = static_cast<float>(static_cast<float>(index % columns) * dx - 0.5 * dx * (columns - 1));
    const float y = static_cast<float>(static_cast<float>(index / columns) * dy - 0.5 * dy * lastRow);
    // A small step in z for each object keeps overlapping pictures out of one plane.
    return { x, y, static_cast<float>(-0.001 * index) };
}
