// Build-time tool: writes the user's manual chapters as PDF files from their Markdown sources,
// and the program's icons (one drawing, written as SVG and painted into PNGs of every size).
//
//   qm_build_resources manual OUTDIR CHAPTER.md…   → OUTDIR/Chapter 1.pdf, Chapter 2.pdf, …
//   qm_build_resources icons OUTDIR                → OUTDIR/hicolor/<size>/{apps,mimetypes}/…
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

// Returns 1 so that a caller can write return fail(...); that value passes up through manual or
// icons and becomes the program's exit status.
int fail(const QString& message)
{
    std::fprintf(stderr, "qm_build_resources: %s\n", qPrintable(message));
    return 1;
}

// --- The manual ---------------------------------------------------------------------------

bool writeChapter(const QString& source, const QString& target)
{
    // Text mode turns CRLF line ends into plain newlines. A source that cannot be opened returns
    // before the writer exists, so the target is left untouched.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString markdown = QString::fromUtf8(in.readAll());

    QPdfWriter writer(target);
    // The title comes from the source's name without its last suffix, while the PDF's file name
    // comes from the chapter's position in manual.
    writer.setTitle(QFileInfo(source).completeBaseName());
    writer.setCreator(QStringLiteral("Quillmere"));
    writer.setResolution(300);
    // Margins are left, top, right, bottom. A4 is 210 by 297 mm, so the paint area is 170 by 261
    // mm.
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setDefaultStyleSheet(QStringLiteral("h1 { color: #22335e; } h2 { color: #22335e; }"));
    document.setMarkdown(markdown);
    // No page size is set on the document, so print lays out a copy of it for the writer's page
    // and breaks that into pages.
    document.print(&writer);
    // print returns nothing, so the result is judged by the file: a missing or empty one has size
    // 0 and counts as failure.
    return QFileInfo(target).size() > 0;
}

// Stops at the first chapter that fails; the PDFs written before it stay in the output directory.
int manual(const QStringList& args)
{
    if (args.size() < 2)
        return fail(QStringLiteral("manual OUTDIR CHAPTER.md…"));
    const QDir out(args[0]);
    // mkpath also succeeds when the directory already exists, so the tool can run again over its
    // own output.
    if (!QDir().mkpath(out.path()))
        return fail(QStringLiteral("cannot make %1").arg(out.path()));
    // args[0] is the directory, so the index starts at 1 and doubles as the chapter number. The
    // order of the arguments decides the names: the third source becomes Chapter 3.pdf whatever it
    // is called.
    for (int i = 1; i < args.size(); ++i) {
        const QString target = out.filePath(QStringLiteral("Chapter %1.pdf").arg(i));
        if (!writeChapter(args[i], target))
            return fail(QStringLiteral("cannot write %1 from %2").arg(target, args[i]));
    }
    return 0;
}

// --- The icons ----------------------------------------------------------------------------
// A stack of three photographs turned in space, on a deep blue tile (the program) or on a page
// (its project files). Coordinates are in a 256-unit square.

struct Gradient {
    // The ends of the gradient, in drawing units and before the shape's rotation. They count only
    // when start and end differ; equal colours mean a plain fill.
    QPointF from, to;
    QColor start, end;
};

// One record for both outputs: paint and svgOf read the same fields, which keeps the PNGs and the
// SVG alike. A new kind needs a case in pathOf and in svgOf. Polygon uses points and ignores rect;
// the other kinds do the reverse.
struct Shape {
    enum Kind { RoundRect, Rect, Circle, Polygon } kind;
    QRectF rect; // RoundRect, Rect, Circle (bounding square)
    double radius = 0; // RoundRect
    QPolygonF points; // Polygon
    Gradient fill;
    QColor stroke; // invalid: none
    double strokeWidth = 0;
    double rotation = 0; // degrees about `centre`
    QPointF centre;
};

Shape shape(Shape::Kind kind, QRectF rect = {}, double radius = 0)
{
    // The values follow the order of Shape's members, so a member added or moved there must be
    // matched here. The empty braces leave the stroke an invalid colour, which means no outline
    // until the caller sets one.
    Shape s { kind, rect, radius, {}, {}, {}, 0, 0, {} };
    return s;
}

// The two points stay null. That is harmless because paint and svgOf compare the colours first and
// then build no gradient.
Gradient flat(QColor c)
{
    return { {}, {}, c, c };
}

// Appends frame, sky, sun and hill, back to front. Each turns about the photo's centre and not its
// own, so the four stay together as one tilted picture. For centre (104, 104) the unturned frame
// runs from (42, 58) to (166, 150).
void addPhoto(std::vector<Shape>& shapes, QPointF centre, double angle, QColor sky, QColor ground)
{
    const QRectF frame(centre.x() - 62, centre.y() - 46, 124, 92);
    Shape border = shape(Shape::Rect, frame);
    border.fill = flat(QColor(250, 248, 242));
    border.stroke = QColor(0, 0, 0, 70);
    border.strokeWidth = 2;
    border.rotation = angle;
    border.centre = centre;
    shapes.push_back(border);

    // A border of 7 units on each side leaves a picture of 110 by 78.
    const QRectF picture = frame.adjusted(7, 7, -7, -7);
    Shape skyShape = shape(Shape::Rect, picture);
    skyShape.fill = { picture.topLeft(), picture.bottomLeft(), sky, sky.lighter(160) };
    skyShape.rotation = angle;
    skyShape.centre = centre;
    shapes.push_back(skyShape);

    Shape sun = shape(Shape::Circle, QRectF(picture.right() - 34, picture.top() + 8, 20, 20));
    sun.fill = flat(QColor(255, 214, 102));
    sun.rotation = angle;
    sun.centre = centre;
    shapes.push_back(sun);

    Shape hill = shape(Shape::Polygon);
    // The outline starts and ends in the picture's bottom corners, so the hill fills everything
    // below its ridge. The highest point lies 38 units in from the left and 50 above the bottom.
    hill.points << QPointF(picture.left(), picture.bottom()) << QPointF(picture.left(), picture.bottom() - 26)
                << QPointF(picture.left() + 38, picture.bottom() - 50)
                << QPointF(picture.left() + 70, picture.bottom() - 28)
                << QPointF(picture.left() + 88, picture.bottom() - 38)
                << QPointF(picture.right(), picture.bottom() - 18)
                << QPointF(picture.right(), picture.bottom());
    // The gradient spans the whole picture, not just the hill. The ridge's top is 28 units below
    // the picture's top, so the hill begins about 36% of the way (28 / 78) from the lighter colour
    // to the darker.
    hill.fill = { picture.topLeft(), picture.bottomLeft(), ground.lighter(130), ground };
    hill.rotation = angle;
    hill.centre = centre;
    shapes.push_back(hill);
}

// The order of the list is the painting order: later shapes cover earlier ones, so the background
// goes in first and the front photo last.
std::vector<Shape> drawing(bool document)
{
    std::vector<Shape> shapes;
    if (document) {
        Shape page = shape(Shape::Polygon);
        // The top right corner is cut off from (170, 12) to (214, 56). The fold below is the
        // triangle on that same edge, so the two must be changed together.
        page.points << QPointF(44, 12) << QPointF(170, 12) << QPointF(214, 56) << QPointF(214, 244)
                    << QPointF(44, 244);
        page.fill = { QPointF(0, 12), QPointF(0, 244), QColor(255, 255, 255), QColor(226, 230, 238) };
        page.stroke = QColor(90, 100, 120);
        page.strokeWidth = 4;
        shapes.push_back(page);
        Shape fold = shape(Shape::Polygon);
        fold.points << QPointF(170, 12) << QPointF(170, 56) << QPointF(214, 56);
        fold.fill = flat(QColor(196, 204, 218));
        fold.stroke = QColor(90, 100, 120);
        fold.strokeWidth = 4;
        shapes.push_back(fold);
        addPhoto(shapes, QPointF(122, 160), -14, QColor(62, 120, 200), QColor(54, 110, 60));
        addPhoto(shapes, QPointF(134, 150), 10, QColor(214, 104, 64), QColor(120, 70, 40));
        return shapes;
    }
    Shape tile = shape(Shape::RoundRect, QRectF(12, 12, 232, 232), 48);
    tile.fill = { QPointF(0, 12), QPointF(0, 244), QColor(52, 78, 148), QColor(18, 26, 56) };
    shapes.push_back(tile);
    // The rectangle is wider than it is high, so this Circle comes out as an ellipse of 176 by 80
    // in both outputs. Alpha 40 of 255 lets the tile show through.
    Shape glow = shape(Shape::Circle, QRectF(40, 150, 176, 80));
    glow.fill = flat(QColor(120, 160, 255, 40));
    shapes.push_back(glow);
    addPhoto(shapes, QPointF(104, 104), -20, QColor(70, 130, 210), QColor(50, 110, 60));
    addPhoto(shapes, QPointF(152, 120), 16, QColor(214, 104, 64), QColor(120, 70, 40));
    addPhoto(shapes, QPointF(128, 158), -4, QColor(90, 170, 200), QColor(40, 90, 110));
    return shapes;
}

// Gives the outline in drawing units, unturned; paint's painter adds the scale and the rotation.
QPainterPath pathOf(const Shape& s)
{
    QPainterPath path;
    switch (s.kind) {
    case Shape::RoundRect:
        path.addRoundedRect(s.rect, s.radius, s.radius);
        break;
    case Shape::Rect:
        path.addRect(s.rect);
        break;
    case Shape::Circle:
        path.addEllipse(s.rect);
        break;
    case Shape::Polygon:
        path.addPolygon(s.points);
        // addPolygon leaves the outline open. Closing it gives the stroke its last edge, for the
        // page the left side from (44, 244) up to (44, 12).
        path.closeSubpath();
        break;
    }
    return path;
}

QImage paint(const std::vector<Shape>& shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the shapes are blended
    // onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each size is drawn afresh from the shapes, not shrunk from a larger image. Strokes scale
    // too: at size 16 a unit is 1/16 pixel, and the page's outline of 4 units is a quarter pixel
    // wide.
    p.scale(size / 256.0, size / 256.0);
    for (const Shape& s : shapes) {
        // Saving and restoring around each shape keeps its rotation from carrying over to the
        // next.
        p.save();
        if (s.rotation != 0) {
            // The painter applies these to a point in reverse order: the centre moves to the
            // origin, the shape turns there, and the centre moves back.
            p.translate(s.centre);
            p.rotate(s.rotation);
            p.translate(-s.centre);
        }
        QLinearGradient g(s.fill.from, s.fill.to);
        g.setColorAt(0, s.fill.start);
        g.setColorAt(1, s.fill.end);
        p.setBrush(s.fill.start == s.fill.end ? QBrush(s.fill.start) : QBrush(g));
        p.setPen(s.stroke.isValid()
                ? QPen(s.stroke, s.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                : QPen(Qt::NoPen));
        p.drawPath(pathOf(s));
        p.restore();
    }
    return image;
}

// attribute="#rrggbb" attribute-opacity="a"
QString svgPaint(const QString& attribute, const QString& opacityAttribute, const QColor& c)
{
    // The hex name leaves out alpha, so it goes into an attribute of its own. The glow gives
    // fill="#78a0ff" fill-opacity="0.157", which is 40 / 255 to three digits.
    return QStringLiteral("%1=\"%2\" %3=\"%4\"")
        .arg(attribute, c.name(QColor::HexRgb), opacityAttribute)
        .arg(c.alphaF(), 0, 'g', 3);
}

QString svgOf(const std::vector<Shape>& shapes)
{
    // Gradients collect in defs and shapes in body, so one pass fills both sections. Body keeps
    // the list's order and with it the stacking that paint produces.
    QString defs, body;
    int id = 0;
    for (const Shape& s : shapes) {
        QString fill;
        if (s.fill.start == s.fill.end) {
            fill = svgPaint(QStringLiteral("fill"), QStringLiteral("fill-opacity"), s.fill.start);
        } else {
            const QString name = QStringLiteral("g%1").arg(id++);
            // Each arg() fills the lowest marker still left, so the calls must stay in the order
            // of the numbers.
            defs += QStringLiteral(
                "    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"%2\" y1=\"%3\" "
                "x2=\"%4\" y2=\"%5\">\n      <stop offset=\"0\" %6/>\n      <stop "
                "offset=\"1\" %7/>\n    </linearGradient>\n")
                        .arg(name)
                        .arg(s.fill.from.x())
                        .arg(s.fill.from.y())
                        .arg(s.fill.to.x())
                        .arg(s.fill.to.y())
                        .arg(svgPaint(
                            QStringLiteral("stop-color"), QStringLiteral("stop-opacity"), s.fill.start))
                        .arg(svgPaint(
                            QStringLiteral("stop-color"), QStringLiteral("stop-opacity"), s.fill.end));
            fill = QStringLiteral("fill=\"url(#%1)\"").arg(name);
        }
        QString attrs = fill;
        if (s.stroke.isValid())
            attrs += QStringLiteral(" %1 stroke-width=\"%2\" stroke-linejoin=\"round\"")
                         .arg(svgPaint(QStringLiteral("stroke"), QStringLiteral("stroke-opacity"), s.stroke))
                         .arg(s.strokeWidth);
        // SVG's rotate with a centre does what the three painter calls in paint do, and the sign
        // agrees: a positive angle turns clockwise.
        if (s.rotation != 0)
            attrs += QStringLiteral(" transform=\"rotate(%1 %2 %3)\"")
                         .arg(s.rotation)
                         .arg(s.centre.x())
                         .arg(s.centre.y());
        switch (s.kind) {
        case Shape::RoundRect:
        case Shape::Rect:
            // A Rect has radius 0 and so gets square corners. Without an ry attribute, SVG uses rx
            // for both directions.
            body += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" %6/>\n")
                        .arg(s.rect.x())
                        .arg(s.rect.y())
                        .arg(s.rect.width())
                        .arg(s.rect.height())
                        .arg(s.radius)
                        .arg(attrs);
            break;
        case Shape::Circle:
            body += QStringLiteral("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" %5/>\n")
                        .arg(s.rect.center().x())
                        .arg(s.rect.center().y())
                        .arg(s.rect.width() / 2)
                        .arg(s.rect.height() / 2)
                        .arg(attrs);
            break;
        case Shape::Polygon: {
            // SVG closes a polygon by itself, which matches closeSubpath in pathOf.
            QStringList pts;
            for (const QPointF& pt : s.points)
                pts << QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y());
            body += QStringLiteral("  <polygon points=\"%1\" %2/>\n").arg(pts.join(QLatin1Char(' ')), attrs);
            break;
        }
        }
    }
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n  <defs>\n%1  </defs>\n%2</svg>\n")
        .arg(defs, body);
}

bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves
    // an earlier icon as it was. commit also reports an error from the write before it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

int icons(const QStringList& args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("icons OUTDIR"));
    const QDir out(args[0]);
    struct Kind {
        const char* context;
        const char* name;
        bool document;
    };
    for (const Kind& kind :
        { Kind { "apps", "quillmere", false }, Kind { "mimetypes", "application-x-quillmere", true } }) {
        // One list serves the nine PNG sizes and the SVG of a kind.
        const std::vector<Shape> shapes = drawing(kind.document);
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
            // For example hicolor/48x48/apps/quillmere.png; the single size fills both places
            // marked %1.
            const QString path
                = out.filePath(QStringLiteral("hicolor/%1x%1/%2/%3.png")
                                   .arg(size)
                                   .arg(QLatin1String(kind.context), QLatin1String(kind.name)));
            // save does not create directories. A failure here is not tested, because the save
            // that follows then fails and is reported.
            QDir().mkpath(QFileInfo(path).path());
            if (!paint(shapes, size).save(path))
                return fail(QStringLiteral("cannot write %1").arg(path));
        }
        const QString svg = out.filePath(QStringLiteral("hicolor/scalable/%1/%2.svg")
                                             .arg(QLatin1String(kind.context), QLatin1String(kind.name)));
        if (!writeText(svg, svgOf(shapes)))
            return fail(QStringLiteral("cannot write %1").arg(svg));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and painting need a GUI application; the build has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor chooses the platform plugin, so the variable must be set before it.
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return fail(QStringLiteral("usage: qm_build_resources manual OUTDIR CHAPTER.md… | icons OUTDIR"));
    // Taking the command off the list leaves OUTDIR as args[0] for both manual and icons.
    const QString command = args.takeFirst();
    if (command == QLatin1String("manual"))
        return manual(args);
    if (command == QLatin1String("icons"))
        return icons(args);
    return fail(QStringLiteral("unknown command %1").arg(command));
}
