// Capability records from given strings and given display tables: version and extension reading,
// the change test, and how checkOpenGLFeatures picks its figures.
#include "rendering/QMDisplayServices.h"
#include "rendering/QMOpenGLCapabilities.h"
#include "rendering/QMOpenGLFeatures.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each number in the version text becomes one hexadecimal digit, so versions compare as plain
// integers: "2.1" gives 0x0210 and "1.2.1" gives 0x0121. Text that does not start with a number,
// empty text and null all give 0, which is below every version threshold.
TEST(GLCapabilities, VersionReadAsHexadecimalDigits)
{
    struct Case {
        const char* text;
        uint16_t expected;
    };
    const Case cases[] = {
        { "2.1 Mesa 22.3.6", 0x0210 },
        { "4.5 (Compatibility Profile) Mesa 22.3.6", 0x0450 },
        { "1.5 ATI-1.4.18", 0x0150 },
        { "1.2.1", 0x0121 },
        { "1.2.10 NVIDIA", 0x0121 }, // a fourth digit has no place
        { "3.3.0 NVIDIA 535.104", 0x0330 },
        { "OpenGL ES 3.2 Mesa", 0 },
        { "", 0 },
        { nullptr, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMOpenGLVersionFromString(c.text), c.expected) << (c.text ? c.text : "(null)");
}

// A flag's place in the table is also its index in `extensionFlags`, so the fixed positions here
// guard the layout of the record. Inserting or moving an entry shifts the later ones and fails
// these checks.
TEST(GLCapabilities, ExtensionTableHasEveryFlagInRecordOrder)
{
    EXPECT_STREQ(QMExtensionFlagAt(0).name, "GL_APPLE_specular_vector");
    EXPECT_STREQ(QMExtensionFlagAt(kQMTextureRectangleFlag).name, "GL_EXT_texture_rectangle");
    EXPECT_STREQ(QMExtensionFlagAt(kQMExtensionFlagCount - 1).name, "GL_IBM_rasterpos_clip");
    EXPECT_EQ(QMExtensionFlagIndex("GL_ARB_multitexture"), 16);
    EXPECT_EQ(QMExtensionFlagIndex("GL_HP_convolution_border_modes"), 87);
    // The ARB spelling has no flag of its own. It only serves as another way to set the EXT flag,
    // as the cases in the next test show.
    EXPECT_EQ(QMExtensionFlagIndex("GL_ARB_texture_rectangle"), -1);
    // Looking up each name must lead back to its own index. If a name stood at two places, the
    // lookup would return one index for both and one of the two rounds would fail.
    for (int i = 0; i < kQMExtensionFlagCount; ++i)
        EXPECT_EQ(QMExtensionFlagIndex(QMExtensionFlagAt(i).name), i)
            << "duplicate " << QMExtensionFlagAt(i).name;
}

// A flag can be set in three ways: by its own name in the extension string, by an alternative
// name, or by a GL version that includes the feature. With "1.4 Vendor" the multitexture flag is
// set although the string names only GL_EXT_abgr; with "1.2 Vendor" it is not.
TEST(GLCapabilities, ExtensionFlagsFromNamesAlternativesAndVersions)
{
    struct Case {
        const char* what;
        const char* version;
        const char* extensions;
        const char* flag;
        bool expected;
    };
    const Case cases[] = {
        { "named", "1.1", "GL_EXT_abgr GL_EXT_bgra", "GL_EXT_abgr", true },
        { "absent", "1.1", "GL_EXT_abgr GL_EXT_bgra", "GL_EXT_texture_rectangle", false },
        { "whole words only", "1.1", "GL_EXT_texture_rectangle_extra", "GL_EXT_texture_rectangle", false },
        { "prefix of another", "1.1", "GL_ARB_shadow_ambient", "GL_ARB_shadow", false },
        { "rectangle by ARB name", "1.1", "GL_ARB_texture_rectangle", "GL_EXT_texture_rectangle", true },
        { "rectangle by NV name", "1.1", "GL_NV_texture_rectangle", "GL_EXT_texture_rectangle", true },
        { "multitexture from 1.4", "1.4 Vendor", "GL_EXT_abgr", "GL_ARB_multitexture", true },
        { "multitexture not from 1.2", "1.2 Vendor", "GL_EXT_abgr", "GL_ARB_multitexture", false },
        { "crossbar needs 1.4", "1.3", "", "GL_ARB_texture_env_crossbar", false },
        { "crossbar at 1.4", "1.4", "", "GL_ARB_texture_env_crossbar", true },
        { "bgra at 1.2", "1.2", "", "GL_EXT_bgra", true },
        { "env add by EXT name", "1.1", "GL_EXT_texture_env_add", "GL_ARB_texture_env_add", true },
        { "packed pixel alternative", "1.1", "GL_APPLE_packed_pixel", "GL_APPLE_packed_pixels", true },
        { "imaging sets blend colour", "1.1", "GL_ARB_imaging", "GL_EXT_blend_color", true },
        { "imaging sets border modes", "1.1", "GL_ARB_imaging", "GL_HP_convolution_border_modes", true },
        { "ATIX pn triangles", "1.1", "GL_ATIX_pn_triangles", "GL_ATI_pn_triangles", true },
        { "no version threshold", "9.9", "", "GL_APPLE_fence", false },
        { "no extension string", "1.1", nullptr, "GL_EXT_abgr", false },
    };
    for (const Case& c : cases) {
        QMDisplayCaps caps {};
        // The version has to be in the record before the flags are set, because the thresholds are
        // read from it.
        caps.glVersion = QMOpenGLVersionFromString(c.version);
        QMSetExtensionFlags(caps, c.extensions);
        const int index = QMExtensionFlagIndex(c.flag);
        // An unknown name gives -1, which would index in front of the array, so the test stops
        // here instead.
        ASSERT_GE(index, 0) << c.flag;
        EXPECT_EQ(caps.extensionFlags[index] != 0, c.expected) << c.what;
    }
}

// The readers convert between the number types: the integer reader cuts 59.94 to 59, and the
// floating-point reader turns 32 into 32.0. A missing key, a string and a boolean are not numbers,
// and all three give -1.
TEST(GLCapabilities, ModeDictionaryReaders)
{
    const Dictionary mode { { "BitsPerPixel", qint64(32) }, { "RefreshRate", 59.94 },
        { "Name", QString("x") }, { "Flag", true } };
    EXPECT_EQ(qm::_getDictLong(mode, "BitsPerPixel"), 32);
    EXPECT_EQ(qm::_getDictLong(mode, "RefreshRate"), 59);
    EXPECT_DOUBLE_EQ(qm::_getDictDouble(mode, "RefreshRate"), 59.94);
    EXPECT_DOUBLE_EQ(qm::_getDictDouble(mode, "BitsPerPixel"), 32.0);
    for (const char* key : { "Missing", "Name", "Flag" }) {
        EXPECT_EQ(qm::_getDictLong(mode, key), -1) << key;
        EXPECT_DOUBLE_EQ(qm::_getDictDouble(mode, key), -1.0) << key;
    }
}

// Displays and renderers from tables; no context can be made, so limits and strings stay 0.
class TableDisplays : public QMDisplayServices {
public:
    // Keeps to the caller's limit by cutting the list, and returns no value at all when the list
    // counts as unreadable, which differs from an empty list.
    std::optional<std::vector<QMDisplayDescription>> activeDisplays(uint32_t maxCount) override
    {
        if (!displaysReadable)
            return std::nullopt;
        std::vector<QMDisplayDescription> list = displays;
        if (list.size() > maxCount)
            list.resize(maxCount);
        return list;
    }
    // The display ID is ignored: each display gets the same renderer table.
    std::optional<std::vector<QMRendererDescription>> renderers(uint32_t) override
    {
        if (!renderersReadable)
            return std::nullopt;
        return rendererList;
    }
    // Returns false without running the function, so nothing that needs GL is filled in. The
    // counter shows how often a context was asked for.
    bool withContextForDisplay(uint32_t, const std::function<void()>&) override
    {
        ++contextRequests;
        return false;
    }
    uint32_t sharedRendererID() override { return sharedID; }

    // Tests change these tables and switches directly to stand for a changed machine. The class
    // can be copied, which lets one test try many changes from the same start.
    std::vector<QMDisplayDescription> displays;
    std::vector<QMRendererDescription> rendererList;
    bool displaysReadable = true;
    bool renderersReadable = true;
    uint32_t sharedID = 0;
    int contextRequests = 0;
};

// The fractions are deliberate: they show how figures become integers in a record. The width
// 1920.7 is cut to 1920 and the height 1080.2 to 1080, while the refresh rate 59.6 is rounded to
// 60.
QMDisplayDescription display(uint32_t id, uint32_t mask, double x, double y)
{
    QMDisplayDescription d;
    d.displayID = id;
    d.displayMask = mask;
    d.originX = x;
    d.originY = y;
    d.width = 1920.7;
    d.height = 1080.2;
    d.mode = Dictionary { { "BitsPerPixel", qint64(32) }, { "RefreshRate", 59.6 } };
    return d;
}

// Two displays share two renderers, and SetUp leaves their finished records in `caps` and their
// number in `count`. Tests then alter `platform` and either collect again or compare it with those
// records.
class GLCapsTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.displays = { display(7, 1, 0, 0), display(9, 2, 1920, -40.9) };
        // The first renderer is not accelerated and has to be passed over, so its ID and its
        // figures of 1 must not turn up in a record.
        platform.rendererList
            = { { 0x1111, false, false, 1, 1 }, { 0x2222, true, true, 256u << 20, 200u << 20 } };
        // Collecting takes two calls: size 0 with no array only counts the displays, and the
        // second call fills an array of that size.
        CheckOpenGLCaps(platform, 0, nullptr, &count);
        ASSERT_EQ(count, 2u);
        CheckOpenGLCaps(platform, count, caps, &count);
        ASSERT_EQ(count, 2u);
    }

    TableDisplays platform;
    QMDisplayCaps caps[4];
    uint32_t count = 0;
};

TEST_F(GLCapsTables, RecordsFilledFromDisplaysAndFirstAcceleratedRenderer)
{
    EXPECT_EQ(caps[1].displayID, 9u);
    EXPECT_EQ(caps[1].displayMask, 2u);
    EXPECT_EQ(caps[1].width, 1920);
    EXPECT_EQ(caps[1].height, 1080);
    EXPECT_EQ(caps[1].originX, 1920);
    // The origin -40.9 is cut towards zero; rounding down would give -41.
    EXPECT_EQ(caps[1].originY, -40);
    EXPECT_EQ(caps[1].depth, 32);
    EXPECT_EQ(caps[1].refresh, 60);
    EXPECT_EQ(caps[1].rendererID, 0x2222u);
    EXPECT_EQ(caps[1].fullScreenCapable, 1);
    EXPECT_EQ(caps[1].videoMemory, 256u << 20);
    EXPECT_EQ(caps[1].textureMemory, 200u << 20);
    // SetUp called the function twice, yet there are two requests, one for each display filled.
    // Counting alone asks for no context.
    EXPECT_EQ(platform.contextRequests, 2);
    // Without a context the strings and limits keep their zeros.
    EXPECT_EQ(caps[0].rendererName[0], '\0');
    EXPECT_EQ(caps[0].maxTextureSize, 0);
}

TEST_F(GLCapsTables, FillingStopsAtTheArraySize)
{
    QMDisplayCaps one[1];
    // The starting value 99 shows that the count is really written, also when the list cannot be
    // read.
    uint32_t n = 99;
    CheckOpenGLCaps(platform, 1, one, &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(one[0].displayID, 7u);

    platform.displaysReadable = false;
    CheckOpenGLCaps(platform, 0, nullptr, &n);
    EXPECT_EQ(n, 0u);
    n = 99;
    CheckOpenGLCaps(platform, 1, one, &n);
    EXPECT_EQ(n, 0u);
}

TEST_F(GLCapsTables, MissingRefreshRateGivesZeroAndNoAcceleratedRendererGivesNoID)
{
    // The dictionary reader gives -1 for a missing key, but the record must hold 0.
    platform.displays[0].mode.remove("RefreshRate");
    // This renderer can do full screen and has memory figures, yet none of them may be copied,
    // because it is not accelerated.
    platform.rendererList = { { 0x1111, false, true, 5, 5 } };
    CheckOpenGLCaps(platform, count, caps, &count);
    EXPECT_EQ(caps[0].refresh, 0);
    EXPECT_EQ(caps[0].rendererID, 0u);
    EXPECT_EQ(caps[0].videoMemory, 0u);
    EXPECT_EQ(caps[0].fullScreenCapable, 0);
}

// Compares the records from SetUp with the displays as they are now. No records, or a different
// number of them, counts as a change straight away.
TEST_F(GLCapsTables, ChangeTest)
{
    EXPECT_FALSE(HaveOpenGLCapsChanged(platform, caps, count));
    EXPECT_TRUE(HaveOpenGLCapsChanged(platform, nullptr, count));
    EXPECT_TRUE(HaveOpenGLCapsChanged(platform, caps, count - 1));

    struct Change {
        const char* what;
        std::function<void(TableDisplays&)> apply;
        bool changed;
    };
    // Figures are compared after conversion to integers, so an origin of 1920.9 still equals 1920
    // and a rate of 60.4 still rounds to 60. An unreadable display list counts as a change.
    // Unreadable renderers, or none accelerated, do not, since there is then nothing to compare
    // the card with.
    const Change changes[] = {
        { "display moved", [](TableDisplays& p) { p.displays[1].originX = 1900; }, true },
        { "moved within a pixel", [](TableDisplays& p) { p.displays[1].originX = 1920.9; }, false },
        { "resized", [](TableDisplays& p) { p.displays[0].height = 1200; }, true },
        { "colour depth", [](TableDisplays& p) { p.displays[0].mode["BitsPerPixel"] = qint64(16); }, true },
        { "refresh rate", [](TableDisplays& p) { p.displays[0].mode["RefreshRate"] = 75.0; }, true },
        { "refresh rounds the same", [](TableDisplays& p) { p.displays[0].mode["RefreshRate"] = 60.4; },
            false },
        { "other display ID", [](TableDisplays& p) { p.displays[0].displayID = 8; }, true },
        { "other mask", [](TableDisplays& p) { p.displays[0].displayMask = 4; }, true },
        { "card swapped", [](TableDisplays& p) { p.rendererList[1].rendererID = 0x3333; }, true },
        { "other video memory", [](TableDisplays& p) { p.rendererList[1].videoMemory = 1; }, true },
        { "texture memory is not compared", [](TableDisplays& p) { p.rendererList[1].textureMemory = 1; },
            false },
        { "renderers unreadable", [](TableDisplays& p) { p.renderersReadable = false; }, false },
        { "no accelerated renderer", [](TableDisplays& p) { p.rendererList.pop_back(); }, false },
        { "display list unreadable", [](TableDisplays& p) { p.displaysReadable = false; }, true },
        { "display added", [](TableDisplays& p) { p.displays.push_back(display(11, 4, 0, 1080)); }, true },
    };
    for (const Change& change : changes) {
        // Each change works on its own copy, so the changes do not add up.
        TableDisplays changed = platform;
        change.apply(changed);
        EXPECT_EQ(HaveOpenGLCapsChanged(changed, caps, count), change.changed) << change.what;
    }
}

// checkOpenGLFeatures over records already collected for the current displays.
class GLFeatureChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.displays = { display(1, 1, 0, 0), display(2, 2, 1920, 0) };
        // Both displays get this renderer, and the shared ID below equals it, so both records
        // match unless a test alters something.
        platform.rendererList = { { 0xABCD, true, true, 0, 0 } };
        platform.sharedID = 0xABCD;
        globals.gNumDisplays = 2;
        globals.gDisplayCaps = std::make_unique<QMDisplayCaps[]>(2);
        CheckOpenGLCaps(platform, 2, globals.gDisplayCaps.get(), &globals.gNumDisplays);
        // TableDisplays gives no context, so the limits are put in by hand. The two texture limits
        // differ, which shows which of them was picked. The change test does not look at these
        // fields, so the edited records are kept.
        for (uint32_t i = 0; i < 2; ++i) {
            QMDisplayCaps& c = globals.gDisplayCaps[i];
            c.maxTextureSize = 8192;
            c.maxRectTextureSize = 4096;
            c.textureUnits = 4;
        }
        records = globals.gDisplayCaps.get();
    }

    TableDisplays platform;
    QMOpenGLGlobals globals;
    // Points into the array owned by `globals`, so it is valid only until the records are
    // collected again.
    QMDisplayCaps* records = nullptr;
};

TEST_F(GLFeatureChoice, MatchingRecordWithRectangleTextures)
{
    // More video memory than a signed figure holds, as GLX reports for unified memory.
    platform.rendererList[0].videoMemory = 3000000000u;
    // Both records must agree with the renderer table. Otherwise the displays would count as
    // changed, and collecting again would wipe the values set by hand.
    records[0].videoMemory = records[1].videoMemory = 3000000000u;
    records[0].extensionFlags[kQMTextureRectangleFlag] = 1;
    records[0].textureMemory = 100;
    records[1].textureMemory = 600;
    checkOpenGLFeatures(globals, platform);

    EXPECT_EQ(globals.gDisplayCaps.get(), records) << "unchanged displays keep their records";
    EXPECT_EQ(globals.QM_TEXTURE_TARGET, GLenum(GL_TEXTURE_RECTANGLE_ARB));
    const QMOpenGLExtensions& f = globals.QM_OPENGL_EXTENSIONS;
    EXPECT_EQ(f.rectangleTextures, 1);
    // The later record lacks the flag, yet the flag stays and its rectangle limit applies.
    EXPECT_EQ(f.maxTextureSize, 4096);
    EXPECT_EQ(f.textureUnits, 4);
    // The figure is limited to the largest signed 32-bit value; a plain conversion of 3000000000
    // would turn negative.
    EXPECT_EQ(f.videoMemory, 2147483647);
    // Both records match, and the 600 comes from the second.
    EXPECT_EQ(f.textureMemory, 600);
    EXPECT_TRUE(globals.openGLFeatureTested);
}

TEST_F(GLFeatureChoice, NoMatchingRecordKeepsDefaults)
{
    for (uint32_t id : { 0x9999u, 0u }) {
        // ID 0 is "no renderer" on both sides and must not match.
        for (uint32_t i = 0; i < 2; ++i) {
            records[i].extensionFlags[kQMTextureRectangleFlag] = 1;
            records[i].rendererID = id ? 0xABCD : 0;
        }
        platform.sharedID = id;
        globals.QM_TEXTURE_TARGET = GL_TEXTURE_RECTANGLE_ARB;
        // These fields start from values other than the defaults, so a figure left unwritten would
        // show. Only `coreImageAccelerated` is expected to come through.
        globals.QM_OPENGL_EXTENSIONS = { 1, 8, 99, 5, 5, 1 };
        checkOpenGLFeatures(globals, platform);
        const QMOpenGLExtensions& f = globals.QM_OPENGL_EXTENSIONS;
        EXPECT_EQ(globals.QM_TEXTURE_TARGET, GLenum(GL_TEXTURE_2D)) << id;
        EXPECT_EQ(f.rectangleTextures, 0) << id;
        EXPECT_EQ(f.maxTextureSize, 1024) << id;
        EXPECT_EQ(f.textureUnits, 1) << id;
        EXPECT_EQ(f.videoMemory, 0) << id;
        EXPECT_EQ(f.textureMemory, 0) << id;
        EXPECT_EQ(f.coreImageAccelerated, 1) << "written by start-up, not here";
    }
}

TEST_F(GLFeatureChoice, DisplayChangeCollectsTheRecordsAgain)
{
    // If the old records were used, this flag would select rectangle textures.
    records[0].extensionFlags[kQMTextureRectangleFlag] = 1;
    platform.displays.pop_back();
    // One display against two records counts as a change, so the array is replaced and `records`
    // must not be used after this call.
    checkOpenGLFeatures(globals, platform);
    EXPECT_EQ(globals.gNumDisplays, 1u);
    // Collected afresh without a context: no rectangle flag, limits 0.
    EXPECT_EQ(globals.QM_OPENGL_EXTENSIONS.rectangleTextures, 0);
    // The new record still matches the shared renderer, so its limit of 0 is taken rather than the
    // default of 1024.
    EXPECT_EQ(globals.QM_OPENGL_EXTENSIONS.maxTextureSize, 0);
}

} // namespace
