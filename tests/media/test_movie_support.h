#pragma once
// Movies the movie tests make themselves: frames whose top half carries a colour that names the
// frame and whose bottom half is one fixed colour (so orientation shows), written with our coder
// or with the ffmpeg command; plus a plain libavformat look at a written file.
#include "media/FFmpegPtr.h"
#include "media/QMImage.h"
#include "media/QMQuickTimeCoder.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace movietest {

using Rgb = std::array<int, 3>;

// 64 colours 85 apart in every channel: far enough to survive 4:1:1 chroma and quantisation.
inline Rgb frameColour(int index)
{
    const int i = index % 64;
    return { (i & 3) * 85, ((i >> 2) & 3) * 85, ((i >> 4) & 3) * 85 };
}
inline const Rgb kBottomColour { 220, 40, 150 };

inline int nearestFrameColour(const Rgb& c)
{
    int best = -1;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 64; ++i) {
        const Rgb p = frameColour(i);
        const int d
            = (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    }
    return true;
}

inline Rgb pixelAt(const QMImage& image, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * image.bytesPerPixel();
    return { image.pixels[at], image.pixels[at + 1], image.pixels[at + 2] };
}

// A captured frame as the export hands it over: bottom row first.
inline QMImage capturedFrame(int width, int height, int index, bool alpha = true)
{
    QMImage image;
    image.width = width;
    image.height = height;
    image.hasAlpha = alpha;
    image.pixels.resize(image.byteCount());
    const Rgb top = frameColour(index);
    for (int row = 0; row < height; ++row) {
        const bool bottomHalf = row < height / 2; // stored rows start at the bottom
        const Rgb& c = bottomHalf ? kBottomColour : top;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p
                = image.pixels.data() + (static_cast<std::size_t>(row) * width + x) * image.bytesPerPixel();
            p[0] = static_cast<std::uint8_t>(c[0]);
            p[1] = static_cast<std::uint8_t>(c[1]);
            p[2] = static_cast<std::uint8_t>(c[2]);
            if (alpha)
                p[3] = 0; // the capture's clear colour is transparent; movies ignore alpha
        }
    }
    return image;
}

inline bool writeMovie(const QString& path, std::uint32_t codec, int fps, int width, int height, int frames)
{
    auto coder = QMQuickTimeCoder::initForFile(path);
    if (!coder)
        return false;
    if (coder->createVideoTrackWithFrameSize(
            float(width), float(height), fps, codec, QMQuickTimeCoder::kCodecMaxQuality)
        != 0)
        return false;
    for (int i = 0; i < frames; ++i)
        coder->addVideoFrameUsingImage(capturedFrame(width, height, i));
    coder->closeVideoTrack();
    return coder->closeMovie() == 0;
}

inline bool haveFfmpegCommand()
{
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// Pipes frames (top row first, RGB) into the ffmpeg command with the given output options.
inline bool ffmpegMovieFromFrames(
    const QString& path, int width, int height, int fps, int frames, const std::string& outputOptions)
{
    const std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -s "
        + std::to_string(width) + "x" + std::to_string(height) + " -r " + std::to_string(fps) + " -i - "
        + outputOptions + " '" + path.toStdString() + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
        return false;
    for (int i = 0; i < frames; ++i) {
        QMImage frame = capturedFrame(width, height, i, false);
        // ffmpeg takes top row first.
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
        for (int row = height - 1; row >= 0; --row)
            std::fwrite(frame.pixels.data() + row * rowBytes, 1, rowBytes, pipe);
    }
    return pclose(pipe) == 0;
}

inline bool ffmpegCommand(const std::string& arguments)
{
    return std::system(("ffmpeg -loglevel error -y " + arguments).c_str()) == 0;
}

// What libavformat sees of the first video stream of a file.
struct Probe {
    bool opened = false;
    std::string formatName;
    std::uint32_t codecTag = 0;
    AVCodecID codecId = AV_CODEC_ID_NONE;
    AVRational timeBase { 0, 1 };
    int width = 0;
    int height = 0;
    int packets = 0;
    std::vector<std::int64_t> timestamps; // decode order
    int profile = 0;
    int pixelFormat = -1;
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
    AVRational sampleAspect { 0, 1 };
    double seconds = 0; // the file's duration
    // The first audio stream, when there is one.
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    std::int64_t audioBitRate = 0;
    double audioSeconds = 0; // from the last audio packet's end
};

inline Probe probeMovie(const QString& path)
{
    Probe probe;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return probe;
    qmff::InputContextPtr format(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return probe;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return probe;
    const AVStream* stream = raw->streams[index];
    probe.opened = true;
    probe.formatName = raw->iformat->name;
    probe.codecTag = stream->codecpar->codec_tag;
    probe.codecId = stream->codecpar->codec_id;
    probe.timeBase = stream->time_base;
    probe.width = stream->codecpar->width;
    probe.height = stream->codecpar->height;
    probe.profile = stream->codecpar->profile;
    probe.pixelFormat = stream->codecpar->format;
    probe.colorSpace = stream->codecpar->color_space;
    probe.sampleAspect = stream->codecpar->sample_aspect_ratio;
    probe.seconds = raw->duration > 0 ? double(raw->duration) / AV_TIME_BASE : 0;
    const int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0) {
        probe.audioCodec = raw->streams[audio]->codecpar->codec_id;
        probe.audioBitRate = raw->streams[audio]->codecpar->bit_rate;
    }
    qmff::PacketPtr packet(av_packet_alloc());
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            ++probe.packets;
            probe.timestamps.push_back(packet->dts);
        } else if (packet->stream_index == audio) {
            const AVRational base = raw->streams[audio]->time_base;
            probe.audioSeconds
                = std::max(probe.audioSeconds, double(packet->pts + packet->duration) * base.num / base.den);
        }
        av_packet_unref(packet.get());
    }
    return probe;
}

inline std::uint32_t ffmpegTag(const char (&code)[5])
{
    return MKTAG(code[0], code[1], code[2], code[3]);
}

// Names parameterised cases by their own name field.
struct CaseName {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& p) const
    {
        return p.param.name;
    }
};

} // namespace movietest
