// libvips before Qt: glib names a member "signals", which Qt's headers define away.
#include <vips/vips.h>

#include "media/QMPhotoDate.h"

#include "media/QMImageDecoder.h"

#include <QFileInfo>

namespace {

// The loader for kinds that carry EXIF, chosen by the ending as the decoder chooses it.
const char* exifLoader(const QString& path)
{
    // Lower-cased first, so "IMG.JPG" finds jpegload too.
    const QString ending = QFileInfo(path).suffix().toLower();
    if (ending == QLatin1String("jpg") || ending == QLatin1String("jpeg") || ending == QLatin1String("jpe")
        || ending == QLatin1String("jfif"))
        return "jpegload";
    if (ending == QLatin1String("tif") || ending == QLatin1String("tiff"))
        return "tiffload";
    if (ending == QLatin1String("heic") || ending == QLatin1String("heif") || ending == QLatin1String("avif"))
        return "heifload";
    if (ending == QLatin1String("webp"))
        return "webpload";
    if (ending == QLatin1String("png"))
        return "pngload";
    // No loader: exifDate then gives up without opening the file, and the modification time stands
    // in.
    return nullptr;
}

// libvips gives EXIF texts as "2019:05:04 12:00:00 (2019:05:04 12:00:00, ASCII, 20 components, 20 bytes)".
QDateTime exifDate(const QString& path)
{
    const char* loader = exifLoader(path);
    const QFileInfo info(path);
    // The cheap tests come first, so the library is started only for an existing file with a known
    // ending.
    if (!loader || !info.isFile() || !QMImageDecoder::startLibrary())
        return {};
    VipsImage* image = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (vips_call(loader, file.constData(), &image, nullptr) != 0 || !image) {
        // libvips gathers messages in a shared buffer; left there, this one would show up in a
        // later, unrelated error.
        vips_error_clear();
        return {};
    }
    QDateTime when;
    // In order of preference: the first field that parses to a valid date wins, and a blank or
    // zeroed one passes the search on to the next.
    for (const char* field :
        { "exif-ifd2-DateTimeOriginal", "exif-ifd2-DateTimeDigitized", "exif-ifd0-DateTime" }) {
        const char* text = nullptr;
        if (vips_image_get_typeof(image, field) && vips_image_get_string(image, field, &text) == 0 && text) {
            // The first 19 characters are the date and time themselves, "2019:05:04 12:00:00"; the
            // bracketed repeat after them would make the parse fail.
            when = QDateTime::fromString(
                QString::fromLatin1(text).left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            if (when.isValid())
                break;
        }
    }
    // The text belongs to the image, but the date is already parsed out of it.
    g_object_unref(image);
    return when;
}

} // namespace

QDateTime qmPhotoDateTaken(const QString& path)
{
    const QDateTime taken = exifDate(path);
    return taken.isValid() ? taken : QFileInfo(path).lastModified();
}
