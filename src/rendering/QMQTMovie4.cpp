#include "rendering/QMQTMovie4.h"

#include "media/FFmpegPtr.h"
#include "media/QMRegularFile.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"

#include <GL/gl.h>
#include <QFile>
#include <algorithm>
#include <limits>

namespace {

// A context of the share group is current: the globals' share group says so, or (when a test or
// tool made its own) any context answers.
bool shareGroupIsCurrent(QMOpenGLGlobals& globals)
{
    if (globals.glServices)
        return globals.glServices->isShareGroupCurrent();
    return glGetString(GL_VERSION) != nullptr;
}

// Whether the stream's first picture decodes: a movie whose header claims pictures that its
// data cannot hold (a raw movie of 16000 x 16000 in a few bytes) has none to show.
bool firstPictureDecodes(AVFormatContext* format, const AVStream* video)
{
    const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
    qmff::CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), video->codecpar) < 0)
        return false;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;
    qmff::PacketPtr packet(av_packet_alloc());
    qmff::FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return false;
    // Enough packets for a decoder's delay; a movie whose first picture needs more is damaged.
    constexpr int kPacketsTried = 256;
    bool draining = false;
    for (int tried = 0; tried < kPacketsTried;) {
        if (!draining) {
            const int read = av_read_frame(format, packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(decoder.get(), nullptr);
            } else if (packet->stream_index != video->index) {
                av_packet_unref(packet.get());
                continue;
            } else {
                ++tried;
                avcodec_send_packet(decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
        }
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received == 0)
            return frame->width > 0 && frame->height > 0;
        if (received != AVERROR(EAGAIN))
            return false;
        if (draining)
            return false;
    }
    return false;
}

} // namespace

std::unique_ptr<QMQTMovie4> QMQTMovie4::initWithMovieFile(const QString& path, QMOpenGLGlobals& globals)
{
    if (path.isEmpty())
        return nullptr;
    // Opened once for its size and length, then closed: the frames come from a second opening.
    const QMRegularFile file(path);
    AVFormatContext* opened = nullptr;
    if (!file.isOpen() || avformat_open_input(&opened, file.url().constData(), nullptr, nullptr) < 0)
        return nullptr;
    qmff::InputContextPtr format(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0)
        return nullptr;
    const AVStream* video = nullptr;
    for (unsigned i = 0; i < opened->nb_streams && !video; ++i) {
        const AVStream* stream = opened->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->codecpar->width > 0
            && stream->codecpar->height > 0)
            video = stream;
    }
    if (!video || !firstPictureDecodes(opened, video))
        return nullptr;

    std::unique_ptr<QMQTMovie4> movie(new QMQTMovie4(path, globals));
    movie->m_movieSize = QSizeF(video->codecpar->width, video->codecpar->height);
    if (video->time_base.num > 0 && video->time_base.den > 0)
        movie->m_movieTimeScale = video->time_base.den;
    const AVRational scale { 1, movie->m_movieTimeScale };
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        movie->m_movieDuration = av_rescale_q(video->duration, video->time_base, scale);
    else if (opened->duration != AV_NOPTS_VALUE && opened->duration > 0)
        movie->m_movieDuration = av_rescale_q(opened->duration, AV_TIME_BASE_Q, scale);
    return movie;
}

QMQTMovie4::~QMQTMovie4()
{
    if (m_currentFrame == 0)
        return;
    if (shareGroupIsCurrent(m_globals) || (m_globals.glServices && m_globals.glServices->ensureCurrent()))
        glDeleteTextures(1, &m_currentFrame);
}

std::int32_t QMQTMovie4::movieScaleForOneMillisecondUsingFps(std::int32_t fps) const
{
    return fps > 0 ? m_movieTimeScale / fps : 0;
}

// The texture that frames go to stands in for the platform's texture context: it needs a current
// context of the share group and a readable movie.
bool QMQTMovie4::createTextureContext()
{
    if (!shareGroupIsCurrent(m_globals))
        return false;
    try {
        m_movie = std::make_unique<QMQTMovie>(m_file);
    } catch (const QMQTMovieError&) {
        return false;
    }
    if (!m_movie->hasVideo())
        return false;
    m_frameStep = m_movie->QTUtils_GetFrameDuration();
    if (m_frameStep <= 0)
        m_frameStep = std::max(1, m_movie->movieScaleForOneMillisecondUsingFps(25));
    return true;
}

unsigned QMQTMovie4::setMovieImageForTime(std::int32_t time, bool& flipped)
{
    if (!m_movie) {
        if (m_contextFailed || !createTextureContext()) {
            m_contextFailed = true;
            m_movie.reset();
            return kNoTexture;
        }
    }
    if (!shareGroupIsCurrent(m_globals))
        return kNoTexture;

    // Set the time, then one frame forward: the frame after the one at t.
    const std::int64_t stepped = std::int64_t { time } + m_frameStep;
    const auto target = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(stepped, 0, std::numeric_limits<std::int32_t>::max()));
    try {
        upload(m_movie->movieImageForTime(target));
    } catch (const QMQTMovieError&) {
        // A damaged frame keeps the one shown before.
    }
    if (m_currentFrame == 0)
        return kNoTexture;
    // Rows go up top row first, the way the bitmap path stores them.
    flipped = false;
    glBindTexture(m_target, m_currentFrame);
    return m_currentFrame;
}

void QMQTMovie4::upload(const QMImage& image)
{
    if (!image.isValid())
        return;
    const GLenum target = m_globals.QM_TEXTURE_TARGET;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = image.hasAlpha ? GL_RGBA : GL_RGB;
    const bool reuse = m_currentFrame != 0 && m_target == target && m_textureWidth == image.width
        && m_textureHeight == image.height && glIsTexture(m_currentFrame);
    if (reuse) {
        glBindTexture(target, m_currentFrame);
        glTexSubImage2D(
            target, 0, 0, 0, image.width, image.height, format, GL_UNSIGNED_BYTE, image.pixels.data());
    } else {
        if (m_currentFrame != 0)
            glDeleteTextures(1, &m_currentFrame);
        glGenTextures(1, &m_currentFrame);
        glBindTexture(target, m_currentFrame);
        glTexImage2D(
            target, 0, GL_RGBA, image.width, image.height, 0, format, GL_UNSIGNED_BYTE, image.pixels.data());
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_target = target;
        m_textureWidth = image.width;
        m_textureHeight = image.height;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}
