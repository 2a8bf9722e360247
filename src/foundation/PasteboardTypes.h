#pragma once
// The payload types that travel between the library, the media browser, the file manager and the
// timeline, and how each travels as a MIME type on a drag or on the clipboard.
#include <QByteArray>
#include <QString>

namespace PasteboardTypes {

inline const QString behavior = QStringLiteral("ComQuillmereBehaviorPboardType");
inline const QString iPhotoAlbum = QStringLiteral("ComQuillmereIPhotoPBoardType");
inline const QString light = QStringLiteral("ComQuillmereLightPBoardType");
inline const QString camera = QStringLiteral("ComQuillmereCameraPBoardType");
inline const QString demo = QStringLiteral("ComQuillmereDemoPBoardType");
inline const QString animation = QStringLiteral("ComQuillmereAnimationPboardType");
// Files dragged from the desktop's file manager.
inline const QString fileNames = QStringLiteral("text/uri-list");

// Types of this program travel as "application/x-NAME"; real MIME types as they are.
inline QString mimeType(const QString& type)
{
    return type.contains(QLatin1Char('/')) ? type : QStringLiteral("application/x-") + type;
}

inline QString typeForMimeType(const QString& format)
{
    const QString prefix = QStringLiteral("application/x-");
    return format.startsWith(prefix) ? format.mid(prefix.size()) : format;
}

// Text payloads (album name, light number, demo count) are UTF-16 in host order, no terminator.
inline QByteArray encodeText(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

inline QString decodeText(const QByteArray& data)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
}

} // namespace PasteboardTypes
