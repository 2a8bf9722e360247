#pragma once
// Turns each held picture about its own axes: by the option, or with absolute values to it.
#include "animation/QMBehavior.h"

class QMBehaviorAngle : public QMBehavior {
public:
    QMBehaviorAngle() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorAngle"); }
    QString title() const override { return QStringLiteral("Rotate"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Degrees about x, y and z.
    QMVector angle() const { return m_angle; }
    void setAngle(const QMVector& angle) { m_angle = angle; }
    bool absoluteValues() const { return m_absoluteValues; }
    void setAbsoluteValues(bool absolute) { m_absoluteValues = absolute; }

private:
    QMVector m_angle { 0, 360, 0 };
    bool m_absoluteValues = false;
};
