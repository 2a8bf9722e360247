// quillmere-cli resave: a project opened and written again in the current file format.
#include "cli/QMCommandLine.h"

#include <QCommandLineParser>

namespace {

// Opens a project and writes it out again with no change made in between, so the only difference
// comes from reading and writing it. The project is opened without a drawing view, and a project
// that cannot be opened ends the run before OUT is touched.
int runResave(const QMCliInvocation& invocation, QMCliContext& context)
{
    if (invocation.positional.size() != 1 || !invocation.parser.isSet(QStringLiteral("o")))
        return qmCliUsageError(
            context, QStringLiteral("resave"), QStringLiteral("PROJECT and -o OUT are needed"));
    std::unique_ptr<QMSessionDocument> document
        = qmCliOpenProject(invocation.positional[0], qmCliFramesPerSecond(), context);
    if (!document)
        return QMCliExitFailure;
    // The exit code follows the write, so a script can tell a project that was opened but not
    // saved.
    return qmCliWriteProject(document->document(), invocation.parser.value(QStringLiteral("o")), context)
        ? QMCliExitSuccess
        : QMCliExitFailure;
}

} // namespace

QMCliSubcommand qmCliResaveSubcommand()
{
    return { QStringLiteral("resave"), QStringLiteral("resave PROJECT -o OUT"),
        QStringLiteral("open a project and save it again"),
        QStringLiteral("Opens PROJECT and writes it to OUT in the current file format.\n"),
        { qmCliOutputOption(QStringLiteral("OUT")) }, runResave };
}
