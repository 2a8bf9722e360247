#pragma once
// A decoded picture in memory: 8-bit RGB or RGBA, top row first, rows without padding.
#include <cstddef>
#include <cstdint>
#include <vector>

struct QMImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> pixels; // width * height * bytesPerPixel()

    int bytesPerPixel() const { return hasAlpha ? 4 : 3; }
    std::size_t byteCount() const
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
            * static_cast<std::size_t>(bytesPerPixel());
    }
    bool isValid() const { return width > 0 && height > 0 && pixels.size() == byteCount(); }
};
