// quillmere-cli make: photos (or a folder of them), music and a style become a project, with the
// changes of photo on the music's beats; `render` then makes the movie.
#include "cli/QMCommandLine.h"
#include "document/QMShowMaker.h"
#include "foundation/AtomicFile.h"
#include "foundation/PropertyList.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cmath>

namespace {

// Builds a project file from photos, a style and optional music, without drawing and without
// opening a document. runMake checks the arguments, settles the style, gathers and orders the
// photos, reads the music's beats and has QMShowMaker build the project, which is then turned into
// XML and written. Writing is the last step that can fail, so an earlier failure leaves the output
// path alone. The timing is asked for once more afterwards, just for the summary line.
const QString kName = QStringLiteral("make");
const QString kProgram = QStringLiteral("quillmere-cli");

// A missing --sort is read as an empty name and means the order by date. Unknown words give
// nullopt, so the caller can refuse them rather than quietly sort by date.
std::optional<QMShowMaker::Order> orderNamed(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String("date"))
        return QMShowMaker::Order::DateTaken;
    if (name == QLatin1String("name"))
        return QMShowMaker::Order::Name;
    if (name == QLatin1String("given"))
        return QMShowMaker::Order::AsGiven;
    return std::nullopt;
}

int runMake(const QMCliInvocation& invocation, QMCliContext& context)
{
    const QCommandLineParser& parser = invocation.parser;
    const QString output = parser.value(QStringLiteral("output"));
    if (invocation.positional.isEmpty() || output.isEmpty())
        return qmCliUsageError(
            context, kName, QStringLiteral("photos or a folder and -o SHOW.quillmere are needed"));
    const std::optional<QMShowMaker::Order> order = orderNamed(parser.value(QStringLiteral("sort")));
    if (!order)
        return qmCliUsageError(context, kName, QStringLiteral("--sort takes date, name or given"));
    // 0 means that --seconds was not given. A typed time has to be above 0, so the two cannot be
    // confused further down.
    double seconds = 0;
    if (parser.isSet(QStringLiteral("seconds"))) {
        bool ok = false;
        seconds = parser.value(QStringLiteral("seconds")).toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 600)
            return qmCliUsageError(
                context, kName, QStringLiteral("--seconds takes a time above 0 and up to 600"));
    }
    // Without --style, the first of the list.
    QString error;
    std::optional<QMShowStyle> style;
    if (parser.isSet(QStringLiteral("style"))) {
        // On an unknown name the reason is left in error, which becomes the text of the usage
        // error.
        style = QMShowStyle::named(parser.value(QStringLiteral("style")), &error);
        if (!style)
            return qmCliUsageError(context, kName, error);
    } else if (std::vector<QMShowStyle> styles = QMShowStyle::available(); !styles.empty()) {
        // The list belongs to this branch alone and is about to go, so its first style is moved
        // out instead of copied. front() needs the test for an empty list in the condition above.
        style = std::move(styles.front());
    } else {
        // Having no style at all is no mistake in the arguments, so this ends as a failure, not a
        // usage error, and names the folders that were searched.
        context.printError(QStringLiteral("%1 %2: no show styles were found in %3")
                               .arg(kProgram, kName, QMShowStyle::folders().join(QStringLiteral(", "))));
        return QMCliExitFailure;
    }

    QMShowRequest request;
    QStringList skipped;
    // Sorting comes after collecting, so the order covers the whole list, whether a file was named
    // itself or found in a folder. Files left out are gathered in skipped and only reported; the
    // run goes on with the rest.
    request.photos = QMShowMaker::ordered(QMShowMaker::collectMedia(invocation.positional, &skipped), *order);
    for (const QString& file : skipped)
        context.printError(
            QStringLiteral("%1 %2: %3 is left out: not a picture or movie file").arg(kProgram, kName, file));
    // Tested after the reports above, so a run whose files were all left out names them before it
    // fails.
    if (request.photos.isEmpty()) {
        context.printError(QStringLiteral("%1 %2: no photos or movies were found").arg(kProgram, kName));
        return QMCliExitFailure;
    }
    request.secondsPerPhoto = seconds;
    request.framesPerSecond = qmCliFramesPerSecond();
    request.music = parser.value(QStringLiteral("music"));
    // Only a single folder lends its name to the show; with files or several arguments no title is
    // set here. The path is made absolute first so that a folder given as a dot has a name: inside
    // /photos/Holiday the title becomes Holiday.
    if (invocation.positional.size() == 1 && QFileInfo(invocation.positional[0]).isDir())
        request.title = QFileInfo(QFileInfo(invocation.positional[0]).absoluteFilePath()).fileName();
    std::optional<QMBeats> beats;
    if (!request.music.isEmpty()) {
        // Tested apart from reading the sound, so that a wrong path and a file without readable
        // sound get different messages.
        if (!QFileInfo(request.music).isFile()) {
            context.printError(
                QStringLiteral("%1 %2: the music %3 is not a file").arg(kProgram, kName, request.music));
            return QMCliExitFailure;
        }
        beats = QMShowMaker::beatsOf(request.music);
        if (!beats) {
            context.printError(QStringLiteral("%1 %2: the music %3 has no sound that can be read")
                                   .arg(kProgram, kName, request.music));
            return QMCliExitFailure;
        }
    }
    // style holds a value here, as the branches above that found none have returned. Without music
    // the beats are passed as a null pointer.
    const std::optional<Dictionary> project
        = QMShowMaker::project(request, *style, beats ? &*beats : nullptr, &error);
    if (!project) {
        context.printError(QStringLiteral("%1 %2: %3").arg(kProgram, kName, error));
        return QMCliExitFailure;
    }
    const std::optional<QByteArray> bytes = PropertyList::toXml(*project, &error);
    // write is reached only when toXml gave bytes. Both leave their reason in error, so one
    // message serves for either failure.
    if (!bytes || !AtomicFile::write(output, *bytes, &error)) {
        context.printError(QStringLiteral("%1: cannot write %2: %3").arg(kProgram, output, error));
        return QMCliExitFailure;
    }
    // Gets the same photo count, time, frame rate, beats and style as the project above, so that
    // the summary describes the show just written. These have to change together.
    const QMShowTiming timing = QMShowMaker::timing(int(request.photos.size()), request.secondsPerPhoto,
        request.framesPerSecond, beats ? &*beats : nullptr, style->secondsPerPhoto);
    QString summary = QStringLiteral("%1: %2 photos, %3 frames, style \"%4\"")
                          .arg(output)
                          .arg(request.photos.size())
                          .arg(timing.totalFrames)
                          .arg(style->name);
    // Only a show with music has a tempo to report. It is rounded to a whole number, 119.6 being
    // shown as 120.
    if (beats)
        summary += QStringLiteral(", %1 beats per minute").arg(std::lround(beats->tempo));
    context.print(summary + QLatin1Char('\n'));
    return QMCliExitSuccess;
}

} // namespace

// The style names in the help are plain text, while runMake takes its styles from QMShowStyle at
// run time, so this list has to be kept in step by hand.
QMCliSubcommand qmCliMakeSubcommand()
{
    return { kName,
        QStringLiteral(
            "make PHOTO...|FOLDER [--music FILE] [--style NAME] [--seconds N] [--sort date|name|given] "
            "-o SHOW.quillmere"),
        QStringLiteral("make a show from photos and music in one step"),
        QStringLiteral(
            "Makes a project of the photos and movies given (or those directly in FOLDER), in the\n"
            "order they were taken (--sort), in a style, with the music as its soundtrack. With\n"
            "music every change of photo falls on a beat: --seconds N changes every 1, 2 or 4\n"
            "beats, whichever is nearest to N seconds; without --seconds the photos fit the music.\n"
            "Styles (--style; without it the first): classic-slideshow, wall-gallery, turning-cube,\n"
            "carousel, flying-stack and title-story, and a user's own in\n"
            "~/.local/share/Quillmere/Styles; an unknown name lists those found.\n"),
        { QCommandLineOption(
              QStringLiteral("music"), QStringLiteral("the soundtrack"), QStringLiteral("FILE")),
            QCommandLineOption(QStringLiteral("style"), QStringLiteral("the style"), QStringLiteral("NAME")),
            QCommandLineOption(
                QStringLiteral("seconds"), QStringLiteral("seconds per photo"), QStringLiteral("N")),
            QCommandLineOption(
                QStringLiteral("sort"), QStringLiteral("the order"), QStringLiteral("date|name|given")),
            QCommandLineOption({ QStringLiteral("o"), QStringLiteral("output") },
                QStringLiteral("the file written"), QStringLiteral("SHOW.quillmere")) },
        runMake };
}
