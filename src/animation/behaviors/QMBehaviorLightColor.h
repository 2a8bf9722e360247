#pragma once
// Changes a light track's light colour in even steps to a target colour over the item.
#include "animation/behaviors/QMColourOption.h"
#include "animation/behaviors/QMLightStepBehavior.h"

// The colour option is the target colour.
class QMBehaviorLightColor : public QMLightStepBehavior, public QMColourOption {
public:
    QMBehaviorLightColor() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorLightColor"); }
    QString title() const override { return QStringLiteral("Light Color"); }

protected:
    QMVector lightTarget() const override { return { m_red, m_green, m_blue }; }
    QMVector lightFields(const QMLightType& light) const override
    {
        return { light.red, light.green, light.blue };
    }
    void setLightFields(QMLightType& light, const QMVector& value) const override
    {
        light.red = value.x;
        light.green = value.y;
        light.blue = value.z;
    }
};
