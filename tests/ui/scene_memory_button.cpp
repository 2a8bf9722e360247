// The graphics-memory button: a new title replaces the old one completely, whatever was in the
// pixels before, and its colour stays readable on a light and a dark palette.
#include "ui/platform/QMDesktopPalette.h"
#include "ui/scene/QMMemoryButton.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The button painted over an image already holding something else (magenta), as a window's
// buffer holds the previous frame.
QImage paintedOverOld(QMMemoryButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

int magentaPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == QColor(Qt::magenta);
    return count;
}

} // namespace

TEST(MemoryButton, ANewTitleReplacesTheOldOneEntirely)
{
    QMMemoryButton button;
    button.resize(button.sizeHint());
    button.setMemoryTitle(QStringLiteral("1023.9MB"), QColor::fromRgbF(0.2f, 0.22f, 0.26f));
    const QImage wide = paintedOverOld(button);
    EXPECT_EQ(magentaPixels(wide), 0) << "the old pixels show through";

    button.setMemoryTitle(QStringLiteral("7.5KB"), QColor::fromRgbF(0.2f, 0.22f, 0.26f));
    QImage over = wide;
    button.render(&over, QPoint(), QRegion(), QWidget::RenderFlags());

    QMMemoryButton fresh;
    fresh.resize(button.size());
    fresh.setMemoryTitle(QStringLiteral("7.5KB"), QColor::fromRgbF(0.2f, 0.22f, 0.26f));
    EXPECT_EQ(over, paintedOverOld(fresh)) << "digits of the old title remain";
    EXPECT_NE(over, wide);
    // The longest title fits the width it asks for, so the button does not jump about.
    EXPECT_GE(button.sizeHint().width(), button.fontMetrics().horizontalAdvance("1023.9MB"));
}

TEST(MemoryButton, TheTitleColourStandsOutOnLightAndDarkPalettes)
{
    struct Case {
        QColor asked;
        bool darkPalette;
    };
    const QColor normal = QColor::fromRgbF(0.2f, 0.22f, 0.26f);
    for (const Case& c : { Case { normal, false }, Case { normal, true }, Case { Qt::yellow, false },
             Case { Qt::yellow, true }, Case { Qt::red, false }, Case { Qt::red, true } }) {
        QMMemoryButton button;
        if (c.darkPalette)
            button.setPalette(QMDesktopPalette::darkPalette());
        button.setMemoryTitle(QStringLiteral("42.1MB"), c.asked);
        const QColor background = button.palette().color(button.backgroundRole());
        const QColor drawn = button.drawnTitleColour();
        EXPECT_GE(std::abs(drawn.lightness() - background.lightness()), 100)
            << c.asked.name().toStdString() << (c.darkPalette ? " dark" : " light");
        EXPECT_EQ(button.titleColour(), c.asked);
        // The hue says how full the memory is, so it is kept.
        if (c.asked.hslSaturation() > 0) {
            EXPECT_NEAR(drawn.hslHue(), c.asked.hslHue(), 2) << c.asked.name().toStdString();
        }
    }
    // A colour that reads well already is drawn as it is.
    EXPECT_EQ(QMMemoryButton::readableOn(normal, Qt::white), normal);
}
