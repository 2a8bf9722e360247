// Titles and captions: the text laid out into its picture (right-to-left and combining scripts,
// outline, shadow, backgrounds) compared with reference pictures, captions' texts taken from the
// pictures' files, and a title drawn over a picture in the scene.
//
// Tolerance of the reference pictures: a pixel matches when every channel is within 16; at most
// 1 % of the pixels (antialiased glyph edges) may differ by more. QM_UPDATE_REFERENCES=1 writes
// the pictures drawn now as the new references.
#include "rendering/QMTitleDrawing.h"
#include "rendering/test_view_fixture.h"

#include "animation/QMInternedString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString referenceFolder = QStringLiteral(QM_TEST_DATA_DIR "/titles");

int strayPixels(const QImage& a, const QImage& b, int tolerance = 16)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int stray = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance
                || std::abs(p.blue() - q.blue()) > tolerance || std::abs(p.alpha() - q.alpha()) > tolerance)
                ++stray;
        }
    return stray;
}

// Opaque on black, as a title shows over a dark picture, so the files are easy to look at.
QImage onBlack(const QImage& title)
{
    QImage shown(title.size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter p(&shown);
    p.drawImage(0, 0, title);
    return shown;
}

void expectReference(const QImage& drawn, const QString& name)
{
    const QString path = referenceFolder + QStringLiteral("/") + name + QStringLiteral(".png");
    const QImage shown = onBlack(drawn);
    if (qEnvironmentVariableIsSet("QM_UPDATE_REFERENCES")) {
        QDir().mkpath(referenceFolder);
        ASSERT_TRUE(shown.save(path));
        return;
    }
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << "no reference picture " << path.toStdString();
    const int stray = strayPixels(shown, reference);
    EXPECT_LE(stray, shown.width() * shown.height() / 100)
        << name.toStdString() << ": " << stray << " pixels differ";
}

QMTitleStyle plainStyle()
{
    QMTitleStyle s;
    s.fontSize = 0.3f;
    s.shadow = false;
    return s;
}

int inkedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).alpha() > 128;
    return n;
}

} // namespace

TEST(TitleImage, ArabicIsShapedAndRunsFromTheRight)
{
    const QString arabic = QStringLiteral("مرحبا بالعالم");
    QMTitleStyle style = plainStyle();
    const QImage joined = QMTitleDrawing::imageOfTitle(arabic, style, QSize(400, 160), 160);
    ASSERT_FALSE(joined.isNull());
    expectReference(joined, QStringLiteral("arabic"));
    // The same letters kept apart (zero-width non-joiners) take their isolated forms: a title
    // that drew those would not be shaped.
    QString apart;
    for (const QChar c : arabic)
        apart += QString(c) + QChar(0x200C);
    const QImage isolated = QMTitleDrawing::imageOfTitle(apart, style, QSize(400, 160), 160);
    EXPECT_GT(strayPixels(joined, isolated), 400 * 160 / 50);
    // Left-aligned right-to-left text starts at the left edge; its first letter is on the right of
    // its line, so ink reaches further right than the first word alone.
    style.alignment = QMTitleStyle::Right;
    const QImage right = QMTitleDrawing::imageOfTitle(arabic, style, QSize(400, 160), 160);
    int rightmost = 0;
    for (int y = 0; y < right.height(); ++y)
        for (int x = 0; x < right.width(); ++x)
            if (right.pixelColor(x, y).alpha() > 128)
                rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, 400 - 40) << "right alignment puts the line's end at the right margin";
}

TEST(TitleImage, CombiningAccentsSitOnTheirLetters)
{
    // Decomposed: base letters followed by combining accents. Drawn right, they look like the
    // precomposed letters.
    const QString decomposed = QStringLiteral("Cre\u0300me bru\u0302le\u0301e");
    const QString precomposed = QStringLiteral("Crème brûlée");
    const QMTitleStyle style = plainStyle();
    const QImage a = QMTitleDrawing::imageOfTitle(decomposed, style, QSize(480, 160), 160);
    const QImage b = QMTitleDrawing::imageOfTitle(precomposed, style, QSize(480, 160), 160);
    ASSERT_FALSE(a.isNull());
    expectReference(a, QStringLiteral("combining"));
    EXPECT_LE(strayPixels(a, b, 64), 480 * 160 / 100) << "marks are placed on their letters";
    // Without the accents the picture is clearly different: the marks are drawn.
    const QImage bare
        = QMTitleDrawing::imageOfTitle(QStringLiteral("Creme brulee"), style, QSize(480, 160), 160);
    EXPECT_GT(strayPixels(a, bare), 100);
}

TEST(TitleImage, OutlineShadowAndBackgrounds)
{
    QMTitleStyle style = plainStyle();
    const QString text = QStringLiteral("Summer\n2027");
    const QImage plain = QMTitleDrawing::imageOfTitle(text, style, QSize(320, 240), 240);
    style.outline = 0.1f;
    style.outlineColour = { 0.9f, 0.4f, 0.1f, 1 };
    const QImage outlined = QMTitleDrawing::imageOfTitle(text, style, QSize(320, 240), 240);
    EXPECT_GT(inkedPixels(outlined), inkedPixels(plain) * 5 / 4) << "the outline widens the letters";
    style.outline = 0;
    style.shadow = true;
    const QImage shadowed = QMTitleDrawing::imageOfTitle(text, style, QSize(320, 240), 240);
    EXPECT_GT(inkedPixels(shadowed), inkedPixels(plain));
    style.shadow = false;
    style.background = QMTitleStyle::FrameBackground;
    const QImage card = QMTitleDrawing::imageOfTitle(text, style, QSize(320, 240), 240);
    EXPECT_EQ(inkedPixels(card), 320 * 240) << "a card covers the whole picture";
    style.background = QMTitleStyle::ColourBackground;
    const QImage box = QMTitleDrawing::imageOfTitle(text, style, QSize(320, 240), 240);
    EXPECT_GT(inkedPixels(box), inkedPixels(plain) * 2);
    EXPECT_LT(inkedPixels(box), 320 * 240);
    expectReference(outlined, QStringLiteral("outlined-two-lines"));
    // Two lines: ink in the upper and in the lower half.
    EXPECT_GT(inkedPixels(plain.copy(0, 0, 320, 120)), 100);
    EXPECT_GT(inkedPixels(plain.copy(0, 120, 320, 120)), 100);
}

TEST(TitleImage, StyleTextRoundTripsAndRefusesBadValues)
{
    QMTitleStyle s;
    s.fontFamily = QStringLiteral("DejaVu Serif; odd=name");
    s.fontSize = 0.25f;
    s.colour = { 0.5f, 0.25f, 1, 1 };
    s.outline = 0.05f;
    s.shadow = false;
    s.alignment = QMTitleStyle::Right;
    s.verticalPlace = QMTitleStyle::Bottom;
    s.background = QMTitleStyle::ColourBackground;
    s.placement = QMTitleStyle::BelowPicture;
    EXPECT_EQ(QMTitleStyle::decode(s.encoded()), s);
    const QMTitleStyle bad
        = QMTitleStyle::decode(QStringLiteral("size=nan;align=7;colour=1,2;outline=9;font="));
    EXPECT_FLOAT_EQ(bad.fontSize, QMTitleStyle {}.fontSize);
    EXPECT_FLOAT_EQ(bad.colour.green, 1.0f);
    EXPECT_EQ(bad.alignment, QMTitleStyle::Centre);
    EXPECT_FLOAT_EQ(bad.outline, 0.3f) << "clamped";
    EXPECT_EQ(bad.fontFamily, QMTitleStyle {}.fontFamily);
}

TEST(TitleCaption, TextsComeFromThePicturesFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Holiday at the Sea.png"));
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));
    EXPECT_EQ(
        QMTitleDrawing::resolvedText(QMTitleSource::fileName, file), QStringLiteral("Holiday at the Sea"));
    // No EXIF date in the file: the day it was written.
    EXPECT_EQ(QMTitleDrawing::resolvedText(QMTitleSource::date, file),
        QLocale().toString(QFileInfo(file).lastModified().date(), QStringLiteral("d MMMM yyyy")));
    EXPECT_EQ(QMTitleDrawing::resolvedText(QMTitleSource::description, file), QString());
    EXPECT_EQ(QMTitleDrawing::resolvedText(QStringLiteral("Own words"), file), QStringLiteral("Own words"));
    EXPECT_EQ(QMTitleDrawing::resolvedText(QMTitleSource::date, QString()), QString());
}

class TitleSceneTest : public SceneTest { };

TEST_F(TitleSceneTest, ATitleIsDrawnOverItsPictureAndACaptionBelowIt)
{
    QMOpenGLObject* object = picture(solid({ 200, 0, 0, 255 }), { 0, 0, 0 });
    showObjects({ object });
    const QImage bare = render(160, 160);
    QMTitleStyle style = plainStyle();
    style.fontSize = 0.5f;
    object->objectData().titleText = qmInternedString(QStringLiteral("█"));
    object->objectData().titleStyle = qmInternedString(style.encoded());
    const QImage titled = render(160, 160);
    // The block letter covers the middle of the picture in white; the corners stay red.
    EXPECT_TRUE(colourNear(titled, 80, 80, { 255, 255, 255, 255 }, 24));
    EXPECT_TRUE(colourNear(titled, 80 - 35, 80 - 35, { 200, 0, 0, 255 }, 4));
    EXPECT_TRUE(colourNear(bare, 80, 80, { 200, 0, 0, 255 }, 4));
    // Through a wipe or push the text is cut with its picture; as the picture dips, it fades.
    object->objectData().textureWindow.partWidth = 0.5f;
    const QImage half = render(160, 160);
    EXPECT_EQ(half.pixelColor(88, 80).alpha(), 0) << "nothing right of the drawn part";
    EXPECT_TRUE(colourNear(half, 76, 80, { 255, 255, 255, 255 }, 24));
    object->objectData().textureWindow = QMFullTextureWindow;
    object->objectData().textureWindow.washAmount = 1;
    EXPECT_TRUE(colourNear(render(160, 160), 80, 80, { 0, 0, 0, 255 }, 4)) << "dipped to black, text and all";
    object->objectData().textureWindow = QMFullTextureWindow;
    // Veiled, nothing of it shows; below the picture, the picture itself stays bare.
    object->objectData().textureWindow.veiled = 1;
    EXPECT_EQ(render(160, 160).pixelColor(80, 80).alpha(), 0);
    object->objectData().textureWindow.veiled = 0;
    style.placement = QMTitleStyle::BelowPicture;
    style.fontSize = 0.2f;
    object->objectData().titleStyle = qmInternedString(style.encoded());
    const QImage captioned = render(160, 160);
    EXPECT_TRUE(colourNear(captioned, 80, 80, { 200, 0, 0, 255 }, 4));
    int whiteBelow = 0;
    for (int y = 115; y < 135; ++y)
        for (int x = 40; x < 120; ++x)
            whiteBelow += captioned.pixelColor(x, y).lightness() > 200;
    EXPECT_GT(whiteBelow, 50) << "the caption's band lies below the picture";
}
