/*
 * Shrinks a picture of three bytes per pixel while its rows arrive one at a time, so the full-size
 * input is never held. After start has set the sizes, addRow averages whole boxes of rows,
 * addBoxedRow keeps the latest averaged rows in a ring and weighs them into output rows, and
 * emitRow does the same across the columns and stores the row in the result. finish hands the
 * picture over once all rows are in. heldBytes repeats the size arithmetic of start, so the two
 * must change together.
 */
#include "media/QMRowReduction.h"

#include <algorithm>
#include <cstring>

using namespace qmlanczos;

namespace {

// The first tap and the weights of each output pixel of a side, stepped as libvips steps:
// from the start of each strip of `strip` pixels.
void samplesOf(const Axis& axis, int count, int strip, std::vector<int>& first, std::vector<int>& position)
{
    first.resize(std::size_t(count));
    position.resize(std::size_t(count));
    for (int top = 0; top < count; top += strip) {
        // Within a strip the position grows by repeated addition, whose rounding differs slightly
        // from a multiplication; computing it directly could pick other weights.
        double at = axis.stripStart(top);
        for (int i = top; i < std::min(count, top + strip); ++i) {
            // Not limited to the picture here: the readers clamp each tap, which repeats the edge
            // row or column.
            first[std::size_t(i)] = int(at) - axis.before;
            position[std::size_t(i)] = Axis::positionAt(at);
            at += axis.shrink;
        }
    }
}

// The side of a reduction between those sizes, or false when libvips would not reduce it so.
bool sideFor(int in, int out, Axis& axis)
{
    if (out == in) {
        axis = Axis {};
        axis.boxedSize = in;
        return true;
    }
    // A larger output side is refused, so nothing here enlarges.
    return out < in && axisFor(in, out, axis, true);
}

} // namespace

// Resets the counters and buffers of an earlier picture, so one object can reduce several in turn.
bool QMRowReduction::start(int width, int height, int outWidth, int outHeight)
{
    if (width < 1 || height < 1 || outWidth < 1 || outHeight < 1 || !sideFor(height, outHeight, m_vertical)
        || !sideFor(width, outWidth, m_horizontal))
        return false;
    m_width = width;
    m_height = height;
    m_outWidth = outWidth;
    m_outHeight = outHeight;
    m_down = outHeight < height;
    m_across = outWidth < width;
    m_combine = combineFor(QMLanczosReduction::Instructions::Best);
    const std::size_t rowBytes = std::size_t(width) * 3;
    m_sums.assign(m_vertical.box > 1 ? rowBytes : 0, 0);
    // One entry for each possible sum of a box. With a box of 2 the sums run from 0 to 510, so
    // there are 511 entries, and a sum of 5 gives (5 + 1) / 2 = 3.
    m_averages.resize(m_vertical.box > 1 ? std::size_t(255 * m_vertical.box + 1) : 0);
    for (std::size_t sum = 0; sum < m_averages.size(); ++sum)
        m_averages[sum] = std::uint8_t((sum + std::size_t(m_vertical.box / 2)) / std::size_t(m_vertical.box));
    m_rowsInBox = 0;
    m_rowsIn = 0;
    m_boxedRows = 0;
    // A row leaves the ring once no later output row reads it: the kernel spans `taps` rows.
    m_ringRows = m_down ? m_vertical.taps + 1 : 1;
    m_ring.assign(std::size_t(m_ringRows) * rowBytes, 0);
    if (m_down)
        samplesOf(m_vertical, outHeight, stripRows, m_firstRow, m_rowPosition);
    // The whole width is one strip, so the columns are stepped without a restart, unlike the rows.
    if (m_across)
        samplesOf(m_horizontal, outWidth, outWidth, m_firstColumn, m_columnPosition);
    m_reducedRow.assign(m_down ? rowBytes : 0, 0);
    m_boxedColumns.assign(m_horizontal.box > 1 ? std::size_t(m_horizontal.boxedSize) * 3 : 0, 0);
    m_rowsOut = 0;
    m_result = QMImage {};
    m_result.width = outWidth;
    m_result.height = outHeight;
    m_result.pixels.assign(m_result.byteCount(), 0);
    return true;
}

// Tells what start would allocate without allocating it, or -1 for sizes start refuses. For a
// width of 1000 and a vertical box of 2, the sums and averages take 3000 × 4 + 511 = 12511 bytes.
// The LL factors keep the products in 64 bits.
std::int64_t QMRowReduction::heldBytes(int width, int height, int outWidth, int outHeight)
{
    Axis vertical;
    Axis horizontal;
    if (width < 1 || height < 1 || outWidth < 1 || outHeight < 1 || !sideFor(height, outHeight, vertical)
        || !sideFor(width, outWidth, horizontal))
        return -1;
    const bool down = outHeight < height;
    const std::int64_t rowBytes = 3LL * width;
    std::int64_t bytes = 3LL * outWidth * outHeight;
    bytes += vertical.box > 1 ? rowBytes * std::int64_t(sizeof(std::uint32_t)) + 255LL * vertical.box + 1 : 0;
    bytes += rowBytes * (down ? vertical.taps + 1 : 1);
    bytes += down ? rowBytes + 2LL * outHeight * std::int64_t(sizeof(int)) : 0;
    bytes += horizontal.box > 1 ? 3LL * horizontal.boxedSize : 0;
    bytes += outWidth < width ? 2LL * outWidth * std::int64_t(sizeof(int)) : 0;
    return bytes;
}

// Counts capacity, not size, because a vector keeps its storage when a later start needs less.
std::int64_t QMRowReduction::bytesKept() const
{
    return std::int64_t(m_sums.capacity() * sizeof(std::uint32_t) + m_averages.capacity() + m_ring.capacity()
        + (m_firstRow.capacity() + m_rowPosition.capacity() + m_firstColumn.capacity()
              + m_columnPosition.capacity())
            * sizeof(int)
        + m_reducedRow.capacity() + m_boxedColumns.capacity() + m_result.pixels.capacity());
}

// Valid only for the latest m_ringRows boxed rows; an older one has been overwritten.
const std::uint8_t* QMRowReduction::ringRow(int boxedRow) const
{
    return m_ring.data() + std::size_t(boxedRow % m_ringRows) * std::size_t(m_width) * 3;
}

void QMRowReduction::addRow(const std::uint8_t* row)
{
    // Surplus rows, and rows given while there is no result to fill, are dropped.
    if (m_rowsIn >= m_height || m_result.pixels.empty())
        return;
    ++m_rowsIn;
    const std::size_t rowBytes = std::size_t(m_width) * 3;
    const int box = m_vertical.box;
    if (box == 1) {
        addBoxedRow(row);
        return;
    }
    std::uint32_t* sums = m_sums.data();
    // The last box of a side that does not divide repeats the edge row, as libvips extends it.
    const std::uint32_t times = m_rowsIn == m_height ? std::uint32_t(box - m_rowsInBox) : 1;
    // With a height of 10 and a box of 4, the last box gets only rows 9 and 10; row 10 finds one
    // row in the box and counts 3 times, so the sum again holds 4 rows.
    if (times == 1) {
        for (std::size_t i = 0; i < rowBytes; ++i)
            sums[i] += row[i];
    } else {
        for (std::size_t i = 0; i < rowBytes; ++i)
            sums[i] += times * row[i];
    }
    m_rowsInBox += int(times);
    if (m_rowsInBox < box)
        return;
    // The average goes straight into the slot addBoxedRow would choose, which spares a copy there.
    std::uint8_t* boxed = m_ring.data() + std::size_t(m_boxedRows % m_ringRows) * rowBytes;
    // The rounded average of each sum, looked up: a division per byte took longer than reading.
    const std::uint8_t* average = m_averages.data();
    for (std::size_t i = 0; i < rowBytes; ++i) {
        boxed[i] = average[sums[i]];
        sums[i] = 0;
    }
    m_rowsInBox = 0;
    addBoxedRow(boxed);
}

void QMRowReduction::addBoxedRow(const std::uint8_t* row)
{
    if (!m_down) {
        emitRow(row);
        return;
    }
    const std::size_t rowBytes = std::size_t(m_width) * 3;
    std::uint8_t* slot = m_ring.data() + std::size_t(m_boxedRows % m_ringRows) * rowBytes;
    // A row averaged by addRow already lies in its slot, and memcpy must not be given overlapping
    // memory.
    if (slot != row)
        std::memcpy(slot, row, rowBytes);
    ++m_boxedRows;
    const int last = m_vertical.boxedSize - 1;
    Taps taps;
    taps.count = m_vertical.taps;
    // Every output row whose taps have all arrived (the edge row repeats past the last).
    while (m_rowsOut < m_outHeight) {
        const int first = m_firstRow[std::size_t(m_rowsOut)];
        // With 100 boxed rows, 6 taps and a first tap of 96, the last row needed is min(101, 99) =
        // 99, so this output row waits until 100 rows are stored.
        if (std::min(first + m_vertical.taps - 1, last) >= m_boxedRows)
            break;
        for (int i = 0; i < m_vertical.taps; ++i)
            taps.lines[std::size_t(i)] = ringRow(std::clamp(first + i, 0, last));
        // The entry past the count points at the last row again, so a combine that looks at it
        // finds valid memory.
        taps.lines[std::size_t(taps.count)] = taps.lines[std::size_t(taps.count - 1)];
        taps.weights = m_vertical.weights[std::size_t(m_rowPosition[std::size_t(m_rowsOut)])].data();
        m_combine(m_reducedRow.data(), taps, rowBytes);
        emitRow(m_reducedRow.data());
    }
}

// Has no bound check of its own: the loop in addBoxedRow, or the row limit in addRow when the
// height stays the same, keeps m_rowsOut inside the result.
void QMRowReduction::emitRow(const std::uint8_t* row)
{
    std::uint8_t* out = m_result.pixels.data() + std::size_t(m_rowsOut) * std::size_t(m_outWidth) * 3;
    ++m_rowsOut;
    const int box = m_horizontal.box;
    const int boxedWidth = m_horizontal.boxedSize;
    if (box > 1) {
        std::uint8_t* boxed = m_boxedColumns.data();
        const int half = box / 2;
        for (int x = 0; x < boxedWidth; ++x) {
            int sum[3] = { 0, 0, 0 };
            for (int i = 0; i < box; ++i) {
                // Columns past the right edge repeat the last pixel: at a width of 10 and a box of
                // 4, the third box reads columns 8, 9, 9 and 9.
                const std::uint8_t* pixel = row + std::size_t(std::min(x * box + i, m_width - 1)) * 3;
                sum[0] += pixel[0];
                sum[1] += pixel[1];
                sum[2] += pixel[2];
            }
            for (int c = 0; c < 3; ++c)
                boxed[std::size_t(x) * 3 + std::size_t(c)] = std::uint8_t((sum[c] + half) / box);
        }
        // From here on the row is boxedWidth pixels wide, and the first columns and clamping below
        // refer to that width.
        row = boxed;
    }
    if (!m_across) {
        std::memcpy(out, row, std::size_t(m_outWidth) * 3);
        return;
    }
    const int taps = m_horizontal.taps;
    for (int x = 0; x < m_outWidth; ++x) {
        const int first = m_firstColumn[std::size_t(x)];
        const int* weights = m_horizontal.weights[std::size_t(m_columnPosition[std::size_t(x)])].data();
        int sum[3] = { 0, 0, 0 };
        for (int i = 0; i < taps; ++i) {
            const std::uint8_t* pixel = row + std::size_t(std::clamp(first + i, 0, boxedWidth - 1)) * 3;
            sum[0] += weights[i] * pixel[0];
            sum[1] += weights[i] * pixel[1];
            sum[2] += weights[i] * pixel[2];
        }
        // Lanczos weights can be negative, so a sum may fall outside the range of a byte and has
        // to be clipped.
        out[std::size_t(x) * 3] = roundAndClip(sum[0]);
        out[std::size_t(x) * 3 + 1] = roundAndClip(sum[1]);
        out[std::size_t(x) * 3 + 2] = roundAndClip(sum[2]);
    }
}

QMImage QMRowReduction::finish()
{
    // Both counts matter: an output row is emitted as soon as its taps are in, so a full output
    // alone would not prove that every input row came.
    if (m_rowsOut != m_outHeight || m_rowsIn != m_height)
        return QMImage {};
    // The pixels are moved out, so start must run again before the next picture.
    return std::move(m_result);
}
