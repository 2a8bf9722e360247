#pragma once
// Reads a TIFF's first picture scanline by scanline through libtiff and makes it smaller while
// reading, to the pixels that libvips's loader and resize give, holding a few rows instead of
// the whole picture. Only pictures in strips of grey or colour samples of 8 or 16 bits without
// alpha go this way; the decoder leaves the others, and any file libtiff finds fault with, to
// libvips.
#include "media/QMImage.h"

#include <cstdint>
#include <optional>

class QMTiffDecoder {
public:
    // The file's first picture at exactly width x height (as stored, before any orientation), or
    // none when it is not read here or libtiff finds fault with it.
    static std::optional<QMImage> decodeFile(const char* fileName, int width, int height);

    // The most a decode of a TIFF of that stored size holds at once to width x height (the result
    // included), when libtiff reads `stripBytes` of a compressed strip at once (0 for pictures
    // not compressed, which it reads a few rows at a time); -1 when it is not made here.
    static std::int64_t heldBytesEstimate(
        int tiffWidth, int tiffHeight, int width, int height, std::int64_t stripBytes = 0);
};
