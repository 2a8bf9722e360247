/*
 * Forwards pasteboard calls to a QMimeData, translating between type names and MIME names on the
 * way. The constructor decides whether writing works: only the one taking a reference sets the
 * writable pointer, and without it clear() and setData() do nothing. The data is not owned here,
 * so it must outlive the pasteboard.
 */
#include "ui/platform/QMMimeDataPasteboard.h"

#include "foundation/PasteboardTypes.h"

#include <QDropEvent>
#include <QMimeData>

QMMimeDataPasteboard::QMMimeDataPasteboard(QMimeData& mimeData)
    : m_mimeData(&mimeData)
    , m_writable(&mimeData)
{
}

QMMimeDataPasteboard::QMMimeDataPasteboard(const QMimeData* mimeData)
    : m_mimeData(mimeData)
{
}

void QMMimeDataPasteboard::clear()
{
    if (m_writable)
        m_writable->clear();
}

void QMMimeDataPasteboard::setData(const QString& type, const QByteArray& data)
{
    if (m_writable)
        m_writable->setData(PasteboardTypes::mimeType(type), data);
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

void qmAnswerDrop(QDropEvent* event, bool accepted)
{
    if (accepted) {
        // Replaces a proposed move as well; accept() then keeps the action set here.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
