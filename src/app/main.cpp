// quillmere: the desktop program. quillmere [FILE…] opens the projects, or a new one.
#include "app/QMApplication.h"
#include "media/QMImageDecoder.h"
#include "ui/window/QMDocumentWindow.h"

#include <cstdio>
#include <cstring>

// Answers --version and --help before any library or application object exists. After that the
// order matters: prepare() has to come before the constructor, and finishLaunching() before any
// document is opened.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quillmere %s\n", QMApplication::version);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: quillmere [FILE.quillmere …]\n"
                        "Opens each project in its own window, or a new project when none is given.\n"
                        "  --version   print the version and quit\n");
            return 0;
        }
    }
    QMImageDecoder::startLibrary();
    QMApplication::prepare();
    QMApplication app(argc, argv);
    if (!app.finishLaunching())
        return 1;
    int opened = app.offerRecovery();
    // Taken from the application rather than argv, because Qt removes the options it handles
    // itself. mid(1) drops the program's name.
    const QStringList arguments = app.arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        if (app.openFile(argument))
            ++opened;
    }
    // Recovered documents count too, so an empty new one appears only when neither recovery nor
    // the arguments gave a window.
    if (opened == 0 && !app.newDocument())
        return 1;
    return app.exec();
}
