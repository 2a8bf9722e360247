/*
 * Runs the command-line program: qmCliMain() finds the command's name among the arguments, parses
 * them with the global options and that command's own, answers help and version requests, prepares
 * the session and calls the command's run function, whose result is the exit code. Commands live
 * in one table for the whole process, which starts with four and which qmCliAddSubcommand()
 * extends or changes. The commands open and write projects through qmCliOpenProject() and
 * qmCliWriteProject(), which print their own error messages. Several runs can follow one another
 * in a process, so settings changed for one run are restored or set anew.
 */
#include "document/QMCommandLine.h"

#include "document/QMDemoProject.h"
#include "document/QMSceneStateJson.h"
#include "media/QMMediaLog.h"
#include "rendering/QMTextureOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

const QString kProgram = QStringLiteral("quillmere-cli");

int settingsFramesPerSecond()
{
    return qmCliFramesPerSecond();
}

// The pointer leads into the command table, so it must not be kept across qmCliAddSubcommand(),
// which can move the entries.
const QMCliSubcommand* findSubcommand(const QString& name)
{
    for (const QMCliSubcommand& subcommand : qmCliSubcommands())
        if (subcommand.name == name)
            return &subcommand;
    return nullptr;
}

std::optional<int> parseInteger(const QString& text)
{
    // The flag tells a real 0 from text that is no number: "0" gives 0, while "", "25x" and a
    // number too large for int give nothing.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// --- Global options, taken before or after the subcommand's name ---

const QCommandLineOption& helpOption()
{
    // One shared object, so the option added to the parser and the one asked about later have the
    // same names.
    static const QCommandLineOption option(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("describe the program or a command"));
    return option;
}

const QCommandLineOption& versionOption()
{
    static const QCommandLineOption option(QStringLiteral("version"), QStringLiteral("print the version"));
    return option;
}

const QCommandLineOption& photoLibraryOption()
{
    static const QCommandLineOption option(QStringLiteral("photo-library"),
        QStringLiteral("the photo library whose albums the album tracks show"), QStringLiteral("DIR"));
    return option;
}

const QCommandLineOption& quietOption()
{
    static const QCommandLineOption option(
        { QStringLiteral("q"), QStringLiteral("quiet") }, QStringLiteral("no progress on standard error"));
    return option;
}

const QCommandLineOption& verboseOption()
{
    static const QCommandLineOption option({ QStringLiteral("v"), QStringLiteral("verbose") },
        QStringLiteral("also the movie library's own log lines"));
    return option;
}

QList<QCommandLineOption> globalOptions()
{
    // subcommandIndex() learns from this list which options take a value, so a global option with
    // a value must stand here to be allowed before the command's name.
    return { helpOption(), versionOption(), photoLibraryOption(), quietOption(), verboseOption() };
}

// Where the subcommand's name stands: the first argument after the program that is neither an
// option nor the value of a global option that takes one; -1 when there is none. A subcommand's
// own options with values cannot come before its name.
qsizetype subcommandIndex(const QStringList& arguments)
{
    // Collects the options with a value as they are typed, a single letter with one dash and a
    // longer name with two. With the present options that is just "--photo-library".
    QStringList valued;
    for (const QCommandLineOption& option : globalOptions())
        if (!option.valueName().isEmpty())
            for (const QString& name : option.names())
                valued << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    // For "--photo-library DIR info P" the option at 1 also skips the value at 2, and "info" is
    // found at 3. The form "--photo-library=DIR" is not in the list and passes as a single
    // argument.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--" the next argument is the name whatever it looks like; a closing "--" leaves
        // no name.
        if (argument == QLatin1String("--"))
            return i + 1 < arguments.size() ? i + 1 : -1;
        // A lone "-" is an ordinary argument, as it is for QCommandLineParser.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            return i;
        if (valued.contains(argument))
            ++i;
    }
    return -1;
}

} // namespace

namespace {

// Whether a project file may hold composition items. A file that names none loads the same with
// or without graphics; character references and the UTF-16 texts of binary lists count as naming
// them, since the name cannot be told there without reading the whole list.
bool mayNameCompositions(const QByteArray& bytes)
{
    static const QByteArray name = QByteArrayLiteral("QMBehaviorComposition");
    // "&#" starts a numeric character reference in XML, which could spell any part of the name.
    if (bytes.contains(name) || bytes.contains("&#"))
        return true;
    // "bplist" opens a binary property list. Any other file has had its plain text searched above.
    if (!bytes.startsWith("bplist"))
        return false;
    // Binary lists hold such texts as big-endian UTF-16, where an ASCII letter is a zero byte
    // followed by the letter: "QM" becomes 00 51 00 4D.
    QByteArray utf16;
    for (char c : name)
        utf16.append('\0').append(c);
    return bytes.contains(utf16);
}

// What a run leaves behind for the next one in the same process (the tests run many): textures
// with pictures or without, as before.
class ScopedTexturePictures {
public:
    // The initialiser reads the current value before the body replaces it; the destructor puts
    // that value back.
    explicit ScopedTexturePictures(bool pictures)
        : m_saved(QMTextureOptions::current().pictures)
    {
        set(pictures);
    }
    ~ScopedTexturePictures() { set(m_saved); }
    ScopedTexturePictures(const ScopedTexturePictures&) = delete;
    ScopedTexturePictures& operator=(const ScopedTexturePictures&) = delete;

private:
    static void set(bool pictures)
    {
        // Starts from the options as they are now, so other fields changed during the run survive
        // when the destructor restores this one.
        QMTextureOptions options = QMTextureOptions::current();
        options.pictures = pictures;
        QMTextureOptions::setCurrent(options);
    }
    bool m_saved;
};

} // namespace

int qmCliFramesPerSecond()
{
    return QMSession::framesPerSecondPreference();
}

int qmCliUsageError(const QMCliContext& context, const QString& name, const QString& problem)
{
    // An empty or unknown name gives the short form, which points to the general help. For a known
    // command the message carries its name and usage, such as "quillmere-cli state: one PROJECT is
    // needed". Returning the exit code lets callers report and leave in one statement.
    const QMCliSubcommand* subcommand = name.isEmpty() ? nullptr : findSubcommand(name);
    context.printError(QStringLiteral("%1: %2").arg(
        subcommand ? QStringLiteral("%1 %2").arg(kProgram, name) : kProgram, problem));
    if (subcommand) {
        context.printError(QStringLiteral("usage: %1 %2").arg(kProgram, subcommand->usage));
        context.printError(QStringLiteral("Try '%1 help %2'.").arg(kProgram, name));
    } else {
        context.printError(QStringLiteral("Try '%1 --help'.").arg(kProgram));
    }
    return QMCliExitUsage;
}

QCommandLineOption qmCliKeepGoingOption()
{
    return QCommandLineOption(
        QStringLiteral("keep-going"), QStringLiteral("draw even when a track's media could not be loaded"));
}

namespace {

// --- Subcommands ---

int runState(const QMCliInvocation& invocation, QMCliContext& context)
{
    const QCommandLineParser& parser = invocation.parser;
    if (invocation.positional.size() != 1)
        return qmCliUsageError(context, QStringLiteral("state"), QStringLiteral("one PROJECT is needed"));

    int framesPerSecond = settingsFramesPerSecond();
    // The options are checked before the project is opened, so a wrong value is reported without
    // the wait for loading.
    if (parser.isSet(QStringLiteral("fps"))) {
        const auto fps = parseInteger(parser.value(QStringLiteral("fps")));
        if (!fps || (*fps != 25 && *fps != 30))
            return qmCliUsageError(context, QStringLiteral("state"), QStringLiteral("--fps takes 25 or 30"));
        framesPerSecond = *fps;
    }
    // Empty means that --frame was not given, which differs from frame 0: the playhead then stays
    // where the project has it.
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
    if (frame)
        document->timeLineController().setPlayhead(*frame);
    const QByteArray json = qmSceneStateJson(document->document(), framesPerSecond);
    // The JSON is already in bytes, so it is written directly; print() takes a QString and would
    // have to convert it.
    std::fwrite(json.constData(), 1, size_t(json.size()), context.out);
    std::fflush(context.out);
    return QMCliExitSuccess;
}

int runResave(const QMCliInvocation& invocation, QMCliContext& context)
{
    // "o" and "output" are two names of one option, so asking for "o" also finds --output.
    if (invocation.positional.size() != 1 || !invocation.parser.isSet(QStringLiteral("o")))
        return qmCliUsageError(
            context, QStringLiteral("resave"), QStringLiteral("PROJECT and -o OUT are needed"));
    std::unique_ptr<QMSessionDocument> document
        = qmCliOpenProject(invocation.positional[0], settingsFramesPerSecond(), context);
    if (!document)
        return QMCliExitFailure;
    return qmCliWriteProject(document->document(), invocation.parser.value(QStringLiteral("o")), context)
        ? QMCliExitSuccess
        : QMCliExitFailure;
}

QString itemKind(const QMAnimationGroup& item)
{
    switch (item.animationType()) {
    case QMItemTypeContainer:
        return QStringLiteral("container");
    case QMItemTypeBehavior:
        return QStringLiteral("animation");
    case QMItemTypeIPhotoAlbum:
        return QStringLiteral("album \"%1\"").arg(item.iPhotoAlbumName());
    case QMItemTypeFiles:
        return QStringLiteral("files (%1)").arg(item.mediaFilenames().size());
    case QMItemTypeDemoPhotos:
        return QStringLiteral("demo photos (%1)").arg(item.numberOfDemoPhotos());
    case QMItemTypeTransparentDummy:
        return QStringLiteral("transparent placeholder");
    case QMItemTypeCamera:
        return QStringLiteral("camera");
    default:
        // Lights are told by isLightItem() and not by a single type value, so they are looked for
        // after the named types. What remains is shown by its number.
        if (item.isLightItem())
            return QStringLiteral("light %1").arg(item.lightNumber());
        return QStringLiteral("type %1").arg(item.animationType());
    }
}

int runInfo(const QMCliInvocation& invocation, QMCliContext& context)
{
    if (invocation.positional.size() != 1)
        return qmCliUsageError(context, QStringLiteral("info"), QStringLiteral("one PROJECT is needed"));
    std::unique_ptr<QMSessionDocument> session
        = qmCliOpenProject(invocation.positional[0], settingsFramesPerSecond(), context);
    if (!session)
        return QMCliExitFailure;
    const QMDocument* document = &session->document();

    const QMTimeLineController& timeline = document->timeLineController();
    const QMLeftTimeLineView& tracks = *timeline.leftTimeLineView();
    QString text;
    text += QStringLiteral("Project %1\n").arg(invocation.positional[0]);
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
        // Starts at 1 because layer 0 gave the track its title in the line above.
        for (int layer = 1; layer < tracks.numLayersOfTrack(t); ++layer) {
            // Bit n of the mask stands for layer n: with a mask of 6, layers 1 and 2 are active.
            // The limit is tested first, so the shift is not made for layers from QMMaxLayers up,
            // which are shown as inactive.
            const bool active = (layer < QMMaxLayers) && ((tracks.layerActiveForTrack(t) >> layer) & 1u);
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
        // An item's rectangle holds its first frame in x and its length in width. With x 10 and
        // width 25 the line reads "frames 10 to 34", the last frame being included.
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

int runDemo(const QMCliInvocation& invocation, QMCliContext& context)
{
    // The command reads no project, so any positional argument is refused.
    if (!invocation.positional.isEmpty() || !invocation.parser.isSet(QStringLiteral("o")))
        return qmCliUsageError(context, QStringLiteral("demo"), QStringLiteral("-o OUT.quillmere is needed"));
    QMSessionDocument::Options options;
    options.framesPerSecond = settingsFramesPerSecond();
    std::unique_ptr<QMSessionDocument> document = context.session.newDocument(options);
    // Nothing is written unless the whole demo was built, so a failure leaves a file already at
    // OUT as it was.
    if (!QMDemoProject::build(document->document())) {
        context.printError(
            QStringLiteral("%1 demo: the demo project could not be built (are the demo photos there?)")
                .arg(kProgram));
        return QMCliExitFailure;
    }
    return qmCliWriteProject(document->document(), invocation.parser.value(QStringLiteral("o")), context)
        ? QMCliExitSuccess
        : QMCliExitFailure;
}

QCommandLineOption outputOption(const QString& valueName)
{
    // Shared by resave and demo, which differ only in the placeholder shown for the value.
    return QCommandLineOption(
        { QStringLiteral("o"), QStringLiteral("output") }, QStringLiteral("the file written"), valueName);
}

std::vector<QMCliSubcommand>& subcommandTable()
{
    // Built at the first call, so commands can be added from code that runs before qmCliMain().
    // The table is handed out for changes here and read-only by qmCliSubcommands().
    static std::vector<QMCliSubcommand> table = {
        { QStringLiteral("state"), QStringLiteral("state PROJECT [--frame N] [--fps 25|30]"),
            QStringLiteral("print the computed scene at a frame as JSON"),
            QStringLiteral(
                "Loads PROJECT as the desktop program does, computes the scene at frame N (default: the\n"
                "stored playhead) and prints the camera, the lights and every track's objects and\n"
                "container groups as one JSON document. --fps sets the frame rate (default: the\n"
                "preference FramesPerSecond).\n"),
            { QCommandLineOption(QStringLiteral("frame"), QStringLiteral("the frame"), QStringLiteral("N")),
                QCommandLineOption(
                    QStringLiteral("fps"), QStringLiteral("the frame rate"), QStringLiteral("25|30")) },
            runState, true },
        { QStringLiteral("resave"), QStringLiteral("resave PROJECT -o OUT"),
            QStringLiteral("open a project and save it again"),
            QStringLiteral("Opens PROJECT and writes it to OUT in the current file format.\n"),
            { outputOption(QStringLiteral("OUT")) }, runResave },
        { QStringLiteral("info"), QStringLiteral("info PROJECT"),
            QStringLiteral("summarise a project's tracks and items"),
            QStringLiteral(
                "Prints the tracks with their layers and every item with its kind, frames and behavior.\n"),
            {}, runInfo },
        { QStringLiteral("demo"), QStringLiteral("demo -o OUT.quillmere"),
            QStringLiteral("write the built-in demo project"),
            QStringLiteral(
                "Writes a demo project of ten seconds on the demo photos: a container with its seize\n"
                "curve, arrangements, a motion, rotations, shape changes, a camera track and a light "
                "track.\n"),
            { outputOption(QStringLiteral("OUT.quillmere")) }, runDemo },
    };
    return table;
}

QString overview()
{
    QString text = QStringLiteral("usage: %1 COMMAND [ARGUMENTS]\n\nCommands:\n").arg(kProgram);
    // Reads the live table, so added commands are listed too. Names are padded to eight characters
    // to line up the summaries; a longer name is not cut.
    for (const QMCliSubcommand& subcommand : qmCliSubcommands())
        text += QStringLiteral("  %1  %2\n").arg(subcommand.name.leftJustified(8), subcommand.summary);
    text += QStringLiteral(
        "\nEvery command also takes, before or after its name:\n"
        "  --photo-library DIR  the photo library (the folder holding AlbumData.xml) whose\n"
        "                       albums the projects' album tracks show\n"
        "  -q, --quiet          no progress on standard error\n"
        "  -v, --verbose        also the movie library's own log lines\n"
        "  -h, --help           describe the program, or the command\n"
        "  --version            print the version\n"
        "Options take their values as --option VALUE or --option=VALUE; arguments after -- are\n"
        "never options.\n");
    text += QStringLiteral("\n'%1 help COMMAND' describes a command.\n").arg(kProgram);
    return text;
}

} // namespace

void QMCliContext::print(const QString& text) const
{
    // Written by length and without adding a newline, so the text must bring its own; printError()
    // adds one. Both flush at once, which keeps normal output and errors in the order they were
    // made when both go to the same place.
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
    // A command with a known name takes the old one's place in the list, so the last one added
    // wins and the overview keeps its order. A new name goes to the end.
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

bool qmCliSetUpDrawing(QMCliContext& context)
{
    // qmCliMain() switches pictures off before it runs a command, so a command that draws must
    // call this first. The setting from before the run comes back when qmCliMain() returns.
    QMTextureOptions options = QMTextureOptions::current();
    options.pictures = true;
    QMTextureOptions::setCurrent(options);
    return context.session.setUpGraphics();
}

std::unique_ptr<QMSessionDocument> qmCliOpenProject(
    const QString& path, int framesPerSecond, QMCliContext& context, QMOpenGLView* view, bool keepGoing)
{
    // Whether compositions are available decides whether their items load, and only the
    // graphics can say.
    if (!QMSession::graphicsAvailable()) {
        // The file is read here only to decide whether graphics are needed. If it cannot be
        // opened, that is left for openDocument() to report.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && mayNameCompositions(file.readAll()))
            context.session.setUpGraphics();
    }
    QMSessionDocument::Options options;
    options.framesPerSecond = framesPerSecond;
    options.view = view;
    QString error;
    std::unique_ptr<QMSessionDocument> document = context.session.openDocument(path, options, error);
    if (!document) {
        context.printError(QStringLiteral("%1: %2").arg(kProgram, error));
        return nullptr;
    }
    // Every media item asks the pools once as the project loads; demo photos and the placeholder
    // fail without an alert, so their reasons are said here.
    const auto& failed = document->texturePools().failedLoads();
    for (const QMDocumentTexturePools::FailedLoad& load : failed) {
        // Only the silent failures are explained here; the others have raised an alert of their
        // own.
        if (!load.silent)
            continue;
        QString text = QStringLiteral("%1: %2: the %3 could not be loaded").arg(kProgram, path, load.media);
        // Each line of the reasons is indented by two spaces: the first by the text put before it,
        // the others by the replacement after each newline.
        if (!load.reasons.isEmpty())
            text += QStringLiteral(":\n  ")
                + QString(load.reasons).replace(QLatin1Char('\n'), QStringLiteral("\n  "));
        context.printError(text);
    }
    // The reasons above are printed in either case; keepGoing only decides whether the document is
    // still returned. The count takes in the failures that were not silent as well.
    if (!keepGoing && !failed.empty()) {
        context.printError(QStringLiteral("%1: %2: the media of %3 item(s) could not be loaded; "
                                          "--keep-going draws without them")
                               .arg(kProgram, path)
                               .arg(failed.size()));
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
    // The initialiser of a static runs once per process, so later runs do not add the commands
    // again. It must come before the name is looked up, both for these commands to be found and
    // because adding can move the table's entries.
    static const bool drawingSubcommandsAdded = [] {
        qmCliAddSubcommand(qmCliFrameSubcommand());
        qmCliAddSubcommand(qmCliRenderSubcommand());
        qmCliAddSubcommand(qmCliJoinSubcommand());
        return true;
    }();
    (void)drawingSubcommandsAdded;
    QMCliContext context(out, err);
    // The parser takes the first argument for the program's name and skips it, so a fixed name
    // stands in for argv[0].
    QStringList arguments { kProgram };
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // "help COMMAND" is "COMMAND --help".
    qsizetype nameIndex = subcommandIndex(arguments);
    QString name = nameIndex > 0 ? arguments[nameIndex] : QString();
    if (name == QLatin1String("help")) {
        // "help info" loses its first word and gains an option, which makes it "info --help" for
        // the code below. With nothing after "help" the overview is the answer.
        arguments.removeAt(nameIndex);
        nameIndex = subcommandIndex(arguments);
        if (nameIndex < 0) {
            context.print(overview());
            return QMCliExitSuccess;
        }
        name = arguments[nameIndex];
        arguments << QStringLiteral("--help");
    }
    const QMCliSubcommand* subcommand = name.isEmpty() ? nullptr : findSubcommand(name);

    QCommandLineParser parser;
    // Reads "-fps 25" as --fps; otherwise the letters would be taken as the separate options f, p
    // and s.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(globalOptions());
    // Only the chosen command's options are known to the parser, so --frame given to info is an
    // error.
    if (subcommand)
        parser.addOptions(subcommand->options);
    // parse() returns false on an error where process() would end the program. The result is kept
    // for later, since some answers have to come before the parser's complaint.
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet(versionOption())) {
        context.print(QStringLiteral("%1 %2\n").arg(kProgram, QStringLiteral(QM_VERSION)));
        return QMCliExitSuccess;
    }
    // Comes before the parse error is reported: the options of an unknown command are unknown too,
    // and a message about them would hide the mistyped name.
    if (!name.isEmpty() && !subcommand)
        return qmCliUsageError(context, QString(), QStringLiteral("unknown command '%1'").arg(name));
    if (parsed && parser.isSet(helpOption())) {
        context.print(subcommand
                ? QStringLiteral("usage: %1 %2\n\n%3").arg(kProgram, subcommand->usage, subcommand->help)
                : overview());
        return QMCliExitSuccess;
    }
    if (!parsed)
        return qmCliUsageError(context, name, parser.errorText());
    // Without a command the overview goes to standard error with the usage code, while --help
    // prints it to standard output as a success. It is trimmed because printError() ends the line
    // itself.
    if (!subcommand) {
        context.printError(overview().trimmed());
        return QMCliExitUsage;
    }

    if (parser.isSet(quietOption()))
        context.progress.setMode(QMStderrProgressPanel::Mode::Quiet);
    // Set on every run, in either direction, so a verbose run does not carry over to the next one
    // in the process.
    qmSetMediaLibraryLogging(parser.isSet(verboseOption()));
    if (parser.isSet(photoLibraryOption())) {
        const QString folder = parser.value(photoLibraryOption());
        if (folder.isEmpty())
            return qmCliUsageError(context, name, QStringLiteral("--photo-library takes a folder"));
        if (!QFileInfo(folder).isDir())
            return qmCliUsageError(
                context, name, QStringLiteral("the photo library folder '%1' does not exist").arg(folder));
        // Only a warning: the folder is still used and the command goes on, since it may not need
        // any album.
        if (!QFileInfo(QDir(folder).filePath(QStringLiteral("AlbumData.xml"))).isFile())
            context.printError(QStringLiteral(
                "%1: the photo library folder '%2' holds no AlbumData.xml: no albums can be shown")
                                   .arg(kProgram, folder));
        context.session.usePhotoLibrary(folder);
    }
    // Only what draws starts OpenGL and decodes pictures (qmCliSetUpDrawing); the rest read the
    // pictures' sizes from their headers, at the sizes textures have under the capability check
    // once it ran (before: what Mesa reports).
    const ScopedTexturePictures sizesOnly(false);
    if (subcommand->computesFrames)
        context.session.loadPluginsAtStartup();

    // The name is the first positional argument, wherever the options stood.
    QStringList positional = parser.positionalArguments();
    // There is at least one entry here, as a command was found. After "info a.quillmere" only the
    // project remains, which is why the commands can check for a size of exactly 1.
    positional.removeFirst();
    return subcommand->run({ parser, positional }, context);
}
