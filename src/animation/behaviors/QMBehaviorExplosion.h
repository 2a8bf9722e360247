/*
 * Holds the intensity and takes the centre from the inherited m_point, so the point option and
 * this class share one value.
 */
#pragma once
// Sends the held pictures straight away from a point at a steady speed.
#include "animation/behaviors/QMPointOptionBehavior.h"

class QMBehaviorExplosion : public QMPointOptionBehavior {
public:
    QMBehaviorExplosion() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorExplosion"); }
    QString title() const override { return QStringLiteral("Explosion"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    QMVector centre() const { return m_point; }
    void setCentre(const QMVector& centre) { m_point = centre; }
    float intensity() const { return m_intensity; } // hundredths of a unit per frame
    // Stored without clamping to the 0 to 100 offered in the options. A negative value would turn
    // the step round and pull pictures towards the centre.
    void setIntensity(float intensity) { m_intensity = intensity; }

private:
    // In the units given above, the default moves a picture a quarter of a unit per frame.
    float m_intensity = 25;
};
