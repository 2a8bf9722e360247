#pragma once
// A pasteboard that fills the data of one drag: each type name becomes its MIME format, as on
// the clipboard, so the timeline reads a drag and a paste alike.
#include "foundation/Pasteboard.h"

class QMimeData;

class QMMimeDataPasteboard : public Pasteboard {
public:
    explicit QMMimeDataPasteboard(QMimeData& data)
        : m_data(data)
    {
    }
    void clear() override;
    void setData(const QString& type, const QByteArray& data) override;
    QByteArray data(const QString& type) const override;
    QStringList types() const override;

private:
    QMimeData& m_data;
};
