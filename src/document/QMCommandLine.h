#pragma once
// quillmere-cli: the headless program. Each subcommand is one entry of a table, so later
// subcommands are added with qmCliAddSubcommand before qmCliMain runs. Exit codes: 0 success,
// 1 when a project cannot be loaded or written, 2 for bad usage.
#include "document/QMDocument.h"
#include "document/QMDocumentTexturePools.h"
#include "foundation/StderrAlertPresenter.h"
#include "rendering/QMStderrProgressPanel.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

inline constexpr int QMCliExitSuccess = 0;
inline constexpr int QMCliExitFailure = 1;
inline constexpr int QMCliExitUsage = 2;

// The streams of one run and the services its documents use; it outlives them.
struct QMCliContext {
    QMCliContext(std::FILE* outStream, std::FILE* errStream)
        : out(outStream), err(errStream), alerts(errStream), progress(errStream)
    {
    }
    void print(const QString& text) const;      // to out
    void printError(const QString& text) const; // to err, with a final newline

    std::FILE* out;
    std::FILE* err;
    StderrAlertPresenter alerts;
    QMStderrProgressPanel progress;
    QMDocumentTexturePools pools;
};

struct QMCliSubcommand {
    QString name;
    QString usage;   // "state PROJECT [--frame N] [--fps 25|30]"
    QString summary; // one line for the overview
    QString help;    // the text of --help after the usage line
    // Arguments after the subcommand's name; --help is handled before this is called.
    int (*run)(const QStringList& arguments, QMCliContext& context);
};

// Registered in order; a later entry of the same name replaces the earlier one.
void qmCliAddSubcommand(const QMCliSubcommand& subcommand);
const std::vector<QMCliSubcommand>& qmCliSubcommands();

// Needs a QCoreApplication. Writes everything to out and err.
int qmCliMain(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// What subcommands share: a document opened as the desktop program opens it, with alerts and
// loading progress on err. None (with a message on err) when the project cannot be loaded.
std::unique_ptr<QMDocument> qmCliOpenProject(const QString& path, int framesPerSecond, QMCliContext& context);
// A new, set-up document with the same services.
std::unique_ptr<QMDocument> qmCliNewDocument(int framesPerSecond, QMCliContext& context);
// Writes the document; false (with a message on err) when it could not be written.
bool qmCliWriteProject(QMDocument& document, const QString& path, const QMCliContext& context);
