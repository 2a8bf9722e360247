/*
 * Decodes the one interleaved baseline scan of a frame into a picture an eighth its size, or
 * declines. Once the frame is checked, its Huffman tables are built, its entropy data is unstuffed
 * in place and walked MCU by MCU into a sample plane per component, and as the last step the
 * planes become RGB. Until that step the output image is untouched, but the input bytes are
 * altered by the unstuffing, so a caller that falls back needs its own copy. The two marker
 * helpers only read their bytes and share nothing with the decode.
 */
#include "media/QMJpegEighthScale.h"

#include "media/QMJpegEighthEntropy.h"
#include "media/QMJpegEighthSamples.h"
#include "media/QMThreadBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qmjpegeighth;

bool QMJpegEighthScale::handles(const Frame& frame)
{
    if (frame.width <= 0 || frame.height <= 0 || !frame.data || frame.restartInterval < 0
        || !samplingHandled(frame.componentCount, frame.components))
        return false;
    if (frame.componentCount == 1)
        return frame.scanOrder[0] == 0;
    // The scan must name each component once: order 0, 2, 1 sets bits 1, 4 and 2, which make 7,
    // while 0, 1, 1 makes 3 and is declined. The range check keeps the shift in bounds.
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
    // Partial MCUs at the right and bottom edges are coded whole, so the counts round up: a width
    // of 100 at 2x sampling needs (100 + 15) / 16 = 7 columns.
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
    // dcOf and acOf point into these vectors; room for three entries keeps emplace_back from
    // moving the tables already pointed to.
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
    // Source and destination are the same buffer. The end-of-image code 0xD9 must follow the scan,
    // and is checked before the padding is zeroed, which may overwrite it.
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
        // DC terms are coded as differences from the component's previous block, starting from 0
        // again in each restart interval.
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
                        // A block that ran past the data is noticed here before the next is read,
                        // so the overrun stays within one block: 63 symbols of 31 bits are under
                        // 250 bytes, inside the 512 of padding.
                        if (reader.position(data) > limit)
                            return false;
                        int difference = 0;
                        if (!dc.difference(reader, difference))
                            return false;
                        predictor[c] += difference;
                        // Bounding the running sum keeps a long chain of large differences from
                        // overflowing the int.
                        if (predictor[c] > (1 << 30) || predictor[c] < -(1 << 30))
                            return false;
                        if (c != 0 && chromaTransformed) {
                            block[0] = std::int16_t(predictor[c]);
                            std::uint64_t touched = 0;
                            if (!ac.readBlock(reader, block, touched))
                                return false;
                            std::uint8_t* out = chroma[c - 1]->data()
                                + (std::size_t(my) * 2 * chromaColumns + std::size_t(mx) * 2);
                            // touched marks the zig-zag positions that readBlock filled. When the
                            // transform reads none of them, the shortcut equals it exactly: a term
                            // of 100 becomes 400 after the columns and 13 after the rows, as (100
                            // + 4) >> 3 does, so the samples are 141.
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
                            // Clears just the filled terms, lowest set bit first: binary 10010
                            // clears position 1, then 4. A term left behind would leak into the
                            // next chroma block, of either component.
                            for (; touched; touched &= touched - 1)
                                block[__builtin_ctzll(touched)] = 0;
                            continue;
                        }
                        // The AC terms do not count here but must be passed to reach the next
                        // block. A DC term of 25 with a quantiser of 16 gives 400, then (400 + 4)
                        // >> 3 = 50, and the sample 178.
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
        // With an end at bit 88, stopping at 83 leaves 5 unused bits and passes; stopping at 80
        // leaves a whole byte and fails. This also catches an overrun in the last block, which no
        // later block would notice.
        const std::uint64_t position = reader.position(data);
        if (position > end || end - position >= 8)
            return false;
        reader.start(data + ends[interval]);
    }
    // Undecoded MCUs would show whatever the kept buffers held before.
    if (mcu != mcus)
        return false;

    toRgb(frame.width, frame.height, grey, chromaTransformed, wide, tall, luma.data(), lumaColumns,
        grey ? nullptr : chroma[0]->data(), grey ? nullptr : chroma[1]->data(), chromaColumns, image);
    return true;
}

// For the bytes FF FF D8 with `at` on the first, `at` moves to the second and code becomes D8. The
// code is not judged, and `at` may have moved even when the result is false.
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

// Jumps from one 0xFF to the next with memchr and judges the byte after it. In 12 FF 00 34 FF D9
// from index 0, the stuffed pair at 1 is stepped over and 4 is returned. After fill bytes the
// result is the last 0xFF, the one beside the code.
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
