#pragma once
// The process-wide factories of behavior classes by name, for files, the catalogue and plug-ins.
#include "animation/QMBehavior.h"
#include "foundation/ClassRegistry.h"

#include <memory>

ClassRegistry<QMBehavior>& QMBehaviorRegistry();

// Registers the behavior class T under its class name.
template <class T> void qmRegisterBehaviorClass(ClassRegistry<QMBehavior>& registry)
{
    const T prototype;
    registry.registerClass(
        prototype.className(), [] { return std::unique_ptr<QMBehavior>(std::make_unique<T>()); });
}
