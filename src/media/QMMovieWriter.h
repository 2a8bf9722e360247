#pragma once
// What the movie export writes its frames to, step by step. Each step returns 0 or the error of
// the step that failed, and lastError() says which step and why in words.
#include "media/QMImage.h"

#include <QString>
#include <cstdint>

// Seconds a writer spent on its stages, summed over every thread that ran them.
struct QMMovieWriterStageTimes {
    double convert = 0; // pixel format conversion
    double encode = 0; // compression and writing to the file
};

class QMMovieWriter {
public:
    virtual ~QMMovieWriter() = default;
    virtual int createVideoTrackWithFrameSize(
        float width, float height, std::int32_t fps, std::uint32_t codecType, std::int32_t codecQ)
        = 0;
    // A captured frame: RGBA or RGB rows, bottom row first.
    virtual int addVideoFrameUsingImage(const QMImage& image) = 0;
    virtual int closeVideoTrack() = 0;
    virtual int closeMovie() = 0;
    // The failed step and its reason, as "AddMediaSample error (No space left on device)";
    // empty while nothing failed.
    virtual QString lastError() const = 0;
    // Frames stored in the movie once it is closed, for a writer that works behind the caller
    // and may have taken frames it could not store; -1 when every frame it took is stored.
    virtual std::int64_t framesInMovie() const { return -1; }
    // Its stages so far; none counted by a writer that does not measure them.
    virtual QMMovieWriterStageTimes stageTimes() const { return {}; }
};
