/*
 * Converts with angle = atan(focalLength / 50) and its inverse, so 100 gives about 63.4 degrees
 * and back.
 */
#include "animation/behaviors/QMCameraFocalLength.h"

#include <cmath>
#include <numbers>

float qmCameraFovyForFocalLength(float focalLength)
{
    return static_cast<float>(180 / std::numbers::pi * std::atan(focalLength * 4.0 / 200));
}

float qmCameraFocalLengthForFovy(float fovy)
{
    return static_cast<float>(std::tan(fovy * std::numbers::pi / 180) * 50);
}
