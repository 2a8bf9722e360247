// quillmere-cli frame: one frame of a project drawn off-screen as a movie export draws it, saved
// as a PNG picture.
#include "cli/QMCommandLine.h"
#include "document/QMExportSettings.h"
#include "document/QMFrameProducer.h"
#include "rendering/QMOpenGLView.h"
#include "timeline/QMTimeLineController.h"

#include <QCommandLineParser>
#include <QImage>
#include <QSaveFile>

#include <algorithm>

namespace {

// Draws a single project frame off-screen and saves it as a PNG. runFrame checks all its arguments
// before it sets up drawing or opens the project, so a usage error costs no loading. After that
// the order matters: drawing set-up, then the view, then the document that is opened with that
// view, then the producer built from both. The picture is written only once it has been drawn
// completely. The function at the end hands the texts, the options and runFrame to the
// command-line layer.
const QString kName = QStringLiteral("frame");
// Limits a side typed with --size as well as a side taken from the project, and the usage message
// prints it. The help text below spells out 8000 on its own, so a change here has to be made there
// too.
constexpr int kMaximumSide = 8000;

// Takes exactly two whole numbers around one lower-case x: 720x576 gives 720 by 576, while 720X576
// splits into one part and 720x576x2 into three, and both give nullopt.
std::optional<QSize> parseSize(const QString& text)
{
    const QStringList sides = text.split(QLatin1Char('x'));
    if (sides.size() != 2)
        return std::nullopt;
    bool widthOk = false;
    bool heightOk = false;
    // toInt gives 0 for text it cannot read, an empty side as in x576, or a number too large for
    // int. The flags catch these, and the range check refuses a typed 0, negative numbers and
    // sides above the limit.
    const int width = sides[0].toInt(&widthOk);
    const int height = sides[1].toInt(&heightOk);
    if (!widthOk || !heightOk || width < 1 || height < 1 || width > kMaximumSide || height > kMaximumSide)
        return std::nullopt;
    return QSize(width, height);
}

bool writePng(const QImage& image, const QString& path)
{
    // Written aside and renamed, so a failed run leaves an older picture as it was.
    QSaveFile file(path);
    // The chain stops at the first failure. Only commit() puts the picture under its final name;
    // without it QSaveFile throws its temporary file away.
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

int runFrame(const QMCliInvocation& invocation, QMCliContext& context)
{
    const QCommandLineParser& parser = invocation.parser;
    // There is no default frame, so --frame has to be given even for frame 0. Asking for o also
    // finds --output, because both names belong to one option.
    if (invocation.positional.size() != 1 || !parser.isSet(QStringLiteral("frame"))
        || !parser.isSet(QStringLiteral("o")))
        return qmCliUsageError(
            context, kName, QStringLiteral("PROJECT, --frame N and -o OUT.png are needed"));

    bool frameOk = false;
    const int frame = parser.value(QStringLiteral("frame")).toInt(&frameOk);
    if (!frameOk || frame < 0)
        return qmCliUsageError(context, kName, QStringLiteral("--frame takes a frame number from 0"));
    // Stays empty without --size; the project's export size can fill it only once the document is
    // open.
    std::optional<QSize> size;
    if (parser.isSet(QStringLiteral("size"))) {
        size = parseSize(parser.value(QStringLiteral("size")));
        if (!size)
            return qmCliUsageError(context, kName,
                QStringLiteral("--size wants WIDTHxHEIGHT, each 1 to %1, as in 720x576").arg(kMaximumSide));
    }
    QMExportSettings::Camera camera = QMExportSettings::Camera::Default;
    // A missing --camera is read as the word default, so the comparisons below need no case of
    // their own for it. Other words, and an empty one, are usage errors.
    const QString cameraName = parser.isSet(QStringLiteral("camera")) ? parser.value(QStringLiteral("camera"))
                                                                      : QStringLiteral("default");
    if (cameraName == QLatin1String("main"))
        camera = QMExportSettings::Camera::Main;
    else if (cameraName != QLatin1String("default"))
        return qmCliUsageError(context, kName, QStringLiteral("--camera wants default or main"));

    if (!qmCliSetUpDrawing(context)) {
        context.printError(QStringLiteral("quillmere-cli frame: no OpenGL context could be made"));
        return QMCliExitFailure;
    }
    // The view outlives the document, whose timeline animates it.
    QMOpenGLView mainView(qmOpenGLGlobals(), nullptr, &context.session.applicationCenter());
    std::unique_ptr<QMSessionDocument> document = qmCliOpenProject(invocation.positional[0],
        qmCliFramesPerSecond(), context, &mainView, parser.isSet(QStringLiteral("keep-going")));
    if (!document)
        return QMCliExitFailure;

    if (!size) {
        // The project keeps its export size with fractions, so toSize rounds it to whole pixels.
        // Each side is then clamped by itself: 0 x 9000 becomes 1 x 8000, and 16000 x 4000 becomes
        // 8000 x 4000, which is a different shape.
        const QSize exportSize = document->document().movieExportSize().toSize();
        size = QSize(std::clamp(exportSize.width(), 1, kMaximumSide),
            std::clamp(exportSize.height(), 1, kMaximumSide));
    }
    // Drawn as an export draws it: the producer's view without editing aids, whose camera
    // starts from the default or the main view's.
    QMFrameProducer producer(document->timeLineController(), mainView.globals(), mainView.glServices());
    // Read only now, after the project was opened with this view, because --camera main means the
    // camera stored in the project.
    if (camera == QMExportSettings::Camera::Main)
        producer.setStartCamera(mainView.camera());
    // The sides become float before the division, as whole numbers would lose the fraction: 720 /
    // 576 would give 1 instead of 1.25. The ratio comes from the final size, so it has to wait
    // until --size or the project has settled that.
    mainView.setExportMovieAspectRatio(float(size->width()) / float(size->height()));
    QImage image;
    // The producer needs its size before it can draw, and a size it refuses skips the drawing.
    // Both failures share one message, which therefore names the frame and the size.
    if (!producer.setSize(*size) || !producer.produceImage(frame, image)) {
        context.printError(QStringLiteral("quillmere-cli frame: frame %1 could not be drawn at %2 x %3")
                               .arg(frame)
                               .arg(size->width())
                               .arg(size->height()));
        return QMCliExitFailure;
    }
    const QString output = parser.value(QStringLiteral("o"));
    if (!writePng(image, output)) {
        context.printError(QStringLiteral("quillmere-cli: cannot write %1").arg(output));
        return QMCliExitFailure;
    }
    return QMCliExitSuccess;
}

} // namespace

// The option names declared here have to match the strings runFrame looks up: QCommandLineParser
// reports a name it was never given as not set, so a misspelt one would look like a missing
// option.
QMCliSubcommand qmCliFrameSubcommand()
{
    return { kName,
        QStringLiteral(
            "frame PROJECT --frame N -o OUT.png [--size WxH] [--camera default|main] [--keep-going]"),
        QStringLiteral("draw one frame off screen into a PNG picture"),
        QStringLiteral(
            "Loads PROJECT, brings the scene to frame N and draws it off screen as a movie export\n"
            "would, without the editing aids, into a PNG picture of WxH pixels (default: the\n"
            "project's export size; each side 1 to 8000). --camera main starts from the camera\n"
            "stored in the project instead of the default camera; a camera track moves on from\n"
            "there either way. A track any of whose pictures could not be loaded (a missing or\n"
            "unreadable file) fails the run unless --keep-going.\n"),
        { QCommandLineOption(QStringLiteral("frame"), QStringLiteral("the frame"), QStringLiteral("N")),
            QCommandLineOption({ QStringLiteral("o"), QStringLiteral("output") },
                QStringLiteral("the picture"), QStringLiteral("OUT.png")),
            QCommandLineOption(
                QStringLiteral("size"), QStringLiteral("the picture size"), QStringLiteral("WxH")),
            QCommandLineOption(QStringLiteral("camera"), QStringLiteral("the starting camera"),
                QStringLiteral("default|main")),
            qmCliKeepGoingOption() },
        runFrame, true };
}
