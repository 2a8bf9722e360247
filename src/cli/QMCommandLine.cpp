/*
 * Turns one command line into an exit code. qmCliMain finds the command's name among the
 * arguments, parses the global options and the command's own with one parser, applies the global
 * ones to the run's context and calls the run function of the matching table entry. The table is a
 * static shared by registration, lookup and the help text, so entries must be in it before a name
 * is looked up. The remaining functions are what run functions call to set up drawing, open and
 * write projects and report errors. The texture options are process-wide, so a run puts back the
 * setting it changes.
 */
#include "cli/QMCommandLine.h"

#include "media/QMMediaLog.h"
#include "rendering/QMTextureOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kProgram = QStringLiteral("quillmere-cli");

// Null for an unknown name. The pointer goes into the table's vector, so it must not be kept
// across a qmCliAddSubcommand that appends, which can move the entries.
const QMCliSubcommand* findSubcommand(const QString& name)
{
    for (const QMCliSubcommand& subcommand : qmCliSubcommands())
        if (subcommand.name == name)
            return &subcommand;
    return nullptr;
}

// --- Global options, taken before or after the subcommand's name ---

const QCommandLineOption& helpOption()
{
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

// Both the parser and subcommandIndex work from this list, so a new global option that takes a
// value is skipped correctly in the search for the name once it is added here.
QList<QCommandLineOption> globalOptions()
{
    return { helpOption(), versionOption(), photoLibraryOption(), quietOption(), verboseOption() };
}

// Where the subcommand's name stands: the first argument after the program that is neither an
// option nor the value of a global option that takes one; -1 when there is none. A subcommand's
// own options with values cannot come before its name.
qsizetype subcommandIndex(const QStringList& arguments)
{
    // The spellings whose value is the next argument: one dash before a one-letter name, two
    // before a longer one. In "--photo-library DIR state" the option at 1 makes the loop step over
    // DIR, and the result is 3.
    QStringList valued;
    for (const QCommandLineOption& option : globalOptions())
        if (!option.valueName().isEmpty())
            for (const QString& name : option.names())
                valued << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--" the next argument is the name even if it starts with a dash; with nothing
        // behind it there is no name.
        if (argument == QLatin1String("--"))
            return i + 1 < arguments.size() ? i + 1 : -1;
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            return i;
        // Only the bare option matches. "--photo-library=DIR" carries its value in the same
        // argument, so nothing after it is skipped.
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
    if (bytes.contains(name) || bytes.contains("&#"))
        return true;
    if (!bytes.startsWith("bplist"))
        return false;
    QByteArray utf16;
    // Binary lists hold such texts as big-endian UTF-16, where each ASCII letter of the name is a
    // zero byte followed by the letter: "QM" is 00 51 00 4D.
    for (char c : name)
        utf16.append('\0').append(c);
    return bytes.contains(utf16);
}

// What a run leaves behind for the next one in the same process (the tests run many): textures
// with pictures or without, as before.
class ScopedTexturePictures {
public:
    // The old value is read in the initializer list, before set() overwrites it.
    explicit ScopedTexturePictures(bool pictures)
        : m_saved(QMTextureOptions::current().pictures)
    {
        set(pictures);
    }
    ~ScopedTexturePictures() { set(m_saved); }
    ScopedTexturePictures(const ScopedTexturePictures&) = delete;
    ScopedTexturePictures& operator=(const ScopedTexturePictures&) = delete;

private:
    // Changes the one field in a fresh copy of the current options, so restoring at the end keeps
    // whatever else was changed in the meantime.
    static void set(bool pictures)
    {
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

// An empty or unknown name gets the general wording and the hint at --help; only a name found in
// the table has a usage line to show.
int qmCliUsageError(const QMCliContext& context, const QString& name, const QString& problem)
{
    const QMCliSubcommand* subcommand = name.isEmpty() ? nullptr : findSubcommand(name);
    // Both texts go in through one arg call, so a "%1" typed by the user inside the problem is not
    // taken for a placeholder.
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

// The value name is more than help text: a non-empty one is what makes the parser expect a value
// after the option.
QCommandLineOption qmCliOutputOption(const QString& valueName)
{
    return QCommandLineOption(
        { QStringLiteral("o"), QStringLiteral("output") }, QStringLiteral("the file written"), valueName);
}

QCommandLineOption qmCliKeepGoingOption()
{
    return QCommandLineOption(QStringLiteral("keep-going"),
        QStringLiteral("draw even when pictures of a track's media could not be loaded"));
}

namespace {

// Built on first use, which spares it any dependence on the order in which static objects of
// different files are initialized.
std::vector<QMCliSubcommand>& subcommandTable()
{
    static std::vector<QMCliSubcommand> table = {
        qmCliStateSubcommand(),
        qmCliResaveSubcommand(),
        qmCliInfoSubcommand(),
        qmCliDemoSubcommand(),
    };
    return table;
}

QString overview()
{
    QString text = QStringLiteral("usage: %1 COMMAND [ARGUMENTS]\n\nCommands:\n").arg(kProgram);
    // Names are padded to eight characters, so "demo" gets four spaces before the two of the
    // format; a longer name is not cut but pushes its summary to the right.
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
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

// The text is an argument and not the format, so percent signs in paths print unchanged. The flush
// keeps messages in order with what print() writes when both streams go to one terminal.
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
            // Replacing in place keeps the entry's position in the overview.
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

// Overrides the sizes-only setting qmCliMain makes for the run; the guard there restores the
// earlier value once the command returns.
bool qmCliSetUpDrawing(QMCliContext& context)
{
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
        // The file is read here only to search it. One that cannot be opened is passed over, as
        // openDocument reports the error, and loading goes on whether or not the graphics could be
        // set up.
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
        // A failure that is neither silent nor partial has had its alert already and would be
        // reported twice.
        if (!load.silent && !load.partial)
            continue;
        QString text = load.partial
            ? QStringLiteral("%1: %2: some pictures of the %3 could not be loaded")
                  .arg(kProgram, path, load.media)
            : QStringLiteral("%1: %2: the %3 could not be loaded").arg(kProgram, path, load.media);
        // Indents each line of the reasons by two spaces below the message: "a\nb" becomes "  a"
        // and "  b" on lines of their own.
        if (!load.reasons.isEmpty())
            text += QStringLiteral(":\n  ")
                + QString(load.reasons).replace(QLatin1Char('\n'), QStringLiteral("\n  "));
        context.printError(text);
    }
    // Counts all failed loads, including those skipped above. With keepGoing the messages are
    // still printed but the document is returned.
    if (!keepGoing && !failed.empty()) {
        context.printError(QStringLiteral("%1: %2: the media of %3 item(s) could not be loaded in full; "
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
    // Runs once per process, however often qmCliMain is called, and before any lookup, since
    // appending can move the entries a found pointer refers to.
    static const bool drawingSubcommandsAdded = [] {
        qmCliAddSubcommand(qmCliFrameSubcommand());
        qmCliAddSubcommand(qmCliRenderSubcommand());
        qmCliAddSubcommand(qmCliJoinSubcommand());
        qmCliAddSubcommand(qmCliMakeSubcommand());
        return true;
    }();
    (void)drawingSubcommandsAdded;
    QMCliContext context(out, err);
    // The parser skips the first argument as the program's name, so a fixed one stands in for
    // argv[0] and real arguments start at 1.
    QStringList arguments { kProgram };
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // "help COMMAND" is "COMMAND --help".
    qsizetype nameIndex = subcommandIndex(arguments);
    QString name = nameIndex > 0 ? arguments[nameIndex] : QString();
    if (name == QLatin1String("help")) {
        arguments.removeAt(nameIndex);
        // Removing "help" shifts the positions, so the search starts over: "help -q render"
        // becomes "-q render --help" with the name at 2.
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
    // Several letters after one dash are one long option: "-quiet" means "--quiet", and "-qv" is
    // not "-q -v".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(globalOptions());
    if (subcommand)
        parser.addOptions(subcommand->options);
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet(versionOption())) {
        context.print(QStringLiteral("%1 %2\n").arg(kProgram, QStringLiteral(QM_VERSION)));
        return QMCliExitSuccess;
    }
    // Comes before the parse error is reported: without its command the parser knows no command
    // options, and would complain about those instead of the mistyped name.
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
    // Without a command the overview is an error message, on err with the usage code, whereas
    // --help prints it to out and succeeds. It is trimmed because printError adds the final
    // newline.
    if (!subcommand) {
        context.printError(overview().trimmed());
        return QMCliExitUsage;
    }

    if (parser.isSet(quietOption()))
        context.progress.setMode(QMStderrProgressPanel::Mode::Quiet);
    // Set on every run that gets here, off as well as on, so a verbose run does not carry over to
    // the next one in the process.
    qmSetMediaLibraryLogging(parser.isSet(verboseOption()));
    if (parser.isSet(photoLibraryOption())) {
        const QString folder = parser.value(photoLibraryOption());
        if (folder.isEmpty())
            return qmCliUsageError(context, name, QStringLiteral("--photo-library takes a folder"));
        if (!QFileInfo(folder).isDir())
            return qmCliUsageError(
                context, name, QStringLiteral("the photo library folder '%1' does not exist").arg(folder));
        // Only a warning: the run continues with the folder, unlike the two checks above, which
        // end it.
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
    // The parser counts the command's name as a positional argument: "-q state FILE" yields
    // "state" and FILE, and the command is to see FILE alone.
    positional.removeFirst();
    return subcommand->run({ parser, positional }, context);
}
