#include "app/services/QMSystemLimitations.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Settings.h"
#include "rendering/QMOpenGLFeatures.h"

QStringList QMSystemLimitations::paragraphs(const QMOpenGLExtensions& card, System system)
{
    const qint32 videoMB = card.videoMemory / 1048576;
    const qint32 textureMB = card.textureMemory / 1048576;
    QStringList out;
    if (videoMB < 32)
        out << QStringLiteral(
            "The installed video card has less than 32MB video memory, WHICH MIGHT RESULT IN "
            "UNDEFINED DISPLAYS. Use at your own risk!");
    if (textureMB < 1)
        out << QStringLiteral(
            "The installed video card has no texture memory, WHICH MIGHT RESULT IN UNDEFINED "
            "DISPLAYS. Use at your own risk!");
    if (!card.rectangleTextures) {
        out << QStringLiteral("The installed video card does not support rectangles. All textures will be "
                              "squared. Quartz Compositions are not available.");
    } else if (!system.tiger) {
        out << QStringLiteral("Mac OS X 10.4 Tiger is not installed. Quartz Compositions are not available.");
    } else {
        if (!card.coreImageAccelerated)
            out << QStringLiteral("The installed video card does not support Core Image. Quartz Compositions "
                                  "will be available, but rendering will be slower.");
        if (videoMB < 64)
            out << QStringLiteral("The installed video card has less than 64MB video memory. Quartz "
                                  "Compositions will be available, but may only render correctly for bigger "
                                  "texture sizes.");
    }
    if (!system.quickTimeSeven)
        out << QStringLiteral("QuickTime 7 is not installed. Core Video is not available.");
    if (card.textureUnits <= 1)
        out << QStringLiteral(
            "The installed video card has only one texture unit. Texture frames will not be displayed.");
    else if (card.textureUnits == 2)
        out << QStringLiteral("The installed video card has only two texture units. Texture frames will be "
                              "displayed, but not be affected by lighting or transparency.");
    return out;
}

QString QMSystemLimitations::text(const QMOpenGLExtensions& card, System system)
{
    QString result;
    for (const QString& paragraph : paragraphs(card, system))
        result += paragraph + QStringLiteral("\n\n");
    return result;
}

bool QMSystemLimitations::displaySystemLimitations(
    AlertPresenter& alerts, const QMOpenGLExtensions& card, System system)
{
    const QString message = text(card, system);
    if (message.isEmpty())
        return false;
    alerts.showAlert(QStringLiteral("System Limitations"), message, { QStringLiteral("OK") });
    return true;
}

bool QMSystemLimitations::displayAtStartup(
    AlertPresenter& alerts, const Settings& settings, const QMOpenGLExtensions& card, System system)
{
    if (settings.boolForKey(QStringLiteral("DontDisplaySystemLimitations")))
        return false;
    return displaySystemLimitations(alerts, card, system);
}
