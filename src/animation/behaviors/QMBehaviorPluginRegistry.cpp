/*
 * Builds one registry on the first call and returns that same object on later calls.
 */
#include "animation/behaviors/QMBehaviorPluginRegistry.h"

ClassRegistry<QMBehaviorPluginInterface>& QMBehaviorPluginRegistry()
{
    static ClassRegistry<QMBehaviorPluginInterface> registry;
    return registry;
}
