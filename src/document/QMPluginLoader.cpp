#include "document/QMPluginLoader.h"

#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "animation/behaviors/QMPluginBarrier.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/SupportPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// Several loaders (one per session) may accept the same class; it stays registered while one
// of them has it.
QHash<QString, int>& registrationCounts()
{
    static QHash<QString, int> counts;
    return counts;
}

void registerClass(const QString& className, QMBehaviorPluginFactory factory)
{
    int& count = registrationCounts()[className];
    if (count == 0)
        QMBehaviorPluginRegistry().registerClass(className, [factory, className] {
            std::unique_ptr<QMBehaviorPluginInterface> instance;
            QMPluginBarrier::call(className, "its factory", [&] { instance.reset(factory()); });
            return instance;
        });
    ++count;
}

void unregisterClass(const QString& className)
{
    const auto it = registrationCounts().find(className);
    if (it == registrationCounts().end())
        return;
    if (--*it == 0) {
        registrationCounts().erase(it);
        QMBehaviorPluginRegistry().unregisterClass(className);
    }
}

// An ELF file: one that fails to load is a broken plug-in, not some other file that happens
// to end in ".so".
bool isSharedObject(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        && file.read(4)
        == QByteArray("\x7f"
                      "ELF",
            4);
}

} // namespace

QMPluginLoader::~QMPluginLoader()
{
    unregisterClasses();
}

void QMPluginLoader::unregisterClasses()
{
    for (const QMLoadedPlugin& loaded : m_plugins)
        unregisterClass(loaded.className);
}

void QMPluginLoader::loadPluginsAtStartup(const Settings& settings)
{
    // Only start-up looks at the setting; a direct call to loadPlugins() loads regardless.
    if (!settings.boolForKey(dontLoadPluginsAtStartupKey))
        loadPlugins();
}

void QMPluginLoader::loadPlugins(const QString& folder)
{
    unregisterClasses();
    m_plugins.clear();

    const QString dir = folder.isEmpty() ? SupportPaths::plugInsPath() : folder;
    const QFileInfoList files = QDir(dir).entryInfoList(
        { QStringLiteral("*.so") }, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    m_plugins.reserve(static_cast<size_t>(files.size()));

    std::vector<QString> titles;
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        const QByteArray path8 = path.toLocal8Bit();
        QLibrary library(path);
        // Every symbol is resolved now: a plug-in calling a function that does not exist is
        // refused here instead of ending the program when the call comes.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load() && QFileInfo(path).size() > 0 && isSharedObject(path)) {
            qmLog("plugin '%s' can't be loaded (%s), plugin is ignored.", path8.constData(),
                library.errorString().toLocal8Bit().constData());
            continue;
        }
        // Not a library, or one without a principal class: nothing to ask for a class.
        const QString className = library.isLoaded() ? principalClassOf(library) : QString();
        if (className.isEmpty()) {
            qmLog("can't get principle class of plugin '%s', plugin is ignored.", path8.constData());
            if (library.isLoaded())
                library.unload();
            continue;
        }
        if (pluginOfClass(className)) {
            qmLog("QMDocument: the principle class '%s' in plugin '%s' already exists, plugin is is ignored.",
                className.toLocal8Bit().constData(), path8.constData());
            library.unload();
            continue;
        }
        QMPluginBarrier::setFileOfClass(className, path);
        const auto factory
            = reinterpret_cast<QMBehaviorPluginFactory>(library.resolve(QM_BEHAVIOR_PLUGIN_FACTORY_SYMBOL));
        std::unique_ptr<QMBehaviorPluginInterface> instance;
        if (factory && !QMPluginBarrier::call(className, "its factory", [&] { instance.reset(factory()); }))
            continue; // the barrier said why; the library stays loaded, its code has run
        if (!instance) {
            qmLog("can't alloc principle class of plugin '%s', plugin is ignored.", path8.constData());
            library.unload();
            continue;
        }
        // Only a plug-in built against this major version has every operation of version 2.0 in
        // the places this program calls.
        int version = 0;
        QString title;
        if (!QMPluginBarrier::call(className, "pluginInterfaceVersion()",
                [&] { version = instance->pluginInterfaceVersion(); })) {
            instance.reset();
            continue;
        }
        if (version >> 8 != requiredMajorVersion) {
            qmLog("plugin '%s' has not implemented all required plugin methods for version 2.0, plugin is "
                  "ignored.",
                path8.constData());
            instance.reset();
            library.unload();
            continue;
        }
        if (!QMPluginBarrier::call(className, "title()", [&] { title = instance->title(); })) {
            instance.reset();
            continue;
        }
        m_plugins.push_back({ className, path, std::move(instance), factory });
        titles.push_back(title);
    }

    // comparePluginsAlphabetically: ordinary string comparison of the titles, asked once.
    std::vector<size_t> order(m_plugins.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return titles[a] < titles[b]; });
    std::vector<QMLoadedPlugin> sorted;
    sorted.reserve(m_plugins.size());
    for (size_t i : order)
        sorted.push_back(std::move(m_plugins[i]));
    m_plugins = std::move(sorted);

    for (const QMLoadedPlugin& loaded : m_plugins)
        registerClass(loaded.className, loaded.factory);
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
