/*
 * Enters the classes that arrange pictures in formations or move them about into the registry
 * passed in, one template call per class. The function keeps no state of its own and creates no
 * behavior for an item here; it just makes the types known to the registry.
 */
#include "animation/behaviors/QMBuiltInBehaviorsA.h"

#include "animation/QMBehaviorRegistry.h"
#include "animation/behaviors/QMBehaviorAttraction.h"
#include "animation/behaviors/QMBehaviorBox.h"
#include "animation/behaviors/QMBehaviorCube.h"
#include "animation/behaviors/QMBehaviorCylinder.h"
#include "animation/behaviors/QMBehaviorExplosion.h"
#include "animation/behaviors/QMBehaviorGravity.h"
#include "animation/behaviors/QMBehaviorLayer.h"
#include "animation/behaviors/QMBehaviorLineup.h"
#include "animation/behaviors/QMBehaviorMoveOneByOne.h"
#include "animation/behaviors/QMBehaviorMoveTo.h"
#include "animation/behaviors/QMBehaviorMoveToBack.h"
#include "animation/behaviors/QMBehaviorWall.h"

// A further behavior of this group needs its header included above, since the template takes the
// complete class, and a line in this list.
void registerArrangementAndMotionBehaviors(ClassRegistry<QMBehavior>& registry)
{
    qmRegisterBehaviorClass<QMBehaviorLineup>(registry);
    qmRegisterBehaviorClass<QMBehaviorWall>(registry);
    qmRegisterBehaviorClass<QMBehaviorCube>(registry);
    qmRegisterBehaviorClass<QMBehaviorCylinder>(registry);
    qmRegisterBehaviorClass<QMBehaviorLayer>(registry);
    qmRegisterBehaviorClass<QMBehaviorBox>(registry);
    qmRegisterBehaviorClass<QMBehaviorMoveTo>(registry);
    qmRegisterBehaviorClass<QMBehaviorMoveToBack>(registry);
    qmRegisterBehaviorClass<QMBehaviorMoveOneByOne>(registry);
    qmRegisterBehaviorClass<QMBehaviorGravity>(registry);
    qmRegisterBehaviorClass<QMBehaviorAttraction>(registry);
    qmRegisterBehaviorClass<QMBehaviorExplosion>(registry);
}
