/*
 * Shrinks an opaque RGB picture, first in height and then in width, or declines before the result
 * is touched. Both passes use one routine that combines whole lines, so for the width the picture
 * is turned on its side, reduced and turned back. From 800x600 to 400x300 the steps are 800x300,
 * then 800 lines of 300 pixels, then 400 such lines, then the result.
 */
#include "media/QMLanczosReduction.h"

#include "media/QMLanczosKernel.h"
#include "media/QMThreadBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace qmlanczos;

// Reduces `inLines` lines of `lineBytes` each to `outLines` lines across them, with the sample
// positions libvips reaches: stepped from the start of each strip of `strip` lines.
void reduceLines(const std::uint8_t* in, int inLines, std::size_t lineBytes, std::uint8_t* out, int outLines,
    const Axis& axis, int strip, Combine combine)
{
    Taps taps;
    taps.count = axis.taps;
    for (int top = 0; top < outLines; top += strip) {
        // Starting afresh at each strip, instead of adding shrink throughout, changes the rounding
        // of `at`, so the strip height can decide which row of weights a line gets.
        double at = axis.stripStart(top);
        const int end = std::min(outLines, top + strip);
        for (int line = top; line < end; ++line) {
            const int first = int(at);
            taps.weights = axis.weights[std::size_t(Axis::positionAt(at))].data();
            // The picture's edge lines repeat beyond it.
            for (int i = 0; i < axis.taps; ++i)
                taps.lines[std::size_t(i)]
                    = in + std::size_t(std::clamp(first + i - axis.before, 0, inLines - 1)) * lineBytes;
            // The tap count is odd and the vector code reads lines in pairs, so the last one needs
            // a readable partner; its weight is 0.
            taps.lines[std::size_t(axis.taps)] = taps.lines[std::size_t(axis.taps - 1)];
            combine(out + std::size_t(line) * lineBytes, taps, lineBytes);
            at += axis.shrink;
        }
    }
}

// Turns a picture of `height` rows of `width` pixels into `width` lines of `height` pixels.
void turn(const std::uint8_t* in, int width, int height, std::uint8_t* out)
{
    // Working in squares of 32 keeps the rows read and the lines written in cache.
    constexpr int block = 32;
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (int y0 = 0; y0 < height; y0 += block) {
        const int y1 = std::min(height, y0 + block);
        for (int x0 = 0; x0 < width; x0 += block) {
            const int x1 = std::min(width, x0 + block);
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* from = in + std::size_t(y0) * rowBytes + std::size_t(x) * 3;
                // Pixel (x, y) goes to place y of line x: at a height of 50, (2, 7) lands at pixel
                // 2 * 50 + 7 = 107.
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
    if ((down && !axisFor(source.height, height, vertical, false))
        || (across && !axisFor(source.width, width, horizontal, false)))
        return false;
    const Combine combine = combineFor(instructions);

    // source is still read from here on, so result must be a different picture.
    result.width = width;
    result.height = height;
    result.hasAlpha = false;
    result.pixels.resize(result.byteCount());
    // Declared outside the block below because reduced may point into it until the picture is
    // turned.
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
        // The sideways picture is height pixels wide and width rows high, hence the swapped sizes.
        turn(columns.data(), height, width, result.pixels.data());
    } else if (!down) {
        result.pixels = source.pixels;
    }
    return true;
}
