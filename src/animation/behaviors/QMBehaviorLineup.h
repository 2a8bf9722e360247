#pragma once
// Lines the held pictures up along one axis, evenly spaced around the group's centre.
#include "animation/behaviors/QMArrangementBehavior.h"

class QMBehaviorLineup : public QMArrangementBehavior {
public:
    QMBehaviorLineup() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorLineup"); }
    QString title() const override { return QStringLiteral("Lineup"); }

    // The place of object index among count objects, relative to the group's centre.
    QMVector targetForObject(int index, int count) const override;

    float distance() const { return m_distance; }
    void setDistance(float distance) { m_distance = distance; }
    int axis() const { return m_axis; } // 0 x, 1 y, 2 z
    void setAxis(int axis) { m_axis = axis; }

private:
    float m_distance = 2.5f;
    int m_axis = 0;
};
