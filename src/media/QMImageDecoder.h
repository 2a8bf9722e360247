#pragma once
// Reads picture files straight to the bitmap size a texture needs: JPEGs that shrink by 2, 4 or 8
// go through libjpeg's scaled decoding, everything else and any JPEG libjpeg declines (or warns
// of) through libvips, which shrinks WebP and HEIF while decoding and whose verdict on a damaged
// JPEG is the same at every size. The EXIF orientation is applied and the result is exactly the size asked
// for. Safe to call from several threads at once.
#include "media/QMImage.h"

#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QMImageDecoder {
public:
    // Given the picture's upright pixel size, the bitmap size wanted; an empty size refuses.
    using TargetSize = std::function<QSize(int pixelWidth, int pixelHeight)>;

    // Larger pictures than this many pixels are refused from their header, before decoding.
    static constexpr qint64 defaultPixelLimit = 100'000'000;

    // Starts libvips once per process, with its built-in loaders; the loader modules a picture's
    // kind needs (HEIF, ImageMagick) are loaded when such a picture is first met. False when it
    // cannot run. Call it from the thread that starts decoding threads, before starting them (and
    // best before any other thread runs: start-up sets an environment variable meanwhile). Takes the pixel
    // limit from the setting "MaximumPicturePixels" (the default when absent).
    static bool initialize();
    // Only the libvips part of initialize, without settings: programs call it first in main,
    // before any thread runs, because its start sets an environment variable for a moment.
    static bool startLibrary();
    static qint64 pixelLimit();
    static void setPixelLimit(qint64 pixels); // 0 or less: the default

    // A file is read only by the loader of the kind its ending names (and, for the kinds only
    // ImageMagick reads, only when it starts like one); anything else is refused unread.

    // Whether the file's ending names a kind of picture that can be read (the file is not opened).
    static bool isPictureFileName(const QString& path);

    // The picture of the file at the chosen size, or none when the file is unreadable or damaged.
    // The reason, when given, says why not in a few words ("it is not a regular file", ...).
    static std::optional<QMImage> decodeFile(
        const QString& path, const TargetSize& targetSize, QString* reason = nullptr);

    // The upright pixel size of the file's picture (header only), or none, with the reason when
    // asked for, as decodeFile gives it.
    static std::optional<QSize> pixelSizeOfFile(const QString& path, QString* reason = nullptr);

    // The image scaled to width x height (alpha kept), or none for an invalid image or size.
    static std::optional<QMImage> scaleImage(const QMImage& image, int width, int height);
};
