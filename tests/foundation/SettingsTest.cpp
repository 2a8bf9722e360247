/*
 * Checks that Settings returns typed values by key, falls back to zero or empty when a value is
 * absent or of the wrong kind, and keeps its content in the file it was given. The setters take
 * the value first and the key second. The last test covers the process-wide defaults, which a
 * ScopedTestSettings replaces for as long as it lives.
 */
#include "foundation/Settings.h"

#include "support/ScopedTestSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Settings, AbsentAndWrongKindsReadAsNothing)
{
    QTemporaryDir dir;
    Settings s(dir.filePath("defaults.ini"));
    s.setString("abc", "Text");
    s.setObject(QVariantList { 1, 2 }, "List");
    // One key was never set, and the other two hold text that is no number and a list; all three
    // must read alike.
    for (const char* key : { "Missing", "Text", "List" }) {
        EXPECT_FALSE(s.boolForKey(key)) << key;
        EXPECT_EQ(s.integerForKey(key), 0) << key;
        EXPECT_EQ(s.floatForKey(key), 0.0f) << key;
        EXPECT_EQ(s.doubleForKey(key), 0.0) << key;
    }
    EXPECT_TRUE(s.stringForKey("Missing").isEmpty());
    EXPECT_TRUE(s.stringForKey("List").isEmpty());
    EXPECT_FALSE(s.objectForKey("Missing").isValid());
    EXPECT_TRUE(s.dictionaryForKey("List").isEmpty());
}

TEST(Settings, ValuesSurviveStorage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    {
        Settings s(path);
        s.setBool(true, "NoCoreVideo");
        s.setInteger(30, "FramesPerSecond");
        s.setFloat(0.25f, "ClearColorRed");
        s.setDouble(1.0 / 3.0, "Third");
        s.setString("http://example.org/update", "UpdateURL");
        s.setObject(Dictionary { { "Width", 360 } }, "ExportSize");
        s.setInteger(5, "Gone");
        s.removeObjectForKey("Gone");
        // Lists of one, none and several strings, as the recent files are kept.
        s.setObject(QStringList { "/home/a/Trip, north.quillmere" }, "OneFile");
        s.setObject(QStringList {}, "NoFiles");
        s.setObject(QStringList { "/a.quillmere", "/b, c.quillmere" }, "TwoFiles");
        // Synchronized and then destroyed at the end of this block, so the values below can only
        // come from the file.
        EXPECT_TRUE(s.synchronize());
    }
    // Read back by a fresh instance, i.e. from the file.
    Settings s(path);
    EXPECT_TRUE(s.boolForKey("NoCoreVideo"));
    EXPECT_EQ(s.integerForKey("FramesPerSecond"), 30);
    EXPECT_EQ(s.floatForKey("ClearColorRed"), 0.25f);
    // Compared exactly: 1/3 has no short decimal form, so the stored text must keep enough digits
    // to restore the same double.
    EXPECT_EQ(s.doubleForKey("Third"), 1.0 / 3.0);
    EXPECT_EQ(s.stringForKey("FramesPerSecond"), "30");
    EXPECT_EQ(s.stringForKey("UpdateURL"), "http://example.org/update");
    EXPECT_EQ(s.dictionaryForKey("ExportSize").value("Width"), 360);
    EXPECT_FALSE(s.contains("Gone"));
    // The comma inside the path must not split it, and a single entry must still come back as a
    // list.
    EXPECT_EQ(s.arrayForKey("OneFile"), QVariantList { "/home/a/Trip, north.quillmere" });
    EXPECT_TRUE(s.arrayForKey("NoFiles").isEmpty());
    EXPECT_EQ(s.arrayForKey("TwoFiles"), (QVariantList { "/a.quillmere", "/b, c.quillmere" }));
}

TEST(Settings, TestsCanReplaceTheProcessDefaults)
{
    Settings* outer = nullptr;
    {
        ScopedTestSettings scoped;
        scoped.settings().setInteger(25, "FramesPerSecond");
        EXPECT_EQ(Settings::standardSettings().integerForKey("FramesPerSecond"), 25);
        // The address is kept to show later that the same object returns, not merely an equal one.
        outer = &Settings::standardSettings();
        {
            ScopedTestSettings inner;
            // The inner replacement starts empty and does not fall through to the outer one, where
            // the value is 25.
            EXPECT_EQ(Settings::standardSettings().integerForKey("FramesPerSecond"), 0);
        }
        EXPECT_EQ(&Settings::standardSettings(), outer);
    }
}
