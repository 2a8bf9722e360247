/*
 * Decides whether compositions can run in this process and, if so, brings in the code that draws
 * them. A single load attempt checks the OpenGL capabilities, finds the entry function in the
 * program itself or in a shared library, and calls it. Its outcome is kept in a file-level flag
 * that gates the later hardware probe and the refresh of the composers. The alert presenter and
 * frame rate are file-level state too, so a presenter has to be set before the load if it is to
 * receive the load's alert.
 */
#include "document/QMCompositionModule.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StderrAlertPresenter.h"
#include "rendering/GLServices.h"
#include "rendering/QMCompositionClasses.h"
#include "rendering/QMOpenGLFeatures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace {

const char* const kEntryPoint = "qmQuartzCodeLoad";
const QString kModuleFile = QStringLiteral("QMQuartzCode.so");

bool g_loaded = false;
AlertPresenter* g_alerts = nullptr;
int g_framesPerSecond = 25;

// Needs a current OpenGL context, which loadModule ensures first. Gives 0 when the version can't
// be read, which fails the test for 120.
int shadingLanguageVersion()
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    int major = 0;
    int minor = 0;
    if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return 0;
    // "1.20" gives 1 * 100 + 20 = 120; text after the minor number is ignored.
    return major * 100 + minor;
}

using Entry = bool (*)();

// A program built with the module's code inside (the module's own tests) needs no loading.
Entry linkedEntry()
{
    return reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, kEntryPoint));
}

} // namespace

bool QMCompositionModule::compositionsSupported(
    bool rectangleTextures, bool framebufferObjects, int shadingLanguageVersion)
{
    return rectangleTextures && framebufferObjects && shadingLanguageVersion >= 120;
}

QString QMCompositionModule::modulePath()
{
    const QString fromEnvironment = qEnvironmentVariable("QUILLMERE_MODULES");
    // Taken without checking that the file exists, so a wrong folder makes the load fail instead
    // of falling through to the other places.
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment + QLatin1Char('/') + kModuleFile);
    if (QCoreApplication::instance()) {
        const QString installed = QDir::cleanPath(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/quillmere/") + kModuleFile);
        if (QFileInfo::exists(installed))
            return installed;
    }
#ifdef QM_MODULE_BUILD_DIR
    // The macro must be a string literal, as it is joined to "/" at compile time.
    return QStringLiteral(QM_MODULE_BUILD_DIR "/") + kModuleFile;
#else
    return kModuleFile;
#endif
}

bool QMCompositionModule::loadModule()
{
    static bool attempted = false;
    if (attempted)
        return g_loaded;
    // Set before the checks, so an early return is final too: later calls give false without
    // testing again.
    attempted = true;
    QMOpenGLGlobals& globals = qmOpenGLGlobals();
    globals.QM_OPENGL_EXTENSIONS.coreImageAccelerated = 0;
    if (!globals.glServices || !globals.openGLFeatureTested || !globals.glServices->ensureCurrent())
        return false;
    if (!compositionsSupported(globals.QM_OPENGL_EXTENSIONS.rectangleTextures != 0,
            globals.glServices->functions().hasFramebufferObjects(), shadingLanguageVersion()))
        return false;

    Entry entry = linkedEntry();
    if (!entry) {
        // A loaded library stays for the rest of the process when its QLibrary goes without
        // unload(): its classes are in the registries.
        QLibrary library(modulePath());
        // Every symbol at once: a program that does not export what the module uses refuses it
        // here instead of failing at its first call.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (library.load())
            entry = reinterpret_cast<Entry>(library.resolve(kEntryPoint));
        // The alert below doesn't give the cause, so the loader's own message goes to the log.
        if (!entry)
            qmLog("%s", qPrintable(library.errorString()));
    }
    // An entry function that returns false is treated like a missing one.
    if (!entry || !entry()) {
        alertPresenter().showAlert(QStringLiteral("Missing Application Bundle"),
            QStringLiteral("Can't load Quillmere's QMQuartzCode.bundle."), { QStringLiteral("Quit") });
        return false;
    }
    g_loaded = true;
    // Post routines run last first: this one before the share group that start-up added earlier.
    if (QCoreApplication::instance())
        qAddPostRoutine(qmDeallocAllCompositions);
    return true;
}

void QMCompositionModule::probeCoreImageAcceleration()
{
    // Marked only once the module is loaded, so a call made too early doesn't use up the one
    // probe.
    static bool probed = false;
    if (!g_loaded || probed)
        return;
    probed = true;
    QMOpenGLGlobals& globals = qmOpenGLGlobals();
    if (std::unique_ptr<QMCompositionClass> composer
        = QMCompositionClassRegistry().create(QStringLiteral("QMQuartzComposer")))
        globals.QM_OPENGL_EXTENSIONS.coreImageAccelerated = composer->coreImageAccelerated() ? 1 : 0;
}

void QMCompositionModule::updateQuartzComposers(
    NotificationCenter& applicationCenter, const void* application)
{
    if (!g_loaded)
        return;
    applicationCenter.post(QStringLiteral("QMResetAllTracksNotification"), application);
    qmDeallocAllCompositions();
    applicationCenter.post(QStringLiteral("QMDisplayAtPlayheadNotification"), application);
}

bool QMCompositionModule::isLoaded()
{
    return g_loaded;
}

// The pointer is kept but not owned: pass null before the presenter is destroyed.
void QMCompositionModule::setAlertPresenter(AlertPresenter* alerts)
{
    g_alerts = alerts;
}

AlertPresenter& QMCompositionModule::alertPresenter()
{
    static StderrAlertPresenter fallback(stderr);
    return g_alerts ? *g_alerts : fallback;
}

void QMCompositionModule::setFramesPerSecond(int framesPerSecond)
{
    // Any rate other than 30 becomes 25, so 24 and 60 both give 25.
    g_framesPerSecond = framesPerSecond == 30 ? 30 : 25;
}

int QMCompositionModule::framesPerSecond()
{
    return g_framesPerSecond;
}
