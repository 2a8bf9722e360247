/*
 * Remuxes a finished movie with a new sound stream: picture packets are copied while the
 * soundtrack is decoded, shaped and encoded beside them. qmAddSoundtrack lets the time of each
 * picture packet drive SoundWriter, which keeps the sound about one encoder frame ahead so that
 * the muxer can interleave the two. Progress is counted in samples from the movie's first frame.
 * The result goes to a file beside the movie and takes its place only once it is complete and
 * closed.
 */
#include "media/QMAudioTrack.h"

#include "foundation/InterruptSignals.h"

#include "media/FFmpegPtr.h"
#include "media/QMAudioDecoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

constexpr int kChannels = QMAudioDecoder::channels;

QString averror(int error)
{
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, reason, sizeof reason);
    return QString::fromLocal8Bit(reason);
}

// The soundtrack's encoder, stereo at the soundtrack's rate: 16-bit PCM or AAC. The problem, or
// none.
QString openSoundEncoder(bool pcm, const AVFormatContext& output, qmff::CodecContextPtr& encoder)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(pcm ? "pcm_s16le" : "aac");
    encoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder)
        return QStringLiteral("no sound encoder");
    encoder->sample_rate = QMSoundtrackSampleRate;
    encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    // PCM takes both channels interleaved in one plane, AAC takes floats in a plane per channel;
    // fillFrame() writes whichever layout is chosen here.
    encoder->sample_fmt = pcm ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    encoder->bit_rate = pcm ? 0 : QMSoundtrackAacBitRate;
    encoder->time_base = AVRational { 1, QMSoundtrackSampleRate };
    // Formats such as MP4 keep the codec's setup in the file header instead of the packets; the
    // encoder must know this before it is opened.
    if (output.oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int opened = avcodec_open2(encoder.get(), codec, nullptr); opened < 0)
        return QStringLiteral("cannot encode sound: %1").arg(averror(opened));
    return {};
}

// The show's sound, encoded into the movie's sound stream as the pictures are copied. Show
// samples: the movie's length; the soundtrack starts at its frame (before the movie: its
// beginning is skipped) and fades out over the last seconds. Errors are FFmpeg's (negative).
class SoundWriter {
public:
    // Keeps references, so the decoder, encoder, output and stream must outlive the writer. Frames
    // become samples by the two rates: 250 frames at 25 per second make 480000. The fade is cut to
    // the movie's length, so it cannot begin before the first sample.
    SoundWriter(const QMSoundtrackMux& mux, QMAudioDecoder& source, AVCodecContext& encoder,
        AVFormatContext& output, const AVStream& stream)
        : m_source(source)
        , m_encoder(encoder)
        , m_output(output)
        , m_stream(stream)
        , m_pcm(mux.pcm)
        , m_total(std::int64_t { mux.frames } * QMSoundtrackSampleRate / mux.framesPerSecond)
        , m_offset(std::int64_t { mux.soundtrack.startFrame - mux.firstFrame } * QMSoundtrackSampleRate
              / mux.framesPerSecond)
        , m_fade(std::min<std::int64_t>(
              m_total, std::llround(std::max(0.0, mux.soundtrack.fadeOutSeconds) * QMSoundtrackSampleRate)))
        , m_volume(float(std::clamp(mux.soundtrack.volume, 0.0, 1.0)))
        , m_frameSize(encoder.frame_size > 0 ? encoder.frame_size : 1024)
        , m_left(static_cast<size_t>(m_frameSize))
        , m_right(static_cast<size_t>(m_frameSize))
        , m_planes { m_left.data(), m_right.data() }
        , m_frame(av_frame_alloc())
        , m_packet(av_packet_alloc())
    {
        // A negative offset is sound from before the movie, read and dropped in pieces that fit
        // the planes. A soundtrack starting at frame 50 and a movie starting at frame 100 give
        // -96000 at 25 frames per second: 93 reads of 1024 samples and a last one of 768.
        for (std::int64_t skipped = 0; m_offset < 0 && skipped < -m_offset; skipped += m_frameSize)
            m_source.read(m_planes, int(std::min<std::int64_t>(m_frameSize, -m_offset - skipped)));
    }

    int frameSize() const { return m_frameSize; }
    // The show samples encoded so far.
    std::int64_t written() const { return m_written; }

    // Sound up to the given show sample, a frame of the encoder at a time.
    int until(std::int64_t until)
    {
        until = std::min(until, m_total);
        while (m_written < until) {
            // Whole encoder frames even when the target lies inside one, so written() may pass it
            // by less than a frame. Just the movie's last frame may be shorter, which a fixed-size
            // encoder such as AAC accepts only at the end.
            const int count = int(std::min<std::int64_t>(m_frameSize, m_total - m_written));
            // Samples of this frame that come before the soundtrack starts. With an offset of 1500
            // and frames of 1024, the first frame is all silence, the second has 476 silent
            // samples and 548 from the source, and later frames have no silence added.
            const int silent = int(std::clamp<std::int64_t>(m_offset - m_written, 0, count));
            for (int c = 0; c < kChannels; ++c)
                std::fill(m_planes[c], m_planes[c] + silent, 0.0f);
            float* later[kChannels] = { m_left.data() + silent, m_right.data() + silent };
            if (count > silent)
                m_source.read(later, count - silent);
            if (const int filled = fillFrame(count); filled < 0)
                return filled;
            m_written += count;
            if (const int sent = avcodec_send_frame(&m_encoder, m_frame.get()); sent < 0)
                return sent;
            if (const int drained = drain(); drained < 0)
                return drained;
        }
        return 0;
    }

    // The rest of the show's sound, and what the encoder still holds.
    int finish()
    {
        if (const int sound = until(m_total); sound < 0)
            return sound;
        // A null frame tells the encoder that no more sound comes; drain() then gets the packets
        // it held back. The encoder takes no frames after this, so finish() is called once and
        // last.
        avcodec_send_frame(&m_encoder, nullptr);
        return drain();
    }

private:
    // The encoder's frame from the next count samples of the planes, with volume and fade.
    int fillFrame(int count)
    {
        AVFrame* frame = m_frame.get();
        // Unreferencing wipes the fields too, so they are all set again. The encoder may still
        // hold the previous buffer, hence a new one for each frame.
        av_frame_unref(frame);
        frame->nb_samples = count;
        frame->format = m_encoder.sample_fmt;
        frame->sample_rate = QMSoundtrackSampleRate;
        frame->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        if (av_frame_get_buffer(frame, 0) < 0)
            return AVERROR(ENOMEM);
        for (int i = 0; i < count; ++i) {
            const std::int64_t at = m_written + i;
            // The fade falls in a straight line to the movie's end: over 96000 samples its factor
            // is 1 at the first, 0.5 halfway and 1/96000 at the last. Testing m_fade first avoids
            // dividing by zero.
            const float gain = m_volume
                * (m_fade > 0 && at >= m_total - m_fade ? float(m_total - at) / float(m_fade) : 1.0f);
            for (int c = 0; c < kChannels; ++c) {
                const float value = std::clamp(m_planes[c][i] * gain, -1.0f, 1.0f);
                if (m_pcm)
                    reinterpret_cast<std::int16_t*>(frame->data[0])[i * kChannels + c]
                        = std::int16_t(std::lround(value * 32767.0f));
                else
                    reinterpret_cast<float*>(frame->data[c])[i] = value;
            }
        }
        frame->pts = m_written;
        return 0;
    }

    int drain()
    {
        for (;;) {
            const int received = avcodec_receive_packet(&m_encoder, m_packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return 0;
            if (received < 0)
                return received;
            // The muxer may pick another time base for the stream when the header is written, so
            // it is read here, from the stream itself.
            av_packet_rescale_ts(m_packet.get(), m_encoder.time_base, m_stream.time_base);
            m_packet->stream_index = m_stream.index;
            if (const int w = av_interleaved_write_frame(&m_output, m_packet.get()); w < 0)
                return w;
        }
    }

    QMAudioDecoder& m_source;
    AVCodecContext& m_encoder;
    AVFormatContext& m_output;
    const AVStream& m_stream;
    const bool m_pcm;
    const std::int64_t m_total;
    const std::int64_t m_offset;
    const std::int64_t m_fade;
    const float m_volume;
    const int m_frameSize;
    std::vector<float> m_left;
    std::vector<float> m_right;
    // These point into m_left and m_right, which must therefore be declared earlier and keep their
    // size.
    float* m_planes[kChannels];
    qmff::FramePtr m_frame;
    qmff::PacketPtr m_packet;
    std::int64_t m_written = 0;
};

} // namespace

QMAudioMuxResult qmAddSoundtrack(const QString& moviePath, const QMSoundtrackMux& mux)
{
    QMAudioMuxResult result;
    QMAudioDecoder source(mux.soundtrack.files, mux.soundtrack.loop);
    if (!source.start()) {
        result.missing = source.missing();
        result.error = QStringLiteral("no sound file could be read");
        return result;
    }

    AVFormatContext* rawInput = nullptr;
    if (avformat_open_input(&rawInput, QFile::encodeName(moviePath).constData(), nullptr, nullptr) < 0) {
        result.error = QStringLiteral("cannot read %1").arg(moviePath);
        return result;
    }
    qmff::InputContextPtr input(rawInput);
    const int video = avformat_find_stream_info(rawInput, nullptr) >= 0
        ? av_find_best_stream(rawInput, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
        : -1;
    if (video < 0 || mux.framesPerSecond <= 0) {
        result.error = QStringLiteral("%1 has no pictures").arg(moviePath);
        return result;
    }
    const AVStream* videoIn = rawInput->streams[video];

    const bool mpeg4 = QFileInfo(moviePath).suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0;
    const QString partial = moviePath + QStringLiteral(".sound");
    // The protocol prefix keeps FFmpeg from taking a colon in the path as the end of a protocol
    // name.
    const QByteArray url = "file:" + QFile::encodeName(partial);
    qmff::OutputContextPtr output = qmff::allocMovieOutput(url.constData(), mpeg4);
    if (!output) {
        result.error = QStringLiteral("cannot make a movie");
        return result;
    }
    AVFormatContext* rawOutput = output.get();
    // For failures once the output exists: it is released before its file is removed, and the
    // movie itself has not been touched yet.
    const auto fail = [&](const QString& error) {
        result.error = error;
        output.reset();
        QFile::remove(partial);
        return result;
    };
    av_dict_copy(&rawOutput->metadata, rawInput->metadata, 0);
    AVStream* videoOut = avformat_new_stream(rawOutput, nullptr);
    if (!videoOut || avcodec_parameters_copy(videoOut->codecpar, videoIn->codecpar) < 0)
        return fail(QStringLiteral("cannot make a movie"));
    videoOut->time_base = videoIn->time_base;
    videoOut->avg_frame_rate = videoIn->avg_frame_rate;
    videoOut->sample_aspect_ratio = videoIn->sample_aspect_ratio;

    qmff::CodecContextPtr encoder;
    if (const QString error = openSoundEncoder(mux.pcm, *rawOutput, encoder); !error.isEmpty())
        return fail(error);
    AVStream* audioOut = avformat_new_stream(rawOutput, nullptr);
    if (!audioOut || avcodec_parameters_from_context(audioOut->codecpar, encoder.get()) < 0)
        return fail(QStringLiteral("cannot make a movie"));
    audioOut->time_base = encoder->time_base;

    if (const int opened = avio_open(&rawOutput->pb, url.constData(), AVIO_FLAG_WRITE); opened < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(partial, averror(opened)));
    const InterruptSignals::FileRemovedIfKilled removedIfKilled(QFile::encodeName(partial).constData());
    qmff::Dictionary options;
    // Picture timestamps are copied without rescaling, so the muxer is asked to keep the input's
    // time base: 1/12800 gives a timescale of 12800.
    if (videoIn->time_base.num == 1)
        options.set("video_track_timescale", QByteArray::number(videoIn->time_base.den).constData());
    if (mpeg4)
        options.set("movflags", "+faststart");
    if (const int header = avformat_write_header(rawOutput, options.address()); header < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(partial, averror(header)));

    SoundWriter sound(mux, source, *encoder, *rawOutput, *audioOut);
    qmff::PacketPtr packet(av_packet_alloc());
    while (av_read_frame(rawInput, packet.get()) >= 0) {
        // Only the chosen video stream goes on; a sound stream the movie already had is dropped.
        if (packet->stream_index != video) {
            av_packet_unref(packet.get());
            continue;
        }
        // The picture's decoding time in samples: 6400 ticks of 1/12800 second become 24000. A
        // packet without one counts as being where the sound has got to, so the sound still moves
        // on.
        const std::int64_t at = packet->dts == AV_NOPTS_VALUE
            ? sound.written()
            : av_rescale_q(packet->dts, videoIn->time_base, AVRational { 1, QMSoundtrackSampleRate });
        qmff::PacketPtr picture(av_packet_clone(packet.get()));
        av_packet_unref(packet.get());
        if (const int encoded = sound.until(at + sound.frameSize()); encoded < 0)
            return fail(QStringLiteral("cannot encode sound: %1").arg(averror(encoded)));
        picture->stream_index = videoOut->index;
        picture->pos = -1;
        if (const int w = av_interleaved_write_frame(rawOutput, picture.get()); w < 0)
            return fail(QStringLiteral("cannot write %1: %2").arg(partial, averror(w)));
    }
    if (const int finished = sound.finish(); finished < 0)
        return fail(QStringLiteral("cannot encode sound: %1").arg(averror(finished)));
    // Buffered writes can fail unnoticed by the calls above, so the output's own error is looked
    // at too. The explicit close that follows reports a failure of the last flush.
    if (const int trailer = av_write_trailer(rawOutput); trailer < 0 || rawOutput->pb->error < 0)
        return fail(QStringLiteral("cannot write %1").arg(partial));
    if (avio_closep(&rawOutput->pb) < 0)
        return fail(QStringLiteral("cannot write %1").arg(partial));
    output.reset();
    input.reset();
    if (!QFile::remove(moviePath) || !QFile::rename(partial, moviePath)) {
        QFile::remove(partial);
        result.error = QStringLiteral("cannot put the movie with sound at %1").arg(moviePath);
        return result;
    }
    result.missing = source.missing();
    result.ok = true;
    return result;
}
