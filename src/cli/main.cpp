// quillmere-cli: the subcommands are in the command-line layer, where the tests reach them too.
#include "cli/QMCommandLine.h"
#include "media/QMImageDecoder.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QMImageDecoder::startLibrary();
    QCoreApplication application(argc, argv);
    return qmCliMain(argc, argv, stdout, stderr);
}
