#pragma once
// An xdg-email first on PATH (for as long as this lives) that writes each argument it gets to a
// file, a NUL after each, prints a line to standard error and exits with the given status: what
// mailing a project hands the user's mail program, without a mail program.
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class StandInMailProgram {
public:
    StandInMailProgram()
        : m_oldPath(qgetenv("PATH"))
    {
        qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_oldPath);
    }
    ~StandInMailProgram() { qputenv("PATH", m_oldPath); }
    StandInMailProgram(const StandInMailProgram&) = delete;
    StandInMailProgram& operator=(const StandInMailProgram&) = delete;

    bool install(int status = 0)
    {
        QFile script(m_bin.filePath(QStringLiteral("xdg-email")));
        if (!m_bin.isValid() || !script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\necho 'no mail today' >&2\nexit %2\n")
                .arg(recordPath())
                .arg(status)
                .toLocal8Bit());
        return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString recordPath() const { return m_bin.filePath(QStringLiteral("arguments")); }
    void forget() const { QFile::remove(recordPath()); }
    // The arguments it got last, or none when it did not run.
    std::optional<QStringList> recorded() const
    {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

private:
    QByteArray m_oldPath;
    QTemporaryDir m_bin;
};
