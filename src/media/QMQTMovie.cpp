/*
 * Decodes a movie with FFmpeg and hands out, as RGBA, the picture that covers a requested time.
 * Construction opens the container, picks the video stream, sizes the image, opens the decoder and
 * draws time 0; the order matters, since later steps use what earlier ones set. A later request
 * stores the time and draws: the time is turned into stream units and compared with the span of
 * the frame on hand, and a seek or further decoding follows when it falls outside. Without a video
 * stream construction still succeeds, the image stays empty and drawing does nothing.
 */
#include "media/QMQTMovie.h"
#include "media/QMRegularFile.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace {
// Larger pictures than this are taken for damaged headers rather than allocated.
constexpr int kMaxSide = 16384;
// Holds together with kMaxSide: 16384 x 4096 just passes, 16384 x 8192 does not. At 4 bytes a
// pixel the limit is 268435456 bytes, so the byte count of a frame still fits an int.
constexpr std::int64_t kMaxPixels = std::int64_t { 8192 } * 8192;
// The demuxers of the movie kinds that textures take (QuickTime and MPEG-4, AVI, DV, MPEG).
constexpr const char* kMovieFormats = "mov,avi,dv,mpeg,mpegts,mpegvideo,m4v,h264";

std::int32_t clampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
} // namespace

QMQTMovie::QMQTMovie(const QString& movieFilePath)
{
    if (movieFilePath.isEmpty())
        throw QMQTMovieError("nil movie file path");
    m_path = movieFilePath;
    createQTMovieFromMovieFilePath(movieFilePath);
    normalizeMovieRect();
    makeGWorldForMovie();
    openDecoder();
    drawFrame();
}

QMQTMovie::~QMQTMovie() = default;

void QMQTMovie::createQTMovieFromMovieFilePath(const QString& path)
{
    // FFmpeg gets the path as a C string, which would end at an embedded NUL and name a different
    // file.
    if (QFile::encodeName(path).contains('\0'))
        throw QMQTMovieError("nil movieFileURL");
    // Reading a device or FIFO named like a movie would never end.
    const QMRegularFile file(path);
    if (!file.isOpen())
        throw QMQTMovieError("nil theNSMovie");
    const QByteArray& url = file.url();
    // The context is allocated by hand because the whitelists have to be in place before
    // avformat_open_input probes the file. Both are av_strdup copies, since the context frees them
    // itself.
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        throw QMQTMovieError("nil theNSMovie");
    // Only movie containers, read from this one file: playlists and the like would otherwise
    // make a handed movie open other files or network addresses.
    opened->format_whitelist = av_strdup(kMovieFormats);
    opened->protocol_whitelist = av_strdup("file");
    if (avformat_open_input(&opened, url.constData(), nullptr, nullptr) < 0)
        throw QMQTMovieError("nil theNSMovie"); // avformat_open_input freed the context
    m_format.reset(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0 || opened->nb_streams == 0)
        throw QMQTMovieError("null qtmovie");
    findVideoTrack();
}

void QMQTMovie::findVideoTrack()
{
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream* stream = m_format->streams[i];
        // Cover art is stored as a video stream too; taking it would turn a sound file into a
        // movie of one still.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            m_videoStream = stream;
            break;
        }
    }

    // Movie time counts in the track's own units; a rational base like 1001/30000 counts in 1/30000.
    const AVStream* timed = m_videoStream ? m_videoStream : m_format->streams[0];
    // A base of 1/600 gives the scale 600. With 1001/30000 the scale is 30000 and one stream unit
    // equals 1001 movie units. An unusable base keeps the default of 600.
    if (timed->time_base.num > 0 && timed->time_base.den > 0)
        m_timeScale = timed->time_base.den;
    m_movieTimeBase = AVRational { 1, m_timeScale };

    std::int64_t duration = 0;
    if (timed->duration != AV_NOPTS_VALUE && timed->duration > 0)
        duration = av_rescale_q(timed->duration, timed->time_base, m_movieTimeBase);
    else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        duration = av_rescale_q(m_format->duration, AV_TIME_BASE_Q, m_movieTimeBase);
    m_movieDuration = clampToInt32(duration);

    if (!m_videoStream)
        return;
    const int width = m_videoStream->codecpar->width;
    const int height = m_videoStream->codecpar->height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || std::int64_t { width } * height > kMaxPixels)
        throw QMQTMovieError("NULL gworld");
    m_movieBox = Rect { 0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width) };

    m_streamStart = m_videoStream->start_time != AV_NOPTS_VALUE ? m_videoStream->start_time : 0;
    const AVRational rate = av_guess_frame_rate(m_format.get(), m_videoStream, nullptr);
    if (rate.num > 0 && rate.den > 0) {
        // 25 frames per second on a 1/600 base make 24 units. The floor of 1 matters when the base
        // is coarser than the frame rate: a span of 0 would cover no time at all.
        m_defaultFrameDuration
            = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), m_videoStream->time_base));
        m_frameRateKnown = true;
    }
    m_firstSampleDuration = readFirstSampleDuration();
}

// The first sample's duration as the track's sample table gives it: the step between the first two
// index entries. Packet durations are no help here, since the demuxer reports 1 for every packet of a
// track with an edit list (H.264 with B-frames).
std::int32_t QMQTMovie::readFirstSampleDuration()
{
    std::int64_t duration = 0;
    if (avformat_index_get_entries_count(m_videoStream) >= 2) {
        const AVIndexEntry* first = avformat_index_get_entry(m_videoStream, 0);
        const AVIndexEntry* second = avformat_index_get_entry(m_videoStream, 1);
        if (first && second)
            duration = second->timestamp - first->timestamp;
    }
    if (duration <= 0 && m_frameRateKnown)
        duration = m_defaultFrameDuration;
    // Last resort: the first video packet's own duration. This moves the read position on; the
    // first drawFrame has no frame on hand and therefore seeks anyway.
    if (duration <= 0) {
        qmff::PacketPtr packet(av_packet_alloc());
        while (packet && av_read_frame(m_format.get(), packet.get()) >= 0) {
            const bool isVideo = packet->stream_index == m_videoStream->index;
            if (isVideo)
                duration = packet->duration;
            av_packet_unref(packet.get());
            if (isVideo)
                break;
        }
    }
    if (duration <= 0)
        return 0;
    return clampToInt32(av_rescale_q(duration, m_videoStream->time_base, m_movieTimeBase));
}

void QMQTMovie::openDecoder()
{
    if (!m_videoStream)
        return;
    const AVCodec* codec = avcodec_find_decoder(m_videoStream->codecpar->codec_id);
    if (!codec)
        throw QMQTMovieError("DecompressSequenceBeginS error");
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), m_videoStream->codecpar) < 0)
        throw QMQTMovieError("DecompressSequenceBeginS error");
    m_decoder->pkt_timebase = m_videoStream->time_base;
    // Slice threads only: frame threads would add their delay to every seek.
    m_decoder->thread_count = 0;
    m_decoder->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(m_decoder.get(), codec, nullptr) < 0)
        throw QMQTMovieError("DecompressSequenceBeginS error");
    m_frame.reset(av_frame_alloc());
    m_scratch.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_frame || !m_scratch || !m_packet)
        throw QMQTMovieError("DecompressSequenceBeginS error");
}

void QMQTMovie::normalizeMovieRect()
{
    if (!m_format)
        throw QMQTMovieError("NULL movie in normalizeMovieRect");
    m_movieBox = Rect { 0, 0, static_cast<std::int16_t>(m_movieBox.bottom - m_movieBox.top),
        static_cast<std::int16_t>(m_movieBox.right - m_movieBox.left) };
}

float QMQTMovie::normalizedMovieRectWidth() const
{
    return static_cast<float>(m_movieBox.right - m_movieBox.left);
}
float QMQTMovie::normalizedMovieRectHeight() const
{
    return static_cast<float>(m_movieBox.bottom - m_movieBox.top);
}

void QMQTMovie::makeGWorldForMovie()
{
    const int width = m_movieBox.right - m_movieBox.left;
    const int height = m_movieBox.bottom - m_movieBox.top;
    if (width < 0 || height < 0)
        throw QMQTMovieError("NULL gworld");
    m_image.width = width;
    m_image.height = height;
    m_image.hasAlpha = true;
    m_image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    const int row = width * 4;
    // Rounds the row up to a multiple of 64: 100 pixels are 400 bytes and get a stride of 448,
    // while 64 pixels are 256 bytes and stay. An m_scaled left empty tells convertCurrentFrame to
    // scale straight into the image.
    m_scaledStride = row % 64 == 0 ? row : (row + 63) / 64 * 64;
    m_scaled.clear();
    if (m_scaledStride != row)
        m_scaled.assign(static_cast<std::size_t>(m_scaledStride) * static_cast<std::size_t>(height), 0);
    m_imageSize = width * 4 * height;
    m_convertedPts = AV_NOPTS_VALUE;
}

void QMQTMovie::gotoTime(std::int32_t time)
{
    m_movieTime = time;
}

void QMQTMovie::drawFrame()
{
    if (!m_decoder)
        return;
    // With a 1/600 base and a track starting at 1200, movie time 300 becomes the target 1500.
    const std::int64_t target
        = m_streamStart + av_rescale_q(m_movieTime, m_movieTimeBase, m_videoStream->time_base);
    // A frame covers its start up to, but not including, its end. Once the stream has ended, the
    // last frame also stands for every later time, so asking past the end does not decode again.
    const bool showing = m_haveFrame && target >= m_framePts && (target < m_frameEnd || m_endOfStream);
    if (!showing) {
        // Going on is ruled out at the end of the stream, because a drained decoder takes no
        // packets until seekTo flushes it.
        const bool forward
            = m_haveFrame && !m_endOfStream && target >= m_frameEnd && decodeForwardIsCheaper(target);
        if (!forward)
            seekTo(target);
        decodeUntil(target);
    }
    convertCurrentFrame();
}

const QMImage& QMQTMovie::movieImageForTime(std::int32_t time)
{
    gotoTime(time);
    drawFrame();
    m_firstDrawRect = false;
    return m_image;
}

// Going on from the frame on hand is no dearer than seeking once the key frame before the target
// lies at or before it.
bool QMQTMovie::decodeForwardIsCheaper(std::int64_t target) const
{
    const int index = av_index_search_timestamp(m_videoStream, target, AVSEEK_FLAG_BACKWARD);
    if (index >= 0) {
        if (const AVIndexEntry* entry = avformat_index_get_entry(m_videoStream, index))
            return entry->timestamp <= m_framePts;
    }
    // Without an index entry the distance decides: a target under one second ahead, 600 units on a
    // 1/600 base, is reached by decoding on.
    return target - m_framePts < av_rescale_q(1, AVRational { 1, 1 }, m_videoStream->time_base);
}

void QMQTMovie::seekTo(std::int64_t target)
{
    AVFormatContext* format = m_format.get();
    const int stream = m_videoStream->index;
    // Tries three ways in turn: the key frame at or before the target, then whatever position the
    // demuxer can reach, then the first byte of the file. The last result is not checked, since
    // decoding goes on from wherever the reader stands.
    if (av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD) < 0
        && avformat_seek_file(format, stream, std::numeric_limits<std::int64_t>::min(), target,
               std::numeric_limits<std::int64_t>::max(), 0)
            < 0)
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
    // Frames buffered from the old position would otherwise come out first, and a decoder that was
    // drained would accept no new packets.
    avcodec_flush_buffers(m_decoder.get());
    m_haveFrame = false;
    m_endOfStream = false;
    m_draining = false;
}

// Decodes until the frame that covers the target (or the last one) is in m_frame. Damaged packets
// are skipped; what decodes is shown.
bool QMQTMovie::decodeUntil(std::int64_t target)
{
    for (;;) {
        const int received = avcodec_receive_frame(m_decoder.get(), m_scratch.get());
        if (received == 0) {
            std::int64_t pts = m_scratch->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE)
                pts = m_haveFrame ? m_frameEnd : m_streamStart;
            // The frame rate, where known, over packet durations (see readFirstSampleDuration).
            const std::int64_t duration = m_frameRateKnown || m_scratch->pkt_duration <= 0
                ? m_defaultFrameDuration
                : m_scratch->pkt_duration;
            av_frame_unref(m_frame.get());
            // Hands over the buffers without copying pixels and leaves m_scratch empty for the
            // next output. m_frame is replaced even by frames before the target, so the last one
            // remains if the stream ends early.
            av_frame_move_ref(m_frame.get(), m_scratch.get());
            m_haveFrame = true;
            m_framePts = pts;
            m_frameEnd = pts + duration;
            // For frames of 24 units and a target of 30, the frame at 0 ends at 24 and is passed
            // over; the one at 24 ends at 48 and is kept.
            if (m_frameEnd > target)
                return true;
            continue;
        }
        if (received != AVERROR(EAGAIN) || m_draining) {
            m_endOfStream = true;
            return m_haveFrame;
        }
        for (;;) {
            if (av_read_frame(m_format.get(), m_packet.get()) < 0) {
                // A null packet starts draining: the decoder gives out the frames it held back for
                // reordering, then reports the end. A read error is handled like the end of the
                // file.
                avcodec_send_packet(m_decoder.get(), nullptr);
                m_draining = true;
                break;
            }
            const bool isVideo = m_packet->stream_index == m_videoStream->index;
            if (isVideo)
                avcodec_send_packet(m_decoder.get(), m_packet.get());
            av_packet_unref(m_packet.get());
            if (isVideo)
                break;
        }
    }
}

void QMQTMovie::convertCurrentFrame()
{
    if (!m_haveFrame || m_framePts == m_convertedPts || m_image.pixels.empty())
        return;
    const AVFrame* frame = m_frame.get();
    if (!qmff::updateScaleContext(m_scale, frame->width, frame->height,
            static_cast<AVPixelFormat>(frame->format), m_image.width, m_image.height, AV_PIX_FMT_RGBA,
            SWS_BILINEAR))
        throw QMQTMovieError("DecompressSequenceFrameS error");
    const int row = m_image.width * 4;
    const bool direct = m_scaled.empty();
    std::uint8_t* planes[4] = { direct ? m_image.pixels.data() : m_scaled.data(), nullptr, nullptr, nullptr };
    const int strides[4] = { m_scaledStride, 0, 0, 0 };
    if (sws_scale(m_scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        throw QMQTMovieError("DecompressSequenceFrameS error");
    if (!direct) {
        for (int y = 0; y < m_image.height; ++y)
            std::memcpy(m_image.pixels.data() + static_cast<std::size_t>(y) * row,
                m_scaled.data() + static_cast<std::size_t>(y) * m_scaledStride,
                static_cast<std::size_t>(row));
    }
    // Set last, so that a frame whose conversion threw is tried again by the next draw.
    m_convertedPts = m_framePts;
}

// The step is computed in single precision in this order on purpose: some time scales come out
// one unit short (600 at 20 frames per second gives 23), and movies advance by exactly that.
std::int32_t QMQTMovie::movieScaleForOneMillisecondUsingFps(std::int32_t fps) const
{
    if (!m_videoStream)
        return 24;
    const float f = static_cast<float>(m_firstSampleDuration);
    const float d = static_cast<float>(m_movieDuration);
    const float s = static_cast<float>(m_timeScale);
    if (fps <= 0)
        return 24;
    if (f <= 0.0f || d <= 0.0f)
        return m_timeScale / fps; // the value the formula approximates, when it yields no number
    // On paper r cancels out and leaves s / fps, such as 600 / 20 = 30. In floats each division
    // rounds, and a result just below a whole number loses a unit to the truncating cast at the
    // end.
    const float r = ((d * 1000.0f) / f) / d;
    const float result = (r / static_cast<float>(fps)) * (s / r);
    if (!std::isfinite(result))
        return m_timeScale / fps;
    return static_cast<std::int32_t>(result);
}
