/*
 * Enters each listed behavior in the registry under the name it reports for itself, with a factory
 * that makes new instances. The public function calls add once per class, and add needs nothing
 * but the type. A class left out of the list is not registered here.
 */
#include "animation/behaviors/QMBuiltInBehaviorsA.h"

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

#include <memory>

namespace {

template <class T> void add(ClassRegistry<QMBehavior>& registry)
{
    // className() is a member function, so an instance is needed to ask for the name; it lives
    // only until add returns.
    const T prototype;
    // The factory captures nothing and builds its own T on each call, so instances share no option
    // values. Ownership passes to the caller through the base class pointer.
    registry.registerClass(
        prototype.className(), [] { return std::unique_ptr<QMBehavior>(std::make_unique<T>()); });
}

} // namespace

void registerArrangementAndMotionBehaviors(ClassRegistry<QMBehavior>& registry)
{
    add<QMBehaviorLineup>(registry);
    add<QMBehaviorWall>(registry);
    add<QMBehaviorCube>(registry);
    add<QMBehaviorCylinder>(registry);
    add<QMBehaviorLayer>(registry);
    add<QMBehaviorBox>(registry);
    add<QMBehaviorMoveTo>(registry);
    add<QMBehaviorMoveToBack>(registry);
    add<QMBehaviorMoveOneByOne>(registry);
    add<QMBehaviorGravity>(registry);
    add<QMBehaviorAttraction>(registry);
    add<QMBehaviorExplosion>(registry);
}
