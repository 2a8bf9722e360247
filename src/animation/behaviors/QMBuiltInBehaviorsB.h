#pragma once
// Registration of the built-in rotation, facing, appearance, camera and light behaviors and of
// the plug-in wrapper under their class names.
#include "animation/QMBehavior.h"
#include "foundation/ClassRegistry.h"

void registerLookCameraAndPluginBehaviors(ClassRegistry<QMBehavior>& registry);
