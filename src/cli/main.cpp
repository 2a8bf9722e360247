// quillmere-cli: the subcommands are in the command-line layer, where the tests reach them too.
#include "cli/QMCommandLine.h"
#include "media/QMImageDecoder.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QMImageDecoder::startLibrary();
    // Titles need fonts, which only a graphical application has; the off-screen platform gives
    // one without any display, and drawing still goes through EGL.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return qmCliMain(argc, argv, stdout, stderr);
}
