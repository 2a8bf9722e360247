/*
 * Builds the support folder paths from the environment, finds their system-wide counterparts and
 * creates the user's own. The paths are worked out again on each call, so a change to
 * XDG_DATA_HOME takes effect at once.
 */
#include "foundation/SupportPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SupportPaths::applicationSupportPath()
{
    // Relative values are invalid by the XDG rules and must be ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Quillmere"));
}

QString SupportPaths::plugInsPath()
{
    return applicationSupportPath() + QStringLiteral("/Plug-Ins");
}
QString SupportPaths::framesPath()
{
    return applicationSupportPath() + QStringLiteral("/Frames");
}
QString SupportPaths::compositionsPath()
{
    return applicationSupportPath() + QStringLiteral("/Compositions");
}

QStringList SupportPaths::systemFolders(const QString& subfolder)
{
    const QString user = applicationSupportPath();
    QStringList folders;
    // The standard locations include the user's data folder too, which the prefix test drops.
    // Cleaning the path first makes "/usr/share/" and "/usr/share" give the same folder, so the
    // second is skipped as a duplicate.
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = QDir::cleanPath(base + QStringLiteral("/Quillmere/") + subfolder);
        if (QDir::isRelativePath(base) || folder.startsWith(user + QLatin1Char('/'))
            || folders.contains(folder))
            continue;
        if (QFileInfo(folder).isDir())
            folders << folder;
    }
    return folders;
}

bool SupportPaths::createSupportFolders()
{
    bool ok = true;
    // The earlier result comes last in the && chain, so the remaining folders are still attempted
    // after one fails.
    for (const QString& path : { plugInsPath(), framesPath(), compositionsPath() }) {
        // mkpath succeeds for an existing path even when it is a file; check what is there.
        ok = QDir().mkpath(path) && QFileInfo(path).isDir() && ok;
    }
    return ok;
}
