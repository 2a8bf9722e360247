// quillmere-cli: the subcommands are in the command-line layer, where the tests reach them too.
#include "cli/QMCommandLine.h"
#include "media/QMImageDecoder.h"

#include <QGuiApplication>

namespace {

QtMessageHandler qtHandler = nullptr;

// The off-screen platform asks where the session's runtime folder is; on a server there is none,
// and the note Qt prints about it would stand in every run's output.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    QMImageDecoder::startLibrary();
    qtHandler = qInstallMessageHandler(quietHandler);
    // Titles need fonts, which only a graphical application has; the off-screen platform gives
    // one without any display, and drawing still goes through EGL.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options (-style, -platform, -reverse…) out of the arguments it is given:
    // it gets only the program's name, so that every argument stays the subcommand's.
    int qtArgc = 1;
    char* qtArgv[] = { argv[0], nullptr };
    QGuiApplication application(qtArgc, qtArgv);
    return qmCliMain(argc, argv, stdout, stderr);
}
