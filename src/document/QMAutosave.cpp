/*
 * Writes a document's unsaved state as a pair of files that share a base name, one with the
 * project and one with the path it belongs to. The base name starts with the process id, which is
 * how a later run tells entries left behind from those of running programs. save() and
 * saveIfChanged() both end in write(), which remembers what it wrote so that an unchanged state is
 * not written twice.
 */
#include "document/QMAutosave.h"

#include "document/QMDocument.h"
#include "foundation/AtomicFile.h"
#include "foundation/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

const QString QMAutosave::intervalKey = QStringLiteral("AutosaveIntervalSeconds");

namespace {

const QString kOriginSuffix = QStringLiteral(".origin");

bool processIsRunning(qint64 pid)
{
    // kill() takes 0 and negative ids for process groups, so they must not reach it. A file name
    // that does not start with a number also arrives here as 0 and counts as not running.
    if (pid <= 0)
        return false;
    // A process of another user answers EPERM: it runs.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

int QMAutosave::intervalSeconds()
{
    // The cap of 86400 seconds, one day, is applied before the value is narrowed to int.
    const qint64 seconds = Settings::standardSettings().integerForKey(intervalKey);
    return seconds >= 1 ? int(std::min<qint64>(seconds, 24 * 3600)) : 60;
}

QString QMAutosave::folder()
{
    return Settings::standardSettings().folder() + QStringLiteral("/Autosave");
}

QMAutosave::QMAutosave()
{
    // Atomic, so entries made on different threads get different numbers. The first entry of
    // process 4711 is "4711-1.quillmere"; entriesToRecover() relies on the id standing before the
    // dash.
    static std::atomic<int> serial { 0 };
    const QString base
        = QStringLiteral("%1/%2-%3").arg(folder()).arg(QCoreApplication::applicationPid()).arg(++serial);
    m_projectPath = base + QStringLiteral(".quillmere");
    m_originPath = base + kOriginSuffix;
}

// Deletes no files: an entry stays on disk until remove() or discard() is called for it.
QMAutosave::~QMAutosave() = default;

bool QMAutosave::save(const QMDocument& document, const QString& originalPath, QString* error)
{
    const std::optional<QByteArray> data = document.dataRepresentationOfType(QMDocument::documentTypeName);
    if (!data) {
        if (error)
            *error = QStringLiteral("the project could not be serialised");
        return false;
    }
    return write(*data, originalPath, error);
}

bool QMAutosave::write(const QByteArray& data, const QString& originalPath, QString* error)
{
    if (!QDir().mkpath(QFileInfo(m_projectPath).absolutePath())) {
        if (error)
            *error = QStringLiteral("the folder %1 could not be made").arg(folder());
        return false;
    }
    // The user's own file is never the target, whatever the settings' folder is.
    if (!originalPath.isEmpty() && QFileInfo(originalPath).absoluteFilePath() == m_projectPath) {
        if (error)
            *error = QStringLiteral("the autosave would replace the project's own file");
        return false;
    }
    // The origin goes first: entriesToRecover() searches for project files, so a newly found one
    // already has its origin beside it.
    if (!AtomicFile::write(m_originPath, originalPath.toUtf8(), error)
        || !AtomicFile::write(m_projectPath, data, error))
        return false;
    // Remembered only after both writes succeeded, so a state that failed to be written still
    // counts as new to saveIfChanged().
    m_written = data;
    m_writtenOrigin = originalPath;
    return true;
}

bool QMAutosave::saveIfChanged(const QMDocument& document, const QString& originalPath)
{
    if (!document.isDocumentEdited())
        return false;
    // The document is serialised before the comparison, which is made on the bytes. exists() is
    // part of the test because files that are gone must be written again even when the state is
    // the same.
    const std::optional<QByteArray> data = document.dataRepresentationOfType(QMDocument::documentTypeName);
    // Undo and redo can come back to what the entry holds: only another state is written.
    if (!data || (exists() && *data == m_written && originalPath == m_writtenOrigin))
        return false;
    return write(*data, originalPath, nullptr);
}

void QMAutosave::remove()
{
    // The project goes first: if the second removal does not happen, the origin left alone is not
    // listed for recovery.
    QFile::remove(m_projectPath);
    QFile::remove(m_originPath);
    m_written.clear();
}

bool QMAutosave::exists() const
{
    return QFileInfo::exists(m_projectPath);
}

std::vector<QMAutosave::Entry> QMAutosave::entriesToRecover()
{
    std::vector<Entry> entries;
    // QDir::Time puts the newest first, so Reversed gives the oldest first.
    const QFileInfoList files = QDir(folder()).entryInfoList(
        { QStringLiteral("*.quillmere") }, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& file : files) {
        // For "4711-2.quillmere" the base name is "4711-2", and the part before the dash gives
        // 4711.
        const qint64 pid = file.completeBaseName().section(QLatin1Char('-'), 0, 0).toLongLong();
        if (pid == QCoreApplication::applicationPid() || processIsRunning(pid))
            continue;
        Entry entry;
        entry.projectPath = file.absoluteFilePath();
        entry.processId = pid;
        // Without a readable origin the path stays empty, as for a document that was never saved.
        QFile origin(file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + kOriginSuffix);
        if (origin.open(QIODevice::ReadOnly))
            entry.originalPath = QString::fromUtf8(origin.readAll());
        entries.push_back(entry);
    }
    return entries;
}

void QMAutosave::discard(const Entry& entry)
{
    const QFileInfo file(entry.projectPath);
    QFile::remove(entry.projectPath);
    QFile::remove(file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + kOriginSuffix);
}
