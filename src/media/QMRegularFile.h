#pragma once
// A media file opened for FFmpeg only when it is a regular file. The path is opened without
// waiting (a FIFO without writer or a device would block the opening for ever), checked, and
// handed on as the address of the descriptor held here, so FFmpeg reads that very file whatever
// the path names meanwhile, and never takes part of a name for a protocol.
//
// A file on a stalled disk or network share can keep open() itself waiting for ever, whatever
// the flags. The opening therefore runs on a thread of its own; the caller waits for it at most
// a deadline and then goes on without the file, leaving that thread to close what it gets.
#include <QByteArray>
#include <QString>

#include <chrono>

class QMRegularFile {
public:
    // Opens a name as open(2) does: a descriptor, or -1 with errno set.
    using Opener = int (*)(const char* name);
    static constexpr std::chrono::milliseconds answerDeadline { 5000 };

    explicit QMRegularFile(
        const QString& path, std::chrono::milliseconds deadline = answerDeadline, Opener opener = nullptr);
    ~QMRegularFile();
    QMRegularFile(const QMRegularFile&) = delete;
    QMRegularFile& operator=(const QMRegularFile&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    // Why it is not open: "it is not a regular file", that it did not answer, or the system's
    // reason.
    const QString& error() const { return m_error; }
    // For avformat_open_input while this object lives; empty when not open.
    const QByteArray& url() const { return m_url; }

private:
    int m_descriptor = -1;
    QString m_error;
    QByteArray m_url;
};
