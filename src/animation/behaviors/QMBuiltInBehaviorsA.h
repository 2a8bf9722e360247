#pragma once
// Registration of the built-in arrangement and motion behaviors under their class names.
#include "animation/QMBehavior.h"
#include "foundation/ClassRegistry.h"

void registerArrangementAndMotionBehaviors(ClassRegistry<QMBehavior>& registry);
