#include "animation/behaviors/QMBehaviorLayer.h"

// No frame step of its own: the engine reads the seize level of the container's item, and the
// base step keeps the buffer ready like every other behavior's.

QString QMBehaviorLayer::className() const
{
    return QStringLiteral("QMBehaviorLayer");
}

QString QMBehaviorLayer::title() const
{
    return QStringLiteral("Container");
}
