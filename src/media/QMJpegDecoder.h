#pragma once
// Decodes JPEG files with libjpeg at 1/2, 1/4 or 1/8 of their size. Every scan of a progressive
// file is read, so that a damaged file is refused at every scale alike. Anything unusual (colour
// spaces other than YCbCr or grey, warnings, errors, a file cut short) is refused so the caller
// can fall back to its general loader. Files at 1/8 (baseline or progressive) take
// a faster route of the same result (QMJpegEighthScale). Safe to call from several threads at once.
#include "media/QMImage.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QMJpegDecoder {
public:
    struct Header {
        int width = 0; // as stored, before orientation
        int height = 0;
        int orientation = 1; // EXIF orientation 1-8; 1 when absent or invalid
    };

    // Given the header, the scale denominator to decode at: 2, 4 or 8; any other value declines.
    using ScaleChoice = std::function<int(const Header&)>;

    struct Picture {
        QMImage image; // RGB, as stored (orientation not applied)
        Header header;
        bool progressive = false;
        // Of a progressive file: its scans, and those whose terms make the picture (the DC route
        // reads the rest for damage only).
        int scansInFile = 0;
        int scansDecoded = 0;
        bool fromDcTerms = false; // read at 1/8 by the DC route rather than by libjpeg
    };

    // Files at 1/8 go by the faster DC route when it takes them; LibjpegOnly is the reference
    // that route is held to.
    enum class Route { Fastest, LibjpegOnly };

    // The scaled picture, or none when the file is not a JPEG, damaged, unusual or declined.
    static std::optional<Picture> decodeFile(
        const QString& path, const ScaleChoice& chooseScale, Route route = Route::Fastest);

    // The EXIF orientation in the payload of an APP1 segment, or 1. Bounds-checked throughout.
    static int orientationFromExif(const std::uint8_t* data, std::size_t size);
};
