#pragma once
// Autosaving: the unsaved state of an edited document is written, atomically, to a folder of its
// own beside the settings, never over the user's file. Each running window has one entry (the
// project and the path of the file it belongs to); saving or closing removes it, so entries left
// at the next start are from a program that stopped without closing its windows, and can be
// recovered.
#include <QByteArray>
#include <QString>

#include <vector>

class QMDocument;

class QMAutosave {
public:
    // One recoverable entry: the autosaved project and the file it belongs to (empty for a
    // document that was never saved).
    struct Entry {
        QString projectPath;
        QString originalPath;
        qint64 processId = 0;
    };

    // Setting: seconds between autosaves of an edited document; absent or below 1: 60.
    static const QString intervalKey; // "AutosaveIntervalSeconds"
    static int intervalSeconds();

    // The folder of the entries: "Autosave" beside the process's settings.
    static QString folder();

    // An entry of this process, numbered apart from the others it has.
    QMAutosave();
    ~QMAutosave();
    QMAutosave(const QMAutosave&) = delete;
    QMAutosave& operator=(const QMAutosave&) = delete;

    // Writes the document's state now, for the file it belongs to; false (and error) when it
    // could not be written: the entry written before stays whole.
    bool save(const QMDocument& document, const QString& originalPath, QString* error = nullptr);
    // Saves when the document has changes that the entry does not hold yet; true when it wrote.
    bool saveIfChanged(const QMDocument& document, const QString& originalPath);
    // Drops the entry (the document was saved or closed).
    void remove();
    bool exists() const;
    QString projectPath() const { return m_projectPath; }

    // Entries of processes that are no longer running, oldest first.
    static std::vector<Entry> entriesToRecover();
    // Deletes an entry's files.
    static void discard(const Entry& entry);

private:
    bool write(const QByteArray& data, const QString& originalPath, QString* error);

    QString m_projectPath;
    QString m_originPath;
    QByteArray m_written; // what the entry holds
    QString m_writtenOrigin;
};
