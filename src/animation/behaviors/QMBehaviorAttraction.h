#pragma once
// Pulls the held pictures towards a point; they swing through it, losing the "stick" percentage
// of their speed whenever they pass it on all three axes at once.
#include "animation/behaviors/QMPointOptionBehavior.h"

class QMBehaviorAttraction : public QMPointOptionBehavior {
public:
    QMBehaviorAttraction() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorAttraction"); }
    QString title() const override { return QStringLiteral("Attraction"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }
    bool supportsTimingOptions() const override { return false; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    QMVector centre() const { return m_point; }
    void setCentre(const QMVector& centre) { m_point = centre; }
    float attraction() const { return m_attraction; }
    void setAttraction(float attraction) { m_attraction = attraction; }
    float stick() const { return m_stick; } // percent of the speed lost when passing the centre
    void setStick(float stick) { m_stick = stick; }

private:
    float m_attraction = 25;
    float m_stick = 0;
};
