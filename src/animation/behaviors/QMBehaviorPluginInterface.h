#pragma once
// The public interface of a Quillmere behavior plug-in, version 2.0.
//
// A plug-in is a shared library placed in the user's "Plug-Ins" folder
// ($XDG_DATA_HOME/Quillmere/Plug-Ins, by default ~/.local/share/Quillmere/Plug-Ins) whose file
// name ends in ".so". It exports a principal class name and one factory function; the macro
// QM_BEHAVIOR_PLUGIN at the end of this header writes both. The program makes one instance of
// each accepted plug-in for its library and one more for every animation that uses it, and wraps
// each in a behavior that saves it with the project ("PluginClass" names the principal class,
// "Plugin" holds the plug-in's own dictionary), shows its title with " (Plugin)" appended and
// calls it once per frame.
//
// This header depends on Qt Core and the C++ standard library only. Build a plug-in as a shared
// module with -fvisibility=hidden against the Qt 6 of the program; it needs no symbol of the
// program: everything it may use is reached through the two abstract classes below.
//
// Stability: the order of the virtual functions below is part of the binary interface. Later
// versions only append functions and raise the minor version; the destructor and
// pluginInterfaceVersion() stay first for ever, so the program can ask any plug-in for its
// version safely. A plug-in built against an older major version is refused.
#include "animation/QMTypeCodes.h" // constants only: a plug-in still links nothing of the program

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <vector>

class QMOpenGLObject;

// The objects of one track in object order, as the program hands them to animateObjects(). A
// plug-in treats the pointers as handles and reads or moves objects through its controller.
using QMOpenGLObjectList = std::vector<QMOpenGLObject*>;

// Major version in the high byte, minor version in the low byte: 0x0200 is 2.0.
#define QM_BEHAVIOR_PLUGIN_INTERFACE_VERSION 0x0200

// What the program offers a plug-in: the behavior that wraps it. Every function that takes an
// object index answers false and changes nothing when the index lies outside the list.
class QMBehaviorPluginController {
public:
    // --- Objects; vectors are three floats (x, y, z) ---
    // The object's local position (relative to its container's centre).
    virtual bool setPosition(const float* position, int index, const QMOpenGLObjectList& objects) = 0;
    virtual bool getPosition(float* position, int index, const QMOpenGLObjectList& objects) const = 0;
    virtual bool setSpeed(const float* speed, int index, const QMOpenGLObjectList& objects) = 0;
    virtual bool getSpeed(float* speed, int index, const QMOpenGLObjectList& objects) const = 0;

    // Tells the program that the plug-in's options changed, so that the timeline recomputes
    // the frames from this animation on. The sender is not used.
    virtual void pluginOptionsDidChange(QObject* sender) = 0;

    // --- Timing, as for every animation; times are frames relative to the animation's start ---
    virtual int duration() const = 0;
    // True when this animation moves the object in the frame being computed: the object lies
    // in the animation's container and is held by its seize curve. Moves of other objects are
    // ignored.
    virtual bool isHeldObjectAtIndex(int index) const = 0;
    // Progress of a held object, 0 to 1: from the frame it was first held to the animation's
    // end, times the animation's speed.
    virtual float relativeTimeOfObject(int index, int time) const = 0;
    // The progress eased with the animation's smoothing (linear, ease in, ease out, both).
    virtual float smoothedTime(float progress) const = 0;

    // --- Per-object working values ---
    // Twenty slots of three floats per object; slots 10 to 19 are the plug-in's. Slot 1 holds
    // the object's local position in the frame it was first held. These buffers are the only
    // place where a plug-in may keep values from frame to frame: the program saves them with
    // its snapshots and restores them when it jumps to another frame, which values kept inside
    // the plug-in object would miss.
    virtual bool setBuffer(int slot, int index, const float* value) = 0;
    virtual bool getBuffer(int slot, int index, float* value) const = 0;
    virtual bool hasBuffer(int slot, int index) const = 0;

protected:
    ~QMBehaviorPluginController() = default;
};

// What a plug-in's principal class implements.
class QMBehaviorPluginInterface {
public:
    virtual ~QMBehaviorPluginInterface() = default;
    // The interface version the plug-in was built against; keep the default.
    virtual int pluginInterfaceVersion() const { return QM_BEHAVIOR_PLUGIN_INTERFACE_VERSION; }

    // The wrapper this plug-in is attached to; it outlives every call the plug-in gets.
    virtual void setPluginController(QMBehaviorPluginController* controller) = 0;
    // Restores the options from the plug-in's own dictionary (a project being loaded). Keys
    // that are absent or of the wrong kind leave their options as they are.
    virtual void initWithDictionary(const QVariantMap& dictionary) = 0;
    // The options as property-list values: strings, numbers, booleans, dates, data, arrays and
    // dictionaries of these.
    virtual QVariantMap encodedDictionary() const = 0;
    // An animation type: 201 for animations of a media track's layers.
    virtual int behaviorType() const = 0;
    // A short name; the library shows it followed by " (Plugin)".
    virtual QString title() const = 0;
    // The option panel (a QWidget of the program's Qt), or nullptr for none.
    virtual QObject* optionsView() = 0;
    // The panel is about to be shown: load the current options into it.
    virtual void showBehaviorOptions() = 0;
    // Called once per computed frame (time relative to the animation's start, from 0) with the
    // objects of the track. Move objects through the controller: for each held object, the
    // difference between the position set here and the one it had is added to the object
    // together with the changes of the other animations of the frame.
    virtual void animateObjects(const QMOpenGLObjectList& objects, int time) = 0;
};

// Exported by a plug-in library.
#define QM_BEHAVIOR_PLUGIN_PRINCIPAL_CLASS_SYMBOL "qmBehaviorPluginPrincipalClass"
#define QM_BEHAVIOR_PLUGIN_FACTORY_SYMBOL "qmCreateBehaviorPlugin"
// The factory: a new instance of the principal class, owned by the caller, or nullptr.
using QMBehaviorPluginFactory = QMBehaviorPluginInterface* (*)();

// Put once into a plug-in's source, with the principal class name (letters, digits and '_').
#define QM_BEHAVIOR_PLUGIN(ClassName)                                                                        \
    extern "C" __attribute__((visibility("default"))) const char qmBehaviorPluginPrincipalClass[]            \
        = #ClassName;                                                                                        \
    extern "C" __attribute__((visibility("default"))) QMBehaviorPluginInterface* qmCreateBehaviorPlugin()    \
    {                                                                                                        \
        return new ClassName;                                                                                \
    }
