#include "document/QMCommandLine.h"

#include "document/QMBuiltInBehaviors.h"
#include "document/QMDemoProject.h"
#include "document/QMSceneState.h"
#include "foundation/Settings.h"
#include "media/QMIPhotoController.h"
#include "rendering/GLServices.h"
#include "rendering/QMBorder.h"
#include "rendering/QMMovieTexture.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMTextureOptions.h"
#include "rendering/QMTexturePool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kProgram = QStringLiteral("quillmere-cli");

// The setting that holds the maker's web address for the version alerts.
const QString kWebSiteAddressKey = QStringLiteral("WebSiteAddress");

int settingsFramesPerSecond()
{
    return qmCliFramesPerSecond();
}

const QString kPhotoLibraryOption = QStringLiteral("--photo-library");

// Takes "--photo-library DIR" out of a subcommand's arguments, wherever it stands. False when
// the folder is missing.
bool takePhotoLibraryOption(QStringList& arguments, QString& folder)
{
    for (qsizetype i = arguments.indexOf(kPhotoLibraryOption); i >= 0;
         i = arguments.indexOf(kPhotoLibraryOption)) {
        if (i + 1 >= arguments.size())
            return false;
        folder = arguments.at(i + 1);
        arguments.remove(i, 2);
    }
    return true;
}

// Albums come from this folder for the run. The library is read when the shared reader is made,
// or again when it already read another one.
void usePhotoLibrary(const QString& folder)
{
    QMIPhotoController::setLibraryFolderForThisRun(folder);
    QMIPhotoController& library = QMIPhotoController::sharedIPhotoController();
    library.getIPhotoRootDirectory();
    library.updateIPhotoData();
}

using ParsedArguments = QMCliArguments;

ParsedArguments parseArguments(const QStringList& arguments, const QStringList& valued)
{
    return qmCliParseArguments(arguments, valued);
}

const QMCliSubcommand* findSubcommand(const QString& name)
{
    for (const QMCliSubcommand& subcommand : qmCliSubcommands())
        if (subcommand.name == name)
            return &subcommand;
    return nullptr;
}

int usageError(const QMCliContext& context, const QString& name, const QString& problem)
{
    return qmCliUsageError(context, name, problem);
}

std::optional<int> parseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Contexts cannot outlive the application object, and everything drawn lives in this share
// group: the borders' textures go first, then the group, which takes the rest with it.
void releaseGraphics()
{
    QMOpenGLGlobals& globals = qmOpenGLGlobals();
    if (!globals.glServices)
        return;
    if (globals.glServices->ensureCurrent())
        QMBorder::deallocAllBorders(globals);
    globals.glServices.reset();
}

} // namespace

int qmCliFramesPerSecond()
{
    return Settings::standardSettings().integerForKey(QStringLiteral("FramesPerSecond")) == 30 ? 30 : 25;
}

bool qmCliSetUpGraphics()
{
    // One attempt per process: a machine without OpenGL does not get one again.
    static bool attempted = false;
    QMOpenGLGlobals& globals = qmOpenGLGlobals();
    if (!attempted) {
        attempted = true;
        if (!globals.glServices) {
            globals.glServices = GLServices::createForStartup(false);
            if (globals.glServices)
                qAddPostRoutine(releaseGraphics);
        }
        if (globals.glServices) {
            checkOpenGLFeatures();
            QMMovieTexture::installMovieOpener(globals);
        }
    }
    if (!globals.glServices || !globals.openGLFeatureTested)
        return false;
    // Applied on every call, so each run's textures follow the record whatever was set since.
    const QMOpenGLExtensions& features = globals.QM_OPENGL_EXTENSIONS;
    QMTextureOptions options;
    options.rectangleTextures = features.rectangleTextures != 0;
    options.textureUnits = features.textureUnits;
    QMTextureOptions::setCurrent(options);
    return true;
}

QMCliArguments qmCliParseArguments(const QStringList& arguments, const QStringList& valued)
{
    QMCliArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            parsed.positional << argument;
            continue;
        }
        if (!valued.contains(argument)) {
            parsed.error = QStringLiteral("unknown option %1").arg(argument);
            return parsed;
        }
        if (i + 1 >= arguments.size()) {
            parsed.error = QStringLiteral("%1 needs a value").arg(argument);
            return parsed;
        }
        parsed.options.insert(argument, arguments[++i]);
    }
    return parsed;
}

int qmCliUsageError(const QMCliContext& context, const QString& name, const QString& problem)
{
    const QMCliSubcommand* subcommand = findSubcommand(name);
    context.printError(QStringLiteral("%1 %2: %3").arg(kProgram, name, problem));
    if (subcommand)
        context.printError(QStringLiteral("usage: %1 %2").arg(kProgram, subcommand->usage));
    return QMCliExitUsage;
}

namespace {

// --- Subcommands ---

int runState(const QStringList& arguments, QMCliContext& context)
{
    const ParsedArguments parsed
        = parseArguments(arguments, { QStringLiteral("--frame"), QStringLiteral("--fps") });
    if (!parsed.error.isEmpty())
        return usageError(context, QStringLiteral("state"), parsed.error);
    if (parsed.positional.size() != 1)
        return usageError(context, QStringLiteral("state"), QStringLiteral("one PROJECT is needed"));

    int framesPerSecond = settingsFramesPerSecond();
    if (parsed.options.contains(QStringLiteral("--fps"))) {
        const auto fps = parseInteger(parsed.options.value(QStringLiteral("--fps")));
        if (!fps || (*fps != 25 && *fps != 30))
            return usageError(context, QStringLiteral("state"), QStringLiteral("--fps takes 25 or 30"));
        framesPerSecond = *fps;
    }
    std::optional<int> frame;
    if (parsed.options.contains(QStringLiteral("--frame"))) {
        frame = parseInteger(parsed.options.value(QStringLiteral("--frame")));
        if (!frame || *frame < 0)
            return usageError(
                context, QStringLiteral("state"), QStringLiteral("--frame takes a frame number from 0"));
    }

    std::unique_ptr<QMDocument> document = qmCliOpenProject(parsed.positional[0], framesPerSecond, context);
    if (!document)
        return QMCliExitFailure;
    if (frame)
        document->timeLineController().setPlayhead(*frame);
    const QByteArray json = qmSceneStateJson(*document, framesPerSecond);
    std::fwrite(json.constData(), 1, size_t(json.size()), context.out);
    std::fflush(context.out);
    return QMCliExitSuccess;
}

int runResave(const QStringList& arguments, QMCliContext& context)
{
    const ParsedArguments parsed = parseArguments(arguments, { QStringLiteral("-o") });
    if (!parsed.error.isEmpty())
        return usageError(context, QStringLiteral("resave"), parsed.error);
    if (parsed.positional.size() != 1 || !parsed.options.contains(QStringLiteral("-o")))
        return usageError(context, QStringLiteral("resave"), QStringLiteral("PROJECT and -o OUT are needed"));
    std::unique_ptr<QMDocument> document
        = qmCliOpenProject(parsed.positional[0], settingsFramesPerSecond(), context);
    if (!document)
        return QMCliExitFailure;
    return qmCliWriteProject(*document, parsed.options.value(QStringLiteral("-o")), context)
        ? QMCliExitSuccess
        : QMCliExitFailure;
}

QString itemKind(const QMAnimationGroup& item)
{
    switch (item.animationType()) {
    case QMAnimationGroup::typeContainer:
        return QStringLiteral("container");
    case QMAnimationGroup::typeBehavior:
        return QStringLiteral("animation");
    case QMAnimationGroup::typeIPhotoAlbum:
        return QStringLiteral("album \"%1\"").arg(item.iPhotoAlbumName());
    case QMAnimationGroup::typeFiles:
        return QStringLiteral("files (%1)").arg(item.mediaFilenames().size());
    case QMAnimationGroup::typeDemoPhotos:
        return QStringLiteral("demo photos (%1)").arg(item.numberOfDemoPhotos());
    case QMAnimationGroup::typeTransparentDummy:
        return QStringLiteral("transparent placeholder");
    case QMAnimationGroup::typeCamera:
        return QStringLiteral("camera");
    default:
        if (item.isLightItem())
            return QStringLiteral("light %1").arg(item.lightNumber());
        return QStringLiteral("type %1").arg(item.animationType());
    }
}

int runInfo(const QStringList& arguments, QMCliContext& context)
{
    const ParsedArguments parsed = parseArguments(arguments, {});
    if (!parsed.error.isEmpty())
        return usageError(context, QStringLiteral("info"), parsed.error);
    if (parsed.positional.size() != 1)
        return usageError(context, QStringLiteral("info"), QStringLiteral("one PROJECT is needed"));
    std::unique_ptr<QMDocument> document
        = qmCliOpenProject(parsed.positional[0], settingsFramesPerSecond(), context);
    if (!document)
        return QMCliExitFailure;

    const QMTimeLineController& timeline = document->timeLineController();
    const QMLeftTimeLineView& tracks = *timeline.leftTimeLineView();
    QString text;
    text += QStringLiteral("Project %1\n").arg(parsed.positional[0]);
    text += QStringLiteral("Photo size %1, playhead %2, marks %3 to %4, export size %5 x %6\n")
                .arg(timeline.textureSize())
                .arg(timeline.playhead())
                .arg(timeline.markIn())
                .arg(timeline.markOut())
                .arg(document->movieExportSize().width())
                .arg(document->movieExportSize().height());
    text += QStringLiteral("%1 tracks\n").arg(tracks.numTracks());
    for (int t = 0; t < tracks.numTracks(); ++t) {
        text += QStringLiteral("Track %1 \"%2\"%3, %4 layers, %5 objects\n")
                    .arg(t)
                    .arg(tracks.titleForTrack(t, 0),
                        tracks.trackIsVisible(t) ? QString() : QStringLiteral(" (hidden)"))
                    .arg(tracks.numLayersOfTrack(t))
                    .arg(tracks.openGLObjectsOfTrack(t).size());
        for (int layer = 1; layer < tracks.numLayersOfTrack(t); ++layer) {
            const bool active = (layer < 32) && ((tracks.layerActiveForTrack(t) >> layer) & 1u);
            text += QStringLiteral("  layer %1 \"%2\": %3%4\n")
                        .arg(layer)
                        .arg(tracks.titleForTrack(t, layer),
                            tracks.isShapeLayer(layer, t) ? QStringLiteral("container layer")
                                                          : QStringLiteral("animation layer"),
                            active ? QString() : QStringLiteral(" (inactive)"));
        }
    }
    text += QStringLiteral("%1 items\n").arg(timeline.items().size());
    for (const auto& item : timeline.items()) {
        const QRectF frame = item->frame();
        const int first = static_cast<int>(frame.x());
        const int length = static_cast<int>(frame.width());
        text += QStringLiteral("  track %1 layer %2: %3, frames %4 to %5")
                    .arg(item->track())
                    .arg(item->layer())
                    .arg(itemKind(*item))
                    .arg(first)
                    .arg(first + length - 1);
        if (const QMBehavior* behavior = item->behavior())
            text += QStringLiteral(", \"%1\" (%2)").arg(behavior->title(), behavior->className());
        if (item->isLocked())
            text += QStringLiteral(", locked");
        text += QLatin1Char('\n');
    }
    context.print(text);
    return QMCliExitSuccess;
}

int runDemo(const QStringList& arguments, QMCliContext& context)
{
    const ParsedArguments parsed = parseArguments(arguments, { QStringLiteral("-o") });
    if (!parsed.error.isEmpty())
        return usageError(context, QStringLiteral("demo"), parsed.error);
    if (!parsed.positional.isEmpty() || !parsed.options.contains(QStringLiteral("-o")))
        return usageError(context, QStringLiteral("demo"), QStringLiteral("-o OUT.quillmere is needed"));
    std::unique_ptr<QMDocument> document = qmCliNewDocument(settingsFramesPerSecond(), context);
    if (!QMDemoProject::build(*document)) {
        context.printError(
            QStringLiteral("%1 demo: the demo project could not be built (are the demo photos there?)")
                .arg(kProgram));
        return QMCliExitFailure;
    }
    return qmCliWriteProject(*document, parsed.options.value(QStringLiteral("-o")), context)
        ? QMCliExitSuccess
        : QMCliExitFailure;
}

std::vector<QMCliSubcommand>& subcommandTable()
{
    static std::vector<QMCliSubcommand> table = {
        { QStringLiteral("state"), QStringLiteral("state PROJECT [--frame N] [--fps 25|30]"),
            QStringLiteral("print the computed scene at a frame as JSON"),
            QStringLiteral(
                "Loads PROJECT as the desktop program does, computes the scene at frame N (default: the\n"
                "stored playhead) and prints the camera, the lights and every track's objects and\n"
                "container groups as one JSON document. --fps sets the frame rate (default: the\n"
                "preference FramesPerSecond).\n"),
            runState },
        { QStringLiteral("resave"), QStringLiteral("resave PROJECT -o OUT"),
            QStringLiteral("open a project and save it again"),
            QStringLiteral("Opens PROJECT and writes it to OUT in the current file format.\n"), runResave },
        { QStringLiteral("info"), QStringLiteral("info PROJECT"),
            QStringLiteral("summarise a project's tracks and items"),
            QStringLiteral(
                "Prints the tracks with their layers and every item with its kind, frames and behavior.\n"),
            runInfo },
        { QStringLiteral("demo"), QStringLiteral("demo -o OUT.quillmere"),
            QStringLiteral("write the built-in demo project"),
            QStringLiteral(
                "Writes a demo project of six seconds on the demo photos: two containers with seize\n"
                "curves, arrangements, motions and rotations, a camera track and a light track.\n"),
            runDemo },
    };
    return table;
}

QString overview()
{
    QString text = QStringLiteral("usage: %1 COMMAND [ARGUMENTS]\n\nCommands:\n").arg(kProgram);
    for (const QMCliSubcommand& subcommand : qmCliSubcommands())
        text += QStringLiteral("  %1  %2\n").arg(subcommand.name.leftJustified(8), subcommand.summary);
    text += QStringLiteral(
        "\nEvery command also takes:\n"
        "  --photo-library DIR  the photo library (the folder holding AlbumData.xml) whose\n"
        "                       albums the projects' album tracks show\n");
    text += QStringLiteral("\n'%1 COMMAND --help' describes a command.\n").arg(kProgram);
    return text;
}

} // namespace

void QMCliContext::print(const QString& text) const
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

void QMCliContext::printError(const QString& text) const
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(err, "%s\n", bytes.constData());
    std::fflush(err);
}

void qmCliAddSubcommand(const QMCliSubcommand& subcommand)
{
    std::vector<QMCliSubcommand>& table = subcommandTable();
    for (QMCliSubcommand& existing : table) {
        if (existing.name == subcommand.name) {
            existing = subcommand;
            return;
        }
    }
    table.push_back(subcommand);
}

const std::vector<QMCliSubcommand>& qmCliSubcommands()
{
    return subcommandTable();
}

std::unique_ptr<QMDocument> qmCliNewDocument(int framesPerSecond, QMCliContext& context, QMOpenGLView* view)
{
    qmRegisterBuiltInBehaviors();
    QMTexturePool::setProgressPanel(&context.progress);
    QMDocumentServices services;
    services.timeline.alertPresenter = &context.alerts;
    services.timeline.texturePoolProvider = &context.pools;
    services.timeline.framesPerSecond = [framesPerSecond] { return framesPerSecond; };
    services.timeline.openGLView = view;
    services.makerWebAddress = Settings::standardSettings().stringForKey(kWebSiteAddressKey);
    auto document = std::make_unique<QMDocument>(services);
    if (view) {
        // Set before the window is loaded, which applies the file's values.
        document->timeLineController().setPerspectiveAngleHandler(
            [view](float angle) { view->getPerspectiveAngleFrom(angle); });
        document->setAspectRatioHandler([view](float ratio) { view->setExportMovieAspectRatio(ratio); });
    }
    document->windowControllerDidLoadNib();
    return document;
}

std::unique_ptr<QMDocument> qmCliOpenProject(
    const QString& path, int framesPerSecond, QMCliContext& context, QMOpenGLView* view)
{
    std::unique_ptr<QMDocument> document = qmCliNewDocument(framesPerSecond, context, view);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        context.printError(QStringLiteral("%1: cannot read %2: %3").arg(kProgram, path, file.errorString()));
        return nullptr;
    }
    if (!document->loadDataRepresentation(file.readAll(), QMDocument::documentTypeName)) {
        context.printError(QStringLiteral("%1: %2 could not be opened").arg(kProgram, path));
        return nullptr;
    }
    return document;
}

bool qmCliWriteProject(QMDocument& document, const QString& path, const QMCliContext& context)
{
    QString error;
    if (document.writeToFile(path, QMDocument::documentTypeName, &error))
        return true;
    context.printError(QStringLiteral("%1: cannot write %2: %3").arg(kProgram, path, error));
    return false;
}

int qmCliMain(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    static const bool drawingSubcommandsAdded = [] {
        qmCliAddSubcommand(qmCliFrameSubcommand());
        qmCliAddSubcommand(qmCliRenderSubcommand());
        return true;
    }();
    (void)drawingSubcommandsAdded;
    QMCliContext context(out, err);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (arguments.isEmpty()) {
        context.printError(overview().trimmed());
        return QMCliExitUsage;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        context.print(overview());
        return QMCliExitSuccess;
    }
    const QMCliSubcommand* subcommand = findSubcommand(name);
    if (!subcommand) {
        context.printError(QStringLiteral("%1: unknown command '%2'").arg(kProgram, name));
        context.printError(overview().trimmed());
        return QMCliExitUsage;
    }
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        context.print(
            QStringLiteral("usage: %1 %2\n\n%3").arg(kProgram, subcommand->usage, subcommand->help));
        return QMCliExitSuccess;
    }
    QString photoLibrary;
    if (!takePhotoLibraryOption(arguments, photoLibrary))
        return usageError(context, name, QStringLiteral("--photo-library takes a folder"));
    if (!photoLibrary.isEmpty()) {
        if (!QFileInfo(photoLibrary).isDir())
            return usageError(context, name,
                QStringLiteral("the photo library folder '%1' does not exist").arg(photoLibrary));
        if (!QFileInfo(QDir(photoLibrary).filePath(QStringLiteral("AlbumData.xml"))).isFile())
            context.printError(QStringLiteral("%1: the photo library folder '%2' holds no AlbumData.xml: "
                                              "no albums can be shown")
                                   .arg(kProgram, photoLibrary));
        usePhotoLibrary(photoLibrary);
    }
    // Textures take their sizes from the capability check; without OpenGL only the drawing
    // subcommands fail, and they say so.
    qmCliSetUpGraphics();
    const int status = subcommand->run(arguments, context);
    // The panel belongs to this run's context.
    QMTexturePool::setProgressPanel(nullptr);
    return status;
}
