#pragma once
// The computed scene of a document as one JSON document: the frame, the camera, the four
// lights and every track's objects and container groups. The command-line program prints it.
#include <QByteArray>

class QMDocument;

// The camera and lights are those of the document's scene view.
QByteArray qmSceneStateJson(QMDocument& document, int framesPerSecond);
