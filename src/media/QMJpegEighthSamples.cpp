/*
 * Two checks decide whether a frame's sampling factors and quantisation values can be handled
 * here, and a converter turns finished sample planes into packed RGB. The progressive decoder runs
 * the sampling check first, since it bounds the component count that the quantisation check loops
 * over and the factors the converter's shifts rely on.
 */
#include "media/QMJpegEighthSamples.h"

#include "media/QMThreadBuffer.h"

namespace qmjpegeighth {

// Luma up to 2x2, chroma 1x1; or grey.
bool samplingHandled(int componentCount, const std::array<QMJpegEighthScale::Component, 3>& components)
{
    // A lone component's own factors are ignored, as the progressive decoder lays grey out as one
    // block an MCU.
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
            // The progressive decoder narrows these to signed 16 bits, where 32768 would turn
            // negative.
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
    // Rounded down, but at least one pixel: 17 across gives 2, 5 gives 1. The planes are padded to
    // whole MCUs, so their rows may be longer.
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
        // Grey must leave before the chroma pointers are used, as they may be null.
        return;
    }
    static const ColourTables colour;
    // Halved chroma without the transform is repeated, as libjpeg's plain upsampling does.
    const int shiftX = chromaTransformed ? 0 : wide - 1;
    // A factor of 1 or 2 becomes a shift of 0 or 1: with 2, rows 4 and 5 both read chroma row 2.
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
            // Both green parts are added before the shift, so their fractions count together.
            out[1] = clampSample(yy + ((colour.cbGreen[cb] + colour.crGreen[cr]) >> 16));
            out[2] = clampSample(yy + colour.cbBlue[cb]);
        }
    }
}

} // namespace qmjpegeighth
