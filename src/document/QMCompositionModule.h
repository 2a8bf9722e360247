#pragma once
// Start-up of compositions: decides whether this machine can run them, loads the module
// "QMQuartzCode" when it can, and holds what the module asks of the program at run time (the
// current run's alerts and frame rate).
#include <QString>

class AlertPresenter;
class NotificationCenter;

class QMCompositionModule {
public:
    // Rectangle textures, framebuffer objects and a shading language of 1.20 or later (given as
    // 120); the same test as Tiger with rectangle textures and an accelerated display.
    static bool compositionsSupported(
        bool rectangleTextures, bool framebufferObjects, int shadingLanguageVersion);
    // Once per process, after the capability check with the share group current: when
    // compositions are supported, loads the module and lets it register its classes. A module
    // that cannot be loaded is reported with the "Missing Application Bundle" alert; compositions
    // then stay unavailable. True when loaded.
    static bool loadModule();
    // Once, with the module loaded: records the module's hardware answer in coreImageAccelerated.
    // It compiles and draws a probe composition, so only the desktop program asks, for its
    // limitations alert; the command line draws compositions without it.
    static void probeCoreImageAcceleration();
    // quartzCompositionsAvailable: the module is loaded.
    static bool isLoaded();
    // Where the module is looked for: $QUILLMERE_MODULES, ../lib/quillmere beside the executable,
    // then the build's own folder.
    static QString modulePath();

    // updateQuartzComposers: with the module loaded, posts "QMResetAllTracksNotification" (object:
    // the application), drops every composition renderer and composer, then posts
    // "QMDisplayAtPlayheadNotification", so every document draws them anew; else nothing.
    static void updateQuartzComposers(NotificationCenter& applicationCenter, const void* application);

    // Alerts of the current run (the command line's or a test's); none prints to standard error.
    static void setAlertPresenter(AlertPresenter* alerts);
    static AlertPresenter& alertPresenter();
    static void setFramesPerSecond(int framesPerSecond);
    static int framesPerSecond();
};
