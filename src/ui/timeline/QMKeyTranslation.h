#pragma once
// The keys the timeline reacts to, from Qt's key codes.
#include "timeline/QMTimeLineKeys.h"

QMKey qmTimeLineKey(int qtKey);
