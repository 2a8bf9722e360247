/*
 * Loads, saves and describes the light's target position and its pair of angles. The position has
 * three uses: it is the goal of the movement, the place of the selection marker, and the value
 * that the 3-D selector replaces.
 */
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
    // Both angles share one entry, X first, and are read back in that order.
    d.insert(QStringLiteral("Rotate"), QMStringFrom2Float(m_rotateX, m_rotateY));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorLightPosition::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list = vector3(QStringLiteral("Position"), QStringLiteral("Position"), -100, 100);
    // Each angle edits one part of the shared entry: index 0 of 2 is X and index 1 is Y.
    list.append(
        part(QStringLiteral("Rotate"), 0, 2, QStringLiteral("Rotation X"), -360, 360, QStringLiteral("0")));
    list.append(
        part(QStringLiteral("Rotate"), 1, 2, QStringLiteral("Rotation Y"), -360, 360, QStringLiteral("0")));
    return list;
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
    // Set before posting, so observers already find the new position.
    m_position = position;
    postOptionsDidChange(this);
}
