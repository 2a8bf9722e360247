/*
 * samples() renders the whole signal into a vector, first the bed and then the clicks added on
 * top, and writeWav() turns such a vector into a file. They share nothing but the sample rate, so
 * give both the same one, or the beats in the file move.
 */
#pragma once
// Music with a known beat for tests: a short decaying 2 kHz click on every beat over quiet noise
// or a steady tone (or nothing), 48 kHz mono, written as a 16-bit WAV file.
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace clicktrack {

enum class Bed { Noise, Tone, Silence };

inline std::vector<float> samples(
    double bpm, double seconds, double firstBeat, int rate = 48000, Bed bed = Bed::Noise)
{
    std::vector<float> out(std::size_t(seconds * rate));
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = bed == Bed::Noise ? noise(random)
            : bed == Bed::Tone     ? float(0.2 * std::sin(2 * M_PI * 220 * double(i) / rate))
                                   : 0.0f;
    const double period = 60.0 / bpm;
    for (double beat = firstBeat; beat < seconds; beat += period) {
        // Each beat is rounded to the nearest sample: at 120 bpm the period is 0.5 s, so clicks
        // start 24000 samples apart.
        const std::size_t start = std::size_t(std::lround(beat * rate));
        // A click lasts a fiftieth of a second, 960 samples at 48 kHz, and is cut short where the
        // signal ends.
        for (std::size_t i = 0; i < std::size_t(rate / 50) && start + i < out.size(); ++i) {
            const double t = double(i) / rate;
            out[start + i] += float(0.8 * std::exp(-t * 300) * std::sin(2 * M_PI * 2000 * t));
        }
    }
    return out;
}

inline bool writeWav(const QString& path, const std::vector<float>& mono, int rate = 48000)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto u32 = [&](std::uint32_t v) {
        char b[4] = { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
        file.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        char b[2] = { char(v), char(v >> 8) };
        file.write(b, 2);
    };
    const std::uint32_t bytes = std::uint32_t(mono.size() * 2);
    file.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * 2));
    u16(2);
    u16(16);
    file.write("data", 4);
    u32(bytes);
    for (float s : mono)
        u16(std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
    return file.error() == QFile::NoError;
}

} // namespace clicktrack
