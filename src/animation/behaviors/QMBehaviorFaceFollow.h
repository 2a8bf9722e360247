#pragma once
// Pulls each held picture's facing towards the direction in which it moved in the last frame.
#include "animation/QMBehavior.h"

class QMBehaviorFaceFollow : public QMBehavior {
public:
    QMBehaviorFaceFollow() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorFaceFollow"); }
    QString title() const override { return QStringLiteral("Face Direction"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }
    bool supportsTimingOptions() const override { return false; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Fraction of the gap closed per frame (shown in percent).
    float follow() const { return m_follow; }
    void setFollow(float follow) { m_follow = follow; }

private:
    float m_follow = 0.25f;
};
