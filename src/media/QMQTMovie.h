#pragma once
// Reads frames of a movie file for a movie texture: the frame at a movie time as an RGBA image,
// the movie's duration and time scale, and the movie-time step per frame. Times are integers in
// the movie's own units (the video track's time scale, 600 for our exported movies).
// Failed internal checks throw QMQTMovieError with their fixed texts.
#include "media/FFmpegPtr.h"
#include "media/QMImage.h"
#include "media/QMQTMovieError.h"

#include <QString>
#include <cstdint>

class QMQTMovie {
public:
    struct Rect {
        std::int16_t top = 0;
        std::int16_t left = 0;
        std::int16_t bottom = 0;
        std::int16_t right = 0;
    };

    // Opens the movie and draws its frame at time 0. Throws "nil movie file path" for an empty
    // path and "nil theNSMovie" / "null qtmovie" for a file that is no readable movie.
    explicit QMQTMovie(const QString& movieFilePath);
    ~QMQTMovie();
    QMQTMovie(const QMQTMovie&) = delete;
    QMQTMovie& operator=(const QMQTMovie&) = delete;

    void normalizeMovieRect();
    float normalizedMovieRectWidth() const;
    float normalizedMovieRectHeight() const;

    void gotoTime(std::int32_t time);
    // Decodes the frame at the current movie time into the reader's buffer.
    void drawFrame();
    // The frame at that time, RGBA, top row first, at the movie's size. The image belongs to the
    // reader and is overwritten by the next call, so reading a frame allocates nothing.
    const QMImage& movieImageForTime(std::int32_t time);

    std::int32_t movieDuration() const { return m_movieDuration; }
    std::int32_t movieTimeScale() const { return m_timeScale; }
    std::int32_t movieScaleForOneMillisecondUsingFps(std::int32_t fps) const;
    // Duration of the first video sample in movie time units; 0 without video or when unreadable.
    std::int32_t QTUtils_GetFrameDuration() const { return m_firstSampleDuration; }

    bool hasVideo() const { return m_videoStream != nullptr; }
    // Whether the last frame asked for decoded (else the image shows what was there before).
    bool hasDecodedFrame() const { return m_haveFrame; }
    std::int32_t movieTime() const { return m_movieTime; }
    const Rect& movieBox() const { return m_movieBox; }
    const QString& filePath() const { return m_path; }
    // Set until the first frame has been handed out.
    bool firstDrawRect() const { return m_firstDrawRect; }
    // Bytes of one frame (row bytes × height).
    std::int32_t imageSize() const { return m_imageSize; }

private:
    void createQTMovieFromMovieFilePath(const QString& path);
    void findVideoTrack();
    void openDecoder();
    void makeGWorldForMovie();
    std::int32_t readFirstSampleDuration();

    bool decodeUntil(std::int64_t target);
    bool decodeForwardIsCheaper(std::int64_t target) const;
    void seekTo(std::int64_t target);
    void convertCurrentFrame();

    QString m_path;
    qmff::InputContextPtr m_format;
    qmff::CodecContextPtr m_decoder;
    qmff::FramePtr m_frame; // the decoded frame shown at the current time
    qmff::FramePtr m_scratch; // the decoder's next output
    qmff::PacketPtr m_packet;
    qmff::ScaleContextPtr m_scale;
    AVStream* m_videoStream = nullptr;

    AVRational m_movieTimeBase { 1, 600 };
    std::int32_t m_timeScale = 600;
    std::int32_t m_movieDuration = 0;
    std::int32_t m_firstSampleDuration = 0;
    std::int64_t m_streamStart = 0;
    std::int64_t m_defaultFrameDuration = 1; // stream units, from the frame rate
    bool m_frameRateKnown = false;

    std::int32_t m_movieTime = 0;
    Rect m_movieBox;
    std::int32_t m_imageSize = 0;
    bool m_firstDrawRect = true;

    bool m_haveFrame = false;
    std::int64_t m_framePts = 0; // stream units
    std::int64_t m_frameEnd = 0;
    bool m_endOfStream = false;
    bool m_draining = false;
    std::int64_t m_convertedPts = AV_NOPTS_VALUE;

    QMImage m_image; // the off-screen buffer, cleared to white
    // The scaler writes whole blocks of pixels: up to 60 bytes past the last pixel when rows are
    // packed. Rows of a multiple of 64 bytes keep its writes inside them; pictures whose rows are
    // not are scaled here first and copied.
    std::vector<std::uint8_t> m_scaled;
    int m_scaledStride = 0;
};
