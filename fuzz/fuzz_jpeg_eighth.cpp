// JPEGs at one eighth, baseline and progressive: the DC route and libjpeg must agree on every
// input, whether to give a picture at all and, when they do, on every pixel. And a picture is
// refused at 1/8 exactly when it is refused whole: one verdict at every size it is shown at.
#include "FuzzSupport.h"
#include "media/QMImageDecoder.h"
#include "media/QMJpegDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QMImageDecoder::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = fuzz::writeInput(bytes, QStringLiteral("jpg"));
    const auto eighth = [](const QMJpegDecoder::Header& header) {
        // Well within memory for any header the fuzzer makes up.
        return std::int64_t(header.width) * header.height <= 40'000'000 ? 8 : 0;
    };
    const auto fast = QMJpegDecoder::decodeFile(path, eighth);
    const auto reference = QMJpegDecoder::decodeFile(path, eighth, QMJpegDecoder::Route::LibjpegOnly);
    if (fast.has_value() != reference.has_value())
        fuzz::failure("the DC route and libjpeg disagree on whether the file can be read");
    if (fast
        && (fast->image.width != reference->image.width || fast->image.height != reference->image.height
            || fast->image.pixels != reference->image.pixels))
        fuzz::failure("the DC route and libjpeg read different pictures");

    // Whole pictures are read by libvips; small ones keep the runs fast.
    const std::optional<QSize> upright = QMImageDecoder::pixelSizeOfFile(path);
    if (upright && qint64(upright->width()) * upright->height() <= 1'000'000) {
        const auto small = QMImageDecoder::decodeFile(
            path, [](int w, int h) { return QSize(std::max(1, w / 8), std::max(1, h / 8)); });
        const auto whole = QMImageDecoder::decodeFile(path, [](int w, int h) { return QSize(w, h); });
        if (small.has_value() != whole.has_value())
            fuzz::failure("the picture is drawn at one size and refused at another");
    }
    return 0;
}
