/*
 * Turns the data on a drag's pasteboard into one QMDragPayload. The reader tries the offered types
 * in a fixed order and returns at the first whose data can be used; its helpers decode a library
 * entry's property list, a decimal number and a URI list. Data that is offered but unusable
 * doesn't end the search, so a later type can still decide.
 */
#include "timeline/QMDragPayload.h"

#include "foundation/Dictionary.h"
#include "foundation/Pasteboard.h"
#include "foundation/PasteboardTypes.h"
#include "foundation/PropertyList.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Writes to the payload only once the class name has been found, so a false leaves it untouched
// for the types tried next. Type and Title may be missing and become empty strings; an entry
// without a Type therefore counts as a Behavior.
bool readLibraryEntry(const QByteArray& data, QMDragPayload& payload)
{
    const PropertyList::ReadResult read = PropertyList::read(data);
    if (!read.ok() || read.value->typeId() != QMetaType::QVariantMap)
        return false;
    const Dictionary entry = read.value->toMap();
    const std::optional<QString> className = dict::string(entry, QStringLiteral("Class"));
    if (!className || className->isEmpty())
        return false;
    payload.behaviorClassName = *className;
    payload.behaviorTypeName = dict::string(entry, QStringLiteral("Type")).value_or(QString());
    payload.behaviorTitle = dict::string(entry, QStringLiteral("Title")).value_or(QString());
    payload.dragType
        = payload.behaviorTypeName == QStringLiteral("Layer") ? QMDragKind::Container : QMDragKind::Behavior;
    return true;
}

// The whole trimmed text must be a number in int's range: "3" with a trailing newline gives 3,
// while "3a" and empty text give nothing.
std::optional<int> decimal(const QByteArray& data)
{
    bool ok = false;
    const int value = PasteboardTypes::decodeText(data).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QStringList QMDragPayload::localFilesOfUriList(const QByteArray& uriList)
{
    QStringList paths;
    for (const QByteArray& rawLine : uriList.split('\n')) {
        // Trimming also takes off the carriage return of a CR LF line end; lines starting with #
        // are comments in this format.
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line);
        if (url.isLocalFile())
            paths << QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
    return paths;
}

QMDragPayload QMDragPayload::read(const Pasteboard& pasteboard)
{
    QMDragPayload payload;
    const QStringList types = pasteboard.types();
    if (types.contains(PasteboardTypes::behavior)
        && readLibraryEntry(pasteboard.data(PasteboardTypes::behavior), payload))
        return payload;
    if (types.contains(PasteboardTypes::iPhotoAlbum)) {
        payload.mediaAlbumName = PasteboardTypes::decodeText(pasteboard.data(PasteboardTypes::iPhotoAlbum));
        if (!payload.mediaAlbumName.isEmpty()) {
            payload.dragType = QMDragKind::Album;
            return payload;
        }
    }
    if (types.contains(PasteboardTypes::fileNames)) {
        payload.mediaFilenames = localFilesOfUriList(pasteboard.data(PasteboardTypes::fileNames));
        if (!payload.mediaFilenames.isEmpty()) {
            payload.dragType = QMDragKind::Files;
            return payload;
        }
    }
    if (types.contains(PasteboardTypes::light)) {
        const std::optional<int> number = decimal(pasteboard.data(PasteboardTypes::light));
        // A number outside 1 to 4, such as 5, falls through to the camera and demo types.
        if (number && *number >= 1 && *number <= 4) {
            payload.lightNumber = *number;
            payload.dragType = QMDragKind::Light;
            return payload;
        }
    }
    // The type alone decides here; its data is not looked at.
    if (types.contains(PasteboardTypes::camera)) {
        payload.dragType = QMDragKind::Camera;
        return payload;
    }
    if (types.contains(PasteboardTypes::demo)) {
        const std::optional<int> count = decimal(pasteboard.data(PasteboardTypes::demo));
        if (count && *count >= 1) {
            payload.numDemos = *count;
            payload.dragType = QMDragKind::Demos;
            return payload;
        }
    }
    return {};
}
