/*
 * Finds the resources folder by trying three places in turn, afresh on each call, and builds
 * resource paths from it without checking that they exist.
 */
#include "media/QMResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString sourceTreeResources()
{
#ifdef QM_SOURCE_RESOURCES_DIR
    return QStringLiteral(QM_SOURCE_RESOURCES_DIR);
#else
    // This file lives in <source>/src/media/, so its compiled path leads to the source tree.
    const QFileInfo self(QStringLiteral(__FILE__));
    return QDir::cleanPath(self.absolutePath() + QStringLiteral("/../../resources"));
#endif
}
} // namespace

QString qmResourcesDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("QUILLMERE_RESOURCES");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    // applicationDirPath() needs an application object, so a call before one exists goes straight
    // to the source tree. With the program in /usr/bin the folder tried is
    // /usr/share/quillmere/resources.
    if (QCoreApplication::instance()) {
        const QString installed = QDir::cleanPath(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillmere/resources"));
        if (QFileInfo(installed).isDir())
            return installed;
    }
    return sourceTreeResources();
}

QString qmResourcePath(const QString& name)
{
    return qmResourcesDirectory() + QLatin1Char('/') + name;
}
