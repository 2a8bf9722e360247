/*
 * Holds the process-wide registry of composition class operations, built on first use, and walks
 * two fixed class names to free what they keep.
 */
#include "rendering/QMCompositionClasses.h"

#include <memory>

ClassRegistry<QMCompositionClass>& QMCompositionClassRegistry()
{
    static ClassRegistry<QMCompositionClass> registry;
    return registry;
}

void qmDeallocAllCompositions()
{
    // Renderers first: they draw with the composers' targets.
    for (const char* name : { "QMQCRenderer", "QMQuartzComposer" })
        if (std::unique_ptr<QMCompositionClass> operations
            = QMCompositionClassRegistry().create(QLatin1String(name)))
            operations->deallocAll();
}
