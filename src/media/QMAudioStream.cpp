/*
 * Places the decoded soundtrack on the show's time line and turns it into 16-bit samples. The
 * constructor converts frames and seconds to sample positions once. start() has to come before
 * read() for any sound, as it opens the decoder; seek() and read() then keep the decoder in step
 * with m_position.
 */
#include "media/QMAudioStream.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kChunk = 2048;
}

// The initializers rely on the members' declaration order: m_soundStart needs m_framesPerSecond,
// and m_fade is capped by m_showEnd.
QMAudioStream::QMAudioStream(const QMSoundtrack& soundtrack, int framesPerSecond, int showFrames)
    : m_soundtrack(soundtrack)
    , m_framesPerSecond(std::max(1, framesPerSecond))
    , m_soundStart(sampleOfFrame(soundtrack.startFrame))
    , m_showEnd(sampleOfFrame(std::max(0, showFrames)))
    , m_fade(std::min(m_showEnd, sampleAtSecond(std::max(0.0, soundtrack.fadeOutSeconds))))
    , m_volume(float(std::clamp(soundtrack.volume, 0.0, 1.0)))
    , m_decoder(soundtrack.files, soundtrack.loop)
    , m_left(kChunk)
    , m_right(kChunk)
{
}

bool QMAudioStream::start()
{
    m_readable = m_decoder.start();
    seek(0);
    return m_readable;
}

std::int64_t QMAudioStream::sampleAtSecond(double second)
{
    return std::llround(second * QMSoundtrackSampleRate);
}

std::int64_t QMAudioStream::sampleOfFrame(double frame) const
{
    // At 25 frames per second, frame 30 is sample 57600.
    return std::llround(frame * QMSoundtrackSampleRate / m_framesPerSecond);
}

void QMAudioStream::seek(std::int64_t showSample)
{
    m_position = std::max<std::int64_t>(0, showSample);
    if (m_readable)
        m_decoder.seek(std::max<std::int64_t>(0, m_position - m_soundStart));
}

void QMAudioStream::read(std::int16_t* interleaved, int count)
{
    float* planes[QMAudioDecoder::channels] = { m_left.data(), m_right.data() };
    while (count > 0) {
        const int n = std::min(count, kChunk);
        // Before the sound starts the decoder waits at its first sample.
        const int silent = int(std::clamp<std::int64_t>(m_soundStart - m_position, 0, n));
        std::fill(m_left.begin(), m_left.begin() + silent, 0.0f);
        std::fill(m_right.begin(), m_right.begin() + silent, 0.0f);
        float* later[QMAudioDecoder::channels] = { m_left.data() + silent, m_right.data() + silent };
        if (n > silent) {
            if (m_readable)
                m_decoder.read(later, n - silent);
            else {
                std::fill(later[0], later[0] + (n - silent), 0.0f);
                std::fill(later[1], later[1] + (n - silent), 0.0f);
            }
        }
        for (int i = 0; i < n; ++i) {
            const std::int64_t at = m_position + i;
            float gain = at >= m_showEnd ? 0.0f : m_volume;
            // Falls linearly to the show's end: with m_showEnd 480000 and m_fade 96000, sample
            // 432000 gets half the volume.
            if (m_fade > 0 && at >= m_showEnd - m_fade && at < m_showEnd)
                gain *= float(m_showEnd - at) / float(m_fade);
            // Clamping before scaling keeps loud samples within 16 bits instead of wrapping
            // around.
            for (int c = 0; c < QMAudioDecoder::channels; ++c)
                interleaved[i * QMAudioDecoder::channels + c]
                    = std::int16_t(std::lround(std::clamp(planes[c][i] * gain, -1.0f, 1.0f) * 32767.0f));
        }
        interleaved += n * QMAudioDecoder::channels;
        m_position += n;
        count -= n;
    }
}
