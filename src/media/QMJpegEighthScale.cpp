#include "media/QMJpegEighthScale.h"

#include "media/QMThreadBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Bits looked at in one table step. The AC skip table is the one most steps go through; its
// entries of 13 bits hold two to four symbols of a typical camera photo, and its tables stay in
// the first-level cache.
constexpr int kAcLook = 13;
constexpr int kDcLook = 12;

// Zig-zag position to natural position.
constexpr int kNatural[64] = { 0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58,
    59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };

// The entropy-coded bits, top-aligned in a register. A refill leaves at least 56 valid bits and
// reads eight bytes from `next`, which the caller's padding allows.
struct BitReader {
    std::uint64_t bits = 0;
    int count = 0;
    const std::uint8_t* next = nullptr;

    void start(const std::uint8_t* at)
    {
        bits = 0;
        count = 0;
        next = at;
    }
    inline void refill()
    {
        std::uint64_t word;
        std::memcpy(&word, next, sizeof word);
        bits |= __builtin_bswap64(word) >> count;
        next += (63 - count) >> 3;
        count |= 56;
    }
    inline void consume(int n)
    {
        bits <<= n;
        count -= n;
    }
    std::uint64_t position(const std::uint8_t* base) const
    {
        return std::uint64_t(next - base) * 8 - std::uint64_t(count);
    }
};

inline int extend(int raw, int size)
{
    return raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
}

// One Huffman table, decoded the way libjpeg decodes it: the shortest length whose code is within
// that length's largest code.
template <int Look> struct Code {
    static constexpr int kSize = 1 << Look;
    std::uint16_t fast[kSize]; // length << 8 | symbol; 0 for codes longer than Look
    std::int32_t maxCode[18];
    std::int32_t valueOffset[18];
    std::uint8_t symbols[256];
    int symbolCount;

    bool build(const QMJpegEighthScale::HuffmanTable& table, bool dc)
    {
        if (!table.counts || !table.symbols)
            return false;
        int sizes[257];
        int count = 0;
        for (int length = 1; length <= 16; ++length) {
            if (count + table.counts[length] > 256)
                return false;
            for (int i = 0; i < table.counts[length]; ++i)
                sizes[count++] = length;
        }
        sizes[count] = 0;
        symbolCount = count;
        std::memcpy(symbols, table.symbols, std::size_t(count));
        if (dc) {
            for (int i = 0; i < count; ++i) {
                if (symbols[i] > 15)
                    return false;
            }
        }
        std::int32_t codes[256];
        std::int32_t code = 0;
        int size = count ? sizes[0] : 0;
        for (int p = 0; sizes[p];) {
            while (sizes[p] == size)
                codes[p++] = code++;
            if (code >= (std::int32_t(1) << size))
                return false;
            code <<= 1;
            ++size;
        }
        for (int length = 1, p = 0; length <= 16; ++length) {
            if (table.counts[length]) {
                valueOffset[length] = p - codes[p];
                p += table.counts[length];
                maxCode[length] = codes[p - 1];
            } else {
                valueOffset[length] = 0;
                maxCode[length] = -1;
            }
        }
        maxCode[17] = 0x7FFFFFFF;
        valueOffset[17] = 0;
        // Canonical codes are prefix-free and ordered, so the shortest length whose largest code
        // is not below an index's prefix is the length of the one code that prefix starts with:
        // every index below a code's own range of indices belongs to a shorter code.
        std::fill(std::begin(fast), std::end(fast), std::uint16_t(0));
        for (int p = 0; p < count && sizes[p] <= Look; ++p) {
            const int first = codes[p] << (Look - sizes[p]);
            const int last = (codes[p] + 1) << (Look - sizes[p]);
            std::fill(fast + first, fast + last, std::uint16_t(sizes[p] << 8 | symbols[p]));
        }
        return true;
    }

    // The length of the code at the top of `bits`, 0 for none; its symbol in `symbol`.
    inline int decode(std::uint64_t bits, int& symbol) const
    {
        const std::uint16_t entry = fast[bits >> (64 - Look)];
        if (entry) {
            symbol = entry & 0xFF;
            return entry >> 8;
        }
        for (int length = Look + 1; length <= 16; ++length) {
            const std::int32_t prefix = std::int32_t(bits >> (64 - length));
            if (prefix <= maxCode[length]) {
                const std::int32_t at = prefix + valueOffset[length];
                if (at < 0 || at >= symbolCount)
                    return 0;
                symbol = symbols[at];
                return length;
            }
        }
        return 0;
    }
};

// A DC table with whole differences: code and magnitude bits in one step when they fit.
struct DcTable {
    Code<kDcLook> code;
    std::int32_t whole[Code<kDcLook>::kSize]; // difference << 8 | bits; 0 bits when it does not fit

    bool build(const QMJpegEighthScale::HuffmanTable& table)
    {
        if (!code.build(table, true))
            return false;
        for (int index = 0; index < Code<kDcLook>::kSize; ++index) {
            whole[index] = 0;
            const std::uint16_t entry = code.fast[index];
            const int length = entry >> 8;
            const int size = entry & 0xFF;
            if (!entry || length + size > kDcLook)
                continue;
            const int raw = (index >> (kDcLook - length - size)) & ((1 << size) - 1);
            const int difference = size ? extend(raw, size) : 0;
            whole[index] = std::int32_t(std::uint32_t(difference) << 8 | std::uint32_t(length + size));
        }
        return true;
    }

    // At most 31 bits, so one refill before it is enough.
    inline bool difference(BitReader& reader, int& difference) const
    {
        reader.refill();
        const std::int32_t entry = whole[reader.bits >> (64 - kDcLook)];
        if (entry & 0xFF) {
            reader.consume(entry & 0xFF);
            difference = entry >> 8;
            return true;
        }
        int size = 0;
        const int length = code.decode(reader.bits, size);
        if (!length)
            return false;
        difference = size ? extend(int((reader.bits << length) >> (64 - size)), size) : 0;
        reader.consume(length + size);
        return true;
    }
};

// An AC table for blocks whose AC terms are not needed: one step skips as many whole symbols as
// fit in kAcLook bits, stopping after an end of block.
struct AcTable {
    static constexpr int kSize = Code<kAcLook>::kSize;
    static constexpr std::uint16_t kEndsBlock = 1 << 12;
    // Steps between refills: each takes at most kAcLook of the refill's 56 bits.
    static constexpr int kStepsPerRefill = 56 / kAcLook;

    Code<kAcLook> code;
    // bits used (0-14) | positions advanced << 5 (at most 62) | kEndsBlock when it ends the block
    std::uint16_t skip[kSize];
    // For blocks whose terms are read: one whole symbol, bits used (0-13) | run << 5 | kind << 9 |
    // value << 16; 0 bits when the symbol does not fit.
    std::int32_t whole[kSize];
    enum Kind { Term = 0, SixteenZeros = 1, EndOfBlock = 2 };

    bool build(const QMJpegEighthScale::HuffmanTable& table)
    {
        if (!code.build(table, false))
            return false;
        for (int index = 0; index < kSize; ++index) {
            int used = 0;
            int advanced = 0;
            bool ends = false;
            while (used < kAcLook) {
                const std::uint16_t entry = code.fast[(index << used) & (kSize - 1)];
                const int length = entry >> 8;
                const int run = (entry >> 4) & 15;
                const int size = entry & 15;
                if (!entry || length > kAcLook - used)
                    break;
                if (size == 0 && run != 15) {
                    used += length;
                    ends = true;
                    break;
                }
                const int bits = size ? length + size : length;
                const int step = size ? run + 1 : 16;
                if (bits > kAcLook - used || advanced + step > 62)
                    break;
                used += bits;
                advanced += step;
            }
            skip[index] = std::uint16_t(used | advanced << 5 | (ends ? kEndsBlock : 0));

            whole[index] = 0;
            const std::uint16_t first = code.fast[index];
            const int length = first >> 8;
            const int run = (first >> 4) & 15;
            const int size = first & 15;
            if (!first || length + size > kAcLook)
                continue;
            const Kind kind = size ? Term : run == 15 ? SixteenZeros : EndOfBlock;
            const int raw = (index >> (kAcLook - length - size)) & ((1 << size) - 1);
            const int value = size ? extend(raw, size) : 0;
            whole[index] = std::int32_t(std::uint32_t(value) << 16 | std::uint32_t(kind) << 9
                | std::uint32_t(run) << 5 | std::uint32_t(length + size));
        }
        return true;
    }

    inline bool skipBlock(BitReader& reader) const
    {
        int k = 1;
        for (;;) {
            reader.refill();
            int step = 0;
            for (; step < kStepsPerRefill; ++step) {
                const std::uint16_t entry = skip[reader.bits >> (64 - kAcLook)];
                const int advanced = (entry >> 5) & 127;
                if (!(entry & 31) || k + advanced >= 64)
                    break;
                reader.consume(entry & 31);
                k += advanced;
                if (entry & kEndsBlock)
                    return true;
            }
            if (step < kStepsPerRefill) {
                // One symbol at a time: near the block's end, or a code too long for the table.
                std::uint64_t unused = 0;
                if (!readSymbol(reader, nullptr, unused, k))
                    return false;
                if (k >= 64)
                    return true;
            }
        }
    }

    // The block's terms into `block`, in zig-zag order (a run past the end lands on the last, as
    // in libjpeg), which must be zero but for its DC term; `touched` gets a bit for each position
    // written, so the caller can zero them again.
    inline bool readBlock(BitReader& reader, std::int16_t* block, std::uint64_t& touched) const
    {
        int k = 1;
        for (;;) {
            reader.refill();
            int step = 0;
            for (; step < kStepsPerRefill; ++step) {
                const std::int32_t entry = whole[reader.bits >> (64 - kAcLook)];
                if (!(entry & 31))
                    break;
                reader.consume(entry & 31);
                const int kind = (entry >> 9) & 3;
                if (kind == EndOfBlock)
                    return true;
                k += (entry >> 5) & 15;
                if (kind == Term) {
                    const int at = std::min(k, 63);
                    block[at] = std::int16_t(entry >> 16);
                    touched |= std::uint64_t(1) << at;
                }
                if (++k >= 64)
                    return true;
            }
            if (step < kStepsPerRefill && !readSymbol(reader, block, touched, k))
                return false;
            if (k >= 64)
                return true;
        }
    }

    // One symbol from a fresh refill, its term kept in `block` unless that is null; k is 64 once
    // the block ends.
    inline bool readSymbol(BitReader& reader, std::int16_t* block, std::uint64_t& touched, int& k) const
    {
        reader.refill();
        int symbol = 0;
        const int length = code.decode(reader.bits, symbol);
        if (!length)
            return false;
        const int run = symbol >> 4;
        const int size = symbol & 15;
        if (size) {
            k += run;
            if (block) {
                const int at = std::min(k, 63);
                block[at] = std::int16_t(extend(int((reader.bits << length) >> (64 - size)), size));
                touched |= std::uint64_t(1) << at;
            }
            reader.consume(length + size);
            ++k;
        } else if (run == 15) {
            k += 16;
            reader.consume(length);
        } else {
            reader.consume(length);
            k = 64;
        }
        return true;
    }
};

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
constexpr std::array<int, 64> kZigZag = [] {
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
bool idct2x2(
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
constexpr std::uint64_t kTransformedTerms = [] {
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

// The entropy data at `data` without stuffed bytes, into `out` (which may be `data` itself), split
// at its restart markers. False unless exactly `intervals` - 1 restart markers come, in turn,
// before another marker; `marker` gets the offset of that one's code byte.
bool unstuff(const std::uint8_t* data, std::size_t size, std::uint8_t* out, int intervals,
    std::vector<std::size_t>& ends, std::size_t& marker)
{
    std::size_t in = 0;
    std::size_t written = 0;
    int restart = 0;
    for (;;) {
        const void* found = std::memchr(data + in, 0xFF, size - in);
        if (!found)
            return false;
        const std::size_t at = std::size_t(static_cast<const std::uint8_t*>(found) - data);
        if (out + written != data + in)
            std::memmove(out + written, data + in, at - in);
        written += at - in;
        std::size_t next = at + 1;
        while (next < size && data[next] == 0xFF)
            ++next;
        if (next >= size)
            return false;
        const std::uint8_t code = data[next];
        in = next + 1;
        if (code == 0x00) {
            if (next != at + 1)
                return false; // fill bytes inside the data: left to libjpeg
            out[written++] = 0xFF;
        } else if (code >= 0xD0 && code <= 0xD7) {
            if (code != 0xD0 + restart || int(ends.size()) + 1 >= intervals)
                return false;
            ends.push_back(written);
            restart = (restart + 1) & 7;
        } else {
            if (int(ends.size()) + 1 != intervals)
                return false;
            ends.push_back(written);
            marker = next;
            return true;
        }
    }
}

// Luma up to 2x2, chroma 1x1; or grey.
bool samplingHandled(int componentCount, const std::array<QMJpegEighthScale::Component, 3>& components)
{
    if (componentCount == 1)
        return true;
    if (componentCount != 3)
        return false;
    const QMJpegEighthScale::Component& luma = components[0];
    if (luma.horizontal < 1 || luma.horizontal > 2 || luma.vertical < 1 || luma.vertical > 2)
        return false;
    for (int c = 1; c < 3; ++c) {
        if (components[std::size_t(c)].horizontal != 1 || components[std::size_t(c)].vertical != 1)
            return false;
    }
    return true;
}

bool quantisationHandled(int componentCount, const std::array<QMJpegEighthScale::Component, 3>& components)
{
    for (int c = 0; c < componentCount; ++c) {
        for (std::uint16_t q : components[std::size_t(c)].quantisation) {
            if (q > 32767)
                return false;
        }
    }
    return true;
}

// The samples at 1/8 (one luma sample a block; chroma per block, or 2x2 per block when
// `chromaTransformed`) as RGB, the way libjpeg upsamples and converts them.
void toRgb(int frameWidth, int frameHeight, bool grey, bool chromaTransformed, int wide, int tall,
    const std::uint8_t* luma, int lumaColumns, const std::uint8_t* blue, const std::uint8_t* red,
    int chromaColumns, QMImage& image)
{
    const int width = std::max(1, frameWidth / 8);
    const int height = std::max(1, frameHeight / 8);
    image.width = width;
    image.height = height;
    image.hasAlpha = false;
    image.pixels.resize(image.byteCount());
    std::uint8_t* out = image.pixels.data();
    if (grey) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = luma + std::size_t(y) * lumaColumns;
            for (int x = 0; x < width; ++x, out += 3)
                out[0] = out[1] = out[2] = row[x];
        }
        return;
    }
    static const ColourTables colour;
    // Halved chroma without the transform is repeated, as libjpeg's plain upsampling does.
    const int shiftX = chromaTransformed ? 0 : wide - 1;
    const int shiftY = chromaTransformed ? 0 : tall - 1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = luma + std::size_t(y) * lumaColumns;
        const std::size_t chromaRow = std::size_t(y >> shiftY) * chromaColumns;
        const std::uint8_t* cbRow = blue + chromaRow;
        const std::uint8_t* crRow = red + chromaRow;
        for (int x = 0; x < width; ++x, out += 3) {
            const int yy = row[x];
            const int cb = cbRow[x >> shiftX];
            const int cr = crRow[x >> shiftX];
            out[0] = clampSample(yy + colour.crRed[cr]);
            out[1] = clampSample(yy + ((colour.cbGreen[cb] + colour.crGreen[cr]) >> 16));
            out[2] = clampSample(yy + colour.cbBlue[cb]);
        }
    }
}

} // namespace

bool QMJpegEighthScale::handles(const Frame& frame)
{
    if (frame.width <= 0 || frame.height <= 0 || !frame.data || frame.restartInterval < 0
        || !samplingHandled(frame.componentCount, frame.components))
        return false;
    if (frame.componentCount == 1)
        return frame.scanOrder[0] == 0;
    int seen = 0;
    for (int i = 0; i < 3; ++i) {
        if (frame.scanOrder[i] < 0 || frame.scanOrder[i] > 2)
            return false;
        seen |= 1 << frame.scanOrder[i];
    }
    return seen == 7;
}

bool QMJpegEighthScale::decode(const Frame& frame, QMImage& image)
{
    if (!handles(frame) || !quantisationHandled(frame.componentCount, frame.components))
        return false;
    const bool grey = frame.componentCount == 1;
    const int wide = grey ? 1 : frame.components[0].horizontal;
    const int tall = grey ? 1 : frame.components[0].vertical;
    const int mcuColumns = (frame.width + 8 * wide - 1) / (8 * wide);
    const int mcuRows = (frame.height + 8 * tall - 1) / (8 * tall);
    const std::int64_t mcus = std::int64_t(mcuColumns) * mcuRows;
    const std::int64_t intervals
        = frame.restartInterval ? (mcus + frame.restartInterval - 1) / frame.restartInterval : 1;
    // Each interval but the last ends in a two-byte marker: a header promising more than the data
    // can hold reserves nothing for them.
    if (intervals > std::int64_t(frame.size / 2) + 1)
        return false;

    // Chroma enlarged by the 2x2 transform when it is halved both ways; else one value a block.
    const bool chromaTransformed = !grey && wide == 2 && tall == 2;

    // Components that share a table share its decoding tables too, which keeps them in cache.
    std::vector<DcTable> dcTables;
    std::vector<AcTable> acTables;
    dcTables.reserve(3);
    acTables.reserve(3);
    const DcTable* dcOf[3] = {};
    const AcTable* acOf[3] = {};
    for (int c = 0; c < frame.componentCount; ++c) {
        const Component& component = frame.components[std::size_t(c)];
        for (int earlier = 0; earlier < c; ++earlier) {
            const Component& other = frame.components[std::size_t(earlier)];
            if (other.dc.counts == component.dc.counts && other.dc.symbols == component.dc.symbols)
                dcOf[c] = dcOf[earlier];
            if (other.ac.counts == component.ac.counts && other.ac.symbols == component.ac.symbols)
                acOf[c] = acOf[earlier];
        }
        if (!dcOf[c]) {
            if (!dcTables.emplace_back().build(component.dc))
                return false;
            dcOf[c] = &dcTables.back();
        }
        if (!acOf[c]) {
            if (!acTables.emplace_back().build(component.ac))
                return false;
            acOf[c] = &acTables.back();
        }
    }

    std::vector<std::size_t> ends;
    ends.reserve(std::size_t(intervals));
    std::size_t marker = 0;
    if (!unstuff(frame.data, frame.size, frame.data, int(intervals), ends, marker)
        || frame.data[marker] != 0xD9)
        return false;
    const std::uint64_t limit = std::uint64_t(ends.back()) * 8;
    // Past the data, one more block's worth (at most 63 symbols of 31 bits) is read before the
    // overrun shows; zeros, as libjpeg pads.
    std::memset(frame.data + ends.back(), 0, padding);

    const int lumaColumns = mcuColumns * wide;
    const int lumaRows = mcuRows * tall;
    const int chromaScale = chromaTransformed ? 2 : 1;
    const int chromaColumns = mcuColumns * chromaScale;
    const int chromaRows = mcuRows * chromaScale;
    // Every sample of these is written below, so what a kept buffer held before does not show.
    QMThreadBuffer<QMThreadBufferSlot::JpegLuma> lumaBuffer;
    QMThreadBuffer<QMThreadBufferSlot::JpegBlue> blueBuffer;
    QMThreadBuffer<QMThreadBufferSlot::JpegRed> redBuffer;
    std::vector<std::uint8_t>& luma = lumaBuffer.bytes();
    std::vector<std::uint8_t>* chroma[2] = { &blueBuffer.bytes(), &redBuffer.bytes() };
    luma.resize(std::size_t(lumaColumns) * lumaRows);
    if (!grey) {
        chroma[0]->resize(std::size_t(chromaColumns) * chromaRows);
        chroma[1]->resize(chroma[0]->size());
    }
    std::int16_t quantisation[3][64];
    for (int c = 0; c < frame.componentCount; ++c) {
        for (int i = 0; i < 64; ++i)
            quantisation[c][i] = std::int16_t(frame.components[c].quantisation[i]);
    }

    // The chroma block being read, zeroed again after each use but for its DC term.
    std::int16_t block[64] = {};
    const std::uint8_t* data = frame.data;
    BitReader reader;
    reader.start(data);
    std::int64_t mcu = 0;
    for (std::size_t interval = 0; interval < ends.size(); ++interval) {
        int predictor[3] = { 0, 0, 0 };
        const std::int64_t last = frame.restartInterval ? std::min(mcus, mcu + frame.restartInterval) : mcus;
        for (; mcu < last; ++mcu) {
            const int mx = int(mcu % mcuColumns);
            const int my = int(mcu / mcuColumns);
            for (int s = 0; s < frame.componentCount; ++s) {
                const int c = frame.scanOrder[s];
                const DcTable& dc = *dcOf[c];
                const AcTable& ac = *acOf[c];
                const int across = c == 0 ? wide : 1;
                const int down = c == 0 ? tall : 1;
                for (int by = 0; by < down; ++by) {
                    for (int bx = 0; bx < across; ++bx) {
                        if (reader.position(data) > limit)
                            return false;
                        int difference = 0;
                        if (!dc.difference(reader, difference))
                            return false;
                        predictor[c] += difference;
                        if (predictor[c] > (1 << 30) || predictor[c] < -(1 << 30))
                            return false;
                        if (c != 0 && chromaTransformed) {
                            block[0] = std::int16_t(predictor[c]);
                            std::uint64_t touched = 0;
                            if (!ac.readBlock(reader, block, touched))
                                return false;
                            std::uint8_t* out = chroma[c - 1]->data()
                                + (std::size_t(my) * 2 * chromaColumns + std::size_t(mx) * 2);
                            if (!(touched & kTransformedTerms)) {
                                // Only the DC term counts: all four samples are its average.
                                const int term = int(block[0]) * quantisation[c][0];
                                const int average = (term + 4) >> 3;
                                if (term < -4096 || term >= 4096 || average < -128 || average > 127)
                                    return false;
                                out[0] = out[1] = out[chromaColumns] = out[chromaColumns + 1]
                                    = std::uint8_t(average + 128);
                            } else if (!idct2x2(block, quantisation[c], out, std::size_t(chromaColumns))) {
                                return false;
                            }
                            for (; touched; touched &= touched - 1)
                                block[__builtin_ctzll(touched)] = 0;
                            continue;
                        }
                        if (!ac.skipBlock(reader))
                            return false;
                        const std::uint8_t sample = dcSample(predictor[c], quantisation[c][0]);
                        if (c == 0)
                            luma[std::size_t(my * tall + by) * lumaColumns + std::size_t(mx * wide + bx)]
                                = sample;
                        else
                            (*chroma[c - 1])[std::size_t(my) * chromaColumns + std::size_t(mx)] = sample;
                    }
                }
            }
        }
        // The interval must end in its last byte: whole unused bytes are data libjpeg warns of.
        const std::uint64_t end = std::uint64_t(ends[interval]) * 8;
        const std::uint64_t position = reader.position(data);
        if (position > end || end - position >= 8)
            return false;
        reader.start(data + ends[interval]);
    }
    if (mcu != mcus)
        return false;

    toRgb(frame.width, frame.height, grey, chromaTransformed, wide, tall, luma.data(), lumaColumns,
        grey ? nullptr : chroma[0]->data(), grey ? nullptr : chroma[1]->data(), chromaColumns, image);
    return true;
}

namespace {

inline int be16(const std::uint8_t* p)
{
    return int(p[0]) << 8 | int(p[1]);
}

inline int takeBits(BitReader& reader, int n)
{
    if (reader.count < n)
        reader.refill();
    const int value = int(reader.bits >> (64 - n));
    reader.consume(n);
    return value;
}

inline bool takeSymbol(BitReader& reader, const Code<kAcLook>& code, int& symbol)
{
    reader.refill();
    const int length = code.decode(reader.bits, symbol);
    if (!length)
        return false;
    reader.consume(length);
    return true;
}

// One component's terms as the scans build them up: the DC term of each block, or, for chroma
// enlarged by the 2x2 transform, whole blocks in zig-zag order.
struct Terms {
    int columns = 0; // blocks, padded to whole MCUs
    int rows = 0;
    int scannedColumns = 0; // the blocks a scan of this component alone covers
    int scannedRows = 0;
    bool wholeBlocks = false;
    std::vector<std::int16_t> values;
    bool scanned = false;

    std::int16_t* block(int x, int y)
    {
        return values.data() + (std::size_t(y) * columns + std::size_t(x)) * (wholeBlocks ? 64 : 1);
    }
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

} // namespace

bool QMJpegEighthScale::markerAt(
    const std::uint8_t* data, std::size_t size, std::size_t& at, std::uint8_t& code)
{
    if (at + 1 >= size || data[at] != 0xFF)
        return false;
    while (at + 1 < size && data[at + 1] == 0xFF)
        ++at;
    if (at + 1 >= size)
        return false;
    code = data[at + 1];
    return true;
}

std::size_t QMJpegEighthScale::endOfEntropyData(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    while (at < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at);
        if (!found)
            return 0;
        at = std::size_t(static_cast<const std::uint8_t*>(found) - data);
        if (at + 1 >= size)
            return 0;
        const std::uint8_t next = data[at + 1];
        if (next == 0xFF)
            at += 1; // fill byte ahead of a marker
        else if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            at += 2;
        else
            return at;
    }
    return 0;
}

bool QMJpegEighthScale::decodeProgressive(const ProgressiveFrame& frame, QMImage& image, Scans& scans)
{
    scans = {};
    if (frame.width <= 0 || frame.height <= 0 || !frame.data || frame.size < 4 || frame.restartInterval < 0
        || !samplingHandled(frame.componentCount, frame.components)
        || !quantisationHandled(frame.componentCount, frame.components))
        return false;
    const bool grey = frame.componentCount == 1;
    const int wide = grey ? 1 : frame.components[0].horizontal;
    const int tall = grey ? 1 : frame.components[0].vertical;
    const int mcuColumns = (frame.width + 8 * wide - 1) / (8 * wide);
    const int mcuRows = (frame.height + 8 * tall - 1) / (8 * tall);
    const bool chromaTransformed = !grey && wide == 2 && tall == 2;

    // Whole blocks of both chroma components take a third of what libjpeg holds; beyond this,
    // libjpeg's own limits decide.
    constexpr std::int64_t kMaxTermBytes = std::int64_t(256) << 20;
    if (std::int64_t(mcuColumns) * mcuRows * (wide * tall + (chromaTransformed ? 128 : 2)) * 2
        > kMaxTermBytes)
        return false;
    std::array<Terms, 3> terms;
    for (int c = 0; c < frame.componentCount; ++c) {
        Terms& t = terms[std::size_t(c)];
        const int h = c == 0 ? wide : 1;
        const int v = c == 0 ? tall : 1;
        t.columns = mcuColumns * h;
        t.rows = mcuRows * v;
        t.scannedColumns = int((std::int64_t(frame.width) * h + 8 * wide - 1) / (8 * wide));
        t.scannedRows = int((std::int64_t(frame.height) * v + 8 * tall - 1) / (8 * tall));
        t.wholeBlocks = c != 0 && chromaTransformed;
        t.values.assign(std::size_t(t.columns) * t.rows * (t.wholeBlocks ? 64 : 1), 0);
    }

    std::array<HuffmanTable, 4> dcSlots = frame.dc;
    std::array<HuffmanTable, 4> acSlots = frame.ac;
    int restartInterval = frame.restartInterval;
    // Per component and term: the bit position the scans so far have reached, -1 before any.
    int reached[3][64];
    std::fill(&reached[0][0], &reached[0][0] + 3 * 64, -1);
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
                (kind ? acSlots : dcSlots)[std::size_t(slot)] = table;
                p += 17 + count;
            }
            at += std::size_t(length);
            continue;
        }
        if (code == 0xDD) {
            if (length != 4)
                return false;
            restartInterval = be16(segment);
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
        const std::size_t begin = at + std::size_t(length);

        const bool dcScan = scan.start == 0;
        bool needed = dcScan;
        for (int s = 0; s < scan.count; ++s)
            needed = needed || terms[std::size_t(scan.components[s])].wholeBlocks;
        if (!needed) {
            // Detail finer than 1/8 shows: stepped over unread.
            at = endOfEntropyData(data, size, begin);
            if (at == 0)
                return false;
            continue;
        }
        ++scans.decoded;

        // The progression libjpeg accepts without a warning.
        if (dcScan ? scan.end != 0 : (scan.start > scan.end || scan.end > 63 || scan.count != 1))
            return false;
        if ((scan.high != 0 && scan.low != scan.high - 1) || scan.low > 13)
            return false;
        for (int s = 0; s < scan.count; ++s) {
            int* bits = reached[scan.components[s]];
            if (!dcScan && bits[0] < 0)
                return false;
            for (int k = scan.start; k <= scan.end; ++k) {
                if (scan.high != std::max(bits[k], 0))
                    return false;
                bits[k] = scan.low;
            }
            terms[std::size_t(scan.components[s])].scanned = true;
        }

        // Its tables.
        DcTable dcTables[4];
        Code<kAcLook> acTable;
        for (int s = 0; s < scan.count; ++s) {
            if (dcScan && scan.high == 0) {
                const int slot = scan.dcTable[s];
                if (slot > 3 || !dcSlots[std::size_t(slot)].counts
                    || !dcTables[s].build(dcSlots[std::size_t(slot)]))
                    return false;
            } else if (!dcScan) {
                const int slot = scan.acTable[s];
                if (slot > 3 || !acSlots[std::size_t(slot)].counts
                    || !acTable.build(acSlots[std::size_t(slot)], false))
                    return false;
            }
        }

        // Its blocks: MCUs of every component's blocks when interleaved, else one block each.
        const Terms& first = terms[std::size_t(scan.components[0])];
        const int mcuAcross = scan.count == 1 ? first.scannedColumns : mcuColumns;
        const std::int64_t mcus = scan.count == 1 ? std::int64_t(first.scannedColumns) * first.scannedRows
                                                  : std::int64_t(mcuColumns) * mcuRows;
        const std::int64_t intervals = restartInterval ? (mcus + restartInterval - 1) / restartInterval : 1;
        // The scan's own bytes, to the marker after them.
        const std::size_t scanEnd = begin < size ? endOfEntropyData(data, size, begin) : 0;
        if (scanEnd == 0)
            return false;
        const std::size_t scanBytes = scanEnd + 2 - begin;
        if (intervals > std::int64_t(scanBytes / 2) + 1)
            return false;
        entropy.resize(scanBytes + padding);
        ends.clear();
        std::size_t marker = 0;
        if (!unstuff(data + begin, scanBytes, entropy.data(), int(intervals), ends, marker))
            return false;
        const std::uint64_t limit = std::uint64_t(ends.back()) * 8;
        std::memset(entropy.data() + ends.back(), 0, padding);

        const int one = 1 << scan.low;
        const int minusOne = -one;
        // A correction bit for a term already non-zero: its magnitude grows by this bit.
        const auto refine = [&](BitReader& reader, std::int16_t& term) {
            if (takeBits(reader, 1) && (term & one) == 0)
                term = std::int16_t(term >= 0 ? term + one : term + minusOne);
        };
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
                    const int across = scan.count == 1 ? 1 : (c == 0 ? wide : 1);
                    const int down = scan.count == 1 ? 1 : (c == 0 ? tall : 1);
                    for (int by = 0; by < down; ++by) {
                        for (int bx = 0; bx < across; ++bx) {
                            if (reader.position(entropy.data()) > limit)
                                return false;
                            std::int16_t* block = t.block(mx * across + bx, my * down + by);
                            if (dcScan && scan.high == 0) {
                                int difference = 0;
                                if (!dcTables[s].difference(reader, difference))
                                    return false;
                                predictor[s] += difference;
                                if (predictor[s] > (1 << 30) || predictor[s] < -(1 << 30))
                                    return false;
                                block[0] = std::int16_t(std::uint16_t(unsigned(predictor[s]) << scan.low));
                            } else if (dcScan) {
                                if (takeBits(reader, 1))
                                    block[0] = std::int16_t(block[0] | one);
                            } else if (scan.high == 0) {
                                if (endOfBandRun > 0) {
                                    --endOfBandRun;
                                    continue;
                                }
                                for (int k = scan.start; k <= scan.end; ++k) {
                                    int symbol = 0;
                                    if (!takeSymbol(reader, acTable, symbol))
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
                            } else {
                                int k = scan.start;
                                if (endOfBandRun == 0) {
                                    for (; k <= scan.end; ++k) {
                                        int symbol = 0;
                                        if (!takeSymbol(reader, acTable, symbol))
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
                                        // Past terms already non-zero (each with its correction
                                        // bit) and `run` zero ones, to the new term's place.
                                        for (; k <= scan.end; ++k) {
                                            if (block[k] != 0)
                                                refine(reader, block[k]);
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
                                            refine(reader, block[k]);
                                    }
                                    --endOfBandRun;
                                }
                            }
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
        at = begin + marker - 1;
    }
    // A component no scan has named would be drawn without its quantisation: left to libjpeg.
    for (int c = 0; c < frame.componentCount; ++c) {
        if (!terms[std::size_t(c)].scanned)
            return false;
    }

    // The samples, as libjpeg's 1x1 and 2x2 transforms make them.
    std::int16_t quantisation[3][64];
    for (int c = 0; c < frame.componentCount; ++c) {
        for (int i = 0; i < 64; ++i)
            quantisation[c][i] = std::int16_t(frame.components[std::size_t(c)].quantisation[std::size_t(i)]);
    }
    const int chromaScale = chromaTransformed ? 2 : 1;
    const int chromaColumns = mcuColumns * chromaScale;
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
        plane.resize(std::size_t(chromaColumns) * mcuRows * 2);
        for (int y = 0; y < t.rows; ++y) {
            for (int x = 0; x < t.columns; ++x) {
                std::uint8_t* out = plane.data() + std::size_t(y) * 2 * chromaColumns + std::size_t(x) * 2;
                if (!idct2x2(t.block(x, y), quantisation[c], out, std::size_t(chromaColumns)))
                    return false;
            }
        }
    }
    toRgb(frame.width, frame.height, grey, chromaTransformed, wide, tall, planes[0].data(), terms[0].columns,
        grey ? nullptr : planes[1].data(), grey ? nullptr : planes[2].data(), chromaColumns, image);
    return true;
}
