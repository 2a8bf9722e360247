#include "media/QMTiffDecoder.h"

#include "media/QMRowReduction.h"

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// libtiff's errors and warnings for one file, kept with it rather than in the process's handlers
// that libvips sets. A warning is a fault too: libvips may refuse what libtiff only warns of.
int onMessage(TIFF*, void* faults, const char*, const char*, va_list)
{
    *static_cast<bool*>(faults) = true;
    return 1;
}

struct Closer {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samples = 0;
    std::uint16_t bits = 0;
};

// The first picture's layout when it is read here: strips, contiguous unsigned samples of 8 or
// 16 bits, grey (black is 0) or colour, nothing besides.
bool readsRowByRow(TIFF* tiff, Layout& layout)
{
    std::uint16_t photometric = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFIsTiled(tiff) || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width)
        || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height)
        || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && layout.samples == 1;
    const bool colour = photometric == PHOTOMETRIC_RGB && layout.samples == 3;
    return (grey || colour) && extraCount == 0 && planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT
        && (layout.bits == 8 || layout.bits == 16) && layout.width > 0 && layout.height > 0
        && layout.width <= 0x7fffffff && layout.height <= 0x7fffffff;
}

// A scanline as 8-bit RGB: 16-bit samples cut to their high byte and grey repeated in three
// bands, as libvips's conversion to sRGB makes them.
void toRgb8(const std::uint8_t* line, const Layout& layout, std::uint8_t* row)
{
    const std::size_t width = layout.width;
    if (layout.bits == 16) {
        const auto* samples = reinterpret_cast<const std::uint16_t*>(line);
        if (layout.samples == 3) {
            for (std::size_t i = 0; i < width * 3; ++i)
                row[i] = std::uint8_t(samples[i] >> 8);
        } else {
            for (std::size_t x = 0; x < width; ++x)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = std::uint8_t(samples[x] >> 8);
        }
    } else if (layout.samples == 1) {
        for (std::size_t x = 0; x < width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = line[x];
    }
}

} // namespace

std::int64_t QMTiffDecoder::heldBytesEstimate(
    int tiffWidth, int tiffHeight, int width, int height, std::int64_t stripBytes)
{
    const std::int64_t reduction = QMRowReduction::heldBytes(tiffWidth, tiffHeight, width, height);
    if (reduction < 0)
        return -1;
    // A scanline of 16-bit colour and the row handed over; libtiff's buffers of a few decoded
    // rows, and the whole of a compressed strip, which it reads at once.
    return reduction + 6LL * tiffWidth + 3LL * tiffWidth + 2 * 64 * 6LL * tiffWidth + (256 << 10)
        + std::max<std::int64_t>(stripBytes, 0);
}

std::optional<QMImage> QMTiffDecoder::decodeFile(const char* fileName, int width, int height)
{
    bool faults = false;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return std::nullopt;
    TIFFOpenOptionsSetErrorHandlerExtR(options, onMessage, &faults);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onMessage, &faults);
    // No single buffer beyond what a strip of a large picture needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(256) << 20);
    const std::unique_ptr<TIFF, Closer> tiff(TIFFOpenExt(fileName, "rm", options));
    TIFFOpenOptionsFree(options);
    Layout layout;
    QMRowReduction reduction;
    if (!tiff || faults || !readsRowByRow(tiff.get(), layout)
        || !reduction.start(int(layout.width), int(layout.height), width, height))
        return std::nullopt;
    const tmsize_t lineBytes = TIFFScanlineSize(tiff.get());
    if (lineBytes != tmsize_t(layout.width) * layout.samples * (layout.bits / 8))
        return std::nullopt;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    const bool direct = layout.bits == 8 && layout.samples == 3;
    std::vector<std::uint8_t> row(direct ? 0 : std::size_t(layout.width) * 3);
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        if (TIFFReadScanline(tiff.get(), line.data(), y, 0) < 0 || faults)
            return std::nullopt;
        if (direct) {
            reduction.addRow(line.data());
        } else {
            toRgb8(line.data(), layout, row.data());
            reduction.addRow(row.data());
        }
    }
    QMImage result = reduction.finish();
    if (!result.isValid())
        return std::nullopt;
    return result;
}
