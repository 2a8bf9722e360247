#pragma once
// Builds the held pictures into a wall of rows and columns around the group's centre; row 0 is
// at the bottom.
#include "animation/behaviors/QMArrangementBehavior.h"

class QMBehaviorWall : public QMArrangementBehavior {
public:
    QMBehaviorWall() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorWall"); }
    QString title() const override { return QStringLiteral("Wall"); }

    // The place of object index among count objects, relative to the group's centre. Fewer than
    // one column arranges as one.
    QMVector targetForObject(int index, int count) const override;

    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = columns; }
    float distanceX() const { return m_distanceX; }
    void setDistanceX(float distance) { m_distanceX = distance; }
    float distanceY() const { return m_distanceY; }
    void setDistanceY(float distance) { m_distanceY = distance; }

private:
    int m_columns = 5;
    float m_distanceX = 2.5f;
    float m_distanceY = 2.5f;
};
