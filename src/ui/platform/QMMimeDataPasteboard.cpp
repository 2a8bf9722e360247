#include "ui/platform/QMMimeDataPasteboard.h"

#include "foundation/PasteboardTypes.h"

#include <QMimeData>

QMMimeDataPasteboard::QMMimeDataPasteboard(const QMimeData* mimeData)
    : m_mimeData(mimeData)
{
}

QByteArray QMMimeDataPasteboard::data(const QString& type) const
{
    return m_mimeData ? m_mimeData->data(PasteboardTypes::mimeType(type)) : QByteArray();
}

QStringList QMMimeDataPasteboard::types() const
{
    QStringList result;
    if (m_mimeData)
        for (const QString& format : m_mimeData->formats())
            result << PasteboardTypes::typeForMimeType(format);
    return result;
}
