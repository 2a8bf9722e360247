/*
 * Registers the two sets of behavior classes inside a static initializer, so later calls do
 * nothing and simultaneous first calls wait for it.
 */
#include "document/QMBuiltInBehaviors.h"

#include "animation/QMBehaviorRegistry.h"
#include "animation/behaviors/QMBuiltInBehaviorsA.h"
#include "animation/behaviors/QMBuiltInBehaviorsB.h"

void qmRegisterBuiltInBehaviors()
{
    static const bool registered = [] {
        registerArrangementAndMotionBehaviors(QMBehaviorRegistry());
        registerLookCameraAndPluginBehaviors(QMBehaviorRegistry());
        return true;
    }();
    (void)registered;
}
