/*
 * Enters the remaining built-in behaviors into the registry passed in: those for rotation and
 * facing, shape, size and opacity, picture content and titles, camera, light, and plugins. As with
 * the arrangement and motion group, the registry is the only thing changed, so both functions can
 * fill the same one. Neither reads what the other has entered.
 */
#include "animation/behaviors/QMBuiltInBehaviorsB.h"

#include "animation/QMBehaviorRegistry.h"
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

// The template needs each complete class, so a new entry calls for its header above as well as a
// line here.
void registerLookCameraAndPluginBehaviors(ClassRegistry<QMBehavior>& registry)
{
    qmRegisterBehaviorClass<QMBehaviorRotate>(registry);
    qmRegisterBehaviorClass<QMBehaviorRotateStep>(registry);
    qmRegisterBehaviorClass<QMBehaviorAngle>(registry);
    qmRegisterBehaviorClass<QMBehaviorFace>(registry);
    qmRegisterBehaviorClass<QMBehaviorFaceFollow>(registry);
    qmRegisterBehaviorClass<QMBehaviorFaceCamera>(registry);
    qmRegisterBehaviorClass<QMBehaviorSwitchType>(registry);
    qmRegisterBehaviorClass<QMBehaviorGrowTo>(registry);
    qmRegisterBehaviorClass<QMBehaviorTransparency>(registry);
    qmRegisterBehaviorClass<QMBehaviorMovie>(registry);
    qmRegisterBehaviorClass<QMBehaviorOrder>(registry);
    qmRegisterBehaviorClass<QMBehaviorPanZoom>(registry);
    qmRegisterBehaviorClass<QMBehaviorTransition>(registry);
    qmRegisterBehaviorClass<QMBehaviorTitle>(registry);
    // The caption is declared in the title's header and so has no include of its own. It still
    // needs this separate line: it overrides className(), and registering the title class alone
    // would not make that second name known.
    qmRegisterBehaviorClass<QMBehaviorCaption>(registry);
    qmRegisterBehaviorClass<QMBehaviorCameraPosition>(registry);
    qmRegisterBehaviorClass<QMBehaviorCameraPerspective>(registry);
    qmRegisterBehaviorClass<QMBehaviorLightPosition>(registry);
    qmRegisterBehaviorClass<QMBehaviorLightColor>(registry);
    qmRegisterBehaviorClass<QMBehaviorCandleLight>(registry);
    qmRegisterBehaviorClass<QMBehaviorPlugin>(registry);
}
