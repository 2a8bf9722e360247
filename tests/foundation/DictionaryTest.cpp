/*
 * Reads one dictionary of mixed values through the typed dict functions: a value of a fitting kind
 * is converted, and a wrong kind gives nullopt, just as a missing key does.
 */
#include "foundation/Dictionary.h"

#include <gtest/gtest.h>

TEST(DictionaryValues, WrongKindsReadAsAbsent)
{
    const Dictionary d {
        { "Int", qint64(7) },
        { "Real", 2.7 },
        { "Negative", -2.7 },
        { "Huge", 1e30 },
        { "Text", QString("5") },
        { "Yes", true },
        { "List", QVariantList { 1 } },
        { "Map", Dictionary { { "a", 1 } } },
        { "Bytes", QByteArray("x") },
        { "When", QDateTime::fromSecsSinceEpoch(0, Qt::UTC) },
    };
    EXPECT_EQ(dict::integer(d, "Int"), 7);
    // Fractions are cut toward zero, so 2.7 gives 2 and -2.7 gives -2, not -3.
    EXPECT_EQ(dict::integer(d, "Real"), 2);
    EXPECT_EQ(dict::integer(d, "Negative"), -2);
    EXPECT_EQ(dict::integer(d, "Yes"), 1);
    // 1e30 is beyond the 64-bit range and reads as absent instead of being clamped.
    EXPECT_EQ(dict::integer(d, "Huge"), std::nullopt);
    // Text is not parsed, even when it looks like a number.
    EXPECT_EQ(dict::integer(d, "Text"), std::nullopt);
    EXPECT_EQ(dict::integer(d, "List"), std::nullopt);
    EXPECT_EQ(dict::integer(d, "Missing"), std::nullopt);

    EXPECT_EQ(dict::real(d, "Int"), 7.0);
    EXPECT_EQ(dict::real(d, "Text"), std::nullopt);
    EXPECT_EQ(dict::boolean(d, "Yes"), true);
    // Numbers are accepted as booleans: 7 is not zero, so it reads as true.
    EXPECT_EQ(dict::boolean(d, "Int"), true);
    EXPECT_EQ(dict::boolean(d, "Text"), std::nullopt);

    EXPECT_EQ(dict::string(d, "Text"), QString("5"));
    EXPECT_EQ(dict::string(d, "Int"), std::nullopt);
    EXPECT_EQ(dict::dictionary(d, "Map")->value("a"), 1);
    EXPECT_EQ(dict::dictionary(d, "List"), std::nullopt);
    EXPECT_EQ(dict::array(d, "List")->size(), 1);
    EXPECT_EQ(dict::array(d, "Map"), std::nullopt);
    EXPECT_EQ(dict::data(d, "Bytes"), QByteArray("x"));
    EXPECT_EQ(dict::data(d, "Text"), std::nullopt);
    EXPECT_TRUE(dict::date(d, "When"));
    EXPECT_EQ(dict::date(d, "Int"), std::nullopt);
}
