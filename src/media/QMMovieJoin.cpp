#include "media/QMMovieJoin.h"

#include "media/FFmpegPtr.h"
#include "media/QMAudioTrack.h"
#include "media/QMRegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

QString averror(int error)
{
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, reason, sizeof reason);
    return QString::fromLocal8Bit(reason);
}

// frames stays empty when the piece carries no comment of the expected form; the continuity and
// frame count checks then pass it by.
struct Piece {
    QString path;
    qmff::InputContextPtr input;
    std::optional<QMPieceFrames> frames;
};

// What must match between pieces for their samples to play as one stream.
QString mismatch(const AVStream* a, const AVStream* b)
{
    // The output has one set of codec parameters per stream, copied from the first piece, so
    // samples of later pieces must decode under exactly those.
    const AVCodecParameters* p = a->codecpar;
    const AVCodecParameters* q = b->codecpar;
    if (p->codec_type != q->codec_type || p->codec_id != q->codec_id || p->codec_tag != q->codec_tag)
        return QStringLiteral("format");
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (p->width != q->width || p->height != q->height)
            return QStringLiteral("size (%1 x %2, %3 x %4)")
                .arg(p->width)
                .arg(p->height)
                .arg(q->width)
                .arg(q->height);
        if (p->format != q->format)
            return QStringLiteral("pixel format");
        // av_cmp_q compares values, so 50/2 equals 25/1. Time bases must agree because the copy
        // shifts timestamps without rescaling them.
        if (av_cmp_q(a->avg_frame_rate, b->avg_frame_rate) != 0 || av_cmp_q(a->time_base, b->time_base) != 0)
            return QStringLiteral("frame rate");
    }
    if (p->codec_type == AVMEDIA_TYPE_AUDIO
        && (p->sample_rate != q->sample_rate || p->ch_layout.nb_channels != q->ch_layout.nb_channels))
        return QStringLiteral("sound");
    // Extradata holds decoder setup such as H.264 parameter sets. The size test also keeps memcmp
    // away from null pointers.
    if (p->extradata_size != q->extradata_size
        || (p->extradata_size > 0 && std::memcmp(p->extradata, q->extradata, size_t(p->extradata_size)) != 0))
        return QStringLiteral("codec settings");
    return {};
}

// Tracks with an edit list come back with packet durations of 0 or 1: a video sample then lasts
// one frame at the stream's rate.
std::int64_t sampleDuration(const AVStream* stream, const AVPacket& packet)
{
    if (packet.duration > 1 || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO
        || stream->avg_frame_rate.num <= 0)
        return std::max<std::int64_t>(packet.duration, 1);
    // At 25 frames per second and a time base of 1/12800, one frame is 512 ticks. The floor of 1
    // keeps a sample from having no length.
    return std::max<std::int64_t>(av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base), 1);
}

} // namespace

QString qmPieceFramesComment(int first, int last)
{
    // Both ends are inclusive. The wording must stay in step with the pattern in
    // qmPieceFramesFromComment, or joined pieces lose their range checks.
    return QStringLiteral("Quillmere frames %1-%2").arg(first).arg(last);
}

std::optional<QMPieceFrames> qmPieceFramesFromComment(const QString& comment)
{
    // Anchored at both ends, so a comment with other text around the range counts as no range.
    static const QRegularExpression pattern(QStringLiteral("^Quillmere frames (\\d+)-(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(comment);
    if (!match.hasMatch())
        return std::nullopt;
    return QMPieceFrames { match.captured(1).toInt(), match.captured(2).toInt() };
}

namespace {

// Opens every piece and reads the frames its comment names; the first problem, or none.
QString openPieces(const QStringList& pieces, std::vector<Piece>& inputs)
{
    for (const QString& path : pieces) {
        const QMRegularFile file(path);
        if (!file.isOpen())
            return QStringLiteral("cannot read %1: %2").arg(path, file.error());
        AVFormatContext* raw = nullptr;
        if (const int opened = avformat_open_input(&raw, file.url().constData(), nullptr, nullptr);
            opened < 0)
            return QStringLiteral("cannot read %1: %2").arg(path, averror(opened));
        Piece piece { path, qmff::InputContextPtr(raw), std::nullopt };
        if (avformat_find_stream_info(raw, nullptr) < 0 || raw->nb_streams == 0)
            return QStringLiteral("%1 is not a movie").arg(path);
        if (const AVDictionaryEntry* comment = av_dict_get(raw->metadata, "comment", nullptr, 0))
            piece.frames = qmPieceFramesFromComment(QString::fromUtf8(comment->value));
        inputs.push_back(std::move(piece));
    }
    return {};
}

// Whether the pieces are of one render, in order: the same streams, and frames that follow on.
QString piecesMismatch(const std::vector<Piece>& inputs)
{
    const AVFormatContext* first = inputs.front().input.get();
    for (std::size_t i = 1; i < inputs.size(); ++i) {
        const AVFormatContext* other = inputs[i].input.get();
        if (other->nb_streams != first->nb_streams)
            return QStringLiteral("%1 and %2 differ in their streams").arg(inputs[0].path, inputs[i].path);
        for (unsigned s = 0; s < first->nb_streams; ++s) {
            const QString what = mismatch(first->streams[s], other->streams[s]);
            if (!what.isEmpty())
                return QStringLiteral("%1 and %2 differ in %3: pieces of one render are needed")
                    .arg(inputs[0].path, inputs[i].path, what);
        }
        const auto& before = inputs[i - 1].frames;
        const auto& after = inputs[i].frames;
        if (before && after && after->first != before->last + 1) {
            return after->first > before->last + 1
                ? QStringLiteral("frames %1 to %2 are missing between %3 and %4")
                      .arg(before->last + 1)
                      .arg(after->first - 1)
                      .arg(inputs[i - 1].path, inputs[i].path)
                : QStringLiteral("frames %1 to %2 are in both %3 and %4")
                      .arg(after->first)
                      .arg(std::min(before->last, after->last))
                      .arg(inputs[i - 1].path, inputs[i].path);
        }
    }
    return {};
}

// One output stream for each of the first piece's but the re-encoded sound; false when one
// cannot be made. outputIndex holds each input stream's output stream, -1 for none.
bool addOutputStreams(
    AVFormatContext* output, const AVFormatContext* first, int reencoded, std::vector<int>& outputIndex)
{
    outputIndex.assign(first->nb_streams, -1);
    for (unsigned s = 0; s < first->nb_streams; ++s) {
        if (int(s) == reencoded)
            continue;
        AVStream* stream = avformat_new_stream(output, nullptr);
        outputIndex[s] = stream ? stream->index : -1;
        if (!stream || avcodec_parameters_copy(stream->codecpar, first->streams[s]->codecpar) < 0)
            return false;
        stream->time_base = first->streams[s]->time_base;
        stream->avg_frame_rate = first->streams[s]->avg_frame_rate;
        stream->sample_aspect_ratio = first->streams[s]->sample_aspect_ratio;
    }
    return true;
}

// Where the joined movie is being written and how its streams map the pieces'.
struct JoinTarget {
    AVFormatContext* movie;
    const QString& output; // the name the user gave
    const std::vector<int>& outputIndex;
    int video; // the video stream's index in the pieces, -1 for none
};

// Copies one piece's samples into the movie, each stream starting where it ended before
// (offsets, moved on past this piece); the piece's video frames are added to frames. The
// problem, or none.
QString copyPiece(
    Piece& piece, const JoinTarget& target, std::vector<std::int64_t>& offsets, AVPacket* packet, int& frames)
{
    AVFormatContext* input = piece.input.get();
    std::vector<std::int64_t> start(input->nb_streams, std::numeric_limits<std::int64_t>::max());
    std::vector<std::int64_t> end(input->nb_streams, std::numeric_limits<std::int64_t>::min());
    int videoPackets = 0;
    // The earliest presentation time of each stream first, so a piece starts at its offset.
    while (av_read_frame(input, packet) >= 0) {
        const int s = packet->stream_index;
        if (packet->pts != AV_NOPTS_VALUE) {
            start[size_t(s)] = std::min(start[size_t(s)], packet->pts);
            end[size_t(s)]
                = std::max(end[size_t(s)], packet->pts + sampleDuration(input->streams[s], *packet));
        }
        av_packet_unref(packet);
    }
    // Read again from the start for the copy.
    const QMRegularFile file(piece.path);
    AVFormatContext* again = nullptr;
    if (!file.isOpen() || avformat_open_input(&again, file.url().constData(), nullptr, nullptr) < 0)
        return QStringLiteral("cannot read %1 again").arg(piece.path);
    piece.input.reset(again);
    input = again;
    while (av_read_frame(input, packet) >= 0) {
        const auto s = size_t(packet->stream_index);
        if (target.outputIndex[s] < 0) {
            av_packet_unref(packet);
            continue;
        }
        const std::int64_t shift
            = offsets[s] - (start[s] == std::numeric_limits<std::int64_t>::max() ? 0 : start[s]);
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += shift;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += shift;
        if (int(s) == target.video) {
            ++videoPackets;
            packet->duration = sampleDuration(input->streams[s], *packet);
        }
        packet->pos = -1;
        packet->stream_index = target.outputIndex[s];
        if (const int written = av_interleaved_write_frame(target.movie, packet); written < 0)
            return QStringLiteral("cannot write %1: %2").arg(target.output, averror(written));
    }
    if (piece.frames && videoPackets != piece.frames->last - piece.frames->first + 1)
        return QStringLiteral("%1 should hold frames %2 to %3 but has %4 frames: render it again")
            .arg(piece.path)
            .arg(piece.frames->first)
            .arg(piece.frames->last)
            .arg(videoPackets);
    frames += videoPackets;
    for (size_t s = 0; s < offsets.size(); ++s) {
        if (end[s] != std::numeric_limits<std::int64_t>::min())
            offsets[s] += end[s] - start[s];
    }
    return {};
}

} // namespace

QMMovieJoinResult qmJoinMovies(const QStringList& pieces, const QString& output)
{
    QMMovieJoinResult result;
    if (pieces.isEmpty()) {
        result.error = QStringLiteral("no pieces to join");
        return result;
    }
    std::vector<Piece> inputs;
    result.error = openPieces(pieces, inputs);
    if (result.error.isEmpty())
        result.error = piecesMismatch(inputs);
    if (!result.error.isEmpty())
        return result;

    const AVFormatContext* first = inputs.front().input.get();
    const QString suffix = QFileInfo(output).suffix().toLower();
    const bool mpeg4 = suffix == QLatin1String("mp4");
    // The partial file keeps the ending, which says what kind of movie it is.
    const QString partial = output + QStringLiteral(".joining.") + suffix;
    const QByteArray url = "file:" + QFile::encodeName(partial);
    qmff::OutputContextPtr movie = qmff::allocMovieOutput(url.constData(), mpeg4);
    if (!movie) {
        result.error = QStringLiteral("cannot make a movie");
        return result;
    }
    AVFormatContext* rawOutput = movie.get();
    // AAC sound is not copied: each piece's starts with the encoder's priming samples, hidden by
    // that piece's own edit list, and its last frame is padded, so copied pieces would put a gap
    // at every seam. The pieces' sound is decoded to its stated lengths and encoded once instead.
    const int aacSound
        = av_find_best_stream(const_cast<AVFormatContext*>(first), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const int reencoded
        = aacSound >= 0 && first->streams[aacSound]->codecpar->codec_id == AV_CODEC_ID_AAC ? aacSound : -1;
    std::vector<int> outputIndex;
    if (!addOutputStreams(rawOutput, first, reencoded, outputIndex)) {
        result.error = QStringLiteral("cannot make a movie");
        return result;
    }
    if (const int opened = avio_open(&rawOutput->pb, url.constData(), AVIO_FLAG_WRITE); opened < 0) {
        result.error = QStringLiteral("cannot write %1: %2").arg(output, averror(opened));
        return result;
    }
    qmff::Dictionary options;
    const int video
        = av_find_best_stream(const_cast<AVFormatContext*>(first), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0 && first->streams[video]->time_base.num == 1) {
        const QByteArray scale = QByteArray::number(first->streams[video]->time_base.den);
        options.set("video_track_timescale", scale.constData());
    }
    if (mpeg4)
        options.set("movflags", "+faststart");
    // Taken now: the pieces are opened again for copying, which lets go of the first one.
    const AVRational rate = video >= 0
        ? av_guess_frame_rate(const_cast<AVFormatContext*>(first), first->streams[video], nullptr)
        : AVRational { 0, 1 };
    const int framesPerSecond = rate.num > 0 && rate.den > 0 ? int(std::lround(av_q2d(rate))) : 25;
    const auto fail = [&](const QString& error) {
        result.error = error;
        movie.reset();
        QFile::remove(partial);
        return result;
    };
    if (const int header = avformat_write_header(rawOutput, options.address()); header < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(output, averror(header)));

    std::vector<std::int64_t> offsets(first->nb_streams, 0);
    qmff::PacketPtr packet(av_packet_alloc());
    const JoinTarget target { rawOutput, output, outputIndex, video };
    for (Piece& piece : inputs) {
        if (const QString error = copyPiece(piece, target, offsets, packet.get(), result.frames);
            !error.isEmpty())
            return fail(error);
    }
    if (const int trailer = av_write_trailer(rawOutput); trailer < 0 || rawOutput->pb->error < 0)
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(output, averror(trailer < 0 ? trailer : rawOutput->pb->error)));
    if (const int closed = avio_closep(&rawOutput->pb); closed < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(output, averror(closed)));
    movie.reset();
    if (reencoded >= 0) {
        QMSoundtrackMux sound;
        sound.soundtrack.files = pieces;
        sound.frames = result.frames;
        sound.framesPerSecond = framesPerSecond;
        const QMAudioMuxResult added = qmAddSoundtrack(partial, sound);
        if (!added.ok || !added.missing.isEmpty())
            return fail(QStringLiteral("cannot join the pieces' sound: %1")
                            .arg(added.ok ? added.missing.join(QStringLiteral(", ")) : added.error));
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        QFile::remove(partial);
        result.error = QStringLiteral("cannot put the movie at %1").arg(output);
        return result;
    }
    result.ok = true;
    return result;
}
