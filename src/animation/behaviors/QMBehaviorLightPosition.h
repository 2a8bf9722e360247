#pragma once
// Moves a light track's light in even steps to a target position over the item.
#include "animation/behaviors/QMLightStepBehavior.h"

class QMBehaviorLightPosition : public QMLightStepBehavior {
public:
    QMBehaviorLightPosition() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorLightPosition"); }
    QString title() const override { return QStringLiteral("Light Position"); }
    bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) override;

    // The position chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& position);

    QMVector position() const { return m_position; }
    void setPosition(const QMVector& position) { m_position = position; }
    // Direction angles in degrees: kept and stored, not animated.
    float rotateX() const { return m_rotateX; }
    void setRotateX(float degrees) { m_rotateX = degrees; }
    float rotateY() const { return m_rotateY; }
    void setRotateY(float degrees) { m_rotateY = degrees; }

protected:
    QMVector lightTarget() const override { return m_position; }
    QMVector lightFields(const QMLightType& light) const override { return { light.x, light.y, light.z }; }
    void setLightFields(QMLightType& light, const QMVector& value) const override
    {
        light.x = value.x;
        light.y = value.y;
        light.z = value.z;
    }

private:
    QMVector m_position { 1, 0, 20 };
    float m_rotateX = 0;
    float m_rotateY = 0;
};
