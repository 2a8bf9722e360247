/*
 * Finds behavior plug-ins in a folder, checks them and makes their classes available by name. A
 * library must export a class name, must not repeat one already accepted, must produce an instance
 * and must match the major version; otherwise it is logged and unloaded. Accepted plug-ins are
 * sorted by title and then registered. Their instances and registered factories run code inside
 * the libraries, so accepted libraries are not unloaded here, and a refused instance is destroyed
 * before its library goes.
 */
#include "document/QMPluginLoader.h"

#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/SupportPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <cstring>

const QString QMPluginLoader::dontLoadPluginsAtStartupKey = QStringLiteral("DontLoadPluginsAtStartup");

namespace {

// The major version sits above the low eight bits, so 0x0200 would give 2.
constexpr int requiredMajorVersion = QM_BEHAVIOR_PLUGIN_INTERFACE_VERSION >> 8;

// The principal class name a library exports, or empty. The name is read only up to a bounded
// length, so a symbol that is not a terminated string cannot run the read away.
QString principalClassOf(QLibrary& library)
{
    // The symbol is the character array itself, not a pointer to one, so its address is used
    // directly as the text.
    const auto* name
        = reinterpret_cast<const char*>(library.resolve(QM_BEHAVIOR_PLUGIN_PRINCIPAL_CLASS_SYMBOL));
    if (!name)
        return {};
    constexpr size_t maxLength = 256;
    const size_t length = strnlen(name, maxLength);
    // No terminator within 256 bytes counts as no name; the longest accepted name has 255.
    if (length == maxLength)
        return {};
    return QString::fromLocal8Bit(name, static_cast<qsizetype>(length));
}

} // namespace

QMPluginLoader::~QMPluginLoader()
{
    unregisterClasses();
}

void QMPluginLoader::unregisterClasses()
{
    // A class the registry refused is skipped, because an entry of that name was not put there by
    // this loader.
    for (const QMLoadedPlugin& loaded : m_plugins)
        if (loaded.registered)
            QMBehaviorPluginRegistry().unregisterClass(loaded.className);
}

void QMPluginLoader::loadPluginsAtStartup(const Settings& settings)
{
    // Only start-up looks at the setting; a direct call to loadPlugins() loads regardless.
    if (!settings.boolForKey(dontLoadPluginsAtStartupKey))
        loadPlugins();
}

void QMPluginLoader::loadPlugins(const QString& folder)
{
    // Must come before the clear, since the names and registered flags are read from the list.
    unregisterClasses();
    m_plugins.clear();

    const QString dir = folder.isEmpty() ? SupportPaths::plugInsPath() : folder;
    // The name order decides between duplicates: if a.so and b.so export the same class, a.so is
    // kept.
    const QFileInfoList files = QDir(dir).entryInfoList(
        { QStringLiteral("*.so") }, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    m_plugins.reserve(static_cast<size_t>(files.size()));

    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        const QByteArray path8 = path.toLocal8Bit();
        // Destroying a QLibrary does not unload it, so refused files need an explicit unload() and
        // accepted ones stay loaded after this local object is gone.
        QLibrary library(path);
        // Not a library, or one without a principal class: nothing to ask for a class.
        const QString className = library.load() ? principalClassOf(library) : QString();
        if (className.isEmpty()) {
            qmLog("can't get principle class of plugin '%s', plugin is ignored.", path8.constData());
            if (library.isLoaded())
                library.unload();
            continue;
        }
        // Checked before the factory is called, so a duplicate never creates an instance.
        if (pluginOfClass(className)) {
            qmLog("QMDocument: the principle class '%s' in plugin '%s' already exists, plugin is is ignored.",
                className.toLocal8Bit().constData(), path8.constData());
            library.unload();
            continue;
        }
        const auto factory
            = reinterpret_cast<QMBehaviorPluginFactory>(library.resolve(QM_BEHAVIOR_PLUGIN_FACTORY_SYMBOL));
        // A missing factory symbol and a factory that returns null end in the same refusal.
        std::unique_ptr<QMBehaviorPluginInterface> instance(factory ? factory() : nullptr);
        if (!instance) {
            qmLog("can't alloc principle class of plugin '%s', plugin is ignored.", path8.constData());
            library.unload();
            continue;
        }
        // Only a plug-in built against this major version has every operation of version 2.0 in
        // the places this program calls.
        if (instance->pluginInterfaceVersion() >> 8 != requiredMajorVersion) {
            qmLog("plugin '%s' has not implemented all required plugin methods for version 2.0, plugin is "
                  "ignored.",
                path8.constData());
            // The instance's destructor is code in the library, so it has to run before the
            // unload.
            instance.reset();
            library.unload();
            continue;
        }
        m_plugins.push_back({ className, path, std::move(instance), factory });
    }

    // comparePluginsAlphabetically: ordinary string comparison of the titles.
    std::stable_sort(
        m_plugins.begin(), m_plugins.end(), [](const QMLoadedPlugin& a, const QMLoadedPlugin& b) {
            // The comparison is case-sensitive, so "Zoom" comes before "arc". Equal titles keep
            // their file-name order because the sort is stable.
            return a.plugin->title() < b.plugin->title();
        });

    for (QMLoadedPlugin& loaded : m_plugins) {
        // The callback copies the factory pointer instead of referring to the list entry, so it
        // does not depend on where that entry lives.
        const QMBehaviorPluginFactory factory = loaded.factory;
        loaded.registered = QMBehaviorPluginRegistry().registerClass(
            loaded.className, [factory] { return std::unique_ptr<QMBehaviorPluginInterface>(factory()); });
    }
}

// The pointer refers into the list and is valid only until the next loadPlugins() or the loader's
// destruction.
const QMLoadedPlugin* QMPluginLoader::pluginOfClass(const QString& className) const
{
    for (const QMLoadedPlugin& loaded : m_plugins)
        if (loaded.className == className)
            return &loaded;
    return nullptr;
}

QStringList QMPluginLoader::classNames() const
{
    QStringList names;
    for (const QMLoadedPlugin& loaded : m_plugins)
        names << loaded.className;
    return names;
}
