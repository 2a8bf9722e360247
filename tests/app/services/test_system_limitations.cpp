/*
 * Checks which limitation paragraphs a graphics card and a system give, in what order, and how
 * they reach the user. The tests start from a card without limitations, worsen some of its values
 * and compare the resulting list with the expected texts below. The same paragraphs are then
 * followed through text(), which joins them, and displayAtStartup(), which puts them in an alert
 * with a check box. That box and the DontDisplaySystemLimitations setting share one state, so the
 * order of the start-up calls matters.
 */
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
    // Memory is in bytes. 256 MB is well above the limits of 32 and 64 MB, and 8 units are above
    // the two that still limit picture frames.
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
    // Takes words 0 to 7, eight in all. Fewer would not do: the two small-memory paragraphs both
    // begin with "The graphics card has less than" and first differ in the seventh word, 32 or 64.
    QStringList out;
    for (const QString& p : paragraphs)
        out << p.section(QLatin1Char(' '), 0, 7);
    return out;
}

// The expected texts are written out in full because most comparisons below are for equality; a
// change of wording in the program has to be repeated here.
const QString kVideoUnknown = "The graphics driver does not report its video memory: the memory figures "
                              "Quillmere shows are its own counts, and large photo sizes may not fit.";
const QString kVideo32
    = "The graphics card has less than 32 MB of video memory: pictures may be drawn wrongly.";
const QString kTexture = "The graphics driver reports no texture memory: pictures may be drawn wrongly.";
const QString kRectangles = "The OpenGL driver has no rectangle textures: every picture is drawn square, and "
                            "shader effects (compositions) are not available.";
const QString kTiger = "Shader effects (compositions) are not available on this system.";
const QString kCoreImage
    = "OpenGL runs in software here: shader effects (compositions) are available but render slower.";
const QString kVideo64
    = "The graphics card has less than 64 MB of video memory: shader effects (compositions) "
      "may only render correctly at larger photo sizes.";
const QString kQuickTime
    = "Movies cannot be decoded straight into textures here: movie pictures are read frame by frame.";
const QString kOneUnit = "The OpenGL driver has only one texture unit: picture frames are not drawn.";
const QString kTwoUnits = "The OpenGL driver has only two texture units: picture frames are drawn, but "
                          "without lighting or transparency.";

// No paragraph names another platform's systems, programs or libraries.
TEST(SystemLimitations, ParagraphsSpeakOfThisSystem)
{
    // This looks at the constants, not at the program's output. They vouch for the program's
    // wording through the equality tests below; kVideoUnknown is compared there by its first eight
    // words alone.
    for (const QString& paragraph : { kVideoUnknown, kVideo32, kTexture, kRectangles, kTiger, kCoreImage,
             kVideo64, kQuickTime, kOneUnit, kTwoUnits })
        for (const char* foreign : { "Mac OS", "Tiger", "Panther", "Finder", "Core Image", "QuickTime",
                 "Core Video", "Quartz", "Driver Monitor" })
            EXPECT_FALSE(paragraph.contains(QLatin1String(foreign))) << paragraph.toStdString();
}

TEST(SystemLimitations, EachWeaknessGivesItsParagraph)
{
    // The change is a plain function pointer, which works because the lambdas below capture
    // nothing. It receives both the card and the system, since a limitation can come from either.
    struct Case {
        const char* what;
        void (*change)(QMOpenGLExtensions&, QMSystemLimitations::System&);
        QStringList expected;
    };
    // The limits themselves are allowed values. One byte below 32 MB gives both memory paragraphs,
    // exactly 32 MB leaves the 64 MB one, and exactly 64 MB gives none. Likewise 0 and 1 texture
    // units share a paragraph, 2 has its own and 3 is enough.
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
        // Card and system are made anew for each case, so one case's change cannot leak into the
        // next.
        QMOpenGLExtensions card = strongCard();
        // A default System has no limitation of its own; the first case, which changes nothing and
        // expects an empty list, proves it.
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
    // The system has no shader effects either, and the card is slow and has 48 MB. All three would
    // give a composition paragraph, but without rectangle textures effects are ruled out anyway,
    // so the others are left out.
    EXPECT_EQ(QMSystemLimitations::paragraphs(card, { false, true }), QStringList { kRectangles });
}

TEST(SystemLimitations, TigerWith48MBAndNoCoreImageGivesBothInOrder)
{
    QMOpenGLExtensions card = strongCard();
    card.videoMemory = 48 * kMB;
    card.coreImageAccelerated = 0;
    // 48 MB lies between the two limits, so kVideo32 is absent and kVideo64 present. The
    // comparison covers the order too: the software rendering paragraph comes first.
    EXPECT_EQ(QMSystemLimitations::paragraphs(card, {}), (QStringList { kCoreImage, kVideo64 }));
}

TEST(SystemLimitations, WeakMachineListsEveryParagraphInOrderEachWithTwoLineBreaks)
{
    QMOpenGLExtensions card;
    card.rectangleTextures = 1;
    card.textureUnits = 2;
    // Zero video memory means "not reported" and gives kVideoUnknown in place of both size
    // paragraphs. Zero texture memory has no such exception and gives kTexture.
    card.videoMemory = 0;
    card.textureMemory = 0;
    card.coreImageAccelerated = 0;
    EXPECT_EQ(starts(QMSystemLimitations::paragraphs(card, { true, false })),
        starts({ kVideoUnknown, kTexture, kCoreImage, kQuickTime, kTwoUnits }))
        << "memory that is not reported is not said to be small";
    // With a reported 16 MB both size paragraphs appear, but not side by side: kVideo64 belongs to
    // the shader effects and follows kCoreImage.
    card.videoMemory = 16 * kMB;
    EXPECT_EQ(starts(QMSystemLimitations::paragraphs(card, { true, false })),
        starts({ kVideo32, kTexture, kCoreImage, kVideo64, kQuickTime, kTwoUnits }));
    const QString text = QMSystemLimitations::text(card, { true, false });
    EXPECT_TRUE(text.startsWith(kVideo32 + "\n\n" + kTexture + "\n\n"));
    // The line breaks end a paragraph rather than separate two, so the last one has them as well.
    EXPECT_TRUE(text.endsWith(kTwoUnits + "\n\n"));
}

TEST(SystemLimitations, AlertAtStartupUnlessSwitchedOffOrNothingToSay)
{
    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    QMOpenGLExtensions weak = strongCard();
    weak.textureUnits = 1;
    // False means that no alert was shown, here because there is nothing to say.
    EXPECT_FALSE(QMSystemLimitations::displayAtStartup(alerts, settings.settings(), strongCard(), {}));
    EXPECT_TRUE(alerts.alerts().empty());

    EXPECT_TRUE(QMSystemLimitations::displayAtStartup(alerts, settings.settings(), weak, {}));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, "System Limitations");
    EXPECT_EQ(alerts.lastAlert()->message, kOneUnit + "\n\n");
    EXPECT_EQ(alerts.lastAlert()->effectiveButtons(), QStringList { "OK" });
    EXPECT_EQ(alerts.lastAlert()->checkBoxText, "Do not show again");
    EXPECT_FALSE(settings.settings().boolForKey("DontDisplaySystemLimitations")) << "left unticked";

    // Ticked, it is the preference's switch: the next start shows nothing.
    alerts.scriptCheckBox(true);
    // The box is read after the alert has been shown, so this call still returns true and stores
    // the setting; the following call is the first to stay quiet.
    EXPECT_TRUE(QMSystemLimitations::displayAtStartup(alerts, settings.settings(), weak, {}));
    EXPECT_TRUE(settings.settings().boolForKey("DontDisplaySystemLimitations"));
    EXPECT_FALSE(QMSystemLimitations::displayAtStartup(alerts, settings.settings(), weak, {}));
    // The two alerts are the unticked one and the ticked one; the third call added none.
    EXPECT_EQ(alerts.alerts().size(), 2u);
    alerts.clear();
    ASSERT_TRUE(alerts.alerts().empty());

    settings.settings().setBool(true, "DontDisplaySystemLimitations");
    // A system without shader effects always has something to report, so the setting alone keeps
    // this start quiet.
    QMOpenGLExtensions weakest;
    EXPECT_FALSE(
        QMSystemLimitations::displayAtStartup(alerts, settings.settings(), weakest, { false, false }));
    EXPECT_TRUE(alerts.alerts().empty());
}
} // namespace
