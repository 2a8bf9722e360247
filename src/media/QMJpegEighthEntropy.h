#pragma once
// The entropy-coded stage of the 1/8 JPEG decoder (QMJpegEighthScale): bits top-aligned in a
// register, Huffman tables decoded the way libjpeg decodes them, and the data of a scan without
// its stuffed bytes. Internal to the decoder's sources.
#include "media/QMJpegEighthScale.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qmjpegeighth {

// Bits looked at in one table step. The AC skip table is the one most steps go through; its
// entries of 13 bits hold two to four symbols of a typical camera photo, and its tables stay in
// the first-level cache.
inline constexpr int kAcLook = 13;
inline constexpr int kDcLook = 12;

// Zig-zag position to natural position.
inline constexpr int kNatural[64] = { 0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44,
    51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };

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

// The entropy data at `data` without stuffed bytes, into `out` (which may be `data` itself), split
// at its restart markers. False unless exactly `intervals` - 1 restart markers come, in turn,
// before another marker; `marker` gets the offset of that one's code byte.
bool unstuff(const std::uint8_t* data, std::size_t size, std::uint8_t* out, int intervals,
    std::vector<std::size_t>& ends, std::size_t& marker);

} // namespace qmjpegeighth
