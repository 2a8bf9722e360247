#pragma once
// Stacks the held pictures into a block: layers of columns × rows pictures going towards
// negative z, the block centred on the group's centre.
#include "animation/behaviors/QMArrangementBehavior.h"

class QMBehaviorCube : public QMArrangementBehavior {
public:
    QMBehaviorCube() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorCube"); }
    QString title() const override { return QStringLiteral("Cube"); }

    // The place of object index among count objects, relative to the group's centre. Counts
    // below one arrange as one.
    QMVector targetForObject(int index, int count) const override;

    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = columns; }
    int rows() const { return m_rows; }
    void setRows(int rows) { m_rows = rows; }
    float distanceX() const { return m_distance.x; }
    void setDistanceX(float distance) { m_distance.x = distance; }
    float distanceY() const { return m_distance.y; }
    void setDistanceY(float distance) { m_distance.y = distance; }
    float distanceZ() const { return m_distance.z; }
    void setDistanceZ(float distance) { m_distance.z = distance; }

private:
    int m_columns = 5;
    int m_rows = 5;
    QMVector m_distance { 2.5f, 2.5f, 2.5f };
};
