#pragma once
// Moves and turns the camera of a camera track by a displacement and angles over the item,
// relative to where it was when the item began; several items add up.
#include "animation/QMBehavior.h"

class QMBehaviorCameraPosition : public QMBehavior {
public:
    QMBehaviorCameraPosition() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorCameraPosition"); }
    QString title() const override { return QStringLiteral("Camera Position"); }
    int behaviorType() const override { return QMBehaviorTypeCamera; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The displacement chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& displacement);

    QMVector move() const { return m_move; }
    void setMove(const QMVector& displacement) { m_move = displacement; }
    // Degrees about x, y and z.
    QMVector rotate() const { return m_rotate; }
    void setRotate(const QMVector& rotation) { m_rotate = rotation; }

private:
    QMVector m_move { 1, 0, 20 };
    QMVector m_rotate { 0, 0, 0 };
};
