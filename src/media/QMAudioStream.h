#pragma once
// The soundtrack as a playing show sounds: silent before its start frame, then its files (looped
// to the end of the show when asked) at its volume, faded out over the show's last seconds and
// silent after the show. Samples are counted at 48 kHz from the show's frame 0, so any frame is
// a place to start from.
#include "media/QMAudioDecoder.h"
#include "media/QMAudioTrack.h"

#include <cstdint>
#include <vector>

class QMAudioStream {
public:
    // showFrames: the show's length; the sound ends there.
    QMAudioStream(const QMSoundtrack& soundtrack, int framesPerSecond, int showFrames);

    // False when none of the files can be read; the stream is then silent.
    bool start();
    const QStringList& missing() const { return m_decoder.missing(); }

    static std::int64_t sampleAtSecond(double second);
    std::int64_t sampleOfFrame(double frame) const;
    std::int64_t position() const { return m_position; }
    void seek(std::int64_t showSample);
    // Interleaved stereo 16-bit samples from the position on, which moves past them.
    void read(std::int16_t* interleaved, int count);

private:
    QMSoundtrack m_soundtrack;
    int m_framesPerSecond;
    std::int64_t m_soundStart; // the show sample of the first file's start
    std::int64_t m_showEnd;
    std::int64_t m_fade;
    float m_volume;
    QMAudioDecoder m_decoder;
    bool m_readable = false;
    std::int64_t m_position = 0;
    std::vector<float> m_left; // reused for every read
    std::vector<float> m_right;
};
