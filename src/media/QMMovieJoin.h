#pragma once
// Joins movie pieces rendered apart (render --chunk) into one movie without encoding again: the
// compressed samples are copied, each piece's times moved to follow the piece before. Pieces must
// agree in their streams (codec, size, pixel format, frame rate, sample rate) and codec settings;
// pieces that say which frames they hold must follow each other without a gap or an overlap.
#include <QString>
#include <QStringList>

#include <optional>

// The frames a rendered piece says it holds, in its "comment" tag: "Quillmere frames F-L".
QString qmPieceFramesComment(int first, int last);
struct QMPieceFrames {
    int first = 0;
    int last = -1;
};
std::optional<QMPieceFrames> qmPieceFramesFromComment(const QString& comment);

struct QMMovieJoinResult {
    bool ok = false;
    QString error; // why the pieces were refused or the movie could not be written
    int frames = 0; // video samples written
};

// Writes output (.mp4: an MPEG-4 file with the index first; else a QuickTime movie) through a
// file beside it, put in place only when complete: a failed join leaves an existing output alone.
QMMovieJoinResult qmJoinMovies(const QStringList& pieces, const QString& output);
