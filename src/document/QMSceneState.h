#pragma once
// The computed scene of a document as one JSON document: the frame, the camera, the four
// lights and every track's objects and container groups. The command-line program prints it.
#include <QByteArray>

class QMDocument;

// The document must compute with its own headless view; without one the camera and lights are
// the defaults.
QByteArray qmSceneStateJson(QMDocument& document, int framesPerSecond);
