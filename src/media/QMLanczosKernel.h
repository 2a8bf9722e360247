#pragma once
// libvips's Lanczos 3 reduction of one side, as its weights, positions and rounding make it: the
// tables of one side and the vector multiply-add of lines of bytes, shared by the reductions of
// whole pictures and of pictures that arrive row by row.
#include "media/QMLanczosReduction.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qmlanczos {

constexpr int lobes = 3;
constexpr int maxTaps = 25; // 2 * rint(3 * shrink) + 1 for a shrink below 4
constexpr int positions = 64; // steps between two pixels; the tables have positions + 1 rows
constexpr int coefficientShift = 12;
constexpr int stripRows = 16; // libvips computes a picture in strips this high
constexpr double pi = 3.14159265358979323846;

// One side's reduction: first a box shrink by a whole factor (1 for none), then the taps around
// each sample and their weights in 12-bit fixed point, for each of the positions a sample may
// fall on between two pixels.
struct Axis {
    int box = 1;
    int boxedSize = 0; // pixels of the side after the box shrink (the last box repeats the edge)
    int taps = 0;
    int before = 0; // taps before the one at the sample
    double shrink = 1.0;
    double offset = 0.0;
    std::array<std::array<int, maxTaps + 1>, positions + 1> weights {};

    // Where a sample at `at` (in boxed pixels) falls between two pixels, as a row of weights.
    static int positionAt(double at);
    // Where the sample of output pixel `first` falls, in boxed pixels: libvips computes it so at
    // the start of each strip and steps by `shrink` from there.
    double stripStart(int first) const { return (first + 0.5) * shrink - 0.5 - offset; }
};

// libvips's reduction of a side of `in` pixels to `out`, or false when it takes another way
// (enlarging, or keeping the size). With `boxShrink` false a reduction by 4 or more, which libvips
// starts with a box shrink, is declined too.
bool axisFor(int in, int out, Axis& axis, bool boxShrink);

// Weights taken two at a time by the vector code: the odd last tap gets a partner of weight 0.
struct Taps {
    std::array<const std::uint8_t*, maxTaps + 1> lines {};
    const int* weights = nullptr;
    int count = 0;
};

inline std::uint8_t roundAndClip(int sum)
{
    const int value = (sum + (1 << (coefficientShift - 1))) >> coefficientShift;
    return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

void combineScalar(std::uint8_t* out, const Taps& taps, std::size_t from, std::size_t length);

// Combines `length` bytes of the taps' lines into out.
using Combine = void (*)(std::uint8_t*, const Taps&, std::size_t);
Combine combineFor(QMLanczosReduction::Instructions instructions);

} // namespace qmlanczos
