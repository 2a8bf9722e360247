// quillmere-cli render: a project's movie export without a window, through the same export loop
// as the desktop program, with the progress line on standard error.
#include "cli/QMCommandLine.h"
#include "document/QMExportSettings.h"
#include "document/QMMovieExport.h"
#include "foundation/InterruptSignals.h"
#include "rendering/QMOpenGLView.h"
#include "timeline/QMTimeLineController.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <csignal>

namespace {

// Exports a project's frames into a movie without a window and turns the outcome into messages and
// an exit code. runRender reads the arguments, sets up drawing, opens the project, combines the
// typed settings with the document's, cuts the range down to one chunk if asked and runs the
// export while signals are caught. The steps build on each other: the range needs the open
// timeline, the chunk needs the range, and the view gets its bounds before the export draws. The
// other functions only prepare text.
const QString kName = QStringLiteral("render");
// One name for declaring the option and for looking it up, so the two cannot drift apart.
const QString kStats = QStringLiteral("stats");

// The figures of --stats: the speed, then each stage's seconds and its share of a frame.
QString statisticsText(const QMExportResult& result)
{
    const QMExportStageTimes& t = result.stages;
    // Only a divisor for the times per frame: with no frames written, 1 keeps the division
    // defined. The first line still prints the real count.
    const int frames = std::max(result.framesWritten, 1);
    // 250 frames in 10 s read as 10.000 s and 25.0 frames per second; a total of 0 gives 0.0
    // instead of a division by zero.
    QString text = QStringLiteral("%1 frames in %2 s: %3 frames per second\n")
                       .arg(result.framesWritten)
                       .arg(t.total, 0, 'f', 3)
                       .arg(t.total > 0 ? result.framesWritten / t.total : 0.0, 0, 'f', 1);
    const std::pair<const char*, double> stages[] = { { "draw", t.draw }, { "read-back", t.readBack },
        { "convert", t.convert }, { "encode", t.encode }, { "waiting for the encoder", t.handOver } };
    // The width of -25 pads the names on the right, so the figures line up; the longest name has
    // 24 characters with its colon. An encode time of 2.5 s over 250 frames shows as 10.0 ms a
    // frame.
    for (const auto& [name, value] : stages)
        text += QStringLiteral("  %1 %2 s, %3 ms a frame\n")
                    .arg(QString::fromLatin1(name) + QLatin1Char(':'), -25)
                    .arg(value, 8, 'f', 3)
                    .arg(value * 1000 / frames, 6, 'f', 1);
    return text;
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    // Stands for SIGTERM, the one other signal runRender expects. If a further signal is ever
    // caught, it needs a case here or it will be reported under this name.
    default:
        return QStringLiteral("SIGTERM");
    }
}

// The usage text without its usage lines: what --help shows below them.
QString helpText()
{
    const QStringList lines = qmRenderUsage().split(QLatin1Char('\n'));
    qsizetype first = 0;
    // Passes over the leading lines that begin with usage: or with a space, which continue the
    // usage, and stops at the first other line; indented lines after that are kept. The bound is
    // tested first, so a text of nothing but usage lines gives an empty string.
    while (first < lines.size()
        && (lines[first].startsWith(QLatin1String("usage:")) || lines[first].startsWith(QLatin1Char(' '))))
        ++first;
    return lines.mid(first).join(QLatin1Char('\n'));
}

int runRender(const QMCliInvocation& invocation, QMCliContext& context)
{
    QMRenderArguments parsed;
    QString error;
    if (!qmRenderArgumentsFrom(invocation.parser, invocation.positional, parsed, error))
        return qmCliUsageError(context, kName, error);

    if (!qmCliSetUpDrawing(context)) {
        context.printError(QStringLiteral("quillmere-cli render: no OpenGL context could be made"));
        return QMCliExitFailure;
    }
    // The view outlives the document, whose timeline animates it.
    QMOpenGLView mainView(qmOpenGLGlobals(), nullptr, &context.session.applicationCenter());
    std::unique_ptr<QMSessionDocument> document = qmCliOpenProject(parsed.project, qmCliFramesPerSecond(),
        context, &mainView, invocation.parser.isSet(QStringLiteral("keep-going")));
    if (!document)
        return QMCliExitFailure;

    QMExportSettings settings = qmDocumentExportSettings(document->document(), parsed.settings);
    // The typed file takes the place of the project's soundtrack files instead of being added to
    // them. A relative path is resolved against the current folder.
    if (!parsed.audio.isEmpty())
        settings.soundtrack.files = QStringList { QFileInfo(parsed.audio).absoluteFilePath() };
    QMTimeLineController& timeline = document->timeLineController();
    auto [first, last] = QMMovieExport::exportRange(timeline, settings);
    // Both ends of the range are included, so last below first means no frames. Such a range is
    // not cut up but left to the check further down, which has its own message.
    if (parsed.chunks > 0 && last >= first) {
        const auto [pieceFirst, pieceLast] = qmChunkOfRange(first, last, parsed.chunk, parsed.chunks);
        // With more chunks than frames some pieces have to be empty, as when 3 frames are cut into
        // 5. That ends the run here, with the whole range in the message.
        if (pieceLast < pieceFirst) {
            context.printError(QStringLiteral("quillmere-cli render: chunk %1/%2 of frames %3 to %4 is empty")
                                   .arg(parsed.chunk)
                                   .arg(parsed.chunks)
                                   .arg(first)
                                   .arg(last));
            return QMCliExitFailure;
        }
        // The piece goes into the settings, which the export reads, and into first and last, which
        // the check below uses; one without the other would let the two disagree.
        settings.firstFrame = first = pieceFirst;
        settings.lastFrame = last = pieceLast;
    }
    if (last < first) {
        // A movie without frames would look like a finished export.
        const QString problem
            = QStringLiteral("nothing to render from frame %1 to frame %2").arg(first).arg(last);
        // When the settings name either end, the empty range comes from what was asked for and
        // counts as a usage error. With neither set, the project itself has nothing to show, which
        // is a plain failure.
        if (settings.firstFrame || settings.lastFrame)
            return qmCliUsageError(context, kName, problem);
        context.printError(QStringLiteral("quillmere-cli render: %1").arg(problem));
        return QMCliExitFailure;
    }

    // Asked for once and shared, so the view's bounds and the sizes printed in the messages agree.
    const QSize size = settings.renderedSize();
    mainView.setBounds(QSizeF(size));
    QString note;
    // The path can differ from the one typed, with the reason in note. From here on output is the
    // one to use, in messages too, or they would name the wrong file.
    const QString output = qmOutputPathForFormat(parsed.output, settings, &note);
    if (!note.isEmpty())
        context.printError(QStringLiteral("quillmere-cli render: %1").arg(note));
    // SIGINT, SIGTERM and SIGHUP (a dropped ssh session) stop the export like its Cancel: the
    // movie keeps the frames so far.
    InterruptSignals::catchSignals();
    const QMExportResult result
        = qmExportMovie(settings, output, timeline, mainView, &context.alerts, &context.progress);
    InterruptSignals::release();
    // Both tests are needed. A signal that arrives too late to stop the export leaves its status
    // as it was, and the run is then reported by that status below.
    if (const int signal = InterruptSignals::caught();
        signal != 0 && result.status == QMExportStatus::Cancelled) {
        context.printError(QStringLiteral("quillmere-cli render: interrupted by %1: %2 holds %3 frames")
                               .arg(signalName(signal))
                               .arg(output)
                               .arg(result.framesWritten));
        // SIGHUP (1) gives 129, SIGINT (2) gives 130 and SIGTERM (15) gives 143.
        return 128 + signal; // as a shell reports a process ended by the signal
    }
    switch (result.status) {
    case QMExportStatus::Finished:
        context.print(QStringLiteral("%1: %2 frames (%3 to %4) at %5 x %6\n")
                          .arg(output)
                          .arg(result.framesWritten)
                          .arg(result.firstFrame)
                          .arg(result.lastFrame)
                          .arg(size.width())
                          .arg(size.height()));
        // The figures are printed only for a finished export, after the line that names the movie.
        if (invocation.parser.isSet(kStats))
            context.print(statisticsText(result));
        return QMCliExitSuccess;
    case QMExportStatus::CannotCreateFile:
    case QMExportStatus::WriteFailed:
        return QMCliExitFailure; // the alert said why, on err
    case QMExportStatus::NoGraphics:
        context.printError(
            QStringLiteral("quillmere-cli render: no off-screen target of %1 x %2 could be made")
                .arg(size.width())
                .arg(size.height()));
        return QMCliExitFailure;
    // Leads to the message after the switch. A cancel caused by a caught signal has already
    // returned above, so this is an export stopped some other way.
    case QMExportStatus::Cancelled:
        break;
    }
    context.printError(
        QStringLiteral("quillmere-cli render: stopped after %1 frames").arg(result.framesWritten));
    return QMCliExitFailure;
}

} // namespace

// The two options added to the shared list are the ones runRender looks up itself; the others are
// read by qmRenderArgumentsFrom.
QMCliSubcommand qmCliRenderSubcommand()
{
    return { kName,
        QStringLiteral(
            "render PROJECT -o OUT.mov [--preset NAME] [--size WxH|1080p] [--format 0-5] "
            "[--quality Q] [--from F] "
            "[--to L] [--camera default|main] [--chunk K/N] [--audio FILE] [--keep-going] [--stats]"),
        QStringLiteral("export frames off screen into a QuickTime movie"),
        helpText()
            + QStringLiteral(
                "A track any of whose pictures could not be loaded (a missing or unreadable file) "
                "fails the run unless --keep-going.\n"),
        qmRenderOptions() << qmCliKeepGoingOption()
                          << QCommandLineOption(kStats,
                                 QStringLiteral(
                                     "print frames per second and the time of each stage (draw, read-back, "
                                     "convert, encode) at the end")),
        runRender, true };
}
