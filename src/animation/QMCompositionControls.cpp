#include "animation/QMCompositionControls.h"

// Out of line, so the interface's type information lives in the program and a module's classes
// share it.
QMCompositionControls::~QMCompositionControls() = default;
