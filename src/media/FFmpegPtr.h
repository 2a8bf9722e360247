#pragma once
// Owning handles for the FFmpeg objects the movie reader and writer keep, each released with its
// own free function. Internal to the media layer.
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace qmff {

struct InputContextDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// An output context owns the file it writes into.
struct OutputContextDeleter {
    void operator()(AVFormatContext* context) const
    {
        if (context->oformat && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleContextDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScaleContextPtr = std::unique_ptr<SwsContext, ScaleContextDeleter>;

// A QuickTime (or, for the web, MPEG-4) muxer writing to the file URL; none when FFmpeg has no
// such muxer. The file itself is opened by the caller, once its streams are known.
inline OutputContextPtr allocMovieOutput(const char* url, bool mpeg4)
{
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, mpeg4 ? "mp4" : "mov", url) < 0)
        return nullptr;
    return OutputContextPtr(context);
}

// An option dictionary that lives for one call.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    ~Dictionary() { av_dict_free(&m_dict); }
    void set(const char* key, const char* value) { av_dict_set(&m_dict, key, value, 0); }
    AVDictionary** address() { return &m_dict; }

private:
    AVDictionary* m_dict = nullptr;
};

// sws_getCachedContext frees or reuses the context it is given; keep ownership across the call.
inline bool updateScaleContext(ScaleContextPtr& context, int srcWidth, int srcHeight, AVPixelFormat srcFormat,
    int dstWidth, int dstHeight, AVPixelFormat dstFormat, int flags)
{
    SwsContext* updated = sws_getCachedContext(context.release(), srcWidth, srcHeight, srcFormat, dstWidth,
        dstHeight, dstFormat, flags, nullptr, nullptr, nullptr);
    context.reset(updated);
    return updated != nullptr;
}

} // namespace qmff
