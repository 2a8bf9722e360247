// quillmere-cli frame: one frame of a project drawn off-screen as a movie export draws it, saved
// as a PNG picture.
#include "document/QMCommandLine.h"
#include "document/QMExportSettings.h"
#include "rendering/QMOpenGLView.h"
#include "timeline/QMTimeLineController.h"

#include <QImage>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kName = QStringLiteral("frame");
// Bounds a side given with --size as well as the project's own export size. The help text below
// writes the same 8000 out by hand, so the two have to change together.
constexpr int kMaximumSide = 8000;

// Gives a size only for exactly two whole numbers around one lowercase x, each from 1 to
// kMaximumSide. "720x576" yields 720 by 576. "720" is one part and "1x2x3" three, so both are
// refused, and "720x" fails because toInt does not accept the empty second part.
std::optional<QSize> parseSize(const QString& text)
{
    const QStringList sides = text.split(QLatin1Char('x'));
    if (sides.size() != 2)
        return std::nullopt;
    bool widthOk = false;
    bool heightOk = false;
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
    // The order matters: commit, which puts the new picture in place, is reached only once the
    // whole image has been encoded. If opening or encoding fails, the QSaveFile is destroyed
    // without a commit and drops what it had written.
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

// One frame as an export draws it: a view of its own without editing aids, whose camera starts
// from its default or the main view's; the timeline animates the main view, which hands its
// camera, lights and objects over.
bool drawFrame(QMTimeLineController& timeline, QMOpenGLView& mainView, int frame, const QSize& size,
    QMExportSettings::Camera camera, QImage& out)
{
    out = QImage();
    if (size.isEmpty())
        return false;
    // The view draws whole groups of 8 columns: draw wider and keep the middle, so the picture
    // has the asked size without being stretched.
    const int drawnWidth = (size.width() + 7) / 8 * 8;

    QMOpenGLView frameView(mainView.globals(), mainView.glServices());
    frameView.setDrawCoordSystem(false);
    frameView.setDrawAspectRatioIndicators(false);
    if (camera == QMExportSettings::Camera::Main)
        frameView.setCamera(mainView.camera());

    mainView.setExportMovieAspectRatio(float(size.width()) / float(size.height()));
    mainView.setDrawDisabled(true);
    const QMCameraType savedCamera = mainView.camera();
    // A camera track animates from the frame view's camera, as in an export.
    mainView.setCamera(frameView.camera());
    timeline.setPlayhead(frame);
    frameView.setCamera(mainView.camera());
    for (int light = 1; light <= 4; ++light)
        frameView.setLight(mainView.lightAtIndex(light), light);
    frameView.setOpenGLObjectsArrays(mainView.openGLObjectsArrays());

    QImage drawn;
    const bool ok = qmRenderFrameToImage(frameView, drawnWidth, size.height(), drawn);
    mainView.setCamera(savedCamera);
    mainView.setDrawDisabled(false);
    if (!ok)
        return false;
    out = drawn.copy((drawnWidth - size.width()) / 2, 0, size.width(), size.height());
    return !out.isNull();
}

int runFrame(const QStringList& arguments, QMCliContext& context)
{
    const QMCliArguments parsed = qmCliParseArguments(arguments,
        { QStringLiteral("--frame"), QStringLiteral("-o"), QStringLiteral("--size"),
            QStringLiteral("--camera") });
    if (!parsed.error.isEmpty())
        return qmCliUsageError(context, kName, parsed.error);
    if (parsed.positional.size() != 1 || !parsed.options.contains(QStringLiteral("--frame"))
        || !parsed.options.contains(QStringLiteral("-o")))
        return qmCliUsageError(
            context, kName, QStringLiteral("PROJECT, --frame N and -o OUT.png are needed"));

    bool frameOk = false;
    const int frame = parsed.options.value(QStringLiteral("--frame")).toInt(&frameOk);
    if (!frameOk || frame < 0)
        return qmCliUsageError(context, kName, QStringLiteral("--frame takes a frame number from 0"));
    std::optional<QSize> size;
    if (parsed.options.contains(QStringLiteral("--size"))) {
        size = parseSize(parsed.options.value(QStringLiteral("--size")));
        if (!size)
            return qmCliUsageError(context, kName,
                QStringLiteral("--size wants WIDTHxHEIGHT, each 1 to %1, as in 720x576").arg(kMaximumSide));
    }
    QMExportSettings::Camera camera = QMExportSettings::Camera::Default;
    const QString cameraName = parsed.options.value(QStringLiteral("--camera"), QStringLiteral("default"));
    if (cameraName == QLatin1String("main"))
        camera = QMExportSettings::Camera::Main;
    else if (cameraName != QLatin1String("default"))
        return qmCliUsageError(context, kName, QStringLiteral("--camera wants default or main"));

    if (!context.session.setUpGraphics()) {
        context.printError(QStringLiteral("quillmere-cli frame: no OpenGL context could be made"));
        return QMCliExitFailure;
    }
    // The view outlives the document, whose timeline animates it.
    QMOpenGLView mainView;
    std::unique_ptr<QMSessionDocument> document
        = qmCliOpenProject(parsed.positional[0], qmCliFramesPerSecond(), context, &mainView);
    if (!document)
        return QMCliExitFailure;

    if (!size) {
        const QSize exportSize = document->document().movieExportSize().toSize();
        size = QSize(std::clamp(exportSize.width(), 1, kMaximumSide),
            std::clamp(exportSize.height(), 1, kMaximumSide));
    }
    QImage image;
    if (!drawFrame(document->timeLineController(), mainView, frame, *size, camera, image)) {
        context.printError(QStringLiteral("quillmere-cli frame: frame %1 could not be drawn at %2 x %3")
                               .arg(frame)
                               .arg(size->width())
                               .arg(size->height()));
        return QMCliExitFailure;
    }
    const QString output = parsed.options.value(QStringLiteral("-o"));
    if (!writePng(image, output)) {
        context.printError(QStringLiteral("quillmere-cli: cannot write %1").arg(output));
        return QMCliExitFailure;
    }
    return QMCliExitSuccess;
}

} // namespace

QMCliSubcommand qmCliFrameSubcommand()
{
    return { kName, QStringLiteral("frame PROJECT --frame N -o OUT.png [--size WxH] [--camera default|main]"),
        QStringLiteral("draw one frame off screen into a PNG picture"),
        QStringLiteral(
            "Loads PROJECT, brings the scene to frame N and draws it off screen as a movie export\n"
            "would, without the editing aids, into a PNG picture of WxH pixels (default: the\n"
            "project's export size; each side 1 to 8000). --camera main starts from the camera\n"
            "stored in the project instead of the default camera; a camera track moves on from\n"
            "there either way.\n"),
        runFrame };
}
