/*
 * Decodes a list of sound files into one queue of stereo float samples at the soundtrack's rate.
 * start() measures the files, and seek() uses those lengths to find the file and the place in it
 * for a sample. read() then pulls from the queue, calling decodeMore() until enough is there; that
 * reads packets, runs them through decoder and resampler, and moves on to the next file when one
 * ends. The queue outlives the single files, so the end of one and the start of the next can meet
 * within one read.
 */
#include "media/QMAudioDecoder.h"

#include "media/FFmpegPtr.h"
#include "media/QMAudioTrack.h"
#include "media/QMRegularFile.h"

#include <QFile>

#include <algorithm>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

struct ResamplerDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

// The time base of one output sample; file times are rescaled to it so that positions and lengths
// share one unit.
constexpr AVRational kSampleTime { 1, QMSoundtrackSampleRate };

struct SoundLength {
    std::int64_t samples = -1; // in output samples; -1 when it has no sound FFmpeg can decode
    bool exact = false; // stated by the file rather than guessed from its bit rate
};

// Opens the file just to measure it. A length of -1 means unreadable, while 0 means that there is
// sound but no stated duration.
SoundLength soundLength(const QString& path)
{
    const QMRegularFile file(path);
    AVFormatContext* raw = nullptr;
    if (!file.isOpen() || avformat_open_input(&raw, file.url().constData(), nullptr, nullptr) < 0)
        return {};
    qmff::InputContextPtr input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return {};
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0 || !avcodec_find_decoder(raw->streams[stream]->codecpar->codec_id))
        return {};
    const AVStream* s = raw->streams[stream];
    const bool exact = raw->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    // The sound stream's own duration comes first, as the container's may also cover other
    // streams. With a time base of 1/44100, a duration of 44100 becomes 48000 samples at 48 kHz.
    if (s->duration > 0)
        return { av_rescale_q(s->duration, s->time_base, kSampleTime), exact };
    if (raw->duration > 0)
        return { av_rescale_q(raw->duration, AV_TIME_BASE_Q, kSampleTime), exact };
    return { 0, false };
}

} // namespace

struct QMAudioDecoder::State {
    // 8192 samples per channel is just the starting size; av_audio_fifo_write enlarges the queue
    // when needed.
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo { av_audio_fifo_alloc(
        AV_SAMPLE_FMT_FLTP, QMAudioDecoder::channels, 8192) };
    qmff::InputContextPtr input;
    qmff::CodecContextPtr decoder;
    std::unique_ptr<SwrContext, ResamplerDeleter> resampler;
    int stream = -1;
    qmff::FramePtr frame { av_frame_alloc() };
    qmff::FramePtr converted { av_frame_alloc() };
    qmff::PacketPtr packet { av_packet_alloc() };
    // After a seek: the file's sample to start from, found once the first frame tells its time.
    std::int64_t seekTarget = -1;
    // Samples still to be dropped before any are queued; this can span several frames.
    std::int64_t skip = 0;
    // What is left of the file's stated length: a coder's padding after it is not sound (-1: all).
    std::int64_t remaining = -1;

    // Resamples one frame and queues what belongs to the sound, after cutting the front for a seek
    // and the end for the stated length. A null frame drains the resampler.
    void convert(const AVFrame* in)
    {
        // Unreferencing also clears the frame's layout, format and rate, so they are set again for
        // each conversion. With no buffer attached, swr_convert_frame allocates one that fits.
        av_frame_unref(converted.get());
        converted->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        converted->format = AV_SAMPLE_FMT_FLTP;
        converted->sample_rate = QMSoundtrackSampleRate;
        // A seek usually lands before its target, and the first frame shows by how much: for
        // target 48000 and a frame at 47104, 896 samples are skipped. A frame without a time
        // counts as being at the target.
        if (in && seekTarget >= 0) {
            const std::int64_t at = in->best_effort_timestamp == AV_NOPTS_VALUE
                ? seekTarget
                : av_rescale_q(in->best_effort_timestamp, input->streams[stream]->time_base, kSampleTime);
            skip = std::max<std::int64_t>(0, seekTarget - at);
            seekTarget = -1;
        }
        // Getting no samples is normal here, as the resampler may hold back input until more
        // arrives.
        if (swr_convert_frame(resampler.get(), converted.get(), in) < 0 || converted->nb_samples <= 0)
            return;
        int from = 0;
        if (skip > 0) {
            from = int(std::min<std::int64_t>(skip, converted->nb_samples));
            skip -= from;
        }
        int count = converted->nb_samples - from;
        // With 500 samples remaining and 1024 converted, 500 are queued and the rest is dropped as
        // padding.
        if (remaining >= 0)
            count = int(std::min<std::int64_t>(count, remaining));
        if (count <= 0)
            return;
        void* planes[QMAudioDecoder::channels];
        for (int c = 0; c < QMAudioDecoder::channels; ++c)
            planes[c] = reinterpret_cast<float*>(converted->data[c]) + from;
        av_audio_fifo_write(fifo.get(), planes, count);
        if (remaining >= 0)
            remaining -= count;
    }
};

QMAudioDecoder::QMAudioDecoder(const QStringList& files, bool loop)
    : m_files(files)
    , m_loop(loop)
    , m_state(std::make_unique<State>())
{
}

QMAudioDecoder::~QMAudioDecoder() = default;

bool QMAudioDecoder::start()
{
    m_missing.clear();
    m_lengths.clear();
    m_exact.clear();
    m_length = 0;
    for (const QString& file : m_files) {
        const auto [length, exact] = soundLength(file);
        m_lengths.push_back(length);
        m_exact.push_back(exact);
        if (length < 0)
            m_missing << file;
        else
            m_length += length;
    }
    // Has to follow the loop, since seek() finds its file through m_lengths and m_length.
    seek(0);
    return m_length > 0 || std::any_of(m_lengths.begin(), m_lengths.end(), [](auto l) { return l >= 0; });
}

// Replaces whatever file is open. m_next moves on before anything can fail, so after a failure
// decodeMore() carries on with the following file instead of trying this one forever.
bool QMAudioDecoder::openFile(qsizetype index)
{
    close();
    m_next = index + 1;
    if (index >= qsizetype(m_lengths.size()) || m_lengths[size_t(index)] < 0)
        return false;
    State& s = *m_state;
    const QMRegularFile file(m_files[index]);
    AVFormatContext* raw = nullptr;
    if (!file.isOpen() || avformat_open_input(&raw, file.url().constData(), nullptr, nullptr) < 0)
        return false;
    // From here the state owns the context, and close() releases it on the failures below. When
    // avformat_open_input fails it frees the context itself.
    s.input.reset(raw);
    s.stream = avformat_find_stream_info(raw, nullptr) >= 0
        ? av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
        : -1;
    const AVCodec* codec
        = s.stream >= 0 ? avcodec_find_decoder(raw->streams[s.stream]->codecpar->codec_id) : nullptr;
    if (codec)
        s.decoder.reset(avcodec_alloc_context3(codec));
    if (!codec || !s.decoder
        || avcodec_parameters_to_context(s.decoder.get(), raw->streams[s.stream]->codecpar) < 0
        || avcodec_open2(s.decoder.get(), codec, nullptr) < 0) {
        close();
        return false;
    }
    // Files that do not say which channels they carry (WAV without a mask) get the usual ones.
    if (s.decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // The count is read first because uninit clears it.
        const int count = s.decoder->ch_layout.nb_channels;
        av_channel_layout_uninit(&s.decoder->ch_layout);
        av_channel_layout_default(&s.decoder->ch_layout, count);
    }
    SwrContext* resampler = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLTP, QMSoundtrackSampleRate,
            &s.decoder->ch_layout, s.decoder->sample_fmt, s.decoder->sample_rate, 0, nullptr)
            < 0
        || swr_init(resampler) < 0) {
        swr_free(&resampler);
        close();
        return false;
    }
    s.resampler.reset(resampler);
    const std::int64_t length = m_lengths[size_t(index)];
    // An estimated length must not cut real sound, so only an exact one sets a limit.
    s.remaining = length > 0 && m_exact[size_t(index)] ? length : -1;
    return true;
}

// Leaves the queue alone: samples already decoded from this file are still to be read. seek()
// empties it separately.
void QMAudioDecoder::close()
{
    State& s = *m_state;
    s.resampler.reset();
    s.decoder.reset();
    s.input.reset();
    s.stream = -1;
    s.seekTarget = -1;
    s.skip = 0;
    s.remaining = -1;
}

void QMAudioDecoder::seek(std::int64_t sample)
{
    State& s = *m_state;
    close();
    av_audio_fifo_reset(s.fifo.get());
    m_played = false;
    sample = std::max<std::int64_t>(0, sample);
    // With a total length of 1000, sample 2300 wraps to 300.
    if (m_loop && m_length > 0)
        sample %= m_length;
    qsizetype index = 0;
    // Takes off the length of each file passed, leaving a position inside the one found. With
    // lengths 1000, -1 and 500, sample 1200 ends at the third file with 200 left.
    for (; index < qsizetype(m_lengths.size()); ++index) {
        const std::int64_t length = m_lengths[size_t(index)];
        if (length < 0)
            continue;
        if (sample < length)
            break;
        sample -= length;
    }
    if (index >= qsizetype(m_lengths.size())) {
        m_next = index; // past the end: silent, or the loop's start on the next read
        return;
    }
    if (!openFile(index) || sample == 0)
        return;
    // Seeking wants the stream's own units, and its first timestamp need not be zero.
    const AVStream* stream = s.input->streams[s.stream];
    const std::int64_t timestamp = av_rescale_q(sample, kSampleTime, stream->time_base)
        + (stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time);
    // BACKWARD asks for a point at or before the target, as samples can be dropped but not
    // recovered. The flush clears what the decoder kept from the old position.
    if (av_seek_frame(s.input.get(), s.stream, timestamp, AVSEEK_FLAG_BACKWARD) >= 0)
        avcodec_flush_buffers(s.decoder.get());
    else if (!openFile(index)) // no seeking in this file: decode from its start
        return;
    // Set last because openFile() resets it through close(). After the reopening above, the skip
    // covers everything from the file's start.
    s.seekTarget = sample;
    if (s.remaining >= 0)
        s.remaining = std::max<std::int64_t>(0, s.remaining - sample);
}

int QMAudioDecoder::read(float* const* planes, int count)
{
    State& s = *m_state;
    // One call may queue nothing, for instance when it only opens a file or meets another stream's
    // packet, so the loop goes by the queue's size.
    while (av_audio_fifo_size(s.fifo.get()) < count && decodeMore()) { }
    const int available = std::clamp(av_audio_fifo_size(s.fifo.get()), 0, count);
    if (available > 0)
        av_audio_fifo_read(s.fifo.get(), reinterpret_cast<void**>(const_cast<float**>(planes)), available);
    for (int c = 0; c < channels; ++c)
        std::fill(planes[c] + available, planes[c] + count, 0.0f);
    return available;
}

// One more packet's samples into the queue; false once every file has ended.
bool QMAudioDecoder::decodeMore()
{
    State& s = *m_state;
    if (!s.input) {
        if (m_next >= m_files.size()) {
            // Without m_played, looping over files that open but give no samples would keep read()
            // from returning.
            if (!m_loop || !m_played)
                return false;
            m_next = 0;
            m_played = false; // a pass over the files that gave no sound ends the loop
        }
        // The result can be ignored: on failure input stays empty and the next call tries the file
        // after it.
        openFile(m_next);
        return true;
    }
    // Once the stated length is used up the file counts as ended, without reading its padding.
    const bool ended = s.remaining == 0 || av_read_frame(s.input.get(), s.packet.get()) < 0;
    if (!ended && s.packet->stream_index != s.stream) {
        av_packet_unref(s.packet.get());
        return true;
    }
    // A null packet tells the decoder to hand out the frames it still holds.
    avcodec_send_packet(s.decoder.get(), ended ? nullptr : s.packet.get());
    av_packet_unref(s.packet.get());
    const int before = av_audio_fifo_size(s.fifo.get());
    while (avcodec_receive_frame(s.decoder.get(), s.frame.get()) >= 0) {
        s.convert(s.frame.get());
        av_frame_unref(s.frame.get());
    }
    if (ended)
        s.convert(nullptr); // what the resampler still holds
    // Counts only samples that reached the queue, not frames skipped or cut away entirely.
    if (av_audio_fifo_size(s.fifo.get()) > before)
        m_played = true;
    if (ended)
        close();
    return true;
}
