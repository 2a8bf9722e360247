// The export dialogue's rules and the render command's arguments.
#include "document/QMExportSettings.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportDialogue, ResolutionIsPreselectedFromTheExportSize)
{
    struct Case {
        QSizeF size;
        int tag;
    };
    // Width and height must both match a table entry exactly and in that order. 720 by 576 is tag
    // 1, but 576 by 720 falls to 15, the custom entry, and so does 720.5 by 480, because the
    // fraction is not dropped before the search.
    for (const Case& c : { Case { { 720, 480 }, 4 }, Case { { 720, 576 }, 1 }, Case { { 800, 600 }, 14 },
             Case { { 360, 240 }, 5 }, Case { { 700, 500 }, 15 }, Case { { 576, 720 }, 15 },
             Case { { 720.5, 480 }, 15 } }) {
        EXPECT_EQ(QMExportDialogue::resolutionTagForSize(c.size), c.tag)
            << c.size.width() << "x" << c.size.height();
    }

    ScopedTestSettings defaults;
    // The size of 720 by 480 is in the table, so the entry is selected and the fields for a custom
    // size stay disabled.
    QMExportDialogue table({ 720, 480 }, 256, defaults.settings());
    EXPECT_EQ(table.resolutionTag(), 4);
    EXPECT_FALSE(table.customFieldsEnabled());
    // Not in the table, so the dialogue opens on the custom entry with its fields enabled. The
    // fields hold whole numbers: 700.9 becomes 700, not 701.
    QMExportDialogue custom({ 700.9, 500 }, 256, defaults.settings());
    EXPECT_EQ(custom.resolutionTag(), 15);
    EXPECT_TRUE(custom.customFieldsEnabled());
    EXPECT_EQ(custom.customWidth(), 700) << "the fields show the size truncated";
    EXPECT_EQ(custom.customHeight(), 500);
    // The number in the sentence is the texture size given as the constructor's second argument.
    EXPECT_EQ(custom.photoSizeInfo(),
        QStringLiteral("Photos will be rendered at their current texture size of 256 pixels."));
}

TEST(ExportDialogue, CustomWidthIsRoundedToMultiplesOfEightWithinLimits)
{
    struct Case {
        int typed;
        int shown;
    };
    // Widths go down to a multiple of eight and are held between 32 and 8000: 1007 gives 1000, 39
    // gives 32, while 20 is raised to 32 and 12345 is cut to 8000. Both limits are multiples of
    // eight themselves, so limiting and rounding can happen in either order. Zero and negative
    // input end at the lower limit.
    for (const Case& c : { Case { 1001, 1000 }, Case { 1000, 1000 }, Case { 1007, 1000 }, Case { 20, 32 },
             Case { 39, 32 }, Case { 40, 40 }, Case { 8000, 8000 }, Case { 8007, 8000 }, Case { 12345, 8000 },
             Case { -50, 32 }, Case { 0, 32 } }) {
        EXPECT_EQ(QMExportDialogue::roundedCustomWidth(c.typed), c.shown) << c.typed;
    }
    ScopedTestSettings defaults;
    QMExportDialogue dialogue({ 360, 240 }, 128, defaults.settings());
    // The dialogue opened on a table size, whose fields are disabled. Choosing the custom entry
    // comes first, as it would for a user typing a width.
    dialogue.resolutionMenuDidChange(15);
    dialogue.customWidthDidChange(1001);
    // The typed value is replaced by the rounded one, so the field shows what will be exported.
    EXPECT_EQ(dialogue.customWidth(), 1000);
}

TEST(ExportDialogue, FileNamesUpToThirtyOneCharactersAreAccepted)
{
    RecordingAlertPresenter alerts;
    // The folder alone is longer than the limit, which shows that the name is measured without its
    // path.
    const QString folder = QStringLiteral("/some/folder/with/a/very/long/name/indeed/");
    // Twenty-seven letters and the four characters of ".mov" make 31, the longest name allowed.
    const QString name31 = QString(27, QLatin1Char('a')) + QStringLiteral(".mov");
    ASSERT_EQ(name31.size(), 31);
    EXPECT_TRUE(QMExportDialogue::isValidFilename(folder + name31, &alerts));
    // An accepted name must not raise an alert.
    EXPECT_TRUE(alerts.alerts().empty());

    // One more letter makes 32 characters, the first length refused.
    EXPECT_FALSE(QMExportDialogue::isValidFilename(folder + QLatin1Char('b') + name31, &alerts));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    // The title has a small "to" here, whereas the alert for a failed export writes "To". The
    // comparison is exact, so the two texts must not be merged carelessly.
    EXPECT_EQ(alerts.lastAlert()->title, QStringLiteral("Export to QuickTime Error"));
    EXPECT_EQ(alerts.lastAlert()->message,
        QStringLiteral("The filename must not exceed 31 characters, including extension. Sorry."));
    EXPECT_EQ(alerts.lastAlert()->buttons, QStringList { QStringLiteral("Cancel") });
}

TEST(ExportDialogue, FormatFollowsTheDefaultsAndTheMenusMakeTheSettings)
{
    ScopedTestSettings defaults;
    EXPECT_EQ(QMExportDialogue::preselectedFormatTag(defaults.settings()), 0) << "absent key";
    defaults.settings().setInteger(3, QStringLiteral("ExportFormatType"));
    EXPECT_EQ(QMExportDialogue::preselectedFormatTag(defaults.settings()), 3);
    // A stored number without a menu entry is treated like a missing one and gives 0, so an
    // unexpected setting cannot leave the menu without a selection.
    defaults.settings().setInteger(9, QStringLiteral("ExportFormatType"));
    EXPECT_EQ(QMExportDialogue::preselectedFormatTag(defaults.settings()), 0) << "no such menu entry";
    // Written before the dialogue is built, because the constructor picks its format from the
    // settings.
    defaults.settings().setInteger(1, QStringLiteral("ExportFormatType"));

    QMExportDialogue dialogue({ 700, 500 }, 128, defaults.settings());
    EXPECT_EQ(dialogue.formatTag(), 1);
    // A table entry fills the fields and disables them; custom enables them and selects the width.
    dialogue.resolutionMenuDidChange(2);
    EXPECT_EQ(dialogue.customWidth(), 360);
    EXPECT_EQ(dialogue.customHeight(), 288);
    EXPECT_FALSE(dialogue.customFieldsEnabled());
    EXPECT_FALSE(dialogue.customWidthSelected());
    QMExportSettings fromTable = dialogue.exportSettings();
    EXPECT_EQ(fromTable.size, QSize(360, 288));
    EXPECT_EQ(fromTable.formatTag, 1);
    // The four characters "avc1" packed into one number, the first in the highest byte: 61, 76, 63
    // and 31 are their ASCII codes in hexadecimal.
    EXPECT_EQ(fromTable.codecType(), 0x61766331u);

    dialogue.resolutionMenuDidChange(15);
    EXPECT_TRUE(dialogue.customFieldsEnabled());
    EXPECT_TRUE(dialogue.customWidthSelected());
    // Rounded down to 640, as the size below shows.
    dialogue.customWidthDidChange(643);
    dialogue.setCustomHeight(480);
    // Takes the typed fields over as the export size and returns their aspect ratio, 640 / 480 =
    // 1.333. The export size is therefore read after this call.
    EXPECT_FLOAT_EQ(dialogue.applyCustomSize(), 640.0f / 480.0f);
    EXPECT_EQ(dialogue.movieExportSize(), QSizeF(640, 480));
    dialogue.setFormatTag(3);
    dialogue.setCamera(QMExportSettings::Camera::Main);
    const QMExportSettings custom = dialogue.exportSettings();
    EXPECT_EQ(custom.size, QSize(640, 480));
    EXPECT_EQ(custom.framesPerSecond(), 30);
    EXPECT_EQ(custom.camera, QMExportSettings::Camera::Main);
    // The dialogue offers no range, so the first frame stays unset and the export can take it from
    // the timeline's marks.
    EXPECT_FALSE(custom.firstFrame.has_value());
}

TEST(ExportSettings, FormatTagsGiveCodecAndRate)
{
    // Indexed by the format tag, so the order matters. The last two codes are padded with a space
    // to four characters.
    const char* codes[] = { "mp4v", "avc1", "dvcp", "dvc ", "raw " };
    for (int tag = 0; tag < 5; ++tag) {
        QMExportSettings settings;
        settings.formatTag = tag;
        const uint32_t code = settings.codecType();
        // Takes the code apart from the highest byte down and adds a zero, so it can be compared
        // as a string.
        const char text[5] = { char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0 };
        EXPECT_STREQ(text, codes[tag]);
        // Tag 3 is the one of these five that runs at 30 frames per second.
        EXPECT_EQ(settings.framesPerSecond(), tag == 3 ? 30 : 25);
    }
    QMExportSettings odd;
    odd.size = QSize(701, 10);
    // 701 is cut to 87 * 8 = 696, and a height of 10 is raised to 32.
    EXPECT_EQ(odd.renderedSize(), QSize(696, 32)) << "the view draws whole groups of 8 columns";
    // DV is drawn at the 4:3 shape it is shown at, whatever size was asked for.
    odd.formatTag = 2;
    // 768 / 576 and 640 / 480 are both 4:3. The odd size of 701 by 10 is still set on this object
    // and has no influence.
    EXPECT_EQ(odd.renderedSize(), QSize(768, 576));
    odd.formatTag = 3;
    EXPECT_EQ(odd.renderedSize(), QSize(640, 480));
}

TEST(RenderArguments, ParsesEveryOptionAndRefusesBadUsage)
{
    QMRenderArguments parsed;
    QString error;
    // The list holds the arguments without the program's name. Values for the frames and the size
    // come as text and must arrive as numbers.
    ASSERT_TRUE(qmParseRenderArguments({ "show.quillmere", "-o", "out.mov", "--size", "720x576", "--format",
                                           "1", "--from", "100", "--to", "199", "--camera", "main" },
        parsed, error))
        << error.toStdString();
    EXPECT_EQ(parsed.project, QStringLiteral("show.quillmere"));
    EXPECT_EQ(parsed.output, QStringLiteral("out.mov"));
    EXPECT_EQ(parsed.settings.size, QSize(720, 576));
    EXPECT_EQ(parsed.settings.formatTag, 1);
    EXPECT_EQ(parsed.settings.firstFrame, 100);
    EXPECT_EQ(parsed.settings.lastFrame, 199);
    EXPECT_EQ(parsed.settings.camera, QMExportSettings::Camera::Main);

    QMRenderArguments defaults;
    // The project stands after the option here and before it above, so its position is free.
    ASSERT_TRUE(qmParseRenderArguments({ "-o", "out.mov", "show.quillmere" }, defaults, error));
    EXPECT_FALSE(defaults.settings.size.isValid()) << "the project's export size applies";
    EXPECT_EQ(defaults.settings.camera, QMExportSettings::Camera::Default);
    // Unset ends differ from 0: the export then works out the range itself.
    EXPECT_FALSE(defaults.settings.firstFrame || defaults.settings.lastFrame);

    // Every entry is meant to be refused for one reason: a missing project, output or value, a
    // malformed or zero size, an unknown option or choice, or a range running backwards. Chunks
    // count from 1, so 0/4 and 5/4 are both outside, and a second project is refused too.
    const QList<QStringList> bad = {
        { "show.quillmere" },
        { "-o", "out.mov" },
        { "show.quillmere", "-o" },
        { "show.quillmere", "-o", "out.mov", "--size", "720" },
        { "show.quillmere", "-o", "out.mov", "--size", "0x576" },
        { "show.quillmere", "-o", "out.mov", "--format", "6" },
        { "show.quillmere", "-o", "out.mov", "--quality", "best" },
        { "show.quillmere", "-o", "out.mov", "--size", "1080i" },
        { "show.quillmere", "-o", "out.mov", "--chunk", "0/4" },
        { "show.quillmere", "-o", "out.mov", "--chunk", "5/4" },
        { "show.quillmere", "-o", "out.mov", "--chunk", "2" },
        { "show.quillmere", "-o", "out.mov", "--from", "-1" },
        { "show.quillmere", "-o", "out.mov", "--from", "20", "--to", "10" },
        { "show.quillmere", "-o", "out.mov", "--camera", "top" },
        { "show.quillmere", "-o", "out.mov", "--frames", "3" },
        { "a.quillmere", "b.quillmere", "-o", "out.mov" },
    };
    for (const QStringList& arguments : bad) {
        QMRenderArguments refused;
        // The text is shared by all the rounds. Left uncleared, a message from the previous case
        // would hide one that is refused without an explanation.
        error.clear();
        EXPECT_FALSE(qmParseRenderArguments(arguments, refused, error)) << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QMRenderArguments help;
    // Help succeeds without a project or an output, so a caller has to look at the help flag
    // before it uses the other fields.
    EXPECT_TRUE(qmParseRenderArguments({ "--help" }, help, error));
    EXPECT_TRUE(help.help);
}

TEST(ExportDialogue, APurposeSetsTheMenusIsShownWhileTheyMatchAndIsRemembered)
{
    ScopedTestSettings defaults;
    QMExportDialogue dialogue({ 360, 240 }, 1024, defaults.settings());
    // -1 means that the current size and format belong to no purpose.
    EXPECT_EQ(dialogue.matchingPreset(), -1);
    dialogue.choosePreset(0); // Web 1080p: a table size
    // The expected tag is looked up by size instead of written as a number, so the test survives a
    // reordered resolution menu.
    EXPECT_EQ(dialogue.resolutionTag(), QMExportDialogue::resolutionTagForSize({ 1920, 1080 }));
    EXPECT_EQ(dialogue.formatTag(), QMWebFormatTag);
    EXPECT_EQ(dialogue.matchingPreset(), 0);
    dialogue.choosePreset(2); // Phone: no table size, the custom fields hold it
    EXPECT_TRUE(dialogue.customFieldsEnabled());
    EXPECT_EQ(dialogue.exportSettings().size, QSize(1080, 1920));
    EXPECT_EQ(dialogue.exportSettings().effectiveQuality(), QMExportQuality::High);
    EXPECT_EQ(dialogue.matchingPreset(), 2);
    dialogue.rememberChoices(defaults.settings());
    // What is stored is the short identifier, not the position in the list or the shown name.
    EXPECT_EQ(defaults.settings().stringForKey(QStringLiteral("ExportPreset")), QStringLiteral("phone"));

    // The next export starts with it; a choice by hand leaves the purposes and is not kept.
    QMExportDialogue next({ 360, 240 }, 1024, defaults.settings());
    // The remembered purpose wins over the size of 360 by 240 passed to the constructor.
    EXPECT_EQ(next.matchingPreset(), 2);
    EXPECT_EQ(next.exportSettings().size, QSize(1080, 1920));
    // Changing one menu is enough to leave the purpose, though the size still fits it.
    next.setFormatTag(0);
    EXPECT_EQ(next.matchingPreset(), -1);
    // Saving without a matching purpose clears the stored one, so the following dialogue does not
    // return to "phone".
    next.rememberChoices(defaults.settings());
    EXPECT_TRUE(defaults.settings().stringForKey(QStringLiteral("ExportPreset")).isEmpty());
    // An index past the end is ignored, and the format chosen by hand above remains 0.
    next.choosePreset(99);
    EXPECT_EQ(next.formatTag(), 0) << "no such purpose changes nothing";
}

TEST(ExportPresets, EachChoosesItsSizeFormatAndQualityAndExplicitOptionsWin)
{
    struct Expected {
        const char* identifier;
        QSize size;
        int format;
        QMExportQuality quality;
        const char* suffix;
    };
    // In the same order as the program's list, because the loop compares the two by position.
    const Expected table[] = {
        { "web-1080p", { 1920, 1080 }, 5, QMExportQuality::High, "mp4" },
        { "web-4k", { 3840, 2160 }, 5, QMExportQuality::High, "mp4" },
        { "phone", { 1080, 1920 }, 5, QMExportQuality::High, "mp4" },
        { "square", { 1080, 1080 }, 5, QMExportQuality::High, "mp4" },
        { "archive", { 1920, 1080 }, 1, QMExportQuality::Maximum, "mov" },
    };
    // An assertion, not an expectation: the loop indexes the program's list by this table's
    // length, so a shorter list must end the test here.
    ASSERT_EQ(qmExportPresets().size(), std::size(table));
    for (std::size_t k = 0; k < std::size(table); ++k) {
        const Expected& e = table[k];
        const QMExportPreset& preset = qmExportPresets()[k];
        EXPECT_EQ(preset.identifier, QString::fromLatin1(e.identifier));
        // Compares addresses, so the search must return the entry in the list itself and not a
        // copy of it.
        EXPECT_EQ(qmExportPresetNamed(preset.name), &preset) << "found by its shown name too";
        QMRenderArguments parsed;
        QString error;
        ASSERT_TRUE(qmParseRenderArguments(
            { "show.quillmere", "-o", "out", "--preset", e.identifier }, parsed, error))
            << error.toStdString();
        EXPECT_EQ(parsed.settings.size, e.size) << e.identifier;
        // All these widths are multiples of eight, 1080 being 135 * 8, so the rounding of the
        // drawn size leaves them as they are.
        EXPECT_EQ(parsed.settings.renderedSize(), e.size) << "drawn at that size";
        EXPECT_EQ(parsed.settings.formatTag, e.format) << e.identifier;
        EXPECT_EQ(parsed.settings.effectiveQuality(), e.quality) << e.identifier;
        EXPECT_EQ(parsed.settings.fileSuffix(), QString::fromLatin1(e.suffix)) << e.identifier;
        EXPECT_TRUE(preset.matches(parsed.settings));
    }
    QMRenderArguments mixed;
    QString error;
    // The size stands before the preset and still wins, so explicit options count wherever they
    // appear. The preset is also found in capitals.
    ASSERT_TRUE(qmParseRenderArguments(
        { "show.quillmere", "-o", "out", "--size", "1280x720", "--preset", "PHONE", "--quality", "normal" },
        mixed, error));
    EXPECT_EQ(mixed.settings.size, QSize(1280, 720));
    // No format was given, so this one still comes from the preset.
    EXPECT_EQ(mixed.settings.formatTag, 5);
    EXPECT_EQ(mixed.settings.effectiveQuality(), QMExportQuality::Normal);
    // The changed size and quality mean that these settings no longer count as the phone preset.
    EXPECT_FALSE(qmExportPresetNamed(QStringLiteral("phone"))->matches(mixed.settings));
    QMRenderArguments unknown;
    EXPECT_FALSE(
        qmParseRenderArguments({ "show.quillmere", "-o", "out", "--preset", "cinema" }, unknown, error));
    // The refusal lists the valid identifiers in the order of the list, so the user can correct
    // the call.
    EXPECT_TRUE(error.contains(QStringLiteral("web-1080p, web-4k, phone, square, archive")))
        << error.toStdString();
}

TEST(ExportProgress, SaysTheFrameAndTheTimeLeftAtThePaceSoFar)
{
    // The time left is the average time per frame so far multiplied by the frames remaining. For
    // 10 of 1000 after 1000 ms that is 100 ms * 990 = 99 s, shown as 1:39. For 120 of 250 it is
    // about 4.3 s, shown as 0:05. With no time elapsed there is no pace, so the last case shows
    // the frame alone, even though it is finished.
    const struct {
        int frame, count;
        qint64 elapsed;
        const char* text;
    } cases[] = {
        { 1, 250, 40, "Frame 1 of 250" }, // too early to tell the pace
        { 120, 250, 4000, "Frame 120 of 250 — 0:05 left" }, // 130 frames at 33 ms, rounded up
        { 10, 1000, 1000, "Frame 10 of 1000 — 1:39 left" },
        { 250, 250, 9000, "Frame 250 of 250 — 0:00 left" },
        { 5, 5, 0, "Frame 5 of 5" },
    };
    // The expected texts contain a dash outside ASCII, so they are decoded as UTF-8 before the
    // comparison.
    for (const auto& c : cases)
        EXPECT_EQ(qmExportProgressText(c.frame, c.count, c.elapsed), QString::fromUtf8(c.text));
}

} // namespace
