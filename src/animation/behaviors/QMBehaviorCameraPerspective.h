#pragma once
// "Camera Focal Length": takes the camera's field of view linearly from its value at the item's
// first frame to fovy over the item. The panel edits it as a focal length (see QMCameraFocalLength.h).
#include "animation/QMBehavior.h"

class QMBehaviorCameraPerspective : public QMBehavior {
public:
    QMBehaviorCameraPerspective() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorCameraPerspective"); }
    QString title() const override { return QStringLiteral("Camera Focal Length"); }
    int behaviorType() const override { return QMBehaviorTypeCamera; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Vertical field of view in degrees.
    float fovy() const { return m_fovy; }
    void setFovy(float fovy) { m_fovy = fovy; }

private:
    float m_fovy = 45;
};
