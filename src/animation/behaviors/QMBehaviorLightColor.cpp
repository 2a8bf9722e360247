/*
 * Keeps the target colour in three separate fields but stores it as a single text entry, so
 * loading and saving convert between the two forms.
 */
#include "animation/behaviors/QMBehaviorLightColor.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorLightColor::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    // Starts from the present colour, so a component that the read leaves untouched keeps its
    // value when copied back.
    QMVector colour { m_red, m_green, m_blue };
    readVector(d, QStringLiteral("Light"), colour);
    m_red = colour.x;
    m_green = colour.y;
    m_blue = colour.z;
}

Dictionary QMBehaviorLightColor::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Light"), QMStringFrom3Float(m_red, m_green, m_blue));
    return d;
}
QMBehaviorOptionDescriptions QMBehaviorLightColor::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto light = colour(QStringLiteral("Light"), QStringLiteral("Colour"));
    light.finalChange = true;
    return { light };
}
