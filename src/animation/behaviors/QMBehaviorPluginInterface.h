#pragma once
// What a behavior plug-in's principal class answers (plug-in interface version 2.0). The wrapper
// QMBehaviorPlugin owns one such object, saves and restores it with the project and shows its
// title and panel; the plug-in reaches the scene through the wrapper, its controller.
#include "animation/QMOpenGLObjectList.h"
#include "foundation/Dictionary.h"

#include <QString>

class QMBehaviorPlugin;
class QObject;

class QMBehaviorPluginInterface {
public:
    virtual ~QMBehaviorPluginInterface() = default;

    // The name stored under "PluginClass" and used to find the class again when loading.
    virtual QString className() const = 0;

    // The wrapper this plug-in is attached to; it outlives every call the plug-in gets.
    virtual void setPluginController(QMBehaviorPlugin* controller) = 0;
    virtual void initWithDictionary(const Dictionary& dictionary) = 0;
    // Property-list values only.
    virtual Dictionary encodedDictionary() const = 0;
    // An animation type as the behaviors answer it (201 for media-track animations).
    virtual int behaviorType() const = 0;
    virtual QString title() const = 0;
    // The option panel, or nullptr.
    virtual QObject* optionsView() = 0;
    virtual void showBehaviorOptions() = 0;
    virtual void animateObjects(const QMOpenGLObjectList& objects, int time) = 0;
};
