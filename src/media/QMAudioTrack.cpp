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
    const QByteArray url = "file:" + QFile::encodeName(partial);
    qmff::OutputContextPtr output = qmff::allocMovieOutput(url.constData(), mpeg4);
    if (!output) {
        result.error = QStringLiteral("cannot make a movie");
        return result;
    }
    AVFormatContext* rawOutput = output.get();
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

    const AVCodec* codec = avcodec_find_encoder_by_name(mux.pcm ? "pcm_s16le" : "aac");
    qmff::CodecContextPtr encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder)
        return fail(QStringLiteral("no sound encoder"));
    encoder->sample_rate = QMSoundtrackSampleRate;
    encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    encoder->sample_fmt = mux.pcm ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    encoder->bit_rate = mux.pcm ? 0 : QMSoundtrackAacBitRate;
    encoder->time_base = AVRational { 1, QMSoundtrackSampleRate };
    if (rawOutput->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int opened = avcodec_open2(encoder.get(), codec, nullptr); opened < 0)
        return fail(QStringLiteral("cannot encode sound: %1").arg(averror(opened)));
    AVStream* audioOut = avformat_new_stream(rawOutput, nullptr);
    if (!audioOut || avcodec_parameters_from_context(audioOut->codecpar, encoder.get()) < 0)
        return fail(QStringLiteral("cannot make a movie"));
    audioOut->time_base = encoder->time_base;

    if (const int opened = avio_open(&rawOutput->pb, url.constData(), AVIO_FLAG_WRITE); opened < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(partial, averror(opened)));
    const InterruptSignals::FileRemovedIfKilled removedIfKilled(QFile::encodeName(partial).constData());
    qmff::Dictionary options;
    if (videoIn->time_base.num == 1)
        options.set("video_track_timescale", QByteArray::number(videoIn->time_base.den).constData());
    if (mpeg4)
        options.set("movflags", "+faststart");
    if (const int header = avformat_write_header(rawOutput, options.address()); header < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(partial, averror(header)));

    // Show samples: the movie's length; the soundtrack starts at its frame (before the movie:
    // its beginning is skipped) and fades out over the last seconds.
    const std::int64_t total = std::int64_t { mux.frames } * QMSoundtrackSampleRate / mux.framesPerSecond;
    const std::int64_t offset = std::int64_t { mux.soundtrack.startFrame - mux.firstFrame }
        * QMSoundtrackSampleRate / mux.framesPerSecond;
    const std::int64_t fade = std::min<std::int64_t>(
        total, std::llround(std::max(0.0, mux.soundtrack.fadeOutSeconds) * QMSoundtrackSampleRate));
    const float volume = float(std::clamp(mux.soundtrack.volume, 0.0, 1.0));
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    std::vector<float> left(static_cast<size_t>(frameSize));
    std::vector<float> right(static_cast<size_t>(frameSize));
    float* planes[kChannels] = { left.data(), right.data() };
    for (std::int64_t skipped = 0; offset < 0 && skipped < -offset; skipped += frameSize)
        source.read(planes, int(std::min<std::int64_t>(frameSize, -offset - skipped)));

    qmff::FramePtr frame(av_frame_alloc());
    qmff::PacketPtr packet(av_packet_alloc());
    std::int64_t written = 0;
    const auto drain = [&]() -> int {
        for (;;) {
            const int received = avcodec_receive_packet(encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return 0;
            if (received < 0)
                return received;
            av_packet_rescale_ts(packet.get(), encoder->time_base, audioOut->time_base);
            packet->stream_index = audioOut->index;
            if (const int w = av_interleaved_write_frame(rawOutput, packet.get()); w < 0)
                return w;
        }
    };
    // Sound up to the given show sample, a frame of the encoder at a time.
    const auto soundUntil = [&](std::int64_t until) -> int {
        until = std::min(until, total);
        while (written < until) {
            const int count = int(std::min<std::int64_t>(frameSize, total - written));
            const int silent = int(std::clamp<std::int64_t>(offset - written, 0, count));
            for (int c = 0; c < kChannels; ++c)
                std::fill(planes[c], planes[c] + silent, 0.0f);
            float* later[kChannels] = { left.data() + silent, right.data() + silent };
            if (count > silent)
                source.read(later, count - silent);
            av_frame_unref(frame.get());
            frame->nb_samples = count;
            frame->format = encoder->sample_fmt;
            frame->sample_rate = QMSoundtrackSampleRate;
            frame->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
            if (av_frame_get_buffer(frame.get(), 0) < 0)
                return AVERROR(ENOMEM);
            for (int i = 0; i < count; ++i) {
                const std::int64_t at = written + i;
                const float gain
                    = volume * (fade > 0 && at >= total - fade ? float(total - at) / float(fade) : 1.0f);
                for (int c = 0; c < kChannels; ++c) {
                    const float value = std::clamp(planes[c][i] * gain, -1.0f, 1.0f);
                    if (mux.pcm)
                        reinterpret_cast<std::int16_t*>(frame->data[0])[i * kChannels + c]
                            = std::int16_t(std::lround(value * 32767.0f));
                    else
                        reinterpret_cast<float*>(frame->data[c])[i] = value;
                }
            }
            frame->pts = written;
            written += count;
            if (const int sent = avcodec_send_frame(encoder.get(), frame.get()); sent < 0)
                return sent;
            if (const int drained = drain(); drained < 0)
                return drained;
        }
        return 0;
    };

    while (av_read_frame(rawInput, packet.get()) >= 0) {
        if (packet->stream_index != video) {
            av_packet_unref(packet.get());
            continue;
        }
        const std::int64_t at = packet->dts == AV_NOPTS_VALUE
            ? written
            : av_rescale_q(packet->dts, videoIn->time_base, AVRational { 1, QMSoundtrackSampleRate });
        qmff::PacketPtr picture(av_packet_clone(packet.get()));
        av_packet_unref(packet.get());
        if (const int sound = soundUntil(at + frameSize); sound < 0)
            return fail(QStringLiteral("cannot encode sound: %1").arg(averror(sound)));
        picture->stream_index = videoOut->index;
        picture->pos = -1;
        if (const int w = av_interleaved_write_frame(rawOutput, picture.get()); w < 0)
            return fail(QStringLiteral("cannot write %1: %2").arg(partial, averror(w)));
    }
    if (const int sound = soundUntil(total); sound < 0)
        return fail(QStringLiteral("cannot encode sound: %1").arg(averror(sound)));
    avcodec_send_frame(encoder.get(), nullptr);
    if (const int drained = drain(); drained < 0)
        return fail(QStringLiteral("cannot encode sound: %1").arg(averror(drained)));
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
