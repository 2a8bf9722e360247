#pragma once
// One still picture of a movie, for its thumbnail: the frame about a tenth of the way in (past a
// fade from black), or the first frame when that one does not decode.
#include "media/QMImage.h"

#include <QString>

#include <optional>

class QMMovieStill {
public:
    // RGBA, top row first, at the movie's size; none (and why, in reason) for a file that is no
    // readable movie or whose frames do not decode. Safe on any thread.
    static std::optional<QMImage> stillOfMovie(const QString& path, QString* reason = nullptr);
};
