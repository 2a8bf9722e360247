/*
 * Compares the capability record of the graphics card with fixed thresholds and turns each
 * shortfall into a sentence for the user. The sentences are joined into one message, and an empty
 * message means that no alert appears. The start-up entry adds the stored preference around this:
 * it is read before the alert and written after it.
 */
#include "app/services/QMSystemLimitations.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Settings.h"
#include "rendering/QMOpenGLFeatures.h"

QStringList QMSystemLimitations::paragraphs(const QMOpenGLExtensions& card, System system)
{
    // Whole megabytes, rounded down: a card just short of 32 MB counts as 31 and falls under the
    // limit.
    const qint32 videoMB = card.videoMemory / 1048576;
    const qint32 textureMB = card.textureMemory / 1048576;
    // Zero or less means unknown. Without this flag an unknown size would count as 0 MB and bring
    // up the small-memory warnings as well.
    const bool videoKnown = card.videoMemory > 0;
    QStringList out;
    // In this program's own terms: what the OpenGL driver offers and what the user will see.
    if (!videoKnown)
        out << QStringLiteral(
            "The graphics driver does not report its video memory: the memory figures Quillmere shows "
            "are its own counts, and large photo sizes may not fit.");
    else if (videoMB < 32)
        out << QStringLiteral(
            "The graphics card has less than 32 MB of video memory: pictures may be drawn wrongly.");
    if (textureMB < 1)
        out << QStringLiteral(
            "The graphics driver reports no texture memory: pictures may be drawn wrongly.");
    // These branches exclude one another: remarks on the speed and memory of shader effects appear
    // only where the effects are available at all.
    if (!card.rectangleTextures) {
        out << QStringLiteral(
            "The OpenGL driver has no rectangle textures: every picture is drawn square, and "
            "shader effects (compositions) are not available.");
    } else if (!system.tiger) {
        out << QStringLiteral("Shader effects (compositions) are not available on this system.");
    } else {
        // Both remarks can apply together. A 48 MB card gets the second one; a 16 MB card gets it
        // in addition to the warning for less than 32 MB.
        if (!card.coreImageAccelerated)
            out << QStringLiteral("OpenGL runs in software here: shader effects (compositions) are available "
                                  "but render slower.");
        if (videoKnown && videoMB < 64)
            out << QStringLiteral("The graphics card has less than 64 MB of video memory: shader effects "
                                  "(compositions) may only render correctly at larger photo sizes.");
    }
    if (!system.quickTimeSeven)
        out << QStringLiteral("Movies cannot be decoded straight into textures here: movie pictures are "
                              "read frame by frame.");
    // Covers 0 as well as 1; three or more units add no paragraph.
    if (card.textureUnits <= 1)
        out << QStringLiteral("The OpenGL driver has only one texture unit: picture frames are not drawn.");
    else if (card.textureUnits == 2)
        out << QStringLiteral("The OpenGL driver has only two texture units: picture frames are drawn, but "
                              "without lighting or transparency.");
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
    AlertPresenter& alerts, const QMOpenGLExtensions& card, System system, bool* doNotShowAgain)
{
    const QString message = text(card, system);
    if (message.isEmpty())
        return false;
    Alert alert;
    alert.title = QStringLiteral("System Limitations");
    alert.message = message;
    alert.buttons = { QStringLiteral("OK") };
    // The alert gets the caller's pointer, not a copy of the flag, so the flag has to live until
    // runAlert() returns.
    if (doNotShowAgain) {
        alert.checkBoxText = QStringLiteral("Do not show again");
        alert.checkBoxChecked = doNotShowAgain;
    }
    alerts.runAlert(alert);
    return true;
}

bool QMSystemLimitations::displayAtStartup(
    AlertPresenter& alerts, Settings& settings, const QMOpenGLExtensions& card, System system)
{
    if (settings.boolForKey(dontDisplayKey))
        return false;
    // The box is the preference's switch, the other way round.
    bool doNotShowAgain = false;
    const bool shown = displaySystemLimitations(alerts, card, system, &doNotShowAgain);
    // Written only when ticked. With nothing to report the flag stays false, so the alert can
    // still appear later if the card or driver changes.
    if (doNotShowAgain)
        settings.setBool(true, dontDisplayKey);
    // Tells whether the alert appeared, whatever the user did with the box.
    return shown;
}

const QString QMSystemLimitations::dontDisplayKey = QStringLiteral("DontDisplaySystemLimitations");
