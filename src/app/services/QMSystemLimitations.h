#pragma once
// The start-up alert that tells what this machine's graphics card and system cannot do, built
// from the capability record.
#include <QString>
#include <QStringList>

class AlertPresenter;
class Settings;
struct QMOpenGLExtensions;

class QMSystemLimitations {
public:
    // What the paragraphs depend on besides the card: the composition-capable system and movie
    // textures (both present on every system this program runs on, but the checks stay).
    struct System {
        bool tiger = true;
        bool quickTimeSeven = true;
    };

    // The paragraphs that apply, in their fixed order.
    static QStringList paragraphs(const QMOpenGLExtensions& card, System system);
    // Each paragraph followed by two line breaks; empty when nothing applies.
    static QString text(const QMOpenGLExtensions& card, System system);
    // Shows the alert "System Limitations" when there is anything to say; true when it was shown.
    // With doNotShowAgain, the alert has the box "Do not show again", whose state goes there.
    static bool displaySystemLimitations(AlertPresenter& alerts, const QMOpenGLExtensions& card,
        System system, bool* doNotShowAgain = nullptr);
    // The start-up step: nothing when the user switched the alert off ("DontDisplaySystemLimitations");
    // else the alert with "Do not show again", which switches it off when ticked.
    static const QString dontDisplayKey;
    static bool displayAtStartup(
        AlertPresenter& alerts, Settings& settings, const QMOpenGLExtensions& card, System system);
};
