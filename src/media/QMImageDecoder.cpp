#include "media/QMImageDecoder.h"

#include "media/QMJpegDecoder.h"
#include "media/QMLanczosReduction.h"
#include "media/QMPngDecoder.h"
#include "media/QMTiffDecoder.h"

#include "foundation/Settings.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>

// glib uses "signals" as a member name, which Qt defines as a keyword.
#undef signals
#include <gmodule.h>
#include <vips/vips8>
// vector.h needs the types vips8 declares first.
#include <vips/vector.h>

using vips::VImage;

namespace {

// Where libvips keeps its loader modules: beside the library itself.
QByteArray vipsModuleFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&vips_init), &info) || !info.dli_fname)
        return {};
    QByteArray folder(info.dli_fname);
    folder.truncate(folder.lastIndexOf('/') + 1);
    return folder + "vips-modules-" + QByteArray::number(VIPS_MAJOR_VERSION) + '.'
        + QByteArray::number(VIPS_MINOR_VERSION);
}

// Loaders libvips does not trust with hostile files stay off; ImageMagick alone comes back, for
// the kinds only it reads, and only files with their signature reach it. Applied again after a
// module brought more loaders.
void blockUntrustedLoaders()
{
    vips_block_untrusted_set(TRUE);
    vips_operation_block_set("VipsForeignLoadMagick", FALSE);
}

bool startVips()
{
    static bool running = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // libvips loads every module it finds under VIPSHOME at start (ImageMagick, HEIF, JPEG XL,
        // PDF, whole-slide pictures), which takes longer than most runs spend decoding. Pointed
        // at a folder that holds none, it starts with its built-in loaders; those modules a kind
        // needs are loaded when such a picture comes.
        const bool hadHome = qEnvironmentVariableIsSet("VIPSHOME");
        const QByteArray home = qgetenv("VIPSHOME");
        qputenv("VIPSHOME", "/dev/null");
        running = VIPS_INIT("quillmere") == 0;
        if (hadHome)
            qputenv("VIPSHOME", home);
        else
            qunsetenv("VIPSHOME");
        if (running) {
            // Textures keep their own bitmaps and pools their own cache; libvips's operation cache
            // would only hold files open and decoded pictures alive.
            vips_cache_set_max(0);
            // One worker per picture: pools decode several pictures side by side instead, and
            // with more workers a truncated JPEG opened with shrink sometimes slipped through
            // the failure check as a whole picture.
            vips_concurrency_set(1);
            // libvips's run-time generated vector code (liborc) frees its code memory without
            // locking: pictures decoded side by side on several threads crashed in orc_code_free.
            vips_vector_set_enabled(FALSE);
            blockUntrustedLoaders();
        }
    });
    return running;
}

// The modules of the loaders that are not built into libvips.
enum class Module { None, Heif, Magick };

void loadModule(Module module)
{
    static std::once_flag once[2];
    if (module == Module::None)
        return;
    std::call_once(once[module == Module::Heif ? 0 : 1], [module] {
        const QByteArray path
            = vipsModuleFolder() + (module == Module::Heif ? "/vips-heif.so" : "/vips-magick.so");
        // Registers its loaders as it opens; kept for the process, as libvips keeps its own.
        if (GModule* opened = g_module_open(path.constData(), G_MODULE_BIND_LAZY))
            g_module_make_resident(opened);
        blockUntrustedLoaders();
    });
}

std::atomic<qint64>& pixelLimitValue()
{
    static std::atomic<qint64> limit { QMImageDecoder::defaultPixelLimit };
    return limit;
}

enum class Loader { Jpeg, Webp, Heif, Other };

// The one libvips loader a picture of this ending may go to; a file is never offered to the
// others (least of all to those libvips marks untrusted).
struct Kind {
    const char* ending;
    const char* loader;
    Loader family;
    Module module = Module::None;
    // Bytes the file must start with at `at` when its loader takes almost anything (ImageMagick).
    std::size_t at = 0;
    const char* signature = nullptr;
    std::size_t signatureSize = 0;
};

// Tested in this order, as plain endings like the texture's file-kind test.
constexpr Kind kKinds[] = {
    { "psd", "magickload", Loader::Other, Module::Magick, 0, "8BPS", 4 },
    { "tiff", "tiffload", Loader::Other },
    { "tif", "tiffload", Loader::Other },
    { "bmp", "magickload", Loader::Other, Module::Magick, 0, "BM", 2 },
    { "gif", "gifload", Loader::Other },
    { "jpg", "jpegload", Loader::Jpeg },
    { "jpeg", "jpegload", Loader::Jpeg },
    { "jpe", "jpegload", Loader::Jpeg },
    { "jfif", "jpegload", Loader::Jpeg },
    // A PICT file starts with 512 free bytes; its picture's version opcode follows size and frame.
    { "pict", "magickload", Loader::Other, Module::Magick, 522, "\x00\x11", 2 },
    { "pct", "magickload", Loader::Other, Module::Magick, 522, "\x00\x11", 2 },
    { "png", "pngload", Loader::Other },
    { "webp", "webpload", Loader::Webp },
    { "heic", "heifload", Loader::Heif, Module::Heif },
    { "heif", "heifload", Loader::Heif, Module::Heif },
    { "avif", "heifload", Loader::Heif, Module::Heif },
};

const Kind* kindOf(const QString& path)
{
    const QString lower = path.toLower();
    for (const Kind& kind : kKinds) {
        if (lower.endsWith(QLatin1String(kind.ending)))
            return &kind;
    }
    return nullptr;
}

bool hasSignature(const QString& path, const Kind& kind)
{
    if (!kind.signature)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(kind.at)))
        return false;
    const QByteArray head = file.read(static_cast<qint64>(kind.signatureSize));
    return head.size() == static_cast<qsizetype>(kind.signatureSize)
        && std::memcmp(head.constData(), kind.signature, kind.signatureSize) == 0;
}

// Reading a device or FIFO named like a picture would never end.
bool isRegularFile(const QByteArray& name)
{
    struct stat info { };
    return ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Why a file is not read; the caller's reason, when it wants one.
void setReason(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
}

// The file's loader, or nullptr (with the reason) when the file is not of the kind its ending
// names.
const Kind* loaderFor(const QString& path, const QByteArray& name, QString* reason)
{
    const Kind* kind = kindOf(path);
    if (!kind) {
        setReason(reason, QStringLiteral("its ending is not one of a picture"));
        return nullptr;
    }
    if (!isRegularFile(name)) {
        setReason(reason,
            QFile::exists(path) ? QStringLiteral("it is not a regular file")
                                : QStringLiteral("no such file"));
        return nullptr;
    }
    loadModule(kind->module);
    if (!hasSignature(path, *kind) || !vips_foreign_is_a(kind->loader, name.constData())) {
        setReason(reason,
            QStringLiteral("it is not a %1 picture").arg(QString::fromLatin1(kind->ending).toUpper()));
        return nullptr;
    }
    return kind;
}

QString vipsReason()
{
    QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    const qsizetype line = text.indexOf(QLatin1Char('\n'));
    if (line >= 0)
        text.truncate(line);
    return text.isEmpty() ? QStringLiteral("the picture is damaged") : QStringLiteral("damaged: ") + text;
}

QString limitReason(qint64 width, qint64 height)
{
    return QStringLiteral("it declares %1 x %2 pixels, more than the limit of %3")
        .arg(width)
        .arg(height)
        .arg(pixelLimitValue().load());
}

VImage load(const Kind& kind, const QByteArray& name, vips::VOption* options)
{
    VImage out;
    VImage::call(kind.loader, options->set("filename", name.constData())->set("out", &out));
    return out;
}

bool withinPixelLimit(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width * height <= pixelLimitValue().load();
}

int orientationOf(const VImage& image)
{
    if (image.get_typeof(VIPS_META_ORIENTATION) == 0)
        return 1;
    const int orientation = image.get_int(VIPS_META_ORIENTATION);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool swapsSides(int orientation)
{
    return orientation >= 5;
}

struct Header {
    const Kind* kind = nullptr;
    Loader loader = Loader::Other;
    int width = 0; // as stored, before orientation
    int height = 0;
    int orientation = 1;
};

// Header only: the pixel limit is checked before anything is decoded.
std::optional<Header> readHeader(const QString& path, const QByteArray& name, QString* reason)
{
    const Kind* kind = loaderFor(path, name, reason);
    if (!kind)
        return std::nullopt;
    const VImage image = load(*kind, name, VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    Header header;
    header.kind = kind;
    header.loader = kind->family;
    header.width = image.width();
    header.height = image.height();
    header.orientation = orientationOf(image);
    if (!withinPixelLimit(header.width, header.height)) {
        setReason(reason, limitReason(header.width, header.height));
        return std::nullopt;
    }
    return header;
}

// The largest JPEG shrink on load that keeps a stored picture at least width x height, so the
// final reduction never enlarges.
int jpegShrinkFor(int storedWidth, int storedHeight, int width, int height)
{
    for (int candidate : { 8, 4, 2 }) {
        if (storedWidth / candidate >= width && storedHeight / candidate >= height)
            return candidate;
    }
    return 1;
}

// Opens the picture as small as the loader can make it while staying at least width x height
// (as stored).
VImage openShrunk(const QByteArray& name, const Header& header, int width, int height)
{
    vips::VOption* options
        = VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR);
    switch (header.loader) {
    case Loader::Jpeg: {
        const int shrink = jpegShrinkFor(header.width, header.height, width, height);
        if (shrink > 1)
            options->set("shrink", shrink);
        break;
    }
    case Loader::Webp: {
        const double scale = std::max(double(width) / header.width, double(height) / header.height);
        if (scale < 1.0)
            options->set("scale", scale);
        break;
    }
    case Loader::Heif: {
        // The embedded thumbnail serves when it is large enough.
        const VImage thumbnail = load(*header.kind, name,
            VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("thumbnail", true));
        if (thumbnail.width() >= width && thumbnail.height() >= height && thumbnail.width() < header.width)
            options->set("thumbnail", true);
        break;
    }
    case Loader::Other:
        break;
    }
    return load(*header.kind, name, options);
}

// 8-bit sRGB with three bands, or four when the picture has alpha.
VImage toRgb8(VImage image)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR) {
        try {
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        } catch (const vips::VError&) {
            vips_error_clear(); // an unlabelled multiband picture: take its bands as they are
        }
    }
    // bandjoin with a list is libvips's static join of the list alone: name every band.
    if (image.bands() == 1) {
        image = VImage::bandjoin({ image, image, image });
    } else if (image.bands() == 2) {
        const VImage grey = image.extract_band(0);
        image = VImage::bandjoin({ grey, grey, grey, image.extract_band(1) });
    }
    if (image.bands() > 4)
        image = image.extract_band(0, VImage::option()->set("n", 4));
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    return image;
}

// Scales to exactly width x height; alpha is premultiplied meanwhile so edges keep their colour.
VImage resizeExactly(VImage image, int width, int height)
{
    if (image.width() == width && image.height() == height)
        return image;
    const bool alpha = image.bands() == 4;
    if (alpha)
        image = image.premultiply();
    image = image.resize(
        double(width) / image.width(), VImage::option()->set("vscale", double(height) / image.height()));
    if (alpha)
        image = image.unpremultiply();
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    // The scaler rounds its output size; one pixel too many or too few is trimmed or repeated.
    if (image.width() != width || image.height() != height) {
        if (image.width() > width || image.height() > height)
            image = image.crop(0, 0, std::min(width, image.width()), std::min(height, image.height()));
        if (image.width() < width || image.height() < height)
            image = image.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    }
    return image;
}

QMImage toImage(const VImage& image)
{
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    QMImage result;
    result.width = image.width();
    result.height = image.height();
    result.hasAlpha = image.bands() == 4;
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    result.pixels.assign(bytes, bytes + size);
    g_free(memory);
    return result;
}

QMImage applyOrientation(QMImage image, int orientation)
{
    if (orientation == 1)
        return image;
    VImage memory = VImage::new_from_memory(image.pixels.data(), image.pixels.size(), image.width,
        image.height, image.bytesPerPixel(), VIPS_FORMAT_UCHAR);
    memory = memory.copy();
    memory.set(VIPS_META_ORIENTATION, orientation);
    return toImage(memory.autorot());
}

// The sizes asked of the caller's TargetSize, so a picture that libjpeg declines is not asked twice.
struct AskedSize {
    QSize upright;
    QSize target;
};

QSize targetFor(const QMImageDecoder::TargetSize& targetSize, QSize upright, std::optional<AskedSize>& asked)
{
    if (!asked || asked->upright != upright)
        asked = AskedSize { upright, targetSize(upright.width(), upright.height()) };
    return asked->target;
}

QSize storedSize(QSize upright, int orientation)
{
    return swapsSides(orientation) ? upright.transposed() : upright;
}

// A JPEG that shrinks on load goes straight through libjpeg; none when libjpeg declines, fails or
// warns, and libvips judges the file.
std::optional<QMImage> decodeScaledJpeg(
    const QString& path, const QMImageDecoder::TargetSize& targetSize, std::optional<AskedSize>& asked)
{
    QSize stored;
    std::optional<QMJpegDecoder::Picture> picture
        = QMJpegDecoder::decodeFile(path, [&](const QMJpegDecoder::Header& header) {
              if (!withinPixelLimit(header.width, header.height))
                  return 0;
              const QSize upright = storedSize(QSize(header.width, header.height), header.orientation);
              const QSize target = targetFor(targetSize, upright, asked);
              if (target.width() <= 0 || target.height() <= 0)
                  return 0;
              stored = storedSize(target, header.orientation);
              return jpegShrinkFor(header.width, header.height, stored.width(), stored.height());
          });
    if (!picture)
        return std::nullopt;
    QMImage& decoded = picture->image;
    QMImage reduced;
    if (!QMLanczosReduction::reduce(decoded, stored.width(), stored.height(), reduced)) {
        const VImage source = VImage::new_from_memory(
            decoded.pixels.data(), decoded.pixels.size(), decoded.width, decoded.height, 3, VIPS_FORMAT_UCHAR)
                                  .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        reduced = toImage(resizeExactly(source, stored.width(), stored.height()));
    }
    QMImage result = applyOrientation(std::move(reduced), picture->header.orientation);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace

bool QMImageDecoder::startLibrary()
{
    return startVips();
}

bool QMImageDecoder::isPictureFileName(const QString& path)
{
    return kindOf(path) != nullptr;
}

bool QMImageDecoder::initialize()
{
    const qint64 setting = Settings::standardSettings().integerForKey(QStringLiteral("MaximumPicturePixels"));
    setPixelLimit(setting > 0 ? setting : defaultPixelLimit);
    return startVips();
}

qint64 QMImageDecoder::pixelLimit()
{
    return pixelLimitValue().load();
}

void QMImageDecoder::setPixelLimit(qint64 pixels)
{
    pixelLimitValue().store(pixels > 0 ? pixels : defaultPixelLimit);
}

std::optional<QSize> QMImageDecoder::pixelSizeOfFile(const QString& path, QString* reason)
{
    if (!startVips()) {
        setReason(reason, QStringLiteral("the picture decoder cannot start"));
        return std::nullopt;
    }
    try {
        const std::optional<Header> header = readHeader(path, QFile::encodeName(path), reason);
        if (!header) {
            vips_error_clear();
            return std::nullopt;
        }
        if (swapsSides(header->orientation))
            return QSize(header->height, header->width);
        return QSize(header->width, header->height);
    } catch (const vips::VError&) {
        setReason(reason, vipsReason());
        return std::nullopt;
    }
}

std::optional<QMImage> QMImageDecoder::decodeFile(
    const QString& path, const TargetSize& targetSize, QString* reason)
{
    if (!startVips()) {
        setReason(reason, QStringLiteral("the picture decoder cannot start"));
        return std::nullopt;
    }
    const QByteArray name = QFile::encodeName(path);
    std::optional<AskedSize> asked;
    if (!loaderFor(path, name, reason))
        return std::nullopt;
    const Kind* kind = kindOf(path);
    try {
        if (kind->family == Loader::Jpeg) {
            if (std::optional<QMImage> jpeg = decodeScaledJpeg(path, targetSize, asked))
                return jpeg;
            if (asked && asked->target.isEmpty()) {
                setReason(reason, QStringLiteral("the picture is too small to show"));
                return std::nullopt;
            }
        }
    } catch (const vips::VError&) {
        vips_error_clear(); // the general path below tries again
    }
    try {
        const std::optional<Header> header = readHeader(path, name, reason);
        if (!header) {
            vips_error_clear();
            return std::nullopt;
        }
        const QSize upright = storedSize(QSize(header->width, header->height), header->orientation);
        const QSize target = targetFor(targetSize, upright, asked);
        if (target.width() <= 0 || target.height() <= 0) {
            setReason(reason, QStringLiteral("the picture is too small to show"));
            return std::nullopt;
        }
        // Work in the stored orientation and turn the small result at the end.
        const QSize stored = storedSize(target, header->orientation);
        const int storedWidth = stored.width();
        const int storedHeight = stored.height();
        // A PNG or TIFF without transparency is made smaller row by row as it is read, to the
        // same pixels; any other, and any that libpng or libtiff finds fault with, goes through
        // libvips.
        std::optional<QMImage> rows;
        if (std::strcmp(header->kind->loader, "pngload") == 0)
            rows = QMPngDecoder::decodeFile(name.constData(), storedWidth, storedHeight);
        else if (std::strcmp(header->kind->loader, "tiffload") == 0)
            rows = QMTiffDecoder::decodeFile(name.constData(), storedWidth, storedHeight);
        if (!rows) {
            VImage image = openShrunk(name, *header, storedWidth, storedHeight);
            rows = toImage(resizeExactly(toRgb8(image), storedWidth, storedHeight));
        }
        QMImage result = applyOrientation(std::move(*rows), header->orientation);
        if (!result.isValid()) {
            setReason(reason, QStringLiteral("the picture is damaged"));
            return std::nullopt;
        }
        return result;
    } catch (const vips::VError&) {
        setReason(reason, vipsReason());
        return std::nullopt;
    }
}

std::optional<QMImage> QMImageDecoder::scaleImage(const QMImage& image, int width, int height)
{
    if (!image.isValid() || width <= 0 || height <= 0 || !startVips())
        return std::nullopt;
    if (image.width == width && image.height == height)
        return image;
    if (QMImage reduced; QMLanczosReduction::reduce(image, width, height, reduced))
        return reduced;
    try {
        // new_from_memory does not copy: the pixels stay alive until the result is written.
        const VImage source = VImage::new_from_memory(const_cast<std::uint8_t*>(image.pixels.data()),
            image.pixels.size(), image.width, image.height, image.bytesPerPixel(), VIPS_FORMAT_UCHAR);
        QMImage result = toImage(resizeExactly(
            source.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)), width, height));
        if (!result.isValid())
            return std::nullopt;
        return result;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}
