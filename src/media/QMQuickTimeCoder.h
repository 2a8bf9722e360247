#pragma once
// Writes one QuickTime movie file with one video track of time scale 600: one compressed sample
// per captured frame, each lasting 600 ÷ frames per second units. A failing step prints its line
// to standard output, each on a line of its own, and returns its error, which stops the export;
// the file is finished on close (or destruction).
#include "media/FFmpegPtr.h"
#include "media/QMImage.h"
#include "media/QMMovieWriter.h"

#include <QString>
#include <cstdint>
#include <memory>

// A QuickTime four-character code, first character in the high byte ('mp4v').
constexpr std::uint32_t qmFourCharCode(const char (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16)
        | (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

class QMQuickTimeCoder : public QMMovieWriter {
public:
    struct Rect {
        std::int16_t top = 0;
        std::int16_t left = 0;
        std::int16_t bottom = 0;
        std::int16_t right = 0;
    };
    static constexpr std::int32_t kMediaTimeScale = 600;
    static constexpr std::int32_t kCodecMaxQuality = 1023;
    static constexpr std::int32_t kCodecLosslessQuality = 1024;
    static constexpr std::int32_t kCodecHighQuality = 768;
    static constexpr std::int32_t kCodecNormalQuality = 512;

    // A QuickTime movie, or an .mp4 for browsers and phones: H.264 High profile, yuv420p, BT.709
    // colour from 720 lines up, the index before the samples so playing starts at once.
    enum class Container { QuickTime, WebMpeg4 };

    // Creates (or replaces) the movie file; none when it cannot be created.
    static std::unique_ptr<QMQuickTimeCoder> initForFile(
        const QString& path, Container container = Container::QuickTime);
    ~QMQuickTimeCoder() override;
    QMQuickTimeCoder(const QMQuickTimeCoder&) = delete;
    QMQuickTimeCoder& operator=(const QMQuickTimeCoder&) = delete;

    // Codec types 'mp4v', 'avc1', 'dvcp', 'dvc ' and 'raw '; quality 0 to 1024 (lossless).
    // Returns 0 or the error of the failed step.
    int createVideoTrackWithFrameSize(
        float width, float height, std::int32_t fps, std::uint32_t codecType, std::int32_t codecQ) override;
    // A captured frame: RGBA or RGB rows, bottom row first. It is stored upright.
    int addVideoFrameUsingImage(const QMImage& image) override;
    int closeVideoTrack() override;
    int closeMovie() override;
    QString lastError() const override { return m_lastError; }

    const QString& filename() const { return m_filename; }
    const Rect& trackFrame() const { return m_trackFrame; }
    std::int32_t framesPerSecond() const { return m_framesPerSecond; }
    std::uint32_t codec() const { return m_codec; }
    std::int32_t codecQ() const { return m_codecQ; }
    std::int64_t framesAdded() const { return m_nextPts; }

private:
    QMQuickTimeCoder() = default;
    bool openEncoder(int width, int height);
    bool allocatePicture();
    // 0, or the failure (its line printed) of encoding or of writing a packet.
    int writePackets(const char* encodeFailureLine);
    // A written packet or the trailer can fail only in the file's buffer: a full disk shows
    // there.
    int fileError() const;
    int fail(const char* line, int error);

    QString m_filename;
    Container m_container = Container::QuickTime;
    Rect m_trackFrame;
    std::int32_t m_timeScale = kMediaTimeScale;
    std::int32_t m_framesPerSecond = 0;
    std::uint32_t m_codec = 0;
    std::int32_t m_codecQ = 0;

    qmff::OutputContextPtr m_movie;
    qmff::CodecContextPtr m_encoder;
    qmff::FramePtr m_picture; // the encoder's input, reused for every frame
    qmff::PacketPtr m_compressedData;
    qmff::ScaleContextPtr m_scale;
    AVStream* m_track = nullptr;

    // Where the frame goes inside the encoded picture: all of it, or a letterboxed part for DV.
    int m_pictureX = 0;
    int m_pictureY = 0;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    bool m_padEdges = false; // H.264 wants even sizes: the extra row or column repeats the last

    QString m_lastError;
    std::int64_t m_nextPts = 0;
    bool m_headerWritten = false;
    bool m_trackClosed = false;
    bool m_movieClosed = false;
};
