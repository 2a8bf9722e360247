#pragma once
// Photo-like test pictures, and libvips's own reading of a file, which the row-by-row readers
// must equal byte for byte.
#include "media/QMImage.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#undef signals // glib names a member "signals"
#include <vips/vips8>

namespace qmtest {

// Noise, smooth waves and hard black-and-white edges, which ring past 0 and 255.
inline QMImage picture(int width, int height, std::uint32_t seed)
{
    QMImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(image.byteCount());
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < 3; ++b) {
                int value;
                if ((x / 7 + y / 5) % 3 == 0)
                    value = ((x + y + b) / 3) % 2 ? 255 : 0;
                else
                    value = int(128 + 100 * std::sin(x * (0.1 + 0.05 * b) + y * 0.07)) + int(random() % 31)
                        - 15;
                image.pixels[(std::size_t(y) * width + x) * 3 + b] = std::uint8_t(std::clamp(value, 0, 255));
            }
        }
    }
    return image;
}

// Smooth waves over noise with hard edges, in colour, held in memory (the noise is drawn once).
inline vips::VImage photo(int width, int height)
{
    using vips::VImage;
    const VImage xy = VImage::xyz(width, height);
    const VImage x = xy.extract_band(0);
    const VImage y = xy.extract_band(1);
    const VImage waves = VImage::bandjoin({ (x * 0.05 + y * 0.031).sin() * 90 + 128,
        (x * 0.013 - y * 0.07).sin() * 100 + 120, x * 255 / width });
    const VImage noise = VImage::bandjoin({ VImage::gaussnoise(width, height),
        VImage::gaussnoise(width, height), VImage::gaussnoise(width, height) });
    const VImage edges = ((x / 9 + y / 7) % 5 == 0).ifthenelse(255, waves + noise - 128);
    return edges.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

inline std::vector<std::uint8_t> bytesOf(const vips::VImage& image)
{
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    std::vector<std::uint8_t> bytes(
        static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
    g_free(memory);
    return bytes;
}

// What the decoder did before it read such files itself: libvips's sequential read, 8-bit sRGB,
// resize.
inline std::vector<std::uint8_t> throughLibvips(const QString& file, int width, int height)
{
    using vips::VImage;
    VImage image = VImage::new_from_file(QFile::encodeName(file).constData(),
        VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR));
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    return bytesOf(image.resize(
        double(width) / image.width(), VImage::option()->set("vscale", double(height) / image.height())));
}

// How many bytes differ; more than either holds when the sizes differ.
inline std::size_t bytesThatDiffer(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) + 1;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ += a[i] != b[i];
    return differ;
}

} // namespace qmtest
