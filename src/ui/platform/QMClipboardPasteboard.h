#pragma once
// The general pasteboard on the desktop's clipboard: each type name is one format of the
// clipboard's data, so other programs see the same types and a copy survives until replaced.
#include "foundation/Pasteboard.h"

class QClipboard;

class QMClipboardPasteboard : public Pasteboard {
public:
    explicit QMClipboardPasteboard(QClipboard* clipboard = nullptr); // the application's when none
    void clear() override;
    void setData(const QString& type, const QByteArray& data) override;
    QByteArray data(const QString& type) const override;
    QStringList types() const override;

    // Type names become MIME formats; names that already are one (a '/' inside) stay.
    static QString formatForType(const QString& type);
    static QString typeForFormat(const QString& format);

private:
    QClipboard* m_clipboard;
};
