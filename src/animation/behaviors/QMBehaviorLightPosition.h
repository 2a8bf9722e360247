#pragma once
// Moves a light track's light in even steps to a target position over the item.
#include "animation/QMBehavior.h"

class QMBehaviorLightPosition : public QMBehavior {
public:
    QMBehaviorLightPosition() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorLightPosition"); }
    QString title() const override { return QStringLiteral("Light Position"); }
    int behaviorType() const override { return 9; }
    bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) override;

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The position chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& position);

    QMVector position() const { return m_position; }
    void setPosition(const QMVector& position) { m_position = position; }
    // Direction angles in degrees: kept and stored, not animated.
    float rotateX() const { return m_rotateX; }
    void setRotateX(float degrees) { m_rotateX = degrees; }
    float rotateY() const { return m_rotateY; }
    void setRotateY(float degrees) { m_rotateY = degrees; }

private:
    QMVector m_position { 1, 0, 20 };
    float m_rotateX = 0;
    float m_rotateY = 0;
};
