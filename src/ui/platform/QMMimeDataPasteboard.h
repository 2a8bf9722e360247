#pragma once
// A drag's data seen as a pasteboard: each type name is one MIME format of the data, as on the
// clipboard, so the timeline reads a drag and a paste alike. A drag source fills its own data; a
// drop target only reads what the source gave.
#include "foundation/Pasteboard.h"

class QDropEvent;
class QMimeData;

class QMMimeDataPasteboard : public Pasteboard {
public:
    // Writable: the data of a drag being started.
    explicit QMMimeDataPasteboard(QMimeData& mimeData);
    // Read only: a drop's data belongs to its source; writing leaves it as it is.
    explicit QMMimeDataPasteboard(const QMimeData* mimeData);
    void clear() override;
    void setData(const QString& type, const QByteArray& data) override;
    QByteArray data(const QString& type) const override;
    QStringList types() const override;

private:
    const QMimeData* m_mimeData;
    QMimeData* m_writable = nullptr;
};

// Accepts a drop (or a drag moving over) as a copy, or refuses it: the source keeps what it
// offered.
void qmAnswerDrop(QDropEvent* event, bool accepted);
