#pragma once
// Decodes a JPEG straight to one eighth of its size: one pixel per 8x8 luma block, from the DC
// terms. Of a baseline file the AC terms are skipped through multi-symbol tables instead of
// decoded; of a progressive one the scans that cannot show are read for soundness only. Chroma
// subsampled in both directions is enlarged by the 2x2 reduced inverse transform. The arithmetic
// is libjpeg's own at this scale, so the pixels equal its decode exactly. Anything this decoder
// is not sure libjpeg would read without a warning (damaged data, extra bytes, unusual sampling)
// is declined, and the caller asks libjpeg instead.
#include "media/QMImage.h"

#include <array>
#include <cstddef>
#include <cstdint>

class QMJpegEighthScale {
public:
    struct HuffmanTable {
        const std::uint8_t* counts = nullptr; // codes of each length 1-16: counts[1..16]
        const std::uint8_t* symbols = nullptr; // in code order
    };
    struct Component {
        int horizontal = 1; // sampling factors
        int vertical = 1;
        std::array<std::uint16_t, 64> quantisation {}; // natural order
        HuffmanTable dc;
        HuffmanTable ac;
    };
    // One interleaved scan holding every component (or a single grey one), as read from the
    // file's headers.
    struct Frame {
        int width = 0;
        int height = 0;
        int componentCount = 0; // 1 (grey) or 3 (YCbCr), in frame order
        std::array<Component, 3> components {};
        std::array<int, 3> scanOrder {}; // frame indices of the scan's components, in scan order
        int restartInterval = 0; // MCUs, 0 for none
        // Right after the SOS segment, to the end of the file, with `padding` writable bytes
        // after that. The entropy data is unstuffed in place: the bytes are spent afterwards.
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };
    static constexpr std::size_t padding = 512;

    // Whether `decode` takes frames of this sampling at all.
    static bool handles(const Frame& frame);
    // RGB at max(1, width / 8) x max(1, height / 8), or false when declined.
    static bool decode(const Frame& frame, QMImage& image);

    // A progressive file, as read up to its first scan. Only the scans that can change the
    // picture at 1/8 are decoded into terms: the DC scans, and the AC scans of chroma halved both
    // ways (enlarged by the 2x2 transform). The others are read as libjpeg reads them, keeping
    // only which terms are non-zero, so that damage in them declines the file as it would make
    // libjpeg warn. A file whose later scans are left out is declined too: libjpeg smooths it.
    // Memory: one term and a 64-bit set a block, and whole blocks only for such chroma.
    struct ProgressiveFrame {
        int width = 0;
        int height = 0;
        int componentCount = 0; // 1 (grey) or 3 (YCbCr)
        std::array<Component, 3> components {}; // sampling and quantisation; their tables unused
        std::array<int, 3> identifiers {}; // as the scans name the components
        std::array<HuffmanTable, 4> dc {}; // by table number, as defined before the first scan
        std::array<HuffmanTable, 4> ac {};
        int restartInterval = 0;
        // From the first scan's SOS marker to the end of the file; only read.
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };
    struct Scans {
        int inFile = 0;
        int decoded = 0; // into terms
    };
    static bool decodeProgressive(const ProgressiveFrame& frame, QMImage& image, Scans& scans);

    // The marker at `at`, after any fill bytes: `at` then holds its last 0xFF and `code` its code.
    // False when no marker is there.
    static bool markerAt(const std::uint8_t* data, std::size_t size, std::size_t& at, std::uint8_t& code);
    // Where the entropy-coded data starting at `at` ends: at the first marker (its 0xFF) that is
    // neither a stuffed zero nor a restart marker. Zero when the data runs off the end.
    static std::size_t endOfEntropyData(const std::uint8_t* data, std::size_t size, std::size_t at);
};
