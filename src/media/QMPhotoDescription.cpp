// libvips before Qt: glib names a member "signals", which Qt's headers define away.
#include <vips/vips.h>

#include "media/QMPhotoDescription.h"

#include "media/QMImageDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// libvips gives EXIF texts as "text (text, ASCII, 5 components, 5 bytes)".
QString exifText(const char* raw)
{
    QString text = QString::fromUtf8(raw);
    const qsizetype open = text.lastIndexOf(QStringLiteral(" ("));
    if (open > 0 && text.endsWith(QLatin1Char(')')))
        text.truncate(open);
    return text.trimmed();
}

// Searches the XMP packet as plain text, without an XML parser; empty when the packet or the
// element is absent.
QString xmpDescription(VipsImage* image)
{
    const void* data = nullptr;
    size_t length = 0;
    if (!vips_image_get_typeof(image, "xmp-data")
        || vips_image_get_blob(image, "xmp-data", &data, &length) != 0)
        return {};
    // The blob carries no promise of a closing zero, so its length is passed along.
    const QString xmp = QString::fromUtf8(static_cast<const char*>(data), qsizetype(length));
    // The lazy matches stop at the first rdf:li, so of several languages the first listed is
    // taken; the option lets a match run across line breaks.
    static const QRegularExpression description(
        QStringLiteral("<dc:description>.*?<rdf:li[^>]*>(.*?)</rdf:li>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = description.match(xmp);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace

QString qmPhotoDescription(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !QMImageDecoder::startLibrary())
        return {};
    const QByteArray file = QFile::encodeName(path);
    // Opening reads the header; the pixels stay undecoded, as only metadata is asked for below.
    VipsImage* image = vips_image_new_from_file(file.constData(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!image) {
        vips_error_clear();
        return {};
    }
    QString text;
    const char* raw = nullptr;
    if (vips_image_get_typeof(image, "exif-ifd0-ImageDescription")
        && vips_image_get_string(image, "exif-ifd0-ImageDescription", &raw) == 0 && raw)
        text = exifText(raw);
    // EXIF wins when both are present; XMP is asked only when the EXIF text is missing or blank.
    if (text.isEmpty())
        text = xmpDescription(image);
    // Released only now, because raw points into the image's own metadata; text is a separate
    // copy.
    g_object_unref(image);
    return text;
}
