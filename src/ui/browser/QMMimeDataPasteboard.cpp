/*
 * Forwards pasteboard calls to a QMimeData owned elsewhere, translating type names to MIME formats
 * on the way in and back again when listing them, so callers deal in pasteboard type names alone.
 */
#include "ui/browser/QMMimeDataPasteboard.h"

#include "foundation/PasteboardTypes.h"

#include <QMimeData>

void QMMimeDataPasteboard::clear()
{
    m_data.clear();
}

void QMMimeDataPasteboard::setData(const QString& type, const QByteArray& data)
{
    m_data.setData(PasteboardTypes::mimeType(type), data);
}

QByteArray QMMimeDataPasteboard::data(const QString& type) const
{
    return m_data.data(PasteboardTypes::mimeType(type));
}

QStringList QMMimeDataPasteboard::types() const
{
    QStringList result;
    for (const QString& format : m_data.formats())
        result << PasteboardTypes::typeForMimeType(format);
    return result;
}
