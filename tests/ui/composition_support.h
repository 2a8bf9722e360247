#pragma once
// The process's graphics with the composition module loaded, once per test program.
#include "document/QMCompositionModule.h"
#include "document/QMSession.h"
#include "foundation/StderrAlertPresenter.h"

#include <QByteArray>

inline bool qmTestCompositionsReady()
{
    static const bool ready = [] {
        if (!qEnvironmentVariableIsSet("QUILLMERE_RESOURCES"))
            qputenv("QUILLMERE_RESOURCES", QByteArray(QM_SOURCE_DIR "/resources"));
        // Left for the process: the share group and the module stay until the end of the run.
        static StderrAlertPresenter* alerts = new StderrAlertPresenter(stderr);
        static QMSession* session = new QMSession(*alerts);
        return session->setUpGraphics() && QMCompositionModule::isLoaded();
    }();
    return ready;
}
