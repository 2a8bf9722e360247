// Draws the picture-frame artwork shipped in this folder: square 512 x 512 images whose border is
// 92 pixels thick (92/512 of the side) around a transparent middle. Qt draws, libvips writes the
// TIFF files (Qt has no TIFF writer here). Build and run from this folder:
//   g++ -std=c++20 -fPIC -DQT_NO_KEYWORDS generate_borders.cpp -o /tmp/generate_borders \
//       $(pkg-config --cflags --libs Qt6Gui vips-cpp) && /tmp/generate_borders .
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <vips/vips8>

#include <cstdio>

namespace {

constexpr int kSide = 512;
constexpr int kBorder = 92;

// The four trapezoids of the frame, so each side can be shaded on its own like mitred wood.
QPolygonF side(int which, double inset, double thickness)
{
    const double a = inset;
    const double b = inset + thickness;
    const double s = kSide;
    switch (which) {
    case 0: // top
        return QPolygonF({ QPointF(a, a), QPointF(s - a, a), QPointF(s - b, b), QPointF(b, b) });
    case 1: // right
        return QPolygonF(
            { QPointF(s - a, a), QPointF(s - a, s - a), QPointF(s - b, s - b), QPointF(s - b, b) });
    case 2: // bottom
        return QPolygonF(
            { QPointF(s - a, s - a), QPointF(a, s - a), QPointF(b, s - b), QPointF(s - b, s - b) });
    default: // left
        return QPolygonF({ QPointF(a, s - a), QPointF(a, a), QPointF(b, b), QPointF(b, s - b) });
    }
}

void mitredFrame(QPainter& p, double inset, double thickness, QColor base, const double shades[4])
{
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(base.lighter(int(100 * shades[i])));
        p.drawPolygon(side(i, inset, thickness));
    }
}

QImage classicWhite()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double shades[4] = { 1.0, 0.94, 0.9, 0.97 };
    mitredFrame(p, 0, 18, QColor(236, 234, 228), shades);
    const double mat[4] = { 1.0, 1.0, 1.0, 1.0 };
    mitredFrame(p, 18, kBorder - 18, QColor(250, 249, 245), mat);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(kBorder - 1, kBorder - 1, kSide - 2 * kBorder + 2, kSide - 2 * kBorder + 2));
    return image;
}

QImage gilded()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double shades[4] = { 1.25, 0.85, 0.7, 1.05 };
    mitredFrame(p, 0, kBorder, QColor(176, 132, 42), shades);
    // Raised beads along the middle of the moulding.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(240, 205, 110, 200 - 50 * i), 3));
        const double inset = 30 + 16 * i;
        p.drawRect(QRectF(inset, inset, kSide - 2 * inset, kSide - 2 * inset));
    }
    p.setPen(QPen(QColor(90, 60, 15), 3));
    p.drawRect(QRectF(kBorder - 1.5, kBorder - 1.5, kSide - 2 * kBorder + 3, kSide - 2 * kBorder + 3));
    return image;
}

QImage ebony()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double shades[4] = { 1.3, 1.0, 0.8, 1.15 };
    mitredFrame(p, 0, kBorder, QColor(48, 34, 26), shades);
    // Fine grain across each side.
    p.setPen(QPen(QColor(20, 12, 8, 90), 1));
    for (int y = 4; y < kBorder - 8; y += 7) {
        p.drawLine(QPointF(y, y), QPointF(kSide - y, y));
        p.drawLine(QPointF(y, kSide - y), QPointF(kSide - y, kSide - y));
        p.drawLine(QPointF(y, y), QPointF(y, kSide - y));
        p.drawLine(QPointF(kSide - y, y), QPointF(kSide - y, kSide - y));
    }
    p.setPen(QPen(QColor(212, 175, 90), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(kBorder - 6, kBorder - 6, kSide - 2 * kBorder + 12, kSide - 2 * kBorder + 12));
    return image;
}

bool saveTiff(const QImage& image, const QString& path)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    vips::VImage out = vips::VImage::new_from_memory(const_cast<uchar*>(rgba.constBits()),
        size_t(rgba.sizeInBytes()), rgba.width(), rgba.height(), 4, VIPS_FORMAT_UCHAR);
    out.tiffsave(path.toUtf8().constData(), vips::VImage::option()->set("compression", "deflate"));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (VIPS_INIT(argv[0]))
        return 1;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const std::pair<const char*, QImage> frames[]
        = { { "Classic White", classicWhite() }, { "Gilded", gilded() }, { "Ebony", ebony() } };
    for (const auto& [title, image] : frames) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(title) + QStringLiteral(".tif");
        saveTiff(image, path);
        std::printf("%s\n", path.toUtf8().constData());
    }
    return 0;
}
