#pragma once
// Twelve floats of a container's bounding box, for the scene view's box display.
#include "geometry/QMCommonMethods.h"

struct QMContainerBoundingBox {
    QMVector minimum { 0, 0, 0 };
    QMVector maximum { 0, 0, 0 };
    QMVector centre { 0, 0, 0 };
    QMVector rotation { 0, 0, 0 };
};
