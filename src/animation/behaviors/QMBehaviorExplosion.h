#pragma once
// Sends the held pictures straight away from a point at a steady speed.
#include "animation/QMBehavior.h"

class QMBehaviorExplosion : public QMBehavior {
public:
    QMBehaviorExplosion() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorExplosion"); }
    QString title() const override { return QStringLiteral("Explosion"); }
    int behaviorType() const override { return 201; }
    bool supportsSeizePoints() const override { return true; }
    bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) override;

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The point chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& point);

    QMVector centre() const { return m_centre; }
    void setCentre(const QMVector& centre) { m_centre = centre; }
    float intensity() const { return m_intensity; } // hundredths of a unit per frame
    void setIntensity(float intensity) { m_intensity = intensity; }

private:
    QMVector m_centre { 1, 1, 1 };
    float m_intensity = 25;
};
