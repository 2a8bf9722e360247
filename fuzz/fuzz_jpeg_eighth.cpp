// JPEGs at one eighth, baseline and progressive: the DC route and libjpeg must agree on every
// input, whether to give a picture at all and, when they do, on every pixel.
#include "FuzzSupport.h"
#include "media/QMImageDecoder.h"
#include "media/QMJpegDecoder.h"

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
    return 0;
}
