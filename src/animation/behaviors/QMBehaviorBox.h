#pragma once
// Keeps the held pictures flying about inside a cube around a centre point, bouncing off its
// walls, while the cube's edge goes linearly from startSize to finalSize over the item.
#include "animation/QMBehavior.h"

class QMBehaviorBox : public QMBehavior {
public:
    QMBehaviorBox() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorBox"); }
    QString title() const override { return QStringLiteral("Box"); }
    int behaviorType() const override { return QMBehaviorTypeBox; }
    bool supportsSeizePoints() const override { return false; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Edge length of the cube at a frame of the item.
    float sizeAtTime(int time) const;
    // Velocity (units per frame) an object starts with when it joins: a direction of its own,
    // spread evenly over the sphere, at one hundredth of the start size.
    QMVector startVelocityForObject(int index) const;

    float startSize() const { return m_startSize; }
    void setStartSize(float size) { m_startSize = size; }
    float finalSize() const { return m_finalSize; }
    void setFinalSize(float size) { m_finalSize = size; }
    QMVector centre() const { return m_centre; }
    void setCentre(const QMVector& centre) { m_centre = centre; }

private:
    float m_startSize = 25;
    float m_finalSize = 5;
    QMVector m_centre { 0, 0, 0 };
};
