#pragma once
// A media file opened for FFmpeg only when it is a regular file. The path is opened without
// waiting (a FIFO without writer or a device would block the opening for ever), checked, and
// handed on as the address of the descriptor held here, so FFmpeg reads that very file whatever
// the path names meanwhile, and never takes part of a name for a protocol.
#include <QByteArray>
#include <QString>

class QMRegularFile {
public:
    explicit QMRegularFile(const QString& path);
    ~QMRegularFile();
    QMRegularFile(const QMRegularFile&) = delete;
    QMRegularFile& operator=(const QMRegularFile&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    // Why it is not open: "it is not a regular file", or the system's reason.
    const QString& error() const { return m_error; }
    // For avformat_open_input while this object lives; empty when not open.
    const QByteArray& url() const { return m_url; }

private:
    int m_descriptor = -1;
    QString m_error;
    QByteArray m_url;
};
