#pragma once
// The class operations of the composition module, found by class name ("QMQuartzComposer",
// "QMQCRenderer") once the module is loaded; with no module the registry is empty.
#include "foundation/ClassRegistry.h"

class QMCompositionClass {
public:
    virtual ~QMCompositionClass() = default;
    // deallocAllComposers or deallocAllRenderers: frees every kept composer or renderer.
    virtual void deallocAll() = 0;
    // The composer's hardware check; false for the other classes.
    virtual bool coreImageAccelerated() { return false; }
};

ClassRegistry<QMCompositionClass>& QMCompositionClassRegistry();

// Frees every composition renderer, then every composer (the photo size changed, compositions
// are reset, or the share group is about to go). Nothing happens without the module.
void qmDeallocAllCompositions();
