#pragma once
// Replaces files whole or not at all. Every write and the flush to the disk are checked before
// the new file takes the old one's place, so a full disk or a failing device keeps the old file.
#include <QByteArray>
#include <QString>

class AtomicFile {
public:
    // Writes bytes to path through a temporary file beside it, renamed into place at the end.
    // On failure the old file is untouched and error (when given) holds the system's reason.
    static bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

    // Why path cannot take a written file (it exists and is a device, FIFO, socket or folder,
    // also through links); empty when it can.
    static QString refusalForOutputPath(const QString& path);
};
