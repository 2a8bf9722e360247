#include "media/QMLanczosReduction.h"

#include "media/QMThreadBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QM_X86 1
#endif

namespace {

constexpr int lobes = 3;
constexpr int maxTaps = 25; // 2 * rint(3 * shrink) + 1 for a shrink below 4
constexpr int positions = 64; // steps between two pixels; the tables have positions + 1 rows
constexpr int coefficientShift = 12;
constexpr int stripRows = 16; // libvips computes a picture in strips this high
constexpr double pi = 3.14159265358979323846;

// One side's reduction: the taps around each sample and their weights in 12-bit fixed point, for
// each of the positions a sample may fall on between two pixels.
struct Axis {
    int taps = 0;
    int before = 0; // taps before the one at the sample
    double shrink = 1.0;
    double offset = 0.0;
    std::array<std::array<int, maxTaps + 1>, positions + 1> weights {};
};

// libvips's Lanczos mask for a sample `x` (0 to 1) past a pixel, evaluated in its order.
void lanczosMask(double* mask, double shrink, double x)
{
    const int taps = int(2 * std::rint(lobes * shrink) + 1);
    const double half = x + taps / 2.0 - 1;
    double sum = 0;
    for (int i = 0; i < taps; i++) {
        const double xp = (i - half) / shrink;
        double value;
        if (xp == 0.0)
            value = 1.0;
        else if (xp < -lobes || xp > lobes)
            value = 0.0;
        else
            value
                = double(lobes) * std::sin(pi * xp) * std::sin(pi * xp / double(lobes)) / (pi * pi * xp * xp);
        mask[i] = value;
        sum += value;
    }
    for (int i = 0; i < taps; i++)
        mask[i] /= sum;
}

// libvips's reduction of a side of `in` pixels to `out`, or false when it would take another way.
bool axisFor(int in, int out, Axis& axis)
{
    // What the resize is given, and what its one-sided reduction makes of it.
    const double scale = std::max(double(out) / in, 1.0 / in);
    if (!(scale < 1.0))
        return false;
    axis.shrink = 1.0 / scale;
    const int size = int(in / axis.shrink + 0.5);
    if (size != out || std::floor(double(in) / size / 2.0) > 1 || axis.shrink == 1.0)
        return false;
    axis.taps = int(2 * std::rint(lobes * axis.shrink) + 1);
    if (axis.taps > maxTaps)
        return false;
    const double extra = size * axis.shrink - in;
    axis.offset = (1 + extra) / 2.0 - 1;
    axis.before = int(std::ceil(axis.taps / 2.0)) - 1;
    std::array<double, maxTaps> mask {};
    for (int position = 0; position <= positions; ++position) {
        lanczosMask(mask.data(), axis.shrink, double(float(position) / float(positions)));
        for (int i = 0; i < axis.taps; ++i)
            axis.weights[std::size_t(position)][std::size_t(i)]
                = int(mask[std::size_t(i)] * (1 << coefficientShift));
    }
    return true;
}

// Weights taken two at a time by the vector code: the odd last tap gets a partner of weight 0.
struct Taps {
    std::array<const std::uint8_t*, maxTaps + 1> lines {};
    const int* weights = nullptr;
    int count = 0;
};

inline std::uint8_t roundAndClip(int sum)
{
    return std::uint8_t(std::clamp((sum + (1 << (coefficientShift - 1))) >> coefficientShift, 0, 255));
}

void combineScalar(std::uint8_t* out, const Taps& taps, std::size_t from, std::size_t length)
{
    for (std::size_t z = from; z < length; ++z) {
        int sum = 0;
        for (int i = 0; i < taps.count; ++i)
            sum += taps.weights[i] * taps.lines[std::size_t(i)][z];
        out[z] = roundAndClip(sum);
    }
}

#if QM_X86
// Pairs of 16-bit weights in each 32-bit lane, for multiply-add of two lines' bytes at once.
inline int weightPair(const Taps& taps, int pair)
{
    const int low = taps.weights[2 * pair];
    const int high = 2 * pair + 1 < taps.count ? taps.weights[2 * pair + 1] : 0;
    return int(std::uint32_t(std::uint16_t(low)) | (std::uint32_t(std::uint16_t(high)) << 16));
}

void combineSse2(std::uint8_t* out, const Taps& taps, std::size_t length)
{
    const int pairs = (taps.count + 1) / 2;
    __m128i weights[(maxTaps + 1) / 2];
    for (int pair = 0; pair < pairs; ++pair)
        weights[pair] = _mm_set1_epi32(weightPair(taps, pair));
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (coefficientShift - 1));
    std::size_t z = 0;
    for (; z + 16 <= length; z += 16) {
        __m128i sum0 = zero, sum1 = zero, sum2 = zero, sum3 = zero;
        for (int pair = 0; pair < pairs; ++pair) {
            const __m128i a
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps.lines[std::size_t(2 * pair)] + z));
            const __m128i b = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(taps.lines[std::size_t(2 * pair + 1)] + z));
            const __m128i w = weights[pair];
            const __m128i low = _mm_unpacklo_epi8(a, b);
            const __m128i high = _mm_unpackhi_epi8(a, b);
            sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), w));
            sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), w));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), w));
            sum3 = _mm_add_epi32(sum3, _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), w));
        }
        sum0 = _mm_srai_epi32(_mm_add_epi32(sum0, half), coefficientShift);
        sum1 = _mm_srai_epi32(_mm_add_epi32(sum1, half), coefficientShift);
        sum2 = _mm_srai_epi32(_mm_add_epi32(sum2, half), coefficientShift);
        sum3 = _mm_srai_epi32(_mm_add_epi32(sum3, half), coefficientShift);
        // Saturating to 16 and then to 8 bits is the clip to 0-255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + z),
            _mm_packus_epi16(_mm_packs_epi32(sum0, sum1), _mm_packs_epi32(sum2, sum3)));
    }
    combineScalar(out, taps, z, length);
}

// The same over 32 bytes: unpacking and packing both work within 16-byte halves, so the order
// comes back as it went in.
__attribute__((target("avx2"))) void combineAvx2(std::uint8_t* out, const Taps& taps, std::size_t length)
{
    const int pairs = (taps.count + 1) / 2;
    __m256i weights[(maxTaps + 1) / 2];
    for (int pair = 0; pair < pairs; ++pair)
        weights[pair] = _mm256_set1_epi32(weightPair(taps, pair));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(1 << (coefficientShift - 1));
    std::size_t z = 0;
    for (; z + 32 <= length; z += 32) {
        __m256i sum0 = zero, sum1 = zero, sum2 = zero, sum3 = zero;
        for (int pair = 0; pair < pairs; ++pair) {
            const __m256i a
                = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.lines[std::size_t(2 * pair)] + z));
            const __m256i b = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(taps.lines[std::size_t(2 * pair + 1)] + z));
            const __m256i w = weights[pair];
            const __m256i low = _mm256_unpacklo_epi8(a, b);
            const __m256i high = _mm256_unpackhi_epi8(a, b);
            sum0 = _mm256_add_epi32(sum0, _mm256_madd_epi16(_mm256_unpacklo_epi8(low, zero), w));
            sum1 = _mm256_add_epi32(sum1, _mm256_madd_epi16(_mm256_unpackhi_epi8(low, zero), w));
            sum2 = _mm256_add_epi32(sum2, _mm256_madd_epi16(_mm256_unpacklo_epi8(high, zero), w));
            sum3 = _mm256_add_epi32(sum3, _mm256_madd_epi16(_mm256_unpackhi_epi8(high, zero), w));
        }
        sum0 = _mm256_srai_epi32(_mm256_add_epi32(sum0, half), coefficientShift);
        sum1 = _mm256_srai_epi32(_mm256_add_epi32(sum1, half), coefficientShift);
        sum2 = _mm256_srai_epi32(_mm256_add_epi32(sum2, half), coefficientShift);
        sum3 = _mm256_srai_epi32(_mm256_add_epi32(sum3, half), coefficientShift);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + z),
            _mm256_packus_epi16(_mm256_packs_epi32(sum0, sum1), _mm256_packs_epi32(sum2, sum3)));
    }
    combineScalar(out, taps, z, length);
}
#endif

using Combine = void (*)(std::uint8_t*, const Taps&, std::size_t);

Combine combineFor(QMLanczosReduction::Instructions instructions)
{
#if QM_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (instructions == QMLanczosReduction::Instructions::Best && avx2)
        return combineAvx2;
    if (instructions != QMLanczosReduction::Instructions::Plain)
        return combineSse2;
#endif
    return
        [](std::uint8_t* out, const Taps& taps, std::size_t length) { combineScalar(out, taps, 0, length); };
}

// Reduces `inLines` lines of `lineBytes` each to `outLines` lines across them, with the sample
// positions libvips reaches: stepped from the start of each strip of `strip` lines.
void reduceLines(const std::uint8_t* in, int inLines, std::size_t lineBytes, std::uint8_t* out, int outLines,
    const Axis& axis, int strip, Combine combine)
{
    Taps taps;
    taps.count = axis.taps;
    for (int top = 0; top < outLines; top += strip) {
        double at = (top + 0.5) * axis.shrink - 0.5 - axis.offset;
        const int end = std::min(outLines, top + strip);
        for (int line = top; line < end; ++line) {
            const int first = int(at);
            const int scaled = int(at * positions * 2);
            const int position = ((scaled & (positions * 2 - 1)) + 1) >> 1;
            taps.weights = axis.weights[std::size_t(position)].data();
            // The picture's edge lines repeat beyond it.
            for (int i = 0; i < axis.taps; ++i)
                taps.lines[std::size_t(i)]
                    = in + std::size_t(std::clamp(first + i - axis.before, 0, inLines - 1)) * lineBytes;
            taps.lines[std::size_t(axis.taps)] = taps.lines[std::size_t(axis.taps - 1)];
            combine(out + std::size_t(line) * lineBytes, taps, lineBytes);
            at += axis.shrink;
        }
    }
}

// Turns a picture of `height` rows of `width` pixels into `width` lines of `height` pixels.
void turn(const std::uint8_t* in, int width, int height, std::uint8_t* out)
{
    constexpr int block = 32;
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (int y0 = 0; y0 < height; y0 += block) {
        const int y1 = std::min(height, y0 + block);
        for (int x0 = 0; x0 < width; x0 += block) {
            const int x1 = std::min(width, x0 + block);
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* from = in + std::size_t(y0) * rowBytes + std::size_t(x) * 3;
                std::uint8_t* to = out + (std::size_t(x) * std::size_t(height) + std::size_t(y0)) * 3;
                for (int y = y0; y < y1; ++y, from += rowBytes, to += 3) {
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                }
            }
        }
    }
}

} // namespace

bool QMLanczosReduction::reduce(
    const QMImage& source, int width, int height, QMImage& result, Instructions instructions)
{
    if (!source.isValid() || source.hasAlpha || width < 1 || height < 1 || width > source.width
        || height > source.height)
        return false;
    Axis vertical;
    Axis horizontal;
    const bool down = height < source.height;
    const bool across = width < source.width;
    if ((down && !axisFor(source.height, height, vertical))
        || (across && !axisFor(source.width, width, horizontal)))
        return false;
    const Combine combine = combineFor(instructions);

    result.width = width;
    result.height = height;
    result.hasAlpha = false;
    result.pixels.resize(result.byteCount());
    QMThreadBuffer<QMThreadBufferSlot::ReductionDown> downBuffer;
    const std::uint8_t* reduced = source.pixels.data();
    if (down) {
        std::vector<std::uint8_t>& bytes = across ? downBuffer.bytes() : result.pixels;
        bytes.resize(std::size_t(source.width) * std::size_t(height) * 3);
        reduceLines(source.pixels.data(), source.height, std::size_t(source.width) * 3, bytes.data(), height,
            vertical, stripRows, combine);
        reduced = bytes.data();
    }
    if (across) {
        // Across the picture turned on its side; libvips steps through a whole row at once.
        QMThreadBuffer<QMThreadBufferSlot::ReductionTurned> turnedBuffer;
        QMThreadBuffer<QMThreadBufferSlot::ReductionAcross> acrossBuffer;
        std::vector<std::uint8_t>& turned = turnedBuffer.bytes();
        std::vector<std::uint8_t>& columns = acrossBuffer.bytes();
        turned.resize(std::size_t(source.width) * std::size_t(height) * 3);
        columns.resize(result.byteCount());
        turn(reduced, source.width, height, turned.data());
        reduceLines(turned.data(), source.width, std::size_t(height) * 3, columns.data(), width, horizontal,
            width, combine);
        turn(columns.data(), height, width, result.pixels.data());
    } else if (!down) {
        result.pixels = source.pixels;
    }
    return true;
}
