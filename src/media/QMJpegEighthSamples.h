#pragma once
// The sample stage of the 1/8 JPEG decoder (QMJpegEighthScale): DC terms and libjpeg's 2x2
// reduced inverse transform to samples, and samples to RGB as libjpeg upsamples and converts
// them; which samplings and quantisations the decoder takes. Internal to the decoder's sources.
#include "media/QMImage.h"
#include "media/QMJpegEighthEntropy.h"
#include "media/QMJpegEighthScale.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace qmjpegeighth {

// libjpeg's sample limit after its inverse transforms: the index wraps at 1024.
inline std::uint8_t limitAfterTransform(std::int64_t value)
{
    const int t = int(value & 1023);
    return t < 128 ? std::uint8_t(t + 128) : t < 512 ? 255 : t < 896 ? 0 : std::uint8_t(t - 896);
}

inline std::uint8_t dcSample(int coefficient, int quantisation)
{
    const int dequantised = std::int16_t(coefficient) * quantisation;
    return limitAfterTransform((std::int64_t(dequantised) + 4) >> 3);
}

// Natural position to zig-zag position.
inline constexpr std::array<int, 64> kZigZag = [] {
    std::array<int, 64> zigZag {};
    for (int k = 0; k < 64; ++k)
        zigZag[std::size_t(kNatural[k])] = k;
    return zigZag;
}();

// libjpeg's 2x2 reduced inverse transform of a zig-zag ordered block (its natural columns and
// rows 0, 1, 3, 5 and 7). libjpeg may
// run this transform as vector code in 16-bit lanes, which saturates where this arithmetic does
// not; so only blocks that a photo's encoder can make are taken (terms and intermediate values
// far inside 16 bits, results needing no limiting) and false declines the rest.
inline bool idct2x2(
    const std::int16_t* block, const std::int16_t* quantisation, std::uint8_t* out, std::size_t stride)
{
    constexpr std::int64_t c7 = 5906, c5 = 6967, c3 = 10426, c1 = 29692; // at 13 bits
    // Terms within [-4096, 4096) (an 8-bit picture's stay within 1024 or so) and intermediate
    // values within [-16384, 16384): each offset into [0, 2^n), so an OR of them all shows any
    // that is not.
    constexpr int kTermOffset = 1 << 12;
    constexpr int kWorkOffset = 1 << 14;
    const auto term = [&](int at) { return int(block[kZigZag[at]]) * quantisation[at]; };
    unsigned terms = 0;
    unsigned works = 0;
    int work[16];
    const auto column = [&](int c) {
        const int t0 = term(c), t1 = term(8 + c), t3 = term(24 + c), t5 = term(40 + c), t7 = term(56 + c);
        terms |= unsigned(t0 + kTermOffset) | unsigned(t1 + kTermOffset) | unsigned(t3 + kTermOffset)
            | unsigned(t5 + kTermOffset) | unsigned(t7 + kTermOffset);
        const std::int64_t even = std::int64_t(t0) << 15;
        const std::int64_t odd = -c7 * t7 + c5 * t5 - c3 * t3 + c1 * t1;
        work[c] = int((even + odd + (std::int64_t(1) << 12)) >> 13);
        work[8 + c] = int((even - odd + (std::int64_t(1) << 12)) >> 13);
        works |= unsigned(work[c] + kWorkOffset) | unsigned(work[8 + c] + kWorkOffset);
    };
    column(0);
    column(1);
    column(3);
    column(5);
    column(7);
    if (terms >= 2 * kTermOffset || works >= 2 * kWorkOffset)
        return false;
    for (int row = 0; row < 2; ++row) {
        const int* w = work + row * 8;
        const std::int64_t even = std::int64_t(w[0]) << 15;
        const std::int64_t odd = -c7 * w[7] + c5 * w[5] - c3 * w[3] + c1 * w[1];
        const std::int64_t left = (even + odd + (std::int64_t(1) << 19)) >> 20;
        const std::int64_t right = (even - odd + (std::int64_t(1) << 19)) >> 20;
        if (left < -128 || left > 127 || right < -128 || right > 127)
            return false;
        out[row * stride] = std::uint8_t(left + 128);
        out[row * stride + 1] = std::uint8_t(right + 128);
    }
    return true;
}

// The zig-zag positions the 2x2 transform reads: natural rows and columns 0, 1, 3, 5 and 7,
// without DC.
inline constexpr std::uint64_t kTransformedTerms = [] {
    std::uint64_t mask = 0;
    for (int row : { 0, 1, 3, 5, 7 }) {
        for (int column : { 0, 1, 3, 5, 7 })
            mask |= std::uint64_t(1) << kZigZag[std::size_t(row * 8 + column)];
    }
    return mask & ~std::uint64_t(1);
}();

// libjpeg's YCbCr to RGB tables, at 16 bits.
struct ColourTables {
    int crRed[256];
    int cbBlue[256];
    int crGreen[256];
    int cbGreen[256];
    ColourTables()
    {
        constexpr auto fixed = [](double v) { return int(v * 65536.0 + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const int x = i - 128;
            crRed[i] = (fixed(1.40200) * x + 32768) >> 16;
            cbBlue[i] = (fixed(1.77200) * x + 32768) >> 16;
            crGreen[i] = -fixed(0.71414) * x;
            cbGreen[i] = -fixed(0.34414) * x + 32768;
        }
    }
};

inline std::uint8_t clampSample(int value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

// Luma up to 2x2, chroma 1x1; or grey.
bool samplingHandled(int componentCount, const std::array<QMJpegEighthScale::Component, 3>& components);

bool quantisationHandled(int componentCount, const std::array<QMJpegEighthScale::Component, 3>& components);

// The samples at 1/8 (one luma sample a block; chroma per block, or 2x2 per block when
// `chromaTransformed`) as RGB, the way libjpeg upsamples and converts them.
void toRgb(int frameWidth, int frameHeight, bool grey, bool chromaTransformed, int wide, int tall,
    const std::uint8_t* luma, int lumaColumns, const std::uint8_t* blue, const std::uint8_t* red,
    int chromaColumns, QMImage& image);

} // namespace qmjpegeighth
