#pragma once
// Takes the held pictures to a point, keeps them there for the pause in the middle of their
// time, and brings them back to where they started.
#include "animation/behaviors/QMPointOptionBehavior.h"

class QMBehaviorMoveToBack : public QMPointOptionBehavior {
public:
    QMBehaviorMoveToBack() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorMoveToBack"); }
    QString title() const override { return QStringLiteral("Move To Point And Back"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    QMVector moveTo() const { return m_point; }
    void setMoveTo(const QMVector& point) { m_point = point; }
    float pause() const { return m_pause; } // fraction of the object's time spent at the point
    void setPause(float pause) { m_pause = pause; }

private:
    float m_pause = 0.5f;
};
