/*
 * Hands out the one shared registry, built on first call.
 */
#include "animation/QMBehaviorRegistry.h"

ClassRegistry<QMBehavior>& QMBehaviorRegistry()
{
    static ClassRegistry<QMBehavior> registry;
    return registry;
}
