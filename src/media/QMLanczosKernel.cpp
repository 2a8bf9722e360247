/*
 * Builds the weight table for reducing one side of a picture and applies its rows to lines of
 * bytes. axisFor fills an Axis for a side; for an output line, positionAt then picks the table
 * row, and the function chosen by combineFor multiplies the tap lines by it and sums them. The
 * scalar, SSE2 and AVX2 versions do the same integer arithmetic, and the vector ones leave the
 * bytes that do not fill a register to the scalar one.
 */
#include "media/QMLanczosKernel.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QM_X86 1
#endif

namespace qmlanczos {

// libvips's Lanczos mask for a sample `x` (0 to 1) past a pixel, evaluated in its order.
static void lanczosMask(double* mask, double shrink, double x)
{
    const int taps = int(2 * std::rint(lobes * shrink) + 1);
    // half is the tap the kernel is centred on: 13 taps put it at 5.5 for x = 0 and at 6.5 for x =
    // 1.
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
    // Weights summing to 1 keep a flat area at its brightness.
    for (int i = 0; i < taps; i++)
        mask[i] /= sum;
}

bool axisFor(int in, int out, Axis& axis, bool boxShrink)
{
    // What the resize is given, and what its one-sided reduction makes of it.
    const double scale = std::max(double(out) / in, 1.0 / in);
    if (!(scale < 1.0))
        return false;
    double shrink = 1.0 / scale;
    const int size = int(in / shrink + 0.5);
    if (size != out)
        return false;
    double extra = size * shrink - in;
    // libvips leaves at least a factor of 2 to the kernel and box-shrinks the whole part above it.
    const int box = std::max(1, int(std::floor(double(in) / size / 2.0)));
    // From 4000 to 500 the box is 4 and the kernel keeps a shrink of 2; from 1000 to 300 the box
    // stays 1 and the kernel does it all.
    if (box > 1) {
        if (!boxShrink)
            return false;
        shrink /= box;
        extra /= box;
    }
    if (shrink == 1.0)
        return false;
    axis.box = box;
    axis.boxedSize = (in + box - 1) / box;
    axis.shrink = shrink;
    axis.taps = int(2 * std::rint(lobes * axis.shrink) + 1);
    // The mask and the table rows are sized by maxTaps, so this check must come before they are
    // filled. A false result may leave axis partly set.
    if (axis.taps > maxTaps)
        return false;
    // Sample positions run half a pixel ahead, which the mask makes up for. At a shrink of 2 with
    // extra 0, offset is -0.5 and output 0 samples at 1.0; with 13 taps, 6 of them before, tap 0
    // is pixel -5 and the centre at tap 5.5 is pixel 0.5, midway between the two pixels it
    // replaces.
    axis.offset = (1 + extra) / 2.0 - 1;
    axis.before = int(std::ceil(axis.taps / 2.0)) - 1;
    std::array<double, maxTaps> mask {};
    // Runs one past the last step, since positionAt can round up to a full pixel.
    for (int position = 0; position <= positions; ++position) {
        lanczosMask(mask.data(), axis.shrink, double(float(position) / float(positions)));
        for (int i = 0; i < axis.taps; ++i)
            axis.weights[std::size_t(position)][std::size_t(i)]
                = int(mask[std::size_t(i)] * (1 << coefficientShift));
    }
    return true;
}

// Rounds the fraction to the nearest 1/64 without carrying into the whole pixel: 2.5 gives 320,
// then 64, then row 32, while 2.999 gives 383, then 127, then row 64, which still belongs to pixel
// 2.
int Axis::positionAt(double at)
{
    const int scaled = int(at * positions * 2);
    return ((scaled & (positions * 2 - 1)) + 1) >> 1;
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
static inline int weightPair(const Taps& taps, int pair)
{
    const int low = taps.weights[2 * pair];
    // The partner of an odd last tap weighs 0, but its line is still read, so the caller must
    // point it at readable bytes.
    const int high = 2 * pair + 1 < taps.count ? taps.weights[2 * pair + 1] : 0;
    // The 16-bit casts stop a negative weight's sign from spilling over the other: -2 and 5 make
    // 0x0005FFFE.
    return int(std::uint32_t(std::uint16_t(low)) | (std::uint32_t(std::uint16_t(high)) << 16));
}

static void combineSse2(std::uint8_t* out, const Taps& taps, std::size_t length)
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
            // Interleaved as a0 b0 a1 b1 and widened to 16 bits, the bytes let one multiply-add
            // give a * w0 + b * w1 in a 32-bit lane.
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
__attribute__((target("avx2"))) static void combineAvx2(
    std::uint8_t* out, const Taps& taps, std::size_t length)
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
    // combineAvx2 is compiled for AVX2 whatever the build targets, so it may run only after this
    // test succeeds. Without AVX2, Best falls to SSE2.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (instructions == QMLanczosReduction::Instructions::Best && avx2)
        return combineAvx2;
    if (instructions != QMLanczosReduction::Instructions::Plain)
        return combineSse2;
#endif
    return
        [](std::uint8_t* out, const Taps& taps, std::size_t length) { combineScalar(out, taps, 0, length); };
}

} // namespace qmlanczos
