// The desktop's dark or light preference, read from its sources in their order, the dark
// palette it leads to, and the program's own painted controls following the palette.
#include "ui/browser/QMMediaIcons.h"
#include "ui/browser/QMMediaTable.h"
#include "ui/controls/QMTabViewController.h"
#include "ui/platform/QMDesktopPalette.h"

#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using Scheme = QMDesktopPalette::Scheme;

// Promises four items but hands over null images, so the table has to paint its cells as pictures
// still to come.
class EmptyTableDelegate : public QMMediaTableDelegate {
public:
    int numberOfItemsInMediaTable(QMMediaTable&) override { return 4; }
    QImage mediaTableImageAtIndex(QMMediaTable&, int) override { return {}; }
};

} // namespace

TEST(DesktopPalette, ThePreferenceComesFromThePortalThenGtkThemeThenGtkSettings)
{
    // One desktop as the three sources describe it. An empty portal value means that the portal
    // gave no answer, which differs from the answer 0, though both pass the decision on to the
    // next source.
    struct Case {
        std::optional<uint> portal;
        const char* gtkTheme;
        const char* settings;
        Scheme expected;
    };
    const char* darkIni = "[Settings]\ngtk-application-prefer-dark-theme=1\n";
    // Spaces around the equals sign are accepted, and a theme name ending in "-Dark" counts as
    // dark even without the prefer-dark key.
    const char* darkName = "[Settings]\ngtk-theme-name = Arc-Dark\n";
    const char* lightIni = "[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=0\n";
    // The same key outside the [Settings] group must be ignored.
    const char* otherGroup = "[Other]\ngtk-application-prefer-dark-theme=1\n";
    // A source that decides hides those after it: GTK_THEME "Adwaita" without ":dark" gives light
    // although the settings text asks for dark. A portal value outside the known ones, such as 7,
    // counts as no preference.
    const Case cases[] = {
        { std::nullopt, "", "", Scheme::noPreference },
        { 1u, "", "", Scheme::dark },
        { 2u, "Adwaita:dark", darkIni, Scheme::light }, // the portal decides first
        { 0u, "Adwaita:dark", "", Scheme::dark }, // no preference there: on to GTK_THEME
        { std::nullopt, "Adwaita", darkIni, Scheme::light },
        { std::nullopt, "", darkIni, Scheme::dark },
        { std::nullopt, "", darkName, Scheme::dark },
        { std::nullopt, "", lightIni, Scheme::light },
        { std::nullopt, "", otherGroup, Scheme::noPreference },
        { 7u, "", "", Scheme::noPreference },
    };
    for (const Case& c : cases) {
        const QMDesktopPalette::Sources sources { c.portal, QString::fromLatin1(c.gtkTheme),
            QString::fromLatin1(c.settings) };
        EXPECT_EQ(QMDesktopPalette::schemeFrom(sources), c.expected)
            << (c.portal ? int(*c.portal) : -1) << " " << c.gtkTheme << " " << c.settings;
    }
}

TEST(DesktopPalette, TheDarkPaletteIsDarkAndItsTextsReadable)
{
    const QPalette dark = QMDesktopPalette::darkPalette();
    EXPECT_TRUE(QMDesktopPalette::isDark(dark));
    // The contrast is the least difference in HSL lightness, on Qt's scale of 0 to 255.
    // Highlighted and disabled text are allowed less than ordinary text.
    struct Pair {
        QPalette::ColorGroup group;
        QPalette::ColorRole text;
        QPalette::ColorRole background;
        int contrast;
    };
    for (const Pair& pair : { Pair { QPalette::Active, QPalette::WindowText, QPalette::Window, 120 },
             Pair { QPalette::Active, QPalette::Text, QPalette::Base, 120 },
             Pair { QPalette::Active, QPalette::ButtonText, QPalette::Button, 120 },
             Pair { QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, 60 },
             Pair { QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, 120 },
             Pair { QPalette::Disabled, QPalette::WindowText, QPalette::Window, 40 },
             Pair { QPalette::Inactive, QPalette::Text, QPalette::Base, 120 } }) {
        // The absolute difference is used, so the check does not depend on which of the two
        // colours is lighter.
        const int apart = std::abs(dark.color(pair.group, pair.text).lightness()
            - dark.color(pair.group, pair.background).lightness());
        EXPECT_GE(apart, pair.contrast) << pair.group << " " << pair.text;
        // Disabled text is dimmer than enabled text, so the two are told apart.
    }
    EXPECT_LT(dark.color(QPalette::Disabled, QPalette::Text).lightness(),
        dark.color(QPalette::Active, QPalette::Text).lightness() - 60);
}

TEST(DesktopPalette, ADarkDesktopGivesTheProgramADarkPaletteAndALightOneChangesNothing)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The palette is shared by the whole process. It is kept here and set again at the end, so
    // that later tests still start light.
    const QPalette before = QApplication::palette();
    ASSERT_FALSE(QMDesktopPalette::isDark(before)) << "the test platform starts light";
    // The result tells whether the palette was changed: a light preference and no preference both
    // return false and leave it as it was.
    EXPECT_FALSE(QMDesktopPalette::apply(*app, { 2u, {}, {} }));
    EXPECT_EQ(QApplication::palette(), before);
    EXPECT_FALSE(QMDesktopPalette::apply(*app, { std::nullopt, {}, {} }));

    EXPECT_TRUE(QMDesktopPalette::apply(*app, { 1u, {}, {} }));
    EXPECT_TRUE(QMDesktopPalette::isDark(QApplication::palette()));
    // A widget made after the change, with no palette of its own, takes the program's.
    QWidget widget;
    EXPECT_TRUE(QMDesktopPalette::isDark(widget.palette()));
    // Already dark: nothing more to do.
    EXPECT_FALSE(QMDesktopPalette::apply(*app, { 1u, {}, {} }));
    QApplication::setPalette(before);
}

TEST(DesktopPalette, ThePaintedControlsTakeTheirColoursFromThePalette)
{
    const QPalette dark = QMDesktopPalette::darkPalette();
    EmptyTableDelegate delegate;
    QMMediaTable table;
    table.setPalette(dark);
    table.setDelegate(&delegate);
    table.resize(table.sizeHint());
    const QImage grid = table.viewport()->grab().toImage();
    // Between the cells and inside the outlines of pictures still coming: the palette's base.
    const QRect first = table.cellRect(0);
    // Cell rectangles are in points and the grabbed image is in device pixels, so positions are
    // scaled: at a ratio of 2, point (10, 10) is pixel (20, 20). The second sample lies two points
    // past the cell's right edge, in the gap.
    EXPECT_EQ(grid.pixelColor(first.center() * grid.devicePixelRatio()), dark.color(QPalette::Base));
    EXPECT_EQ(grid.pixelColor((first.topRight() + QPoint(2, 0)) * grid.devicePixelRatio()),
        dark.color(QPalette::Base));

    QTabWidget tabs;
    // The first page added becomes the current one, so tab 1, sampled below, is unselected. The
    // tab widget owns both pages.
    tabs.addTab(new QWidget, QStringLiteral("Media"));
    tabs.addTab(new QWidget, QStringLiteral("Library"));
    QMTabViewController bar;
    bar.setPalette(dark);
    bar.setTabView(&tabs);
    bar.resize(bar.sizeHint());
    const QImage painted = bar.grab().toImage();
    const QRect unselected = bar.tabRect(1);
    // Sampled off the label, beside the tab's left edge.
    const QColor face = painted.pixelColor(QPoint(unselected.left() + 4, unselected.center().y() + 6));
    // Lightness runs to 255, so the face has to be in the darker half; a face painted in a fixed
    // light colour would fail.
    EXPECT_LT(face.lightness(), 110) << face.name().toStdString();
}

TEST(MediaIcons, AreDrawnForOneAndTwoPixelsAPoint)
{
    const QIcon icon = qmMediaIcon(QStringLiteral("MediaAlbum"));
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
    // The 2x picture has detail of its own, not the 1x one enlarged: some 2 x 2 block differs inside.
    const QImage sharp = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
    // Plain scaling turns each pixel into a 2 x 2 block, which is what a 64-pixel picture without
    // detail of its own would look like. Both images get the same format, because QImage treats
    // images of different formats as unequal.
    const QImage enlarged
        = icon.pixmap(QSize(32, 32)).toImage().scaled(64, 64).convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(sharp, enlarged);
}
