/*
 * Encodes pictures into a movie file with FFmpeg, on threads behind the caller. A coder opens a
 * partial file beside the target, sets up the encoder, header, slots and threads with its one
 * track, then takes pictures until the track and the movie are closed, in that order. Each picture
 * goes through a reused slot that turns from Free to Queued, Converting, Converted and back to
 * Free; one or more threads convert, while a single one encodes in queue order. Counters, slot
 * states and the first pipeline error are shared under m_pipelineMutex, and one condition variable
 * announces changes.
 */
#include "media/QMQuickTimeCoder.h"

#include "foundation/Log.h"

#include "foundation/AtomicFile.h"
#include "foundation/InterruptSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace {
// What openEncoder needs to know per codec type. A null encoder name marks a type that is not
// offered, and a fixed size of 0 means the track's own size is used.
struct CodecChoice {
    const char* encoder = nullptr;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    int fixedWidth = 0; // DV takes only its standard picture size
    int fixedHeight = 0;
    bool evenSize = false;
};

CodecChoice codecChoiceFor(std::uint32_t codecType)
{
    switch (codecType) {
    case qmFourCharCode("mp4v"):
        return { "mpeg4", AV_PIX_FMT_YUV420P, 0, 0, false };
    case qmFourCharCode("avc1"):
        return { "libx264", AV_PIX_FMT_YUV420P, 0, 0, true };
    case qmFourCharCode("dvcp"):
        return { "dvvideo", AV_PIX_FMT_YUV420P, 720, 576, false };
    case qmFourCharCode("dvc "):
        return { "dvvideo", AV_PIX_FMT_YUV411P, 720, 480, false };
    case qmFourCharCode("raw "):
        return { "rawvideo", AV_PIX_FMT_RGB24, 0, 0, false };
    default:
        return {};
    }
}

// A null list means the encoder states no preference. When the wanted format is missing the first
// one listed is used, so later code must read encoder->pix_fmt rather than the choice.
AVPixelFormat supportedPixelFormat(const AVCodec* codec, AVPixelFormat wanted)
{
    if (!codec->pix_fmts)
        return wanted;
    for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == wanted)
            return wanted;
    }
    return codec->pix_fmts[0];
}

QString averrorText(int error)
{
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, reason, sizeof reason);
    return QString::fromLocal8Bit(reason);
}

// Colour conversion takes about as long as encoding a frame: a few threads keep up with one
// encoder while leaving the cores to it and to drawing.
int converterThreads()
{
    // 8 hardware threads give 2 converters, 16 are held to 3, and an unknown count, reported as 0,
    // gives 1. startPipeline sizes the slots from the same number.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 1, 3);
}

QByteArray fileUrl(const QString& path)
{
    // The prefix keeps FFmpeg from taking a colon in the path for the end of a protocol name.
    return "file:" + QFile::encodeName(path);
}
} // namespace

std::unique_ptr<QMQuickTimeCoder> QMQuickTimeCoder::initForFile(
    const QString& path, Container container, QString* reason)
{
    // The movie grows in a file beside the target and replaces it only when it is whole, so an
    // existing movie stays until then.
    const QFileInfo target(path);
    if (path.isEmpty())
        return nullptr;
    if (const QString refusal = AtomicFile::refusalForOutputPath(path); !refusal.isEmpty()) {
        if (reason)
            *reason = refusal;
        return nullptr;
    }
    // For clip.mov and process 42 this is .clip.mov.42.partial in the same directory, so the final
    // rename stays within one file system; the process number keeps two processes exporting to the
    // same target apart.
    const QString writePath = target.dir().filePath(
        QStringLiteral(".%1.%2.partial").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    const QByteArray url = fileUrl(writePath);
    if (url.contains('\0'))
        return nullptr;
    qmff::OutputContextPtr movie = qmff::allocMovieOutput(url.constData(), container == Container::WebMpeg4);
    if (!movie)
        return nullptr;
    AVFormatContext* context = movie.get();
    if (const int opened = avio_open(&context->pb, url.constData(), AVIO_FLAG_WRITE); opened < 0) {
        if (reason)
            *reason = averrorText(opened);
        return nullptr;
    }
    InterruptSignals::setFileRemovedIfKilled(QFile::encodeName(writePath).constData());

    std::unique_ptr<QMQuickTimeCoder> coder(new QMQuickTimeCoder);
    coder->m_filename = path;
    coder->m_container = container;
    coder->m_writePath = writePath;
    coder->m_movie = std::move(movie);
    return coder;
}

// Results are dropped here, so a caller that wants to know of failures has to close the track and
// the movie itself. A coder that never got a header just has its partial file removed.
QMQuickTimeCoder::~QMQuickTimeCoder()
{
    // A stopped export still leaves a playable movie of the frames written so far.
    if (!m_trackClosed)
        closeVideoTrack();
    if (!m_movieClosed)
        closeMovie();
}

QString QMQuickTimeCoder::lastError() const
{
    std::lock_guard lock(m_errorMutex);
    return m_lastError;
}

std::int64_t QMQuickTimeCoder::framesInMovie() const
{
    // The count grows on the encoder thread, so it is given out only after closeVideoTrack has
    // joined that thread; -1 stands for not known yet.
    return m_trackClosed ? m_samplesWritten : -1;
}

// Prints each failure but keeps only the first for lastError, as later ones tend to follow from
// it. The result is negative in every case, so callers can return it directly: a non-negative code
// becomes AVERROR_EXTERNAL. It takes m_errorMutex, because worker threads report here as well.
int QMQuickTimeCoder::fail(const char* line, int error)
{
    qmPrint("%s\n", line);
    std::lock_guard lock(m_errorMutex);
    if (m_lastError.isEmpty()) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, reason, sizeof reason);
        m_lastError
            = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(line), QString::fromLocal8Bit(reason));
    }
    return error < 0 ? error : AVERROR_EXTERNAL;
}

int QMQuickTimeCoder::fileError() const
{
    // AVIO remembers a failed write here even when the muxer call that caused it returned success.
    // Gives 0 when no file is open.
    return m_movie && m_movie->pb && m_movie->pb->error < 0 ? m_movie->pb->error : 0;
}

int QMQuickTimeCoder::createVideoTrackWithFrameSize(
    float width, float height, std::int32_t fps, std::uint32_t codecType, std::int32_t codecQ)
{
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    m_framesPerSecond = fps;
    m_codec = codecType;
    m_codecQ = codecQ;

    // The frame is a rectangle of 16-bit values; a sample lasts 600 ÷ fps whole units.
    const bool sizeFits = w > 0 && h > 0 && w <= INT16_MAX && h <= INT16_MAX;
    m_trackFrame
        = sizeFits ? Rect { 0, 0, static_cast<std::int16_t>(h), static_cast<std::int16_t>(w) } : Rect {};
    // Above 600 frames per second a sample would last 0 units. A movie takes one track, and a
    // failure after the stream is added leaves m_track set, so a second try is refused as well.
    if (!m_movie || m_track || !sizeFits || fps <= 0 || fps > kMediaTimeScale)
        return fail("NewMovieTrack error", AVERROR(EINVAL));
    m_track = avformat_new_stream(m_movie.get(), nullptr);
    if (!m_track)
        return fail("NewMovieTrack error", AVERROR(ENOMEM));
    m_track->time_base = AVRational { 1, kMediaTimeScale };
    m_track->avg_frame_rate = AVRational { fps, 1 };

    // The encoder has to be open before its parameters are copied, and both before the header,
    // since opening fills in the codec's extra data that the header stores.
    if (!openEncoder(w, h) || avcodec_parameters_from_context(m_track->codecpar, m_encoder.get()) < 0) {
        m_encoder.reset();
        return fail("NewTrackMedia error", AVERROR(EINVAL));
    }

    m_track->sample_aspect_ratio = m_encoder->sample_aspect_ratio;
    if (!m_comment.isEmpty())
        av_dict_set(&m_movie->metadata, "comment", m_comment.toUtf8().constData(), 0);
    qmff::Dictionary options;
    options.set("video_track_timescale", "600");
    if (m_container == Container::WebMpeg4)
        options.set("movflags", "+faststart");
    const int header = avformat_write_header(m_movie.get(), options.address());
    if (header < 0) {
        m_encoder.reset();
        return fail("BeginMediaEdits error", header);
    }
    m_headerWritten = true;

    if (!startPipeline()) {
        m_encoder.reset();
        return fail("NewGWorld error", AVERROR(ENOMEM));
    }
    // The conversion for frames of the track's own size is made now, so a codec that cannot take
    // this picture is reported before the first frame.
    if (!qmff::updateScaleContext(m_scale, w, h, AV_PIX_FMT_RGBA, m_pictureWidth, m_pictureHeight,
            m_encoder->pix_fmt, SWS_BICUBIC)) {
        m_encoder.reset();
        return fail("GetMaxCompressionSize error", AVERROR(EINVAL));
    }
    // This packet doubles as the sign that setup succeeded: addVideoFrameUsingImage refuses
    // pictures while it is null.
    m_compressedData.reset(av_packet_alloc());
    if (!m_compressedData) {
        m_encoder.reset();
        return fail("NewHandle error", AVERROR(ENOMEM));
    }
    // The threads start only once nothing can fail any more.
    const int converters = converterThreads();
    m_threads.reserve(static_cast<std::size_t>(converters) + 1);
    for (int i = 0; i < converters; ++i)
        m_threads.emplace_back([this] { convertFrames(); });
    // One encoder thread only: it keeps the frames in order, and until it is joined nothing else
    // sends to the encoder or writes packets to the movie.
    m_threads.emplace_back([this] { encodeFrames(); });
    return 0;
}

bool QMQuickTimeCoder::openEncoder(int width, int height)
{
    const CodecChoice choice = codecChoiceFor(m_codec);
    if (!choice.encoder)
        return false;
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
    if (!codec)
        return false;
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder)
        return false;
    AVCodecContext* encoder = m_encoder.get();

    int codedWidth = choice.fixedWidth ? choice.fixedWidth : width;
    int codedHeight = choice.fixedHeight ? choice.fixedHeight : height;
    if (choice.evenSize) {
        codedWidth += codedWidth & 1;
        codedHeight += codedHeight & 1;
    }
    encoder->width = codedWidth;
    encoder->height = codedHeight;
    encoder->pix_fmt = supportedPixelFormat(codec, choice.pixelFormat);
    // The whole-unit division decides the real rate: 25 frames per second give 24/600, reduced to
    // 1/25, but 7 give 85/600 = 17/120, slightly faster than asked. One tick of this base is one
    // frame, which is why pts simply counts frames.
    AVRational sampleDuration { kMediaTimeScale / m_framesPerSecond, kMediaTimeScale };
    av_reduce(
        &sampleDuration.num, &sampleDuration.den, sampleDuration.num, sampleDuration.den, kMediaTimeScale);
    encoder->time_base = sampleDuration;
    encoder->framerate = av_inv_q(sampleDuration);
    encoder->thread_count = 0;
    if (choice.fixedWidth) {
        // Stored pixels as wide as 4:3 needs: 16:15 for 720 × 576, 8:9 for 720 × 480.
        av_reduce(&encoder->sample_aspect_ratio.num, &encoder->sample_aspect_ratio.den,
            std::int64_t { codedHeight } * 4, std::int64_t { codedWidth } * 3, 1 << 16);
    }
    if (m_movie->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const bool web = m_container == Container::WebMpeg4;
    if (encoder->pix_fmt != AV_PIX_FMT_RGB24) {
        encoder->colorspace = AVCOL_SPC_SMPTE170M;
        encoder->color_range = AVCOL_RANGE_MPEG;
    }
    if (web && codedHeight >= 720) {
        encoder->colorspace = AVCOL_SPC_BT709;
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_BT709;
    }
    if (web && m_codec == qmFourCharCode("avc1"))
        av_opt_set(encoder->priv_data, "profile", "high", 0);

    // Quality 1023 is the best short of lossless: quantiser 1 for MPEG-4, constant rate factor 1
    // for H.264 (0 there is lossless). High and normal are the usual H.264 choices, CRF 18 and 23,
    // and quantiser 3 and 5.
    const int quality = std::clamp(m_codecQ, 0, kCodecLosslessQuality);
    if (m_codec == qmFourCharCode("mp4v")) {
        // Quality 0 gives 31, the coarsest quantiser, and kCodecMaxQuality gives 1; lossless is
        // held to 1 too. The encoder wants the value in lambda units, and qmin has to come down
        // because its default of 2 would shut out quantiser 1.
        const int qscale = quality == kCodecHighQuality ? 3
            : quality == kCodecNormalQuality
            ? 5
            : 1 + (kCodecMaxQuality - std::min(quality, kCodecMaxQuality)) * 30 / kCodecMaxQuality;
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = FF_QP2LAMBDA * qscale;
        encoder->qmin = 1;
    } else if (m_codec == qmFourCharCode("avc1")) {
        // Runs from 51 at quality 0 down to 1 at kCodecMaxQuality, with 0 kept for lossless.
        const int crf = quality >= kCodecLosslessQuality ? 0
            : quality == kCodecHighQuality               ? 18
            : quality == kCodecNormalQuality             ? 23
                                             : 1 + (kCodecMaxQuality - quality) * 50 / kCodecMaxQuality;
        av_opt_set_double(encoder->priv_data, "crf", crf, 0);
    }
    if (avcodec_open2(encoder, codec, nullptr) < 0)
        return false;

    m_padEdges = codedWidth != width || codedHeight != height;
    m_pictureX = 0;
    m_pictureY = 0;
    m_pictureWidth = width;
    m_pictureHeight = height;
    if (choice.fixedWidth) {
        // DV shows its stored pixels at 4:3: the frame is fitted into a 4:3 display picture,
        // keeping its proportions, centred, and that is scaled to the stored pixels. In steps the
        // chroma planes of 4:1:1 and 4:2:0 can hold.
        m_padEdges = false;
        // For 1920 x 1080 on 720 x 576 the display picture is 768 x 576. The source is wider, so
        // its fitted height is 1080 * 768 / 1920 = 432; the width becomes 720 stored pixels and
        // m_pictureY is (576 - 432) / 2 = 72.
        const std::int64_t displayWidth = std::int64_t { codedHeight } * 4 / 3;
        std::int64_t fittedWidth = displayWidth;
        std::int64_t fittedHeight = codedHeight;
        if (std::int64_t { width } * codedHeight >= std::int64_t { height } * displayWidth)
            fittedHeight = std::int64_t { height } * displayWidth / width;
        else
            fittedWidth = std::int64_t { width } * codedHeight / height;
        // Width and x go in steps of 4 because 4:1:1 has one chroma sample for 4 pixels, height
        // and y in steps of 2 for 4:2:0. The minimums keep an extremely flat or narrow picture
        // from vanishing.
        m_pictureWidth = std::max(
            4, static_cast<int>((fittedWidth * codedWidth + displayWidth / 2) / displayWidth) & ~3);
        m_pictureHeight = std::max(2, static_cast<int>(fittedHeight) & ~1);
        m_pictureX = ((codedWidth - m_pictureWidth) / 2) & ~3;
        m_pictureY = ((codedHeight - m_pictureHeight) / 2) & ~1;
    }
    return true;
}

qmff::FramePtr QMQuickTimeCoder::allocatePicture() const
{
    qmff::FramePtr picture(av_frame_alloc());
    if (!picture)
        return nullptr;
    picture->format = m_encoder->pix_fmt;
    picture->width = m_encoder->width;
    picture->height = m_encoder->height;
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        return nullptr;
    // Letterbox bars stay black in every frame.
    ptrdiff_t linesizes[4];
    for (int i = 0; i < 4; ++i)
        linesizes[i] = picture->linesize[i];
    // Black is not all zero bytes in YUV, so the format and range are passed on. Once per slot is
    // enough: convert leaves the bars untouched, so they survive the slot's reuse.
    if (av_image_fill_black(picture->data, linesizes, m_encoder->pix_fmt, m_encoder->color_range,
            picture->width, picture->height)
        < 0)
        return nullptr;
    return picture;
}

// Needs the open encoder, whose size and format the pictures take. With 2 converters there are 5
// slots.
bool QMQuickTimeCoder::startPipeline()
{
    // Enough frames for every converter to hold one while the encoder takes another and the
    // caller fills the next; all buffers are made here, none per frame.
    m_slots.resize(static_cast<std::size_t>(converterThreads()) + 3);
    const std::size_t frameBytes
        = static_cast<std::size_t>(m_trackFrame.right) * static_cast<std::size_t>(m_trackFrame.bottom) * 4;
    for (Slot& slot : m_slots) {
        slot.picture = allocatePicture();
        if (!slot.picture)
            return false;
        // The scaler reads whole blocks of pixels, up to 64 bytes past the end of a row; the first
        // row it reads is the last in memory.
        slot.source.pixels.reserve(frameBytes + 64);
    }
    return true;
}

void QMQuickTimeCoder::stopPipeline()
{
    if (m_threads.empty())
        return;
    {
        // Set under the lock, since a thread that has tested its condition but not yet gone to
        // sleep would miss the wake-up and never end. The threads finish the queued slots before
        // they leave, so the join waits for those.
        std::lock_guard lock(m_pipelineMutex);
        m_draining = true;
    }
    m_pipelineChanged.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

int QMQuickTimeCoder::addVideoFrameUsingImage(const QMImage& image)
{
    if (!m_compressedData || m_trackClosed || !image.isValid())
        return fail("CompressImage error", AVERROR(EINVAL));
    std::unique_lock lock(m_pipelineMutex);
    // The slots are reused in turn, so the next one may still hold an older picture; waiting for
    // it slows the caller down to the pipeline's pace.
    Slot& slot = slotOf(m_queued);
    m_pipelineChanged.wait(lock, [&] { return m_pipelineError != 0 || slot.state == Slot::State::Free; });
    if (m_pipelineError != 0)
        return m_pipelineError;
    // Copying a large picture under the lock would stall the threads, and they only touch slots
    // below m_queued. One caller at a time is assumed: two would pick the same slot and share
    // m_nextPts.
    lock.unlock();
    // The slot is the caller's until it is queued; its buffer keeps its capacity.
    slot.source.width = image.width;
    slot.source.height = image.height;
    slot.source.hasAlpha = image.hasAlpha;
    slot.source.pixels.assign(image.pixels.begin(), image.pixels.end());
    slot.pts = m_nextPts++;
    lock.lock();
    slot.state = Slot::State::Queued;
    ++m_queued;
    lock.unlock();
    m_pipelineChanged.notify_all();
    return 0;
}

QMMovieWriterStageTimes QMQuickTimeCoder::stageTimes() const
{
    return { double(m_convertNanoseconds.load()) * 1e-9, double(m_encodeNanoseconds.load()) * 1e-9 };
}

void QMQuickTimeCoder::convertFrames()
{
    qmff::ScaleContextPtr scale; // this thread's own
    std::unique_lock lock(m_pipelineMutex);
    for (;;) {
        m_pipelineChanged.wait(lock, [&] { return m_nextConvert < m_queued || m_draining; });
        if (m_nextConvert >= m_queued)
            return; // draining, and nothing is left
        Slot& slot = slotOf(m_nextConvert++);
        slot.state = Slot::State::Converting;
        // After an error slots still pass through all their states, only without work, so neither
        // the caller nor closing waits forever.
        const bool skip = m_pipelineError != 0;
        lock.unlock();
        const auto started = std::chrono::steady_clock::now();
        const bool converted = skip || convert(slot, scale);
        m_convertNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - started)
                                    .count();
        if (!converted) {
            const int error = fail("CompressImage error", AVERROR(ENOMEM));
            lock.lock();
            if (m_pipelineError == 0)
                m_pipelineError = error;
        } else {
            lock.lock();
        }
        slot.state = Slot::State::Converted;
        m_pipelineChanged.notify_all();
    }
}

bool QMQuickTimeCoder::convert(Slot& slot, qmff::ScaleContextPtr& scale) const
{
    const QMImage& image = slot.source;
    AVCodecContext* encoder = m_encoder.get();
    const AVPixelFormat sourceFormat = image.hasAlpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    // The encoder may still hold a reference to this picture's buffer from the slot's last round;
    // then the picture gets a copy of its own, black bars included, before it is written to.
    if (!qmff::updateScaleContext(scale, image.width, image.height, sourceFormat, m_pictureWidth,
            m_pictureHeight, encoder->pix_fmt, SWS_BICUBIC)
        || av_frame_make_writable(slot.picture.get()) < 0)
        return false;

    // Rows arrive bottom first: start at the last one and step backwards to turn them upright.
    const int rowBytes = image.width * image.bytesPerPixel();
    // 640 x 480 RGBA has rows of 2560 bytes: reading starts at byte 479 * 2560 = 1226240 and each
    // step goes back 2560.
    const std::uint8_t* source[4]
        = { image.pixels.data() + static_cast<std::size_t>(image.height - 1) * rowBytes, nullptr, nullptr,
              nullptr };
    const int sourceStrides[4] = { -rowBytes, 0, 0, 0 };

    AVFrame* picture = slot.picture.get();
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(encoder->pix_fmt);
    std::uint8_t* destination[4] = { nullptr, nullptr, nullptr, nullptr };
    for (int plane = 0; plane < 4 && picture->data[plane]; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        // Chroma planes are smaller, so the offset shrinks with them: y = 72 is row 36 in 4:2:0,
        // and x = 12 is column 3 in 4:1:1.
        const int x = chroma ? m_pictureX >> descriptor->log2_chroma_w : m_pictureX;
        const int y = chroma ? m_pictureY >> descriptor->log2_chroma_h : m_pictureY;
        const int step = descriptor->comp[0].step; // bytes per pixel of a packed format, 1 for planes
        destination[plane]
            = picture->data[plane] + static_cast<std::ptrdiff_t>(y) * picture->linesize[plane] + x * step;
    }
    sws_scale(scale.get(), source, sourceStrides, 0, image.height, destination, picture->linesize);

    // The last column and row are repeated so that no black line blends into the edge when
    // compressed. Luma alone needs it: a width of 641 already has 321 chroma samples, as many as
    // 642. Columns go first, so the copied row includes the corner.
    if (m_padEdges) {
        std::uint8_t* luma = picture->data[0];
        const int stride = picture->linesize[0];
        if (picture->width > m_pictureWidth) {
            for (int row = 0; row < m_pictureHeight; ++row)
                luma[row * stride + m_pictureWidth] = luma[row * stride + m_pictureWidth - 1];
        }
        if (picture->height > m_pictureHeight)
            std::memcpy(
                luma + m_pictureHeight * stride, luma + (m_pictureHeight - 1) * stride, picture->width);
    }
    picture->pts = slot.pts;
    // A fixed quantiser is taken from each frame (0 there would mean the best one).
    picture->quality = encoder->global_quality;
    return true;
}

void QMQuickTimeCoder::encodeFrames()
{
    std::unique_lock lock(m_pipelineMutex);
    for (;;) {
        m_pipelineChanged.wait(lock, [&] {
            return (m_nextEncode < m_queued && slotOf(m_nextEncode).state == Slot::State::Converted)
                || (m_draining && m_nextEncode >= m_queued);
        });
        if (m_nextEncode >= m_queued)
            return;
        Slot& slot = slotOf(m_nextEncode);
        const bool skip = m_pipelineError != 0;
        lock.unlock();
        int result = 0;
        if (!skip) {
            const auto started = std::chrono::steady_clock::now();
            result = avcodec_send_frame(m_encoder.get(), slot.picture.get());
            result = result < 0 ? fail("CompressImage error", result) : writePackets("CompressImage error");
            m_encodeNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now() - started)
                                       .count();
        }
        lock.lock();
        if (result != 0 && m_pipelineError == 0)
            m_pipelineError = result;
        // The slot can be refilled although the encoder may still use the picture, since convert
        // asks for a writable buffer first.
        slot.state = Slot::State::Free;
        ++m_nextEncode;
        m_pipelineChanged.notify_all();
    }
}

int QMQuickTimeCoder::writePackets(const char* encodeFailureLine)
{
    AVPacket* packet = m_compressedData.get();
    for (;;) {
        const int received = avcodec_receive_packet(m_encoder.get(), packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return 0;
        if (received < 0)
            return fail(encodeFailureLine, received);
        // One tick is one frame, so this has to happen before the rescaling: at 25 frames per
        // second on a 1/600 track, duration 1 becomes 24 and pts 3 becomes 72.
        if (packet->duration <= 0)
            packet->duration = 1;
        av_packet_rescale_ts(packet, m_encoder->time_base, m_track->time_base);
        packet->stream_index = m_track->index;
        const int written = av_interleaved_write_frame(m_movie.get(), packet);
        if (written < 0)
            return fail("AddMediaSample error", written);
        if (const int error = fileError())
            return fail("AddMediaSample error", error);
        ++m_samplesWritten;
    }
}

int QMQuickTimeCoder::closeVideoTrack()
{
    if (m_trackClosed)
        return 0;
    // Set first so that further pictures are refused; a second call returns 0 and does not repeat
    // the first one's error.
    m_trackClosed = true;
    // The threads have to be gone before this one uses the encoder and the muxer.
    stopPipeline();
    // A failure behind the caller that no frame reported yet is closing's to report.
    int result = m_pipelineError;
    if (m_compressedData && result == 0) {
        // The frames the encoder still holds are encoding time too.
        const auto started = std::chrono::steady_clock::now();
        const int sent = avcodec_send_frame(m_encoder.get(), nullptr);
        if (sent < 0)
            result = fail("EndMediaEdits error", sent);
        else
            result = writePackets("EndMediaEdits error");
        m_encodeNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - started)
                                   .count();
    }
    if (m_headerWritten) {
        // Writes out packets the muxer held back for interleaving, after an encoding error too, so
        // that the frames made so far are kept.
        const int flushed = av_interleaved_write_frame(m_movie.get(), nullptr);
        if (flushed < 0)
            result = fail("InsertMediaIntoTrack error", flushed);
    }
    m_scale.reset();
    m_slots.clear();
    m_compressedData.reset();
    return result;
}

int QMQuickTimeCoder::closeMovie()
{
    if (m_movieClosed)
        return 0;
    if (!m_trackClosed)
        closeVideoTrack();
    m_movieClosed = true;
    int result = 0;
    if (m_headerWritten) {
        result = av_write_trailer(m_movie.get());
        if (result >= 0)
            result = fileError();
        if (result < 0)
            result = fail("AddMovieResource error", result);
    }
    if (m_movie && m_movie->pb) {
        // Closing flushes what is still buffered: a full disk may show only here.
        const int bufferError = fileError();
        const int closed = avio_closep(&m_movie->pb);
        if (result == 0 && (closed < 0 || bufferError < 0))
            result = fail("CloseMovieFile error", closed < 0 ? closed : bufferError);
    }
    m_encoder.reset();
    if (!m_writePath.isEmpty()) {
        const QByteArray from = QFile::encodeName(m_writePath);
        // Without a header nothing was written: an existing movie is not replaced by nothing.
        bool keep = m_headerWritten && result == 0;
        // Replaces an existing movie in one step, so a reader finds either the old one or the
        // whole new one.
        if (keep && std::rename(from.constData(), QFile::encodeName(m_filename).constData()) != 0) {
            result = fail("CloseMovieFile error", AVERROR(errno));
            keep = false;
        }
        if (!keep)
            std::remove(from.constData()); // the old movie, if any, stays
        // Withdrawn only after the rename or removal, so that a kill before that point still gets
        // the partial file removed.
        InterruptSignals::setFileRemovedIfKilled(nullptr);
        m_writePath.clear();
    }
    return result;
}
