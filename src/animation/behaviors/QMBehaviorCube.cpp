/*
 * Computes places in a block, filling a row along x, then the rows along y, then the next layer.
 * It only supplies options and targets; no motion is applied here.
 */
#include "animation/behaviors/QMBehaviorCube.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"

using namespace QMArrangementMotion;

void QMBehaviorCube::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readInt(d, QStringLiteral("Columns"), m_columns);
    readInt(d, QStringLiteral("Rows"), m_rows);
    readVector(d, QStringLiteral("Distance"), m_distance);
}

Dictionary QMBehaviorCube::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Columns"), static_cast<qint64>(m_columns));
    d.insert(QStringLiteral("Rows"), static_cast<qint64>(m_rows));
    d.insert(QStringLiteral("Distance"), vectorText(m_distance));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorCube::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list
        = QMBehaviorOptionDescriptions { integer(QStringLiteral("Columns"), QStringLiteral("Columns"), 1, 50),
              integer(QStringLiteral("Rows"), QStringLiteral("Rows"), 1, 50) };
    list.append(vector3(QStringLiteral("Distance"), QStringLiteral("Distance"), 0, 20));
    return list;
}

QMVector QMBehaviorCube::targetForObject(int index, int count) const
{
    const int columns = divisorCount(m_columns);
    const int rows = divisorCount(m_rows);
    // A huge columns × rows would overflow; past the object count the layer size no longer matters.
    const long long layerSize = static_cast<long long>(columns) * rows;
    // The depth counts only layers in use, whereas width and height are centred on full columns
    // and rows, so a partly filled row stays off centre. The max matters for layers of one
    // picture, where a count of 0 would give -1.
    const int lastLayer = static_cast<int>(std::max(count - 1, 0) / layerSize);
    const int layer = static_cast<int>(index / layerSize);
    const float dx = m_distance.x;
    const float dy = m_distance.y;
    const float dz = m_distance.z;
    const double stagger = 0.001 * index;
    // With 5 columns, 5 rows and distance 2.5, index 37 of 50 is column 2, row 2, layer 1: x and y
    // are 0.037, z is -1.287.
    const float x
        = static_cast<float>(static_cast<float>(index % columns) * dx - 0.5 * dx * (columns - 1) + stagger);
    const float y = static_cast<float>(
        static_cast<float>((index / columns) % rows) * dy - 0.5 * dy * (rows - 1) + stagger);
    // The stagger gives pictures of one layer slightly different depths.
    const float z = static_cast<float>(-dz * static_cast<float>(layer) + 0.5 * dz * lastLayer - stagger);
    return { x, y, z };
}
