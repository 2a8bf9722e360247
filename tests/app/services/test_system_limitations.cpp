#include "app/services/QMSystemLimitations.h"

#include "rendering/QMOpenGLFeatures.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"

#include <gtest/gtest.h>

namespace {
constexpr int kMB = 1048576;

// A card without any limitation: every paragraph below is switched on by one change to it.
QMOpenGLExtensions strongCard()
{
    QMOpenGLExtensions card;
    card.rectangleTextures = 1;
    card.textureUnits = 8;
    card.maxTextureSize = 16384;
    card.videoMemory = 256 * kMB;
    card.textureMemory = 256 * kMB;
    card.coreImageAccelerated = 1;
    return card;
}

// The first words of each paragraph, enough to tell them apart.
QStringList starts(const QStringList& paragraphs)
{
    QStringList out;
    for (const QString& p : paragraphs)
        out << p.section(QLatin1Char(' '), 0, 7);
    return out;
}

const QString kVideo32 = "The installed video card has less than 32MB video memory, WHICH MIGHT RESULT IN "
                         "UNDEFINED DISPLAYS. Use at your own risk!";
const QString kTexture = "The installed video card has no texture memory, WHICH MIGHT RESULT IN UNDEFINED "
                         "DISPLAYS. Use at your own risk!";
const QString kRectangles = "The installed video card does not support rectangles. All textures will be "
                            "squared. Quartz Compositions are not available.";
const QString kTiger = "Mac OS X 10.4 Tiger is not installed. Quartz Compositions are not available.";
const QString kCoreImage
    = "The installed video card does not support Core Image. Quartz Compositions will be "
      "available, but rendering will be slower.";
const QString kVideo64 = "The installed video card has less than 64MB video memory. Quartz Compositions will "
                         "be available, but may only render correctly for bigger texture sizes.";
const QString kQuickTime = "QuickTime 7 is not installed. Core Video is not available.";
const QString kOneUnit
    = "The installed video card has only one texture unit. Texture frames will not be displayed.";
const QString kTwoUnits
    = "The installed video card has only two texture units. Texture frames will be displayed, "
      "but not be affected by lighting or transparency.";

TEST(SystemLimitations, EachWeaknessGivesItsParagraph)
{
    struct Case {
        const char* what;
        void (*change)(QMOpenGLExtensions&, QMSystemLimitations::System&);
        QStringList expected;
    };
    const Case cases[] = {
        { "strong machine", [](QMOpenGLExtensions&, QMSystemLimitations::System&) {}, {} },
        { "31.9 MB video",
            [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.videoMemory = 32 * kMB - 1; },
            { kVideo32, kVideo64 } },
        { "32 MB video",
            [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.videoMemory = 32 * kMB; },
            { kVideo64 } },
        { "64 MB video",
            [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.videoMemory = 64 * kMB; }, {} },
        { "no texture memory",
            [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.textureMemory = kMB - 1; },
            { kTexture } },
        { "no rectangles",
            [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.rectangleTextures = 0; },
            { kRectangles } },
        { "no Tiger", [](QMOpenGLExtensions&, QMSystemLimitations::System& s) { s.tiger = false; },
            { kTiger } },
        { "no Core Image",
            [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.coreImageAccelerated = 0; },
            { kCoreImage } },
        { "no QuickTime 7",
            [](QMOpenGLExtensions&, QMSystemLimitations::System& s) { s.quickTimeSeven = false; },
            { kQuickTime } },
        { "one unit", [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.textureUnits = 1; },
            { kOneUnit } },
        { "no unit", [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.textureUnits = 0; },
            { kOneUnit } },
        { "two units", [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.textureUnits = 2; },
            { kTwoUnits } },
        { "three units", [](QMOpenGLExtensions& c, QMSystemLimitations::System&) { c.textureUnits = 3; },
            {} },
    };
    for (const Case& c : cases) {
        QMOpenGLExtensions card = strongCard();
        QMSystemLimitations::System system;
        c.change(card, system);
        EXPECT_EQ(QMSystemLimitations::paragraphs(card, system), c.expected) << c.what;
    }
}

TEST(SystemLimitations, WithoutRectanglesOnlyThatCompositionParagraphShows)
{
    QMOpenGLExtensions card = strongCard();
    card.rectangleTextures = 0;
    card.coreImageAccelerated = 0;
    card.videoMemory = 48 * kMB;
    EXPECT_EQ(QMSystemLimitations::paragraphs(card, { false, true }), QStringList { kRectangles });
}

TEST(SystemLimitations, TigerWith48MBAndNoCoreImageGivesBothInOrder)
{
    QMOpenGLExtensions card = strongCard();
    card.videoMemory = 48 * kMB;
    card.coreImageAccelerated = 0;
    EXPECT_EQ(QMSystemLimitations::paragraphs(card, {}), (QStringList { kCoreImage, kVideo64 }));
}

TEST(SystemLimitations, WeakMachineListsEveryParagraphInOrderEachWithTwoLineBreaks)
{
    QMOpenGLExtensions card;
    card.rectangleTextures = 1;
    card.textureUnits = 2;
    card.videoMemory = 0;
    card.textureMemory = 0;
    card.coreImageAccelerated = 0;
    EXPECT_EQ(starts(QMSystemLimitations::paragraphs(card, { true, false })),
        starts({ kVideo32, kTexture, kCoreImage, kVideo64, kQuickTime, kTwoUnits }));
    const QString text = QMSystemLimitations::text(card, { true, false });
    EXPECT_TRUE(text.startsWith(kVideo32 + "\n\n" + kTexture + "\n\n"));
    EXPECT_TRUE(text.endsWith(kTwoUnits + "\n\n"));
}

TEST(SystemLimitations, AlertAtStartupUnlessSwitchedOffOrNothingToSay)
{
    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    QMOpenGLExtensions weak = strongCard();
    weak.textureUnits = 1;
    EXPECT_FALSE(QMSystemLimitations::displayAtStartup(alerts, settings.settings(), strongCard(), {}));
    EXPECT_TRUE(alerts.alerts().empty());

    EXPECT_TRUE(QMSystemLimitations::displayAtStartup(alerts, settings.settings(), weak, {}));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, "System Limitations");
    EXPECT_EQ(alerts.lastAlert()->message, kOneUnit + "\n\n");
    EXPECT_EQ(alerts.lastAlert()->effectiveButtons(), QStringList { "OK" });

    settings.settings().setBool(true, "DontDisplaySystemLimitations");
    QMOpenGLExtensions weakest;
    EXPECT_FALSE(
        QMSystemLimitations::displayAtStartup(alerts, settings.settings(), weakest, { false, false }));
    EXPECT_EQ(alerts.alerts().size(), 1u);
}
} // namespace
