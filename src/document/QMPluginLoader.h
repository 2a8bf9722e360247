#pragma once
// Loads the behavior plug-ins of the user's "Plug-Ins" folder: shared libraries ("*.so") that
// export a principal class name and a factory (QMBehaviorPluginInterface.h). Each accepted
// plug-in is kept as one instance, sorted by title, and its factory is registered by class name
// so that projects and the library can make more instances. Refused files are logged and
// skipped; accepted libraries stay loaded for the rest of the process, because the animations
// made from them run their code.
#include "animation/behaviors/QMBehaviorPluginInterface.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Settings;

struct QMLoadedPlugin {
    QString className; // the principal class
    QString path; // the library file
    std::unique_ptr<QMBehaviorPluginInterface> plugin; // the loader's own instance
    QMBehaviorPluginFactory factory = nullptr;
    bool registered = false; // this loader put the class into the registry
};

class QMPluginLoader {
public:
    static const QString dontLoadPluginsAtStartupKey; // "DontLoadPluginsAtStartup"

    QMPluginLoader() = default;
    // Unregisters its classes; the libraries stay loaded.
    ~QMPluginLoader();
    QMPluginLoader(const QMPluginLoader&) = delete;
    QMPluginLoader& operator=(const QMPluginLoader&) = delete;

    // Start-up: loads the user's plug-ins unless the setting "DontLoadPluginsAtStartup" is on.
    void loadPluginsAtStartup(const Settings& settings);
    // Rebuilds plugins() from the ".so" files of the folder (by default the user's "Plug-Ins"
    // folder), in name order.
    void loadPlugins(const QString& folder = QString());

    // Accepted plug-ins, sorted by title.
    const std::vector<QMLoadedPlugin>& plugins() const { return m_plugins; }
    const QMLoadedPlugin* pluginOfClass(const QString& className) const;
    QStringList classNames() const;

private:
    void unregisterClasses();

    std::vector<QMLoadedPlugin> m_plugins;
};
