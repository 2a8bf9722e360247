#pragma once
// A drag's data seen as a pasteboard: each type name is one MIME format of the data, as on the
// clipboard. Read only: what a drag carries belongs to its source.
#include "foundation/Pasteboard.h"

class QMimeData;

class QMMimeDataPasteboard : public Pasteboard {
public:
    explicit QMMimeDataPasteboard(const QMimeData* mimeData);
    // Writing to a drag's data is not possible; these leave it as it is.
    void clear() override { }
    void setData(const QString&, const QByteArray&) override { }
    QByteArray data(const QString& type) const override;
    QStringList types() const override;

private:
    const QMimeData* m_mimeData;
};
