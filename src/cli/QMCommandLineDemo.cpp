// quillmere-cli demo: the built-in demo project written to a file.
#include "cli/QMCommandLine.h"

#include "document/QMDemoProject.h"

#include <QCommandLineParser>

namespace {

// Builds the project in a new document of the run's session and writes that out; no existing
// project is opened.
int runDemo(const QMCliInvocation& invocation, QMCliContext& context)
{
    // The option is found by its short name even when given as --output. Stray positional
    // arguments are refused with the same message.
    if (!invocation.positional.isEmpty() || !invocation.parser.isSet(QStringLiteral("o")))
        return qmCliUsageError(context, QStringLiteral("demo"), QStringLiteral("-o OUT.quillmere is needed"));
    QMSessionDocument::Options options;
    options.framesPerSecond = qmCliFramesPerSecond();
    std::unique_ptr<QMSessionDocument> document = context.session.newDocument(options);
    if (!QMDemoProject::build(document->document())) {
        context.printError(QStringLiteral(
            "quillmere-cli demo: the demo project could not be built (are the demo photos there?)"));
        return QMCliExitFailure;
    }
    // A failed write has already been reported by qmCliWriteProject, so only the exit code is left
    // to choose.
    return qmCliWriteProject(document->document(), invocation.parser.value(QStringLiteral("o")), context)
        ? QMCliExitSuccess
        : QMCliExitFailure;
}

} // namespace

// computesFrames stays at its default of false, so this command runs without loading the user's
// plug-ins.
QMCliSubcommand qmCliDemoSubcommand()
{
    return { QStringLiteral("demo"), QStringLiteral("demo -o OUT.quillmere"),
        QStringLiteral("write the built-in demo project"),
        QStringLiteral("Writes a demo project of ten seconds on the demo photos: a container with its seize\n"
                       "curve, arrangements, a motion, rotations, shape changes, a camera track and a light "
                       "track.\n"),
        { qmCliOutputOption(QStringLiteral("OUT.quillmere")) }, runDemo };
}
