#pragma once
// Conversions between a camera's focal length (millimetres) and its vertical field of view
// (degrees), as the focal-length panel shows it. 50 corresponds to 45 degrees.

float qmCameraFovyForFocalLength(float focalLength);
float qmCameraFocalLengthForFovy(float fovy);
