#pragma once
// The process-wide factories of behavior classes by name, for files, the catalogue and plug-ins.
#include "animation/QMBehavior.h"
#include "foundation/ClassRegistry.h"

ClassRegistry<QMBehavior>& QMBehaviorRegistry();
