/*
 * Translates pasteboard types to clipboard formats and back. Reads look at what the clipboard
 * holds at that moment, while a write replaces its whole data object, so several types are put
 * there by clear followed by one setData for each.
 */
#include "ui/platform/QMClipboardPasteboard.h"

#include "foundation/PasteboardTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QMClipboardPasteboard::QMClipboardPasteboard(QClipboard* clipboard)
    : m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard())
{
}

QString QMClipboardPasteboard::formatForType(const QString& type)
{
    return PasteboardTypes::mimeType(type);
}

QString QMClipboardPasteboard::typeForFormat(const QString& format)
{
    return PasteboardTypes::typeForMimeType(format);
}

void QMClipboardPasteboard::clear()
{
    m_clipboard->setMimeData(new QMimeData);
}

void QMClipboardPasteboard::setData(const QString& type, const QByteArray& data)
{
    // The clipboard owns its data and may replace it; add to a copy of what it holds.
    auto* mime = new QMimeData;
    if (const QMimeData* current = m_clipboard->mimeData()) {
        for (const QString& format : current->formats())
            mime->setData(format, current->data(format));
    }
    // Written after the copied formats, so a type that was already present ends up with the new
    // bytes.
    mime->setData(formatForType(type), data);
    m_clipboard->setMimeData(mime);
}

QByteArray QMClipboardPasteboard::data(const QString& type) const
{
    const QMimeData* mime = m_clipboard->mimeData();
    // A missing data object and a missing format both give an empty array, so use types to tell
    // absent from empty.
    return mime ? mime->data(formatForType(type)) : QByteArray();
}

QStringList QMClipboardPasteboard::types() const
{
    QStringList result;
    if (const QMimeData* mime = m_clipboard->mimeData())
        for (const QString& format : mime->formats())
            result << typeForFormat(format);
    return result;
}
