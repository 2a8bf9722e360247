/*
 * Opens a new mail message by running xdg-email, and offers this as a script subroutine.
 * createNewMessage() checks its arguments, has qmMailMessageArguments() build the command line,
 * and then waits a limited time for the command. A result, even an empty string, means success,
 * while nullopt goes with a text in error. The caller can be blocked for about eight seconds at
 * worst, five for the start and three for the end.
 */
#include "document/QMMailScripts.h"

#include <QProcess>

namespace {

constexpr int startTimeoutMs = 5000;
// xdg-email hands the message to the mail program and ends; some mail programs keep it waiting
// until they quit, and then the command must not hold the program up longer than this.
constexpr int finishTimeoutMs = 3000;

std::optional<QString> createNewMessage(const QStringList& arguments, QString& error)
{
    // Arguments beyond the fifth are ignored.
    if (arguments.size() < 5) {
        error = QStringLiteral("createnewmessage needs a name, an address, a subject, a body and a file");
        return std::nullopt;
    }
    // Allocated on the heap because the process may have to outlive this call; each path below
    // either deletes it or ties its deletion to its end.
    auto* process = new QProcess;
    // Standard output becomes the result and standard error the failure text, so the two must not
    // be merged.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral("xdg-email"),
        qmMailMessageArguments(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]));
    if (!process->waitForStarted(startTimeoutMs)) {
        error = QStringLiteral("xdg-email could not be started: %1").arg(process->errorString());
        delete process;
        return std::nullopt;
    }
    if (!process->waitForFinished(finishTimeoutMs)) {
        // Still running: it goes on by itself and is reaped when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        // A command that is still running counts as success with no output, since its exit code is
        // not known yet.
        return QString();
    }
    std::optional<QString> result;
    // A crash or a nonzero exit code leaves result without a value.
    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
        result = QString::fromLocal8Bit(process->readAllStandardOutput()).trimmed();
    else
        error = QStringLiteral("xdg-email failed (%1): %2")
                    .arg(process->exitCode())
                    .arg(QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
    delete process;
    return result;
}

} // namespace

QStringList qmMailMessageArguments(const QString& recipientName, const QString& recipientAddress,
    const QString& subject, const QString& body, const QString& attachmentPath)
{
    QStringList arguments { QStringLiteral("--utf8") };
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    if (!attachmentPath.isEmpty())
        arguments << QStringLiteral("--attach") << attachmentPath;
    // The recipient comes last, without an option of its own. Name N and address A become "N <A>"
    // in a single argument; a name without an address is dropped.
    if (!recipientAddress.isEmpty())
        arguments << (recipientName.isEmpty()
                ? recipientAddress
                : QStringLiteral("%1 <%2>").arg(recipientName, recipientAddress));
    return arguments;
}

QMScriptController::Script qmMailScripts()
{
    return { { QStringLiteral("createnewmessage"), createNewMessage } };
}
