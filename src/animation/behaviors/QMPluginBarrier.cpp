/*
 * Keeps the process-wide record of disabled plug-in classes and of each class's library file, both
 * behind one mutex. Nothing here removes a class again, so only its first failure is logged.
 */
#include "animation/behaviors/QMPluginBarrier.h"

#include "foundation/Log.h"

#include <QHash>
#include <QSet>

#include <mutex>

namespace {
std::mutex disabledMutex;
QSet<QString>& disabledClasses()
{
    static QSet<QString> classes;
    return classes;
}
QHash<QString, QString>& files()
{
    static QHash<QString, QString> paths;
    return paths;
}
} // namespace

bool QMPluginBarrier::isDisabled(const QString& className)
{
    std::lock_guard lock(disabledMutex);
    return disabledClasses().contains(className);
}

void QMPluginBarrier::setFileOfClass(const QString& className, const QString& path)
{
    std::lock_guard lock(disabledMutex);
    files().insert(className, path);
}

void QMPluginBarrier::disable(const QString& className, const char* operation, const QString& reason)
{
    // Declared outside the locked block, so the file name outlives the lock and logging runs
    // without it.
    QString file;
    {
        std::lock_guard lock(disabledMutex);
        if (disabledClasses().contains(className))
            return;
        disabledClasses().insert(className);
        file = files().value(className);
    }
    // The pieces close their own quotes: file a.so and class Foo give plugin 'a.so' (Foo) failed;
    // without a file, plugin 'Foo' failed.
    const QString plugin = file.isEmpty() ? className : QStringLiteral("%1' (%2").arg(file, className);
    qmLog("plugin '%s%s failed in %s: %s; the plugin is disabled until the program starts again.",
        plugin.toLocal8Bit().constData(), file.isEmpty() ? "'" : ")", operation,
        reason.toLocal8Bit().constData());
}
