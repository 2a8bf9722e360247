/*
 * Tests the preferences model without a window. A test stores keys, builds the model for a given
 * card, calls showPreferences() to load the keys, alters a value and then calls
 * preferencesChanged() with its tag to commit it. Checks go to the stored keys, to the
 * notifications posted on the way and to the line about video memory. Loading posts nothing, and
 * committing a value that equals the current one posts nothing either.
 */
#include "ui/preferences/QMPreferences.h"

#include "foundation/NotificationCenter.h"
#include "rendering/QMOpenGLFeatures.h"
#include "support/ScopedTestSettings.h"

#include <gtest/gtest.h>

namespace {
// Texture memory is given in bytes, so 64 * kMB stands for 67108864.
constexpr int kMB = 1048576;

// Settings and notification centre last for the whole test, while the model can be rebuilt on top
// of them.
class PreferencesTest : public ::testing::Test {
protected:
    PreferencesTest()
    {
        // One observer without a name or sender gathers the names of whatever is posted, in order.
        // It also checks that the sender is the model currently held in the fixture, so tests must
        // keep their model in that member.
        center.addObserver(this, QString(), nullptr, [this](const Notification& n) {
            posted << n.name;
            EXPECT_EQ(n.object, preferences.get());
        });
    }

    // Replaces the fixture's model, which ends the life of any reference returned earlier. Stored
    // keys survive, so a second call sees what the first model wrote. The defaults describe a card
    // that allows every photo size.
    QMPreferences& make(int maxTextureSize = 4096, int textureMemory = 64 * kMB, bool quickTime7 = true)
    {
        preferences = std::make_unique<QMPreferences>(
            settings.settings(), center, QMPreferences::Card { maxTextureSize, textureMemory }, quickTime7);
        return *preferences;
    }
    Settings& keys() { return settings.settings(); }

    ScopedTestSettings settings;
    NotificationCenter center;
    std::unique_ptr<QMPreferences> preferences;
    QStringList posted;
};

TEST_F(PreferencesTest, FreshUserSeesEverySwitchOnBlack25AndTheFourthPhotoSize)
{
    QMPreferences& p = make();
    p.showPreferences();
    for (QMPreferences::Tag tag : QMPreferences::switchTags()) {
        EXPECT_TRUE(p.switchOn(tag)) << tag;
        EXPECT_TRUE(p.switchEnabled(tag)) << tag;
    }
    EXPECT_EQ(p.clearColor(), (QMPreferences::Color { 0, 0, 0 }));
    EXPECT_EQ(p.framesPerSecondIndex(), 0);
    // The sizes run 64, 128, 256, 512, so index 3 is the fourth entry.
    EXPECT_EQ(p.photoSizeIndex(), 3);
    EXPECT_EQ(p.photoSizeTags()[3], 512);
    // Merely showing the preferences stores the default size for a fresh user, yet posts nothing.
    EXPECT_EQ(keys().integerForKey("WarningTextureSize"), 512);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(PreferencesTest, WindowShowsStoredValues)
{
    // These keys are negative: storing true turns the switch off. A switch whose key is missing
    // stays on, as with the albums below.
    keys().setBool(true, "NoAutoUpgradeCheck");
    keys().setBool(true, "DontDisplayAspectRatio");
    keys().setFloat(0.25f, "ClearColorRed");
    keys().setFloat(0.5f, "ClearColorGreen");
    keys().setFloat(1.0f, "ClearColorBlue");
    keys().setInteger(30, "FramesPerSecond");
    keys().setInteger(1024, "WarningTextureSize");
    QMPreferences& p = make();
    p.showPreferences();
    EXPECT_FALSE(p.switchOn(QMPreferences::AutoUpgradeCheckTag));
    EXPECT_FALSE(p.switchOn(QMPreferences::AspectRatioTag));
    EXPECT_TRUE(p.switchOn(QMPreferences::UpdateAlbumsTag));
    EXPECT_EQ(p.clearColor(), (QMPreferences::Color { 0.25f, 0.5f, 1.0f }));
    // Index 0 is 25 frames per second and index 1 is 30.
    EXPECT_EQ(p.framesPerSecondIndex(), 1);
    EXPECT_EQ(p.photoSizeTags()[p.photoSizeIndex()], 1024);
    EXPECT_EQ(keys().integerForKey("WarningTextureSize"), 1024);
}

TEST_F(PreferencesTest, UnknownWarningSizeIsReplacedBy512)
{
    // A stored size has to be one of the menu's entries. 300 is not, so showing the preferences
    // overwrites the key with 512 and selects index 3.
    keys().setInteger(300, "WarningTextureSize");
    QMPreferences& p = make();
    p.showPreferences();
    EXPECT_EQ(keys().integerForKey("WarningTextureSize"), 512);
    EXPECT_EQ(p.photoSizeIndex(), 3);
}

TEST_F(PreferencesTest, PhotoSizeMenuStopsAtTheCardsLargestTexture)
{
    struct Case {
        int maxTextureSize;
        std::vector<int> tags;
    };
    // The limit is inclusive: 4096 keeps the 4096 entry and 4095 loses it. A card between two
    // sizes, such as 1500, ends at the lower one, 1024, and a larger card still gets nothing above
    // 4096.
    for (const Case& c : std::vector<Case> { { 16384, { 64, 128, 256, 512, 1024, 2048, 4096 } },
             { 4096, { 64, 128, 256, 512, 1024, 2048, 4096 } }, { 4095, { 64, 128, 256, 512, 1024, 2048 } },
             { 2048, { 64, 128, 256, 512, 1024, 2048 } }, { 1024, { 64, 128, 256, 512, 1024 } },
             { 1500, { 64, 128, 256, 512, 1024 } }, { 512, { 64, 128, 256, 512 } } }) {
        QMPreferences& p = make(c.maxTextureSize);
        p.showPreferences();
        EXPECT_EQ(p.photoSizeTags(), c.tags) << c.maxTextureSize;
        p.showPreferences(); // showing again trims nothing more
        EXPECT_EQ(p.photoSizeTags(), c.tags) << c.maxTextureSize;
    }
}

TEST_F(PreferencesTest, CardComesFromTheCapabilityRecord)
{
    QMOpenGLExtensions extensions;
    extensions.maxTextureSize = 1024;
    extensions.textureMemory = 32 * kMB;
    // The model goes into the fixture's member directly because make() takes plain numbers, not a
    // capability record.
    preferences = std::make_unique<QMPreferences>(
        settings.settings(), center, QMPreferences::Card::fromCapabilities(extensions), true);
    preferences->showPreferences();
    EXPECT_EQ(preferences->photoSizeTags().back(), 1024);
    EXPECT_TRUE(preferences->videoCardInfo().contains("(32MB free texture memory)"));
}

TEST_F(PreferencesTest, SmallCardWithoutAFourthEntrySelectsItsLargest)
{
    // A limit of 256 leaves 64, 128 and 256. The usual default at index 3 doesn't exist, so the
    // last entry, index 2, is selected.
    QMPreferences& p = make(256);
    p.showPreferences();
    ASSERT_EQ(p.photoSizeTags().size(), 3u);
    EXPECT_EQ(p.photoSizeIndex(), 2);
    EXPECT_FALSE(p.videoCardInfo().isEmpty());
}

TEST_F(PreferencesTest, FrameRateChangePostsOncePerRealChange)
{
    QMPreferences& p = make();
    p.showPreferences();
    p.selectFramesPerSecondIndex(1);
    p.preferencesChanged(QMPreferences::FramesPerSecondTag);
    EXPECT_EQ(keys().integerForKey("FramesPerSecond"), 30);
    EXPECT_EQ(posted, QStringList { "QMFramesPerSecondPreferencesDidChange" });
    // The stored rate is already 30, so committing it again posts nothing.
    p.preferencesChanged(QMPreferences::FramesPerSecondTag);
    EXPECT_EQ(posted.size(), 1);
    // Going back to 25 is a real change, which brings the total to two.
    p.selectFramesPerSecondIndex(0);
    p.preferencesChanged(QMPreferences::FramesPerSecondTag);
    EXPECT_EQ(keys().integerForKey("FramesPerSecond"), 25);
    EXPECT_EQ(posted.size(), 2);
}

TEST_F(PreferencesTest, InvalidStoredRateReadsAs25SoChoosing25PostsNothing)
{
    keys().setInteger(24, "FramesPerSecond");
    QMPreferences& p = make();
    p.showPreferences();
    EXPECT_EQ(p.framesPerSecondIndex(), 0);
    // The stored 24 reads as 25, and the selected rate is also 25, so no change is seen. The key
    // therefore keeps its 24 instead of being tidied up.
    p.preferencesChanged(QMPreferences::FramesPerSecondTag);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(keys().integerForKey("FramesPerSecond"), 24);
}

TEST_F(PreferencesTest, EachSwitchWritesTheNegationOfItsKey)
{
    struct Case {
        QMPreferences::Tag tag;
        const char* key;
        // Null for a switch that posts nothing when it changes.
        const char* notification;
    };
    const Case cases[] = {
        { QMPreferences::UpdateAlbumsTag, "NoAutomaticiPhotoAlbumUpdate", nullptr },
        { QMPreferences::LoadPluginsTag, "DontLoadPluginsAtStartup", nullptr },
        { QMPreferences::AspectRatioTag, "DontDisplayAspectRatio", "QMAspectRatioPreferencesDidChange" },
        { QMPreferences::AutoUpgradeCheckTag, "NoAutoUpgradeCheck", nullptr },
        { QMPreferences::CoreVideoTag, "NoCoreVideo", nullptr },
        { QMPreferences::SystemLimitationsTag, "DontDisplaySystemLimitations", nullptr },
    };
    for (const Case& c : cases) {
        // The list is cleared for each case because the fixture, and with it the stored keys, is
        // shared by the whole loop.
        posted.clear();
        QMPreferences& p = make();
        p.showPreferences();
        p.setSwitchOn(c.tag, false);
        p.preferencesChanged(c.tag);
        EXPECT_TRUE(keys().boolForKey(c.key)) << c.key;
        p.preferencesChanged(c.tag); // the same state again changes nothing
        p.setSwitchOn(c.tag, true);
        p.preferencesChanged(c.tag);
        EXPECT_FALSE(keys().boolForKey(c.key)) << c.key;
        // Switching on again stores an explicit false; the key is not removed.
        EXPECT_TRUE(keys().contains(c.key)) << c.key;
        // Two names are expected, one for off and one for on. The repeated commit in between must
        // not add a third.
        const QStringList expected
            = c.notification ? QStringList { c.notification, c.notification } : QStringList {};
        EXPECT_EQ(posted, expected) << c.key;
    }
}

TEST_F(PreferencesTest, ClearColorWritesThreeKeysAndPostsOnlyForANewColour)
{
    QMPreferences& p = make();
    p.showPreferences();
    p.setClearColor({ 0.2f, 0.4f, 0.6f });
    p.preferencesChanged(QMPreferences::ClearColorTag);
    EXPECT_FLOAT_EQ(keys().floatForKey("ClearColorRed"), 0.2f);
    EXPECT_FLOAT_EQ(keys().floatForKey("ClearColorGreen"), 0.4f);
    EXPECT_FLOAT_EQ(keys().floatForKey("ClearColorBlue"), 0.6f);
    EXPECT_EQ(posted, QStringList { "QMClearColorPreferencesDidChange" });
    p.preferencesChanged(QMPreferences::ClearColorTag);
    EXPECT_EQ(posted.size(), 1);
    // A difference in one component is enough: only blue moves here, from 0.6 to 0.7.
    p.setClearColor({ 0.2f, 0.4f, 0.7f });
    p.preferencesChanged(QMPreferences::ClearColorTag);
    EXPECT_EQ(posted.size(), 2);
}

TEST_F(PreferencesTest, PhotoSizeWritesTheWarningSizeAndRefreshesTheMemoryLine)
{
    QMPreferences& p = make();
    p.showPreferences();
    // A photo takes three bytes per pixel: 512 * 512 * 3 = 786432 bytes, or 768KB. 64MB divided by
    // that is 85.3, rounded down to 85.
    EXPECT_EQ(p.videoCardInfo(),
        "A photo of this size requires 768KB of memory. Your video card can store up to 85 photos of this "
        "size at the same time (64MB free texture memory).");
    p.selectPhotoSizeIndex(4);
    p.preferencesChanged(QMPreferences::PhotoSizeTag);
    EXPECT_EQ(keys().integerForKey("WarningTextureSize"), 1024);
    // At 1024 pixels a photo takes 3MB, and 64 / 3 rounds down to 21.
    EXPECT_EQ(p.videoCardInfo(),
        "A photo of this size requires 3MB of memory. Your video card can store up to 21 photos of this "
        "size at the same time (64MB free texture memory).");
    p.selectPhotoSizeIndex(17); // no such entry: the selection stays
    EXPECT_EQ(p.photoSizeIndex(), 4);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(PreferencesTest, VideoCardLineWithoutTextureMemoryOrPhotoSize)
{
    EXPECT_EQ(QMPreferences::videoCardInfoText(64, 0),
        "A photo of this size requires 12KB of memory. Your video card can store up to 0 photos of this "
        "size at the same time (0MB free texture memory).");
    // The largest int must not overflow the sums: 2048 * 2048 * 3 is 12MB, 2147483647 bytes hold
    // 170.7 of those, and the same number is just short of 2048MB, so both results round down.
    EXPECT_EQ(QMPreferences::videoCardInfoText(2048, 2147483647),
        "A photo of this size requires 12MB of memory. Your video card can store up to 170 photos of this "
        "size at the same time (2047MB free texture memory).");
    // A photo size of 0 would mean dividing by zero; the answer has to be 0 photos.
    EXPECT_TRUE(QMPreferences::videoCardInfoText(0, 64 * kMB).contains("up to 0 photos"));
}

TEST_F(PreferencesTest, WithoutMovieTexturesTheirSwitchIsOffAndStaysOff)
{
    QMPreferences& p = make(4096, 64 * kMB, false);
    p.showPreferences();
    EXPECT_FALSE(p.switchOn(QMPreferences::CoreVideoTag));
    EXPECT_FALSE(p.switchEnabled(QMPreferences::CoreVideoTag));
    // An unavailable switch ignores the attempt to turn it on, and the commit must not leave a key
    // behind.
    p.setSwitchOn(QMPreferences::CoreVideoTag, true);
    p.preferencesChanged(QMPreferences::CoreVideoTag);
    EXPECT_FALSE(p.switchOn(QMPreferences::CoreVideoTag));
    EXPECT_FALSE(keys().contains("NoCoreVideo"));
}

TEST_F(PreferencesTest, UnknownTagsDoNothing)
{
    QMPreferences& p = make();
    p.showPreferences();
    p.preferencesChanged(9);
    p.preferencesChanged(-1);
    EXPECT_TRUE(posted.isEmpty());
    // A tag outside the known ones reads as off.
    EXPECT_FALSE(p.switchOn(QMPreferences::Tag(9)));
}
} // namespace
