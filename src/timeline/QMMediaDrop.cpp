/*
 * Decides whether dropped media joins or replaces a track's media, and words that decision for the
 * undo step and for the line shown during the drag. The add test comes first; its result is handed
 * to the undo name, while the hint runs the test itself. The functions keep no state and change no
 * item, so the caller carries out the drop.
 */
#include "timeline/QMMediaDrop.h"

#include "show/QMAnimationGroup.h"
#include "timeline/QMDragPayload.h"

bool QMMediaDrop::adds(const QMDragPayload& payload, const QMAnimationGroup* old, bool replaceKeyDown)
{
    // An empty file item has nothing to join, so files dropped on it count as a replacement.
    return payload.dragType == QMDragKind::Files && old && old->animationType() == QMItemTypeFiles
        && !old->mediaFilenames().isEmpty() && !replaceKeyDown;
}

QStringList QMMediaDrop::joinedFiles(const QStringList& old, const QStringList& added)
{
    QStringList joined = old;
    // Testing against the growing list also drops repeats within the added files. Order is kept:
    // a, b joined by b, c, c gives a, b, c.
    for (const QString& file : added)
        if (!joined.contains(file))
            joined.push_back(file);
    return joined;
}

QString QMMediaDrop::filesText(int count)
{
    return count == 1 ? QStringLiteral("1 File") : QStringLiteral("%1 Files").arg(count);
}

QString QMMediaDrop::payloadText(const QMDragPayload& payload)
{
    switch (payload.dragType) {
    case QMDragKind::Album:
        return QStringLiteral("Album ") + payload.mediaAlbumName;
    case QMDragKind::Files:
        return filesText(int(payload.mediaFilenames.size()));
    case QMDragKind::Demos:
        return QStringLiteral("Demo Photos");
    case QMDragKind::Light:
        return QStringLiteral("Light %1").arg(payload.lightNumber);
    case QMDragKind::Camera:
        return QStringLiteral("Camera");
    default:
        return {};
    }
}

QString QMMediaDrop::actionName(const QMDragPayload& payload, const QMAnimationGroup* old, bool adds)
{
    if (adds) {
        // Counts what the join really gains: a, b joined by b, c grows from 2 to 3, so the step is
        // "Add 1 File". The old item must exist when adds is true, as it does whenever the add
        // test passed.
        const int added = int(
            joinedFiles(old->mediaFilenames(), payload.mediaFilenames).size() - old->mediaFilenames().size());
        return QStringLiteral("Add ") + filesText(added);
    }
    // A placeholder is no media of the user's: the drop simply adds.
    if (!old || old->animationType() == QMItemTypeTransparentDummy)
        return {};
    return QStringLiteral("Replace Media with ") + payloadText(payload);
}

QString QMMediaDrop::hint(const QMDragPayload& payload, const QMAnimationGroup* old, bool replaceKeyDown)
{
    // The key is left out of this test so that the replace text below can still offer adding once
    // the key is released.
    const bool canAdd = adds(payload, old, false);
    if (canAdd && !replaceKeyDown) {
        const int have = int(old->mediaFilenames().size());
        return QStringLiteral("Add %1 to the %2 here (hold %3 to replace them)")
            .arg(filesText(int(payload.mediaFilenames.size())).toLower())
            .arg(have)
            .arg(QString::fromLatin1(replaceKeyName));
    }
    if (!old || old->animationType() == QMItemTypeTransparentDummy)
        return QStringLiteral("Put ") + payloadText(payload) + QStringLiteral(" on this track");
    QString text = QStringLiteral("Replace this track's media with ") + payloadText(payload);
    if (canAdd)
        text += QStringLiteral(" (release %1 to add)").arg(QString::fromLatin1(replaceKeyName));
    return text;
}
