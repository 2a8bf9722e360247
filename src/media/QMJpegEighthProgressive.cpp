// The progressive route of the 1/8 JPEG decoder: every scan read in turn, those that can show at
// 1/8 into one term a block (whole blocks only for chroma enlarged by the 2x2 transform), the
// others only for whether they are sound, as libjpeg reads them all.
#include "media/QMJpegEighthScale.h"

#include "media/QMJpegEighthEntropy.h"
#include "media/QMJpegEighthSamples.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace qmjpegeighth;

namespace {

using HuffmanTable = QMJpegEighthScale::HuffmanTable;

// The AC terms libjpeg's block smoothing estimates, in zig-zag order from 1.
constexpr int kSmoothedTerms = 9;

// One component's terms as the scans build them up: the DC term of each block, or, for chroma
// enlarged by the 2x2 transform, whole blocks in zig-zag order. Of the blocks held by their DC
// term alone, which AC terms are non-zero (a bit a zig-zag position): how a refinement scan's
// bits are read depends on that alone.
struct Terms {
    int columns = 0; // blocks, padded to whole MCUs
    int rows = 0;
    int scannedColumns = 0; // the blocks a scan of this component alone covers
    int scannedRows = 0;
    bool wholeBlocks = false;
    std::vector<std::int16_t> values;
    std::vector<std::uint64_t> nonZero; // without whole blocks
    bool scanned = false;

    std::int16_t* block(int x, int y)
    {
        return values.data() + (std::size_t(y) * columns + std::size_t(x)) * (wholeBlocks ? 64 : 1);
    }
    std::uint64_t& nonZeroTerms(int x, int y) { return nonZero[std::size_t(y) * columns + std::size_t(x)]; }
};

struct ScanHeader {
    int count = 0;
    int components[4] = {}; // frame indices
    int dcTable[4] = {};
    int acTable[4] = {};
    int start = 0; // spectral selection, zig-zag
    int end = 0;
    int high = 0; // successive approximation: bit position before and after
    int low = 0;
};

// The frame's MCUs.
struct Layout {
    bool grey = false;
    int wide = 1; // luma blocks of an MCU
    int tall = 1;
    int mcuColumns = 0;
    int mcuRows = 0;
    bool chromaTransformed = false; // chroma halved both ways, enlarged by the 2x2 transform
};

// What the segments so far have set: tables by slot, the restart interval, and per component
// and term the bit position the scans have reached (-1 before any).
struct Progress {
    std::array<HuffmanTable, 4> dcSlots {};
    std::array<HuffmanTable, 4> acSlots {};
    int restartInterval = 0;
    int reached[3][64];
};

// The tables of one scan, built from the slots it names.
struct ScanTables {
    DcTable dc[4];
    Code<kAcLook> ac;
};

// A DHT segment's tables into their slots.
bool defineHuffmanTables(const std::uint8_t* segment, int bodyLength, Progress& progress)
{
    for (int p = 0; p < bodyLength;) {
        if (bodyLength - p < 17)
            return false;
        const int kind = segment[p] >> 4;
        const int slot = segment[p] & 15;
        if (kind > 1 || slot > 3)
            return false;
        int count = 0;
        for (int i = 1; i <= 16; ++i)
            count += segment[p + i];
        if (count > 256 || count > bodyLength - p - 17)
            return false;
        const HuffmanTable table { segment + p, segment + p + 17 };
        (kind ? progress.acSlots : progress.dcSlots)[std::size_t(slot)] = table;
        p += 17 + count;
    }
    return true;
}

// An SOS segment's body: the frame's components it names, their tables and the progression.
bool readScanHeader(const std::uint8_t* segment, int bodyLength,
    const QMJpegEighthScale::ProgressiveFrame& frame, ScanHeader& scan)
{
    scan.count = bodyLength >= 1 ? segment[0] : 0;
    if (scan.count < 1 || scan.count > 4 || bodyLength != 4 + 2 * scan.count)
        return false;
    for (int s = 0; s < scan.count; ++s) {
        const int identifier = segment[1 + 2 * s];
        int index = -1;
        for (int c = 0; c < frame.componentCount; ++c) {
            if (frame.identifiers[std::size_t(c)] == identifier)
                index = c;
        }
        for (int earlier = 0; earlier < s; ++earlier) {
            if (scan.components[earlier] == index)
                return false;
        }
        if (index < 0)
            return false;
        scan.components[s] = index;
        scan.dcTable[s] = segment[2 + 2 * s] >> 4;
        scan.acTable[s] = segment[2 + 2 * s] & 15;
    }
    scan.start = segment[1 + 2 * scan.count];
    scan.end = segment[2 + 2 * scan.count];
    scan.high = segment[3 + 2 * scan.count] >> 4;
    scan.low = segment[3 + 2 * scan.count] & 15;
    return true;
}

// The progression libjpeg accepts without a warning; records what the scan reaches.
bool progressionAccepted(const ScanHeader& scan, Progress& progress, std::array<Terms, 3>& terms)
{
    const bool dcScan = scan.start == 0;
    if (dcScan ? scan.end != 0 : (scan.start > scan.end || scan.end > 63 || scan.count != 1))
        return false;
    if ((scan.high != 0 && scan.low != scan.high - 1) || scan.low > 13)
        return false;
    for (int s = 0; s < scan.count; ++s) {
        int* bits = progress.reached[scan.components[s]];
        if (!dcScan && bits[0] < 0)
            return false;
        for (int k = scan.start; k <= scan.end; ++k) {
            if (scan.high != std::max(bits[k], 0))
                return false;
            bits[k] = scan.low;
        }
        terms[std::size_t(scan.components[s])].scanned = true;
    }
    return true;
}

bool buildScanTables(const ScanHeader& scan, const Progress& progress, ScanTables& tables)
{
    const bool dcScan = scan.start == 0;
    for (int s = 0; s < scan.count; ++s) {
        if (dcScan && scan.high == 0) {
            const int slot = scan.dcTable[s];
            if (slot > 3 || !progress.dcSlots[std::size_t(slot)].counts
                || !tables.dc[s].build(progress.dcSlots[std::size_t(slot)]))
                return false;
        } else if (!dcScan) {
            const int slot = scan.acTable[s];
            if (slot > 3 || !progress.acSlots[std::size_t(slot)].counts
                || !tables.ac.build(progress.acSlots[std::size_t(slot)], false))
                return false;
        }
    }
    return true;
}

// The four kinds of scan, one block each.

inline bool decodeDcFirst(
    BitReader& reader, const DcTable& table, int& predictor, int low, std::int16_t* block)
{
    int difference = 0;
    if (!table.difference(reader, difference))
        return false;
    predictor += difference;
    if (predictor > (1 << 30) || predictor < -(1 << 30))
        return false;
    block[0] = std::int16_t(std::uint16_t(unsigned(predictor) << low));
    return true;
}

inline void decodeDcRefinement(BitReader& reader, int one, std::int16_t* block)
{
    if (takeBits(reader, 1))
        block[0] = std::int16_t(block[0] | one);
}

inline bool decodeAcFirst(BitReader& reader, const Code<kAcLook>& table, const ScanHeader& scan,
    int& endOfBandRun, std::int16_t* block)
{
    if (endOfBandRun > 0) {
        --endOfBandRun;
        return true;
    }
    for (int k = scan.start; k <= scan.end; ++k) {
        int symbol = 0;
        if (!takeSymbol(reader, table, symbol))
            return false;
        const int run = symbol >> 4;
        const int bits = symbol & 15;
        if (bits) {
            k += run;
            if (k > scan.end)
                return false;
            const int value = extend(takeBits(reader, bits), bits);
            block[k] = std::int16_t(std::uint16_t(unsigned(value) << scan.low));
        } else if (run == 15) {
            k += 15;
        } else {
            endOfBandRun = (1 << run) - 1 + (run ? takeBits(reader, run) : 0);
            break;
        }
    }
    return true;
}

inline bool decodeAcRefinement(BitReader& reader, const Code<kAcLook>& table, const ScanHeader& scan,
    int& endOfBandRun, std::int16_t* block)
{
    const int one = 1 << scan.low;
    const int minusOne = -one;
    // A correction bit for a term already non-zero: its magnitude grows by this bit.
    const auto refine = [&](std::int16_t& term) {
        if (takeBits(reader, 1) && (term & one) == 0)
            term = std::int16_t(term >= 0 ? term + one : term + minusOne);
    };
    int k = scan.start;
    if (endOfBandRun == 0) {
        for (; k <= scan.end; ++k) {
            int symbol = 0;
            if (!takeSymbol(reader, table, symbol))
                return false;
            int run = symbol >> 4;
            int value = symbol & 15;
            if (value) {
                if (value != 1)
                    return false;
                value = takeBits(reader, 1) ? one : minusOne;
            } else if (run != 15) {
                endOfBandRun = (1 << run) + (run ? takeBits(reader, run) : 0);
                break;
            }
            // Past terms already non-zero (each with its correction bit) and `run` zero ones, to
            // the new term's place.
            for (; k <= scan.end; ++k) {
                if (block[k] != 0)
                    refine(block[k]);
                else if (--run < 0)
                    break;
            }
            if (value) {
                if (k > scan.end)
                    return false;
                block[k] = std::int16_t(value);
            }
        }
    }
    if (endOfBandRun > 0) {
        for (; k <= scan.end; ++k) {
            if (block[k] != 0)
                refine(block[k]);
        }
        --endOfBandRun;
    }
    return true;
}

// The AC scans of blocks held by their DC term alone: read as libjpeg reads them, keeping only
// which terms are non-zero.

inline void skipBits(BitReader& reader, int n)
{
    for (; n > 32; n -= 32)
        takeBits(reader, 32);
    if (n > 0)
        takeBits(reader, n);
}

// Set bits, without the library call the compiler makes of its builtin for a plain x86-64.
inline int countOnes(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int((x * 0x0101010101010101u) >> 56);
}

// Of each byte value, where its set bits stand, lowest first.
constexpr auto kBitsOfByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table {};
    for (int value = 0; value < 256; ++value) {
        int found = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (1 << bit))
                table[std::size_t(value)][std::size_t(found++)] = std::uint8_t(bit);
        }
    }
    return table;
}();

// Where set bit number `n` (from 0, lowest first) of `x` stands; 64 when `x` has no more than n.
// Without branches that depend on the bits: through the running count of each byte's bits.
inline int placeOfBit(std::uint64_t x, int n)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::uint64_t counts = x - ((x >> 1) & 0x5555555555555555u);
    counts = (counts & 0x3333333333333333u) + ((counts >> 2) & 0x3333333333333333u);
    counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    const std::uint64_t running = counts * ones; // byte i: the bits of bytes 0 to i
    if (int(running >> 56) <= n)
        return 64;
    // The bytes whose running count is still at most n come first; their number is the byte.
    const std::uint64_t notYet = ((std::uint64_t(n) * ones | highs) - running) & highs;
    const int byte = int((notYet >> 7) * ones >> 56);
    const int before = byte ? int((running >> (8 * byte - 8)) & 0xFF) : 0;
    return 8 * byte + kBitsOfByte[std::size_t((x >> (8 * byte)) & 0xFF)][std::size_t(n - before)];
}

// Zig-zag positions from `from` to `to`, both included (from <= 63).
inline std::uint64_t positions(int from, int to)
{
    const std::uint64_t upTo = to >= 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (to + 1)) - 1;
    return upTo & (~std::uint64_t(0) << from);
}

inline bool checkAcFirst(BitReader& reader, const Code<kAcLook>& table, const ScanHeader& scan,
    int& endOfBandRun, std::uint64_t& nonZero)
{
    if (endOfBandRun > 0) {
        --endOfBandRun;
        return true;
    }
    for (int k = scan.start; k <= scan.end; ++k) {
        // A code and its magnitude bits take at most 31 of a refill's 56.
        reader.refill();
        int symbol = 0;
        const int length = table.decode(reader.bits, symbol);
        if (!length)
            return false;
        const int run = symbol >> 4;
        const int bits = symbol & 15;
        if (bits) {
            k += run;
            if (k > scan.end)
                return false;
            // As a 16-bit term a value can be left zero only by a shift that overflows it.
            bool made = true;
            if (bits + scan.low > 16) {
                const int value = extend(int((reader.bits << length) >> (64 - bits)), bits);
                made = std::int16_t(std::uint16_t(unsigned(value) << scan.low)) != 0;
            }
            reader.consume(length + bits);
            if (made)
                nonZero |= std::uint64_t(1) << k;
        } else if (run == 15) {
            reader.consume(length);
            k += 15;
        } else {
            reader.consume(length);
            endOfBandRun = (1 << run) - 1 + (run ? takeBits(reader, run) : 0);
            break;
        }
    }
    return true;
}

// As decodeAcRefinement: a correction bit for each term already non-zero that is passed over.
inline bool checkAcRefinement(BitReader& reader, const Code<kAcLook>& table, const ScanHeader& scan,
    int& endOfBandRun, std::uint64_t& nonZero)
{
    int k = scan.start;
    if (endOfBandRun == 0) {
        while (k <= scan.end) {
            reader.refill();
            int symbol = 0;
            const int length = table.decode(reader.bits, symbol);
            if (!length)
                return false;
            const int run = symbol >> 4;
            const int value = symbol & 15;
            if (value) {
                if (value != 1)
                    return false;
                reader.consume(length + 1); // with its sign
            } else {
                reader.consume(length);
                if (run != 15) {
                    endOfBandRun = (1 << run) + (run ? takeBits(reader, run) : 0);
                    break;
                }
            }
            // The new term's place: the zero term after `run` others, or past the band.
            const std::uint64_t ahead = positions(k, scan.end);
            const std::uint64_t zeros = ahead & ~nonZero;
            // Most often the very next zero term.
            const int next = zeros ? __builtin_ctzll(zeros) : 64;
            const int place = std::min(run == 0 ? next : placeOfBit(zeros, run), scan.end + 1);
            const std::uint64_t passed = place > 63 ? ahead : ahead & ((std::uint64_t(1) << place) - 1);
            skipBits(reader, countOnes(nonZero & passed));
            if (value) {
                if (place > scan.end)
                    return false;
                nonZero |= std::uint64_t(1) << place;
            }
            k = place + 1;
        }
    }
    if (endOfBandRun > 0) {
        if (k <= scan.end)
            skipBits(reader, countOnes(nonZero & positions(k, scan.end)));
        --endOfBandRun;
    }
    return true;
}

// The entropy data of a scan starting at `begin`, into the terms; `next` gets where the
// segments go on.
bool decodeScan(const std::uint8_t* data, std::size_t size, std::size_t begin, const ScanHeader& scan,
    const ScanTables& tables, int restartInterval, const Layout& layout, std::array<Terms, 3>& terms,
    std::vector<std::uint8_t>& entropy, std::vector<std::size_t>& ends, std::size_t& next)
{
    const bool dcScan = scan.start == 0;
    // Its blocks: MCUs of every component's blocks when interleaved, else one block each.
    const Terms& first = terms[std::size_t(scan.components[0])];
    const int mcuAcross = scan.count == 1 ? first.scannedColumns : layout.mcuColumns;
    const std::int64_t mcus = scan.count == 1 ? std::int64_t(first.scannedColumns) * first.scannedRows
                                              : std::int64_t(layout.mcuColumns) * layout.mcuRows;
    const std::int64_t intervals = restartInterval ? (mcus + restartInterval - 1) / restartInterval : 1;
    // The scan's own bytes, to the marker after them.
    const std::size_t scanEnd = begin < size ? QMJpegEighthScale::endOfEntropyData(data, size, begin) : 0;
    if (scanEnd == 0)
        return false;
    const std::size_t scanBytes = scanEnd + 2 - begin;
    if (intervals > std::int64_t(scanBytes / 2) + 1)
        return false;
    entropy.resize(scanBytes + QMJpegEighthScale::padding);
    ends.clear();
    std::size_t marker = 0;
    if (!unstuff(data + begin, scanBytes, entropy.data(), int(intervals), ends, marker))
        return false;
    const std::uint64_t limit = std::uint64_t(ends.back()) * 8;
    std::memset(entropy.data() + ends.back(), 0, QMJpegEighthScale::padding);

    const int one = 1 << scan.low;
    BitReader reader;
    reader.start(entropy.data());
    std::int64_t mcu = 0;
    for (std::size_t interval = 0; interval < ends.size(); ++interval) {
        int predictor[4] = {};
        int endOfBandRun = 0;
        const std::int64_t last = restartInterval ? std::min(mcus, mcu + restartInterval) : mcus;
        for (; mcu < last; ++mcu) {
            const int mx = int(mcu % mcuAcross);
            const int my = int(mcu / mcuAcross);
            for (int s = 0; s < scan.count; ++s) {
                const int c = scan.components[s];
                Terms& t = terms[std::size_t(c)];
                const int across = scan.count == 1 ? 1 : (c == 0 ? layout.wide : 1);
                const int down = scan.count == 1 ? 1 : (c == 0 ? layout.tall : 1);
                for (int by = 0; by < down; ++by) {
                    for (int bx = 0; bx < across; ++bx) {
                        if (reader.position(entropy.data()) > limit)
                            return false;
                        const int x = mx * across + bx;
                        const int y = my * down + by;
                        std::int16_t* block = t.block(x, y);
                        bool read = true;
                        if (!dcScan && !t.wholeBlocks)
                            read = scan.high == 0
                                ? checkAcFirst(reader, tables.ac, scan, endOfBandRun, t.nonZeroTerms(x, y))
                                : checkAcRefinement(
                                    reader, tables.ac, scan, endOfBandRun, t.nonZeroTerms(x, y));
                        else if (dcScan && scan.high == 0)
                            read = decodeDcFirst(reader, tables.dc[s], predictor[s], scan.low, block);
                        else if (dcScan)
                            decodeDcRefinement(reader, one, block);
                        else if (scan.high == 0)
                            read = decodeAcFirst(reader, tables.ac, scan, endOfBandRun, block);
                        else
                            read = decodeAcRefinement(reader, tables.ac, scan, endOfBandRun, block);
                        if (!read)
                            return false;
                    }
                }
            }
        }
        // The interval must end in its last byte: whole unused bytes are data libjpeg warns of.
        const std::uint64_t endBits = std::uint64_t(ends[interval]) * 8;
        const std::uint64_t position = reader.position(entropy.data());
        if (position > endBits || endBits - position >= 8)
            return false;
        reader.start(entropy.data() + ends[interval]);
    }
    if (mcu != mcus)
        return false;
    next = begin + marker - 1;
    return true;
}

// The samples, as libjpeg's 1x1 and 2x2 transforms make them, as RGB.
bool writeSamples(const QMJpegEighthScale::ProgressiveFrame& frame, const Layout& layout,
    std::array<Terms, 3>& terms, QMImage& image)
{
    std::int16_t quantisation[3][64];
    for (int c = 0; c < frame.componentCount; ++c) {
        for (int i = 0; i < 64; ++i)
            quantisation[c][i] = std::int16_t(frame.components[std::size_t(c)].quantisation[std::size_t(i)]);
    }
    const int chromaScale = layout.chromaTransformed ? 2 : 1;
    const int chromaColumns = layout.mcuColumns * chromaScale;
    std::vector<std::uint8_t> planes[3];
    for (int c = 0; c < frame.componentCount; ++c) {
        Terms& t = terms[std::size_t(c)];
        std::vector<std::uint8_t>& plane = planes[c];
        if (!t.wholeBlocks) {
            plane.resize(t.values.size());
            for (std::size_t i = 0; i < t.values.size(); ++i)
                plane[i] = dcSample(t.values[i], quantisation[c][0]);
            continue;
        }
        plane.resize(std::size_t(chromaColumns) * layout.mcuRows * 2);
        for (int y = 0; y < t.rows; ++y) {
            for (int x = 0; x < t.columns; ++x) {
                std::uint8_t* out = plane.data() + std::size_t(y) * 2 * chromaColumns + std::size_t(x) * 2;
                if (!idct2x2(t.block(x, y), quantisation[c], out, std::size_t(chromaColumns)))
                    return false;
            }
        }
    }
    const bool grey = layout.grey;
    toRgb(frame.width, frame.height, grey, layout.chromaTransformed, layout.wide, layout.tall,
        planes[0].data(), terms[0].columns, grey ? nullptr : planes[1].data(),
        grey ? nullptr : planes[2].data(), chromaColumns, image);
    return true;
}

} // namespace

bool QMJpegEighthScale::decodeProgressive(const ProgressiveFrame& frame, QMImage& image, Scans& scans)
{
    scans = {};
    if (frame.width <= 0 || frame.height <= 0 || !frame.data || frame.size < 4 || frame.restartInterval < 0
        || !samplingHandled(frame.componentCount, frame.components)
        || !quantisationHandled(frame.componentCount, frame.components))
        return false;
    Layout layout;
    layout.grey = frame.componentCount == 1;
    layout.wide = layout.grey ? 1 : frame.components[0].horizontal;
    layout.tall = layout.grey ? 1 : frame.components[0].vertical;
    layout.mcuColumns = (frame.width + 8 * layout.wide - 1) / (8 * layout.wide);
    layout.mcuRows = (frame.height + 8 * layout.tall - 1) / (8 * layout.tall);
    layout.chromaTransformed = !layout.grey && layout.wide == 2 && layout.tall == 2;
    const int wide = layout.wide;
    const int tall = layout.tall;

    // Whole blocks of both chroma components take a third of what libjpeg holds; beyond this,
    // libjpeg's own limits decide.
    constexpr std::int64_t kMaxTermBytes = std::int64_t(256) << 20;
    // A block held by its DC term takes 2 bytes and 8 for which terms are non-zero.
    if (std::int64_t(layout.mcuColumns) * layout.mcuRows
            * (wide * tall * 10 + (layout.chromaTransformed ? 256 : 20))
        > kMaxTermBytes)
        return false;
    std::array<Terms, 3> terms;
    for (int c = 0; c < frame.componentCount; ++c) {
        Terms& t = terms[std::size_t(c)];
        const int h = c == 0 ? wide : 1;
        const int v = c == 0 ? tall : 1;
        t.columns = layout.mcuColumns * h;
        t.rows = layout.mcuRows * v;
        t.scannedColumns = int((std::int64_t(frame.width) * h + 8 * wide - 1) / (8 * wide));
        t.scannedRows = int((std::int64_t(frame.height) * v + 8 * tall - 1) / (8 * tall));
        t.wholeBlocks = c != 0 && layout.chromaTransformed;
        t.values.assign(std::size_t(t.columns) * t.rows * (t.wholeBlocks ? 64 : 1), 0);
        if (!t.wholeBlocks)
            t.nonZero.assign(std::size_t(t.columns) * t.rows, 0);
    }

    Progress progress;
    progress.dcSlots = frame.dc;
    progress.acSlots = frame.ac;
    progress.restartInterval = frame.restartInterval;
    std::fill(&progress.reached[0][0], &progress.reached[0][0] + 3 * 64, -1);
    std::vector<std::uint8_t> entropy;
    std::vector<std::size_t> ends;

    const std::uint8_t* data = frame.data;
    const std::size_t size = frame.size;
    std::size_t at = 0;
    for (;;) {
        // A marker; anything else between segments is left to libjpeg.
        std::uint8_t code = 0;
        if (!markerAt(data, size, at, code))
            return false;
        at += 2;
        if (code == 0xD9)
            break;
        if (code == 0x01)
            continue; // TEM: a marker without parameters, which libjpeg passes over
        if (at + 2 > size)
            return false;
        const int length = be16(data + at);
        if (length < 2 || at + std::size_t(length) > size)
            return false;
        const std::uint8_t* segment = data + at + 2;
        const int bodyLength = length - 2;
        if (code == 0xC4) {
            if (!defineHuffmanTables(segment, bodyLength, progress))
                return false;
            at += std::size_t(length);
            continue;
        }
        if (code == 0xDD) {
            if (length != 4)
                return false;
            progress.restartInterval = be16(segment);
            at += std::size_t(length);
            continue;
        }
        if ((code >= 0xE0 && code <= 0xEF) || code == 0xFE) {
            at += std::size_t(length);
            continue;
        }
        if (code != 0xDA)
            return false;

        // A scan.
        ++scans.inFile;
        ScanHeader scan;
        if (!readScanHeader(segment, bodyLength, frame, scan))
            return false;
        const std::size_t begin = at + std::size_t(length);
        // The others hold detail finer than 1/8 shows, but are read all the same: damage in them
        // is damage libjpeg sees.
        bool shows = scan.start == 0;
        for (int s = 0; s < scan.count; ++s)
            shows = shows || terms[std::size_t(scan.components[s])].wholeBlocks;
        scans.decoded += shows ? 1 : 0;
        ScanTables tables;
        if (!progressionAccepted(scan, progress, terms) || !buildScanTables(scan, progress, tables)
            || !decodeScan(
                data, size, begin, scan, tables, progress.restartInterval, layout, terms, entropy, ends, at))
            return false;
    }
    // A component no scan has named would be drawn without its quantisation: left to libjpeg.
    // So is a file whose first AC terms are not all known in full (its later scans left out):
    // libjpeg smooths its blocks from their neighbours, for the terms up to zig-zag 9 (up to 5
    // in its older versions).
    for (int c = 0; c < frame.componentCount; ++c) {
        if (!terms[std::size_t(c)].scanned)
            return false;
        for (int k = 1; k <= kSmoothedTerms; ++k) {
            if (progress.reached[c][k] != 0)
                return false;
        }
    }
    return writeSamples(frame, layout, terms, image);
}
