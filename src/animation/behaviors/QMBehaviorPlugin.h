#pragma once
// The behavior that stands for a plug-in's animation: it owns one plug-in object, saves and
// restores it with the project, shows its title and panel, and is the plug-in's controller for
// reading and moving objects (besides everything the behavior base offers).
#include "animation/QMBehavior.h"
#include "animation/behaviors/QMBehaviorPluginInterface.h"

#include <cstdint>
#include <memory>
#include <vector>

class QMBehaviorPlugin : public QMBehavior, public QMBehaviorPluginController {
public:
    QMBehaviorPlugin() = default;
    ~QMBehaviorPlugin() override;

    // Base keys, then "PluginClass" and "Plugin". A class that is not installed leaves the
    // wrapper without plug-in but its entries are kept and written back unchanged, so saving
    // on a machine without the plug-in does not lose it.
    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QString className() const override { return QStringLiteral("QMBehaviorPlugin"); }

    // The plug-in's answers; 0, "Plugin" and the wrapper's own panel without plug-in.
    int behaviorType() const override;
    QString title() const override;
    QObject* optionsView() override;
    void showBehaviorOptions() override;
    // Posts "QMBehaviorOptionsDidChange" with the wrapper as object.
    void updateBehaviorOptions(QObject* sender) override;

    // Stores the duration only: seize points keep their times.
    void setDuration(int duration) override;
    // The frame step: calls animateObjects and turns the plug-in's moves of the held objects
    // into position changes, which the engine adds to those of the other animations. Objects
    // keep their positions until then, and the plug-in's working values live in the internal
    // buffer, so snapshots hold everything a later frame depends on.
    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;
    // Without plug-in nothing; otherwise the base's legacy step, then the plug-in's.
    void animateObjects(const QMOpenGLObjectList& objects, int time) override;

    using QMBehavior::setPlugin;
    // Takes the plug-in (or none) of the named principal class and makes itself its controller.
    void setPlugin(std::unique_ptr<QMBehaviorPluginInterface> plugin, const QString& pluginClass);
    QMBehaviorPluginInterface* pluginObject() const { return m_pluginObject.get(); }
    // The plug-in's principal class; empty without plug-in.
    QString pluginClass() const { return m_pluginObject ? m_pluginClass : QString(); }
    // The class named by a loaded project that is not installed; empty when none.
    QString missingPluginClass() const { return m_pluginObject ? QString() : m_pluginClass; }

    // --- Controller interface ---
    bool setPosition(const float* position, int index, const QMOpenGLObjectList& objects) override;
    bool getPosition(float* position, int index, const QMOpenGLObjectList& objects) const override;
    bool setSpeed(const float* speed, int index, const QMOpenGLObjectList& objects) override;
    bool getSpeed(float* speed, int index, const QMOpenGLObjectList& objects) const override;
    bool setPosition(const QMVector& v, int index, const QMOpenGLObjectList& objects)
    {
        return setPosition(v.data(), index, objects);
    }
    bool getPosition(QMVector& v, int index, const QMOpenGLObjectList& objects) const
    {
        return getPosition(v.data(), index, objects);
    }
    bool setSpeed(const QMVector& v, int index, const QMOpenGLObjectList& objects)
    {
        return setSpeed(v.data(), index, objects);
    }
    bool getSpeed(QMVector& v, int index, const QMOpenGLObjectList& objects) const
    {
        return getSpeed(v.data(), index, objects);
    }
    // Posts "QMBehaviorOptionsDidChange" with the wrapper as object, so the timeline recomputes.
    void pluginOptionsDidChange(QObject* sender) override;
    int duration() const override { return QMBehavior::duration(); }
    bool isHeldObjectAtIndex(int index) const override;
    float relativeTimeOfObject(int index, int time) const override
    {
        return QMBehavior::relativeTimeOfObject(index, time);
    }
    float smoothedTime(float progress) const override { return squaredSmoothedTime(progress, m_smooth); }
    using QMBehavior::getBuffer;
    using QMBehavior::setBuffer;
    bool setBuffer(int slot, int index, const float* value) override;
    bool getBuffer(int slot, int index, float* value) const override;
    bool hasBuffer(int slot, int index) const override { return QMBehavior::hasBuffer(slot, index); }

private:
    // Has a plug-in that the barrier has not disabled.
    bool active() const;
    static bool validIndex(int index, const QMOpenGLObjectList& objects);

    std::unique_ptr<QMBehaviorPluginInterface> m_pluginObject;
    // The plug-in's class, or the one a loaded project names when it is not installed.
    QString m_pluginClass;
    Dictionary m_missingPluginOptions;
    // The plug-in's options as last given to it or read from it.
    mutable Dictionary m_lastOptions;

    // Scratch of the frame step, grown only: which objects are held, and where every object
    // was before the plug-in moved it.
    std::vector<uint8_t> m_held;
    std::vector<QMVector> m_positionsBefore;
    bool m_inFrameStep = false;
};
