#pragma once
// Turns each held picture's facing towards the camera, a percentage of the remaining way per
// frame. The camera is the view's current one, i.e. the camera of the last frame handed to it.
#include "animation/QMBehavior.h"

class QMBehaviorFaceCamera : public QMBehavior {
public:
    QMBehaviorFaceCamera() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorFaceCamera"); }
    QString title() const override { return QStringLiteral("Face Camera"); }
    int behaviorType() const override { return QMBehaviorTypeFaceCamera; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Percent of the way closed per frame, 0 to 100.
    float follow() const { return m_follow; }
    void setFollow(float follow) { m_follow = follow; }

private:
    float m_follow = 25;
};
