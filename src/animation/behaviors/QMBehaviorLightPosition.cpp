#include "animation/behaviors/QMBehaviorLightPosition.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorLightPosition::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Position"), m_position);
    readPair(d, QStringLiteral("Rotate"), m_rotateX, m_rotateY);
}

Dictionary QMBehaviorLightPosition::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Position"), vectorText(m_position));
    d.insert(QStringLiteral("Rotate"), QMStringFrom2Float(m_rotateX, m_rotateY));
    return d;
}

bool QMBehaviorLightPosition::selectedItemIndicator(QMSelectedItemIdicatorType& indicator)
{
    indicator.enabled = true;
    indicator.x = m_position.x;
    indicator.y = m_position.y;
    indicator.z = m_position.z;
    return true;
}

void QMBehaviorLightPosition::selector3DDidChange(const QMVector& position)
{
    m_position = position;
    postOptionsDidChange(this);
}
