#include "animation/behaviors/QMBuiltInBehaviorsB.h"

#include "animation/behaviors/QMBehaviorAngle.h"
#include "animation/behaviors/QMBehaviorCameraPerspective.h"
#include "animation/behaviors/QMBehaviorCameraPosition.h"
#include "animation/behaviors/QMBehaviorCandleLight.h"
#include "animation/behaviors/QMBehaviorFace.h"
#include "animation/behaviors/QMBehaviorFaceCamera.h"
#include "animation/behaviors/QMBehaviorFaceFollow.h"
#include "animation/behaviors/QMBehaviorGrowTo.h"
#include "animation/behaviors/QMBehaviorLightColor.h"
#include "animation/behaviors/QMBehaviorLightPosition.h"
#include "animation/behaviors/QMBehaviorMovie.h"
#include "animation/behaviors/QMBehaviorOrder.h"
#include "animation/behaviors/QMBehaviorPanZoom.h"
#include "animation/behaviors/QMBehaviorPlugin.h"
#include "animation/behaviors/QMBehaviorRotate.h"
#include "animation/behaviors/QMBehaviorRotateStep.h"
#include "animation/behaviors/QMBehaviorSwitchType.h"
#include "animation/behaviors/QMBehaviorTitle.h"
#include "animation/behaviors/QMBehaviorTransition.h"
#include "animation/behaviors/QMBehaviorTransparency.h"

#include <memory>

namespace {

template <class T> void add(ClassRegistry<QMBehavior>& registry)
{
    const T prototype;
    registry.registerClass(
        prototype.className(), [] { return std::unique_ptr<QMBehavior>(std::make_unique<T>()); });
}

} // namespace

void registerLookCameraAndPluginBehaviors(ClassRegistry<QMBehavior>& registry)
{
    add<QMBehaviorRotate>(registry);
    add<QMBehaviorRotateStep>(registry);
    add<QMBehaviorAngle>(registry);
    add<QMBehaviorFace>(registry);
    add<QMBehaviorFaceFollow>(registry);
    add<QMBehaviorFaceCamera>(registry);
    add<QMBehaviorSwitchType>(registry);
    add<QMBehaviorGrowTo>(registry);
    add<QMBehaviorTransparency>(registry);
    add<QMBehaviorMovie>(registry);
    add<QMBehaviorOrder>(registry);
    add<QMBehaviorPanZoom>(registry);
    add<QMBehaviorTransition>(registry);
    add<QMBehaviorTitle>(registry);
    add<QMBehaviorCaption>(registry);
    add<QMBehaviorCameraPosition>(registry);
    add<QMBehaviorCameraPerspective>(registry);
    add<QMBehaviorLightPosition>(registry);
    add<QMBehaviorLightColor>(registry);
    add<QMBehaviorCandleLight>(registry);
    add<QMBehaviorPlugin>(registry);
}
