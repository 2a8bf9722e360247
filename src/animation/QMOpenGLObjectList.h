#pragma once
// A track's scene objects in object order. The track model owns the objects; lists only observe.
#include <vector>

class QMOpenGLObject;

using QMOpenGLObjectList = std::vector<QMOpenGLObject*>;
