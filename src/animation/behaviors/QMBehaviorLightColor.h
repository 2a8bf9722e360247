#pragma once
// Changes a light track's light colour in even steps to a target colour over the item.
#include "animation/QMBehavior.h"

class QMBehaviorLightColor : public QMBehavior {
public:
    QMBehaviorLightColor() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorLightColor"); }
    QString title() const override { return QStringLiteral("Light Color"); }
    int behaviorType() const override { return 9; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Target colour, 0 to 1 each.
    float red() const { return m_red; }
    void setRed(float red) { m_red = red; }
    float green() const { return m_green; }
    void setGreen(float green) { m_green = green; }
    float blue() const { return m_blue; }
    void setBlue(float blue) { m_blue = blue; }

private:
    float m_red = 1;
    float m_green = 1;
    float m_blue = 1;
};
