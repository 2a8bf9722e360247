// quillmere-cli: everything is in the document layer, where the tests reach it too.
#include "document/QMCommandLine.h"
#include "media/QMImageDecoder.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QMImageDecoder::startLibrary();
    QCoreApplication application(argc, argv);
    return qmCliMain(argc, argv, stdout, stderr);
}
