#pragma once
// quillmere-cli: the headless program. Each subcommand is one entry of a table, so later
// subcommands are added with qmCliAddSubcommand before qmCliMain runs. One parser reads every
// subcommand's arguments with the global options, before or after the subcommand's name:
// "--opt value" and "--opt=value", "--" before positional arguments that start with a dash.
// Exit codes: 0 success, 1 when a project cannot be loaded, drawn or written, 2 for bad usage.
#include "document/QMSession.h"
#include "foundation/StderrAlertPresenter.h"
#include "rendering/QMStderrProgressPanel.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

class QCommandLineParser;
class QMOpenGLView;

inline constexpr int QMCliExitSuccess = 0;
inline constexpr int QMCliExitFailure = 1;
inline constexpr int QMCliExitUsage = 2;

// The streams of one run and the session its documents come from; it outlives them.
struct QMCliContext {
    QMCliContext(std::FILE* outStream, std::FILE* errStream)
        : out(outStream)
        , err(errStream)
        , alerts(errStream)
        , progress(errStream)
        , session(alerts, &progress)
    {
    }
    void print(const QString& text) const; // to out
    void printError(const QString& text) const; // to err, with a final newline

    std::FILE* out;
    std::FILE* err;
    StderrAlertPresenter alerts;
    QMStderrProgressPanel progress;
    QMSession session;
};

// What a subcommand is run with: the parsed options and the positional arguments after its name.
struct QMCliInvocation {
    const QCommandLineParser& parser;
    QStringList positional;
};

struct QMCliSubcommand {
    QString name;
    QString usage; // "state PROJECT [--frame N] [--fps 25|30]"
    QString summary; // one line for the overview
    QString help; // the text of --help after the usage line
    QList<QCommandLineOption> options; // besides the global ones
    // --help, --version and the global options are handled before this is called.
    int (*run)(const QMCliInvocation& invocation, QMCliContext& context);
    // Only commands that compute frames load the user's plug-ins: a broken one cannot stop
    // the others.
    bool computesFrames = false;
};

// Registered in order; a later entry of the same name replaces the earlier one.
void qmCliAddSubcommand(const QMCliSubcommand& subcommand);
const std::vector<QMCliSubcommand>& qmCliSubcommands();

// Needs a QCoreApplication. Writes everything to out and err.
int qmCliMain(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// The subcommands that read or write a project, the first entries of the table.
QMCliSubcommand qmCliStateSubcommand();
QMCliSubcommand qmCliResaveSubcommand();
QMCliSubcommand qmCliInfoSubcommand();
QMCliSubcommand qmCliDemoSubcommand();
// The subcommands that draw, added by qmCliMain.
QMCliSubcommand qmCliFrameSubcommand();
QMCliSubcommand qmCliRenderSubcommand();
QMCliSubcommand qmCliJoinSubcommand();
QMCliSubcommand qmCliMakeSubcommand();

// The one wording of a usage error: "quillmere-cli NAME: PROBLEM", the usage line and where help
// is; returns the usage exit code.
int qmCliUsageError(const QMCliContext& context, const QString& name, const QString& problem);
// The preference FramesPerSecond: 30 or 25.
int qmCliFramesPerSecond();

// What subcommands share: a document of the run's session, with alerts and loading progress on
// err. None (with a message on err) when the project cannot be loaded. A given view becomes the
// document's scene view (it must outlive the document); without one the document keeps a
// headless view. Unless keepGoing, a track whose media could not be loaded makes it none as
// well (its alert was shown): a show drawn without its photos is not a success.
std::unique_ptr<QMSessionDocument> qmCliOpenProject(const QString& path, int framesPerSecond,
    QMCliContext& context, QMOpenGLView* view = nullptr, bool keepGoing = true);
// Subcommands that draw call this before they open their project: the process's graphics, and
// textures with their pictures (the others read only the pictures' sizes). False when no OpenGL
// context can be made.
bool qmCliSetUpDrawing(QMCliContext& context);
// Writes the document; false (with a message on err) when it could not be written.
bool qmCliWriteProject(QMDocument& document, const QString& path, const QMCliContext& context);
// The "-o, --output" option of the subcommands that write one file.
QCommandLineOption qmCliOutputOption(const QString& valueName);
// The "--keep-going" option of the drawing subcommands.
QCommandLineOption qmCliKeepGoingOption();
