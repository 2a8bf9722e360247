// quillmere-cli join: pieces rendered apart (render --chunk K/N) become one movie without
// encoding again.
#include "cli/QMCommandLine.h"
#include "media/QMMovieJoin.h"

#include <QCommandLineParser>

namespace {

// Joins movie pieces by passing their paths to qmJoinMovies in the order they were typed. runJoin
// refuses only what the arguments alone can show, as usage errors; whether the pieces fit together
// comes out in the join itself, whose error text is passed on with the failure exit code.
const QString kName = QStringLiteral("join");

int runJoin(const QMCliInvocation& invocation, QMCliContext& context)
{
    const QString output = invocation.parser.value(QStringLiteral("output"));
    // value() is empty both when -o is missing and when it was given an empty text, so one test
    // covers both.
    if (invocation.positional.isEmpty() || output.isEmpty())
        return qmCliUsageError(context, kName, QStringLiteral("pieces and -o OUT are needed"));
    // Refused before a file is opened, so the output cannot take the place of its own source. The
    // match is on the text exactly as typed.
    if (invocation.positional.contains(output))
        return qmCliUsageError(context, kName, QStringLiteral("-o %1 is one of the pieces").arg(output));
    const QMMovieJoinResult result = qmJoinMovies(invocation.positional, output);
    if (!result.ok) {
        context.printError(QStringLiteral("quillmere-cli join: %1").arg(result.error));
        return QMCliExitFailure;
    }
    context.print(QStringLiteral("%1: %2 frames from %3 pieces\n")
                      .arg(output)
                      .arg(result.frames)
                      .arg(invocation.positional.size()));
    return QMCliExitSuccess;
}

} // namespace

QMCliSubcommand qmCliJoinSubcommand()
{
    return { kName, QStringLiteral("join PIECES... -o OUT"),
        QStringLiteral("join movie pieces into one movie without encoding again"),
        QStringLiteral(
            "Copies the pieces' samples one after the other into OUT (.mp4 for the web format, else\n"
            ".mov). The pieces must come from one render (same size, format and frame rate), given in\n"
            "order; pieces whose frames leave a gap or overlap are refused.\n"),
        { QCommandLineOption({ QStringLiteral("o"), QStringLiteral("output") },
            QStringLiteral("the joined movie"), QStringLiteral("OUT")) },
        runJoin };
}
