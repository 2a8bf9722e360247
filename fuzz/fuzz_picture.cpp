// Picture files: decoding at a texture's size never crashes, hangs or asks for unbounded memory.
// The first byte picks the file's ending, so every kind's loader is reached.
#include "FuzzSupport.h"
#include "media/QMImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QMImageDecoder::initialize();
    // Well below the default: the limit itself is tested elsewhere, here it keeps runs fast.
    QMImageDecoder::setPixelLimit(4'000'000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const endings[] = { "jpg", "png", "gif", "tif", "bmp", "psd", "pct", "webp", "heic" };
    if (size < 1)
        return 0;
    const QString ending = QString::fromLatin1(endings[data[0] % std::size(endings)]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString path = fuzz::writeInput(bytes, ending);
    QMImageDecoder::pixelSizeOfFile(path);
    const auto image = QMImageDecoder::decodeFile(path, [](int w, int h) {
        return w >= h ? QSize(128, std::max(1, 128 * h / w)) : QSize(std::max(1, 128 * w / h), 128);
    });
    if (image && !image->isValid())
        fuzz::failure("a decoded picture that is not valid");
    return 0;
}
