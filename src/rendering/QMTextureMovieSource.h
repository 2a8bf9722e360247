#pragma once
// A movie as a texture reads it: length, time scale and still frames. The movie reader supplies
// one through the opener that start-up installs on QMTexture; without an opener no movie opens.
#include "media/QMImage.h"

#include <QSize>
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

    // Sources that play straight into textures of the share group answer true: the texture then
    // keeps no bitmap and binds the source's frame texture, which belongs to the source.
    virtual bool deliversTextures() const { return false; }
    // The movie's natural size in pixels.
    virtual QSize movieSize() const { return {}; }
    // The texture of the frame just after the movie time, bound; flipped is set when its rows run
    // bottom to top. All ones when no texture can be made.
    virtual unsigned setMovieImageForTime(int movieTime, bool& flipped)
    {
        (void)movieTime;
        flipped = false;
        return ~0u;
    }
};

// Opens a movie file; none when it cannot be read.
using QMTextureMovieOpener = std::function<std::unique_ptr<QMTextureMovieSource>(const QString& path)>;
