/*
 * Gives the interface's destructor, and so its vtable, one home.
 */
#include "rendering/QMDisplayServices.h"

QMDisplayServices::~QMDisplayServices() = default;
