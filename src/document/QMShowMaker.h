#pragma once
// A show in one step: photos, optional music and a style become an ordinary project (tracks,
// layers and behavior items of the existing kinds) with every change of photo on the music's
// beats. The same project for the same input, whether the window or the command line asks.
#include "document/QMShowStyle.h"
#include "foundation/Dictionary.h"
#include "media/QMBeats.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QMDocument;
#include <vector>

struct QMShowRequest {
    QStringList photos; // in show order
    QString music; // optional
    double secondsPerPhoto = 0; // 0: fit the music (without music: the style's own)
    int framesPerSecond = 25;
    QSize exportSize { 1280, 720 };
    QString title; // the photo track's title; empty: "Photos"
    bool operator==(const QMShowRequest&) const = default;
};

struct QMShowTiming {
    std::vector<int> starts; // first frame of each photo; starts[0] is 0
    int totalFrames = 0;
    double framesPerBeat = 0; // 0 without beats
    int beatsPerPhoto = 0; // 1, 2 or 4 when photos change every so many beats; 0 otherwise
    std::vector<int> beatFrames; // the music's beats as frames
    int startOf(std::size_t photo) const { return starts[photo]; }
    int endOf(std::size_t photo) const { return photo + 1 < starts.size() ? starts[photo + 1] : totalFrames; }
};

class QMShowMaker {
public:
    // When each photo comes. With beats, every change of photo is on a beat: asked seconds per
    // photo give every 1, 2 or 4 beats, whichever is nearest; fitting the music spreads the photos
    // evenly over its beats. Without beats the photos share the time evenly.
    static QMShowTiming timing(int photos, double secondsPerPhoto, int framesPerSecond, const QMBeats* beats,
        double styleSecondsPerPhoto);

    // The project, or none with the reason (no photos, a class the style names is not known, an
    // expression that does not evaluate).
    static std::optional<Dictionary> project(const QMShowRequest& request, const QMShowStyle& style,
        const QMBeats* beats, QString* error = nullptr);

    enum class Order { AsGiven, Name, DateTaken };
    // Files and the picture and movie files directly inside folders, in the given order; other
    // files are left out and listed in skipped.
    static QStringList collectMedia(const QStringList& filesOrFolders, QStringList* skipped = nullptr);
    static QStringList ordered(QStringList files, Order order);
    // The beats of the music through the cache; none without music or without readable sound.
    static std::optional<QMBeats> beatsOf(const QString& music);

    // Puts the show into the document as one step of its undo history, "Make Show": its tracks,
    // items, marks and music become the show's (the window keeps its size and split); undoing
    // brings back what the document held. False when the document refused the show.
    static bool applyToDocument(QMDocument& document, const Dictionary& show);
    static QString undoActionName() { return QStringLiteral("Make Show"); }
};
