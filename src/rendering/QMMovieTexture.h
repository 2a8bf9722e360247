#pragma once
// The movie opener that start-up installs on QMTexture: movies play through QMQTMovie4 straight
// into textures of the share group, or, when the user default "NoCoreVideo" is set, through the
// classic reader as one still bitmap per frame. The classic reader's internal errors end here:
// they are reported and the operation that raised them is abandoned.
#include "media/QMQTMovieError.h"
#include "rendering/QMTextureMovieSource.h"

#include <QString>
#include <memory>

struct QMOpenGLGlobals;

class QMMovieTexture {
public:
    // The user default that selects the bitmap path.
    static const QString noCoreVideoKey; // "NoCoreVideo"

    // Opens the path on the path the defaults choose; none when the file is no readable movie.
    static std::unique_ptr<QMTextureMovieSource> openMovie(const QString& path, QMOpenGLGlobals& globals);
    // Either path, whatever the defaults say.
    static std::unique_ptr<QMTextureMovieSource> openClassicMovie(const QString& path);
    static std::unique_ptr<QMTextureMovieSource> openVideoTextureMovie(
        const QString& path, QMOpenGLGlobals& globals);

    static QMTextureMovieOpener movieOpener(QMOpenGLGlobals& globals);
    // QMTexture::setMovieOpener with movieOpener(globals).
    static void installMovieOpener(QMOpenGLGlobals& globals);

    // The event loop's report of an internal error: one log line with the text and its source.
    static void reportInternalError(const QMQTMovieError& error);
};
