#pragma once
// Reads a PNG row by row through libpng and makes it smaller while reading, to the pixels that
// libvips's loader and resize give, holding a few rows instead of the whole picture. Only PNGs
// read in sequence without transparency (grey, colour or palette, any depth, not interlaced) go
// this way; the decoder leaves the others, and any file libpng finds fault with, to libvips.
#include "media/QMImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class QMPngDecoder {
public:
    // Whether a PNG that starts with these bytes (its signature, header and the chunks before its
    // pixels) is read here; its size as stored, when asked for.
    static bool readsRowByRow(
        const std::uint8_t* head, std::size_t length, int* width = nullptr, int* height = nullptr);

    // Whether a PNG that starts with these bytes has an alpha channel or a transparent colour
    // (a tRNS chunk before its pixels).
    static bool hasTransparency(const std::uint8_t* head, std::size_t length);

    // The file's picture at exactly width x height (as stored, before any orientation), or none
    // when it is not read here or libpng finds fault with it. `heldBytes`, when given, receives
    // the most the decode held at once: libpng's and zlib's memory, the rows and the result.
    static std::optional<QMImage> decodeFile(
        const char* fileName, int width, int height, std::int64_t* heldBytes = nullptr);

    // The most a decode of a PNG of that stored size to width x height holds at once (the
    // result included); -1 when it is not made here.
    static std::int64_t heldBytesEstimate(int pngWidth, int pngHeight, int width, int height);
};
