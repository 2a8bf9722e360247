#pragma once
// Lines the held pictures up along one axis, evenly spaced around the group's centre.
#include "animation/QMBehavior.h"

class QMBehaviorLineup : public QMBehavior {
public:
    QMBehaviorLineup() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorLineup"); }
    QString title() const override { return QStringLiteral("Lineup"); }
    int behaviorType() const override { return 201; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The place of object index among count objects, relative to the group's centre.
    QMVector targetForObject(int index, int count) const;

    float distance() const { return m_distance; }
    void setDistance(float distance) { m_distance = distance; }
    int axis() const { return m_axis; } // 0 x, 1 y, 2 z
    void setAxis(int axis) { m_axis = axis; }

private:
    float m_distance = 2.5f;
    int m_axis = 0;
};
