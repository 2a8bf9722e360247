#pragma once
// The behavior that stands for a plug-in's animation: it owns one plug-in object, saves and
// restores it with the project, shows its title and panel, and offers it a small controller
// interface for reading and moving objects (besides everything the behavior base offers).
#include "animation/QMBehavior.h"
#include "animation/behaviors/QMBehaviorPluginInterface.h"

#include <memory>

class QMBehaviorPlugin : public QMBehavior {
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
    // Without plug-in nothing; otherwise the base's legacy step, then the plug-in's.
    void animateObjects(const QMOpenGLObjectList& objects, int time) override;

    using QMBehavior::setPlugin;
    // Takes the plug-in (or none) and makes itself its controller.
    void setPlugin(std::unique_ptr<QMBehaviorPluginInterface> plugin);
    QMBehaviorPluginInterface* pluginObject() const { return m_pluginObject.get(); }
    // The class named by a loaded project that is not installed; empty when none.
    QString missingPluginClass() const { return m_missingPluginClass; }

    // Controller interface. Each answers false and changes nothing for an index outside the list.
    bool setPosition(const QMVector& position, int index, const QMOpenGLObjectList& objects);
    bool getPosition(QMVector& position, int index, const QMOpenGLObjectList& objects) const;
    bool setSpeed(const QMVector& speed, int index, const QMOpenGLObjectList& objects);
    bool getSpeed(QMVector& speed, int index, const QMOpenGLObjectList& objects) const;
    // Posts "QMBehaviorOptionsDidChange" with the wrapper as object, so the timeline recomputes.
    void pluginOptionsDidChange(QObject* sender);

private:
    static bool validIndex(int index, const QMOpenGLObjectList& objects);

    std::unique_ptr<QMBehaviorPluginInterface> m_pluginObject;
    QString m_missingPluginClass;
    Dictionary m_missingPluginOptions;
};
