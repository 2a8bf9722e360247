// quillmere-cli state: the computed scene of a project at one frame, as JSON.
#include "cli/QMCommandLine.h"

#include "document/QMSceneStateJson.h"

#include <QCommandLineParser>

#include <optional>

namespace {

// Prints the computed scene of one frame as JSON. runState checks --fps and --frame through
// parseInteger, whose nullopt tells unreadable text from a real 0, then opens the project, moves
// the playhead if asked and writes the result. The frame rate has to be settled before the
// opening, because the loading and the JSON both take it.
std::optional<int> parseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int runState(const QMCliInvocation& invocation, QMCliContext& context)
{
    const QCommandLineParser& parser = invocation.parser;
    if (invocation.positional.size() != 1)
        return qmCliUsageError(context, QStringLiteral("state"), QStringLiteral("one PROJECT is needed"));

    int framesPerSecond = qmCliFramesPerSecond();
    if (parser.isSet(QStringLiteral("fps"))) {
        const auto fps = parseInteger(parser.value(QStringLiteral("fps")));
        // Only a typed rate is held to these two values; without --fps the preference is used as
        // it is.
        if (!fps || (*fps != 25 && *fps != 30))
            return qmCliUsageError(context, QStringLiteral("state"), QStringLiteral("--fps takes 25 or 30"));
        framesPerSecond = *fps;
    }
    // Empty means that no frame was asked for and the stored playhead stays, which is not the same
    // as --frame 0.
    std::optional<int> frame;
    if (parser.isSet(QStringLiteral("frame"))) {
        frame = parseInteger(parser.value(QStringLiteral("frame")));
        if (!frame || *frame < 0)
            return qmCliUsageError(
                context, QStringLiteral("state"), QStringLiteral("--frame takes a frame number from 0"));
    }

    std::unique_ptr<QMSessionDocument> document
        = qmCliOpenProject(invocation.positional[0], framesPerSecond, context);
    if (!document)
        return QMCliExitFailure;
    // Has to come before the JSON is made, which describes the document as it stands at that
    // moment.
    if (frame)
        document->timeLineController().setPlayhead(*frame);
    const QByteArray json = qmSceneStateJson(document->document(), framesPerSecond);
    // The JSON is already bytes, so it goes to the stream with its length and needs no detour
    // through a QString.
    std::fwrite(json.constData(), 1, size_t(json.size()), context.out);
    std::fflush(context.out);
    return QMCliExitSuccess;
}

} // namespace

QMCliSubcommand qmCliStateSubcommand()
{
    return { QStringLiteral("state"), QStringLiteral("state PROJECT [--frame N] [--fps 25|30]"),
        QStringLiteral("print the computed scene at a frame as JSON"),
        QStringLiteral(
            "Loads PROJECT as the desktop program does, computes the scene at frame N (default: the\n"
            "stored playhead) and prints the camera, the lights and every track's objects and\n"
            "container groups as one JSON document. --fps sets the frame rate (default: the\n"
            "preference FramesPerSecond).\n"),
        { QCommandLineOption(QStringLiteral("frame"), QStringLiteral("the frame"), QStringLiteral("N")),
            QCommandLineOption(
                QStringLiteral("fps"), QStringLiteral("the frame rate"), QStringLiteral("25|30")) },
        runState, true };
}
