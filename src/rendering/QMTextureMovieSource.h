#pragma once
// A movie as a texture reads it: length, time scale and still frames. The movie reader supplies
// one through the opener that start-up installs on QMTexture; without an opener no movie opens.
#include "media/QMImage.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMTextureMovieSource {
public:
    virtual ~QMTextureMovieSource() = default;
    virtual int movieDuration() const = 0; // in the movie's time units
    virtual int movieScaleForOneMillisecondUsingFps(int fps) const = 0;
    // The frame shown at the given movie time, as an RGB or RGBA bitmap; none when unreadable.
    virtual std::optional<QMImage> movieImageForTime(int movieTime) = 0;
};

// Opens a movie file; none when it cannot be read.
using QMTextureMovieOpener = std::function<std::unique_ptr<QMTextureMovieSource>(const QString& path)>;
