#pragma once
// The process-wide factories of plug-in principal classes by name, filled by the plug-in loader,
// so that a project naming a plug-in class can make an instance of it.
#include "animation/behaviors/QMBehaviorPluginInterface.h"
#include "foundation/ClassRegistry.h"

ClassRegistry<QMBehaviorPluginInterface>& QMBehaviorPluginRegistry();
