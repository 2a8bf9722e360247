#pragma once
// Writes one QuickTime movie file with one video track of time scale 600: one compressed sample
// per captured frame, each lasting 600 ÷ frames per second units. A failing step prints its line
// to standard output, each on a line of its own, and returns its error, which stops the export;
// the file is finished on close (or destruction).
// Frames are converted and encoded behind the caller: adding a frame copies it into a small ring
// of buffers made with the track, a few threads convert its colours and one thread encodes and
// writes the frames in the order they came. A failure there is returned by the next frame added
// or by closing.
#include "media/FFmpegPtr.h"
#include "media/QMImage.h"
#include "media/QMMovieWriter.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

    // Starts the movie in a temporary file beside path, renamed to path when closing completes
    // it (an existing movie stays until then); none when it cannot be created or path is no
    // regular file. `reason`, when given, then says why: "it is a folder", or the system's
    // reason for refusing the file beside path ("Read-only file system").
    static std::unique_ptr<QMQuickTimeCoder> initForFile(
        const QString& path, Container container = Container::QuickTime, QString* reason = nullptr);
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
    QString lastError() const override;
    std::int64_t framesInMovie() const override;
    QMMovieWriterStageTimes stageTimes() const override;
    // The movie's comment tag (which frames a piece holds); set before the track is made.
    void setComment(const QString& comment) { m_comment = comment; }

    const QString& filename() const { return m_filename; }
    const Rect& trackFrame() const { return m_trackFrame; }
    std::int32_t framesPerSecond() const { return m_framesPerSecond; }
    std::uint32_t codec() const { return m_codec; }
    std::int32_t codecQ() const { return m_codecQ; }
    std::int64_t framesAdded() const { return m_nextPts; }

private:
    // One frame on its way: the caller's pixels, then the encoder's picture made from them.
    struct Slot {
        enum class State { Free, Queued, Converting, Converted };
        QMImage source;
        qmff::FramePtr picture;
        std::int64_t pts = 0;
        State state = State::Free;
    };

    QMQuickTimeCoder() = default;
    bool openEncoder(int width, int height);
    qmff::FramePtr allocatePicture() const;
    bool startPipeline();
    // Waits until every frame handed over is written (or dropped after a failure), then ends
    // the threads.
    void stopPipeline();
    void convertFrames();
    void encodeFrames();
    bool convert(Slot& slot, qmff::ScaleContextPtr& scale) const;
    Slot& slotOf(std::int64_t frame)
    {
        return m_slots[static_cast<std::size_t>(frame % std::int64_t(m_slots.size()))];
    }
    // 0, or the failure (its line printed) of encoding or of writing a packet.
    int writePackets(const char* encodeFailureLine);
    // A written packet or the trailer can fail only in the file's buffer: a full disk shows
    // there.
    int fileError() const;
    int fail(const char* line, int error);

    QString m_filename;
    Container m_container = Container::QuickTime;
    QString m_writePath; // where the movie is written until closing renames it to m_filename
    QString m_comment;
    Rect m_trackFrame;
    std::int32_t m_timeScale = kMediaTimeScale;
    std::int32_t m_framesPerSecond = 0;
    std::uint32_t m_codec = 0;
    std::int32_t m_codecQ = 0;

    qmff::OutputContextPtr m_movie;
    qmff::CodecContextPtr m_encoder;
    qmff::PacketPtr m_compressedData;
    qmff::ScaleContextPtr m_scale;
    AVStream* m_track = nullptr;

    // Where the frame goes inside the encoded picture: all of it, or a letterboxed part for DV.
    int m_pictureX = 0;
    int m_pictureY = 0;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    bool m_padEdges = false; // H.264 wants even sizes: the extra row or column repeats the last

    mutable std::mutex m_errorMutex;
    QString m_lastError;
    std::int64_t m_nextPts = 0;
    std::int64_t m_samplesWritten = 0; // by the encoding thread; read after it ended
    // Nanoseconds spent converting (by every converting thread) and encoding.
    std::atomic<std::int64_t> m_convertNanoseconds { 0 };
    std::atomic<std::int64_t> m_encodeNanoseconds { 0 };

    // The ring: frame n travels in slot n mod size, so frames leave in the order they came.
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    std::mutex m_pipelineMutex;
    std::condition_variable m_pipelineChanged;
    std::int64_t m_queued = 0; // frames handed over
    std::int64_t m_nextConvert = 0;
    std::int64_t m_nextEncode = 0;
    int m_pipelineError = 0; // the first failure behind the caller; later frames are dropped
    bool m_draining = false;
    bool m_headerWritten = false;
    bool m_trackClosed = false;
    bool m_movieClosed = false;
};
