/*
 * Pins down bit insertion and removal, the brace-and-comma text form of float tuples, and memory
 * sizes as text. The bit and memory tests run tables of inputs and exact results. The tuple tests
 * check writing and reading apart, then together, and finally under a locale with a decimal comma.
 * That last test changes process-wide state and must put it back before it asserts anything.
 */
#include "geometry/QMCommonMethods.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

struct BitCase {
    uint32_t bits;
    int index;
    uint32_t expected;
};

TEST(GeometryBits, InsertBit)
{
    // Bits below the index stay, a zero goes in at the index, and the rest move up by one: 1011 at
    // index 1 keeps the low 1 and lifts 101, giving 10101. Input bits 30 and 31 are dropped, yet
    // bit 29 may move up to bit 30, so all ones at index 0 give 0x7FFFFFFE.
    const BitCase cases[] = {
        { 0b1011u, 1, 0b10101u },
        { 0b1011u, 0, 0b10110u },
        { 0b1011u, 4, 0b1011u },
        { 1u << 29, 0, 1u << 30 },
        { 1u << 29, 29, 1u << 30 },
        { (1u << 30) | (1u << 31), 0, 0u },
        { 0xFFFFFFFFu, 0, 0x7FFFFFFEu },
        { 0xFFFFFFFFu, 29, 0x5FFFFFFFu },
    };
    for (const BitCase& c : cases)
        EXPECT_EQ(QMInsertBitInIntAtIndex(c.bits, c.index), c.expected)
            << std::hex << c.bits << " at " << c.index;
}

TEST(GeometryBits, RemoveBit)
{
    // The bit at the index goes and the higher ones move down: 10101 without bit 2 keeps 01 and
    // lowers 10, giving 1001. Bits 30 and 31 are ignored here too, so 30 set bits become 29, or
    // 0x1FFFFFFF.
    const BitCase cases[] = {
        { 0b10101u, 1, 0b1011u },
        { 0b10101u, 0, 0b1010u },
        { 0b10101u, 2, 0b1001u },
        { 1u << 29, 0, 1u << 28 },
        { 1u << 29, 29, 0u },
        { (1u << 30) | (1u << 31) | 1u, 5, 1u },
        { 0xFFFFFFFFu, 0, 0x1FFFFFFFu },
        { 0xFFFFFFFFu, 29, 0x1FFFFFFFu },
    };
    for (const BitCase& c : cases)
        EXPECT_EQ(QMRemoveBitInIntAtIndex(c.bits, c.index), c.expected)
            << std::hex << c.bits << " at " << c.index;
}

TEST(GeometryBits, RemoveUndoesInsertAtEveryIndex)
{
    // Bit 29 has to stay clear because insertion would lift it to bit 30, which removal ignores;
    // that bit would be lost on the way back.
    const uint32_t pattern = 0x15A5C3E7u & ((1u << 29) - 1); // bits 0 to 28 only, so nothing falls off
    for (int i = 0; i < 30; ++i) {
        const uint32_t inserted = QMInsertBitInIntAtIndex(pattern, i);
        EXPECT_EQ(inserted & (1u << i), 0u) << i;
        EXPECT_EQ(QMRemoveBitInIntAtIndex(inserted, i), pattern) << i;
    }
}

TEST(GeometryTupleText, WritesSixDecimals)
{
    EXPECT_EQ(QMStringFrom3Float(1.0f, -0.5f, 2.0f), QStringLiteral("{1.000000,-0.500000,2.000000}"));
    EXPECT_EQ(QMStringFrom2Float(0.0f, 3.25f), QStringLiteral("{0.000000,3.250000}"));
    // Negative zero keeps its sign, and 1e-7 is too small for six decimals and prints as zero.
    // Large values are written in full without an exponent, so 1e20f shows the digits of the
    // nearest float.
    EXPECT_EQ(QMStringFrom4Float(0.1f, -0.0f, 100.0f, 1e-7f),
        QStringLiteral("{0.100000,-0.000000,100.000000,0.000000}"));
    EXPECT_EQ(QMStringFrom2Float(1e20f, -1.0f), QStringLiteral("{100000002004087734272.000000,-1.000000}"));
}

TEST(GeometryTupleText, RoundTrip)
{
    // These values are exact both in binary and in six decimals, so the round trip can be compared
    // with plain equality.
    const float values[4] = { 1.0f, -0.5f, 2.0f, 1234.5f };
    float a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(QM3FloatFromString(QMStringFrom3Float(values[0], values[1], values[2]), &a, &b, &c), 0);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, -0.5f);
    EXPECT_EQ(c, 2.0f);
    EXPECT_EQ(
        QM4FloatFromString(QMStringFrom4Float(values[0], values[1], values[2], values[3]), &a, &b, &c, &d),
        0);
    EXPECT_EQ(d, 1234.5f);
    EXPECT_EQ(QM2FloatFromString(QMStringFrom2Float(values[3], values[1]), &a, &b), 0);
    EXPECT_EQ(a, 1234.5f);
    EXPECT_EQ(b, -0.5f);
}

struct ReadCase {
    const char* text;
    int form; // number of values the reader expects
    int status;
    float expected[4]; // values after reading; untouched ones keep the sentinel
};

TEST(GeometryTupleText, ReadsLikeFormattedInput)
{
    constexpr float k = 77.0f; // sentinel
    // Blanks are skipped before a number but not before the brace or a comma, so "{1 ,2}" stops
    // after storing 1. Reading ends with the last number wanted: a missing closing brace or
    // further values do no harm. A failed read returns -1 but leaves the values already read in
    // place, as "{1,2}" read as three shows.
    const ReadCase cases[] = {
        { "{1,2", 2, 0, { 1, 2, k, k } },
        { "{1,2}", 2, 0, { 1, 2, k, k } },
        { "{ 1,\t2}", 2, 0, { 1, 2, k, k } },
        { "{1e2,-3.5E-1}", 2, 0, { 100, -0.35f, k, k } },
        { "{+.5,7.}", 2, 0, { 0.5f, 7, k, k } },
        { " {1,2}", 2, -1, { k, k, k, k } },
        { "{1 ,2}", 2, -1, { 1, k, k, k } },
        { "{1, 2 }", 2, 0, { 1, 2, k, k } },
        { "[1,2]", 2, -1, { k, k, k, k } },
        { "", 2, -1, { k, k, k, k } },
        { "{x,2}", 2, -1, { k, k, k, k } },
        { "{1,2}", 3, -1, { 1, 2, k, k } },
        { "{1.000000,-0.500000,2.000000}", 3, 0, { 1, -0.5f, 2, k } },
        { "{1;2;3}", 3, -1, { 1, k, k, k } },
        { "{1,2,3,4}", 4, 0, { 1, 2, 3, 4 } },
        { "{1,2,3}", 4, -1, { 1, 2, 3, k } },
        { "{1,2,3,4}", 3, 0, { 1, 2, 3, k } },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" as " << c.form << " values");
        float v[4] = { k, k, k, k };
        const QString text = QString::fromLatin1(c.text);
        int status = 99;
        if (c.form == 2)
            status = QM2FloatFromString(text, &v[0], &v[1]);
        else if (c.form == 3)
            status = QM3FloatFromString(text, &v[0], &v[1], &v[2]);
        else
            status = QM4FloatFromString(text, &v[0], &v[1], &v[2], &v[3]);
        EXPECT_EQ(status, c.status);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(v[i], c.expected[i]) << "value " << i;
    }
}

namespace {
// A locale whose decimal point is a comma; compiled into dir when none is installed.
bool useCommaLocale(const QString& dir)
{
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" }) {
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    }
    const QString target = dir + QStringLiteral("/de_DE.UTF-8");
    // execute() returns a nonzero code both when localedef fails and when it cannot be started;
    // either way the caller skips the test.
    if (QProcess::execute(QStringLiteral("localedef"),
            { QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                target })
        != 0)
        return false;
    // LOCPATH makes setlocale look in the temporary folder. It is needed just for that call, since
    // a loaded locale stays in effect afterwards.
    qputenv("LOCPATH", dir.toLocal8Bit());
    const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    qunsetenv("LOCPATH");
    return ok;
}
} // namespace

TEST(GeometryTupleText, IgnoresProcessLocale)
{
    // Copied into a string because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    QTemporaryDir dir;
    if (!dir.isValid() || !useCommaLocale(dir.path()))
        GTEST_SKIP() << "no locale with a decimal comma available";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const QString written = QMStringFrom2Float(1.5f, -2.25f);
    float a = 0, b = 0;
    const int status = QM2FloatFromString(QStringLiteral("{3.5,4.75}"), &a, &b);
    const QString memory = QMFormattedMemoryString(1536);
    // Restored before the checks: ASSERT_STREQ leaves the function on failure, and later tests
    // would otherwise run with a decimal comma.
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_STREQ(probe, "1,5"); // the locale really is in effect
    EXPECT_EQ(written, QStringLiteral("{1.500000,-2.250000}"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(a, 3.5f);
    EXPECT_EQ(b, 4.75f);
    EXPECT_EQ(memory, QStringLiteral("1.50KB"));
}

TEST(GeometryMemoryString, UnitsAndDigits)
{
    // Anything from 1 to 1023 bytes counts as 1KB. Two decimals are used below 10 units, one below
    // 100 and none from there on. Both digits and unit are chosen before rounding, so 10239 bytes,
    // or 9.999KB, print as "10.00KB" and 1048575 as "1024KB" rather than "1.00MB".
    const struct {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        { 0u, "0KB" },
        { 1u, "1KB" },
        { 1023u, "1KB" },
        { 1024u, "1.00KB" },
        { 1536u, "1.50KB" },
        { 10239u, "10.00KB" },
        { 10240u, "10.0KB" },
        { 102399u, "100.0KB" },
        { 102400u, "100KB" },
        { 1048575u, "1024KB" },
        { 1048576u, "1.00MB" },
        { 10485760u, "10.0MB" },
        { 104857600u, "100MB" },
        { 1073741823u, "1.00GB" }, // rounds up to 2^30 as a float
        { 1073741824u, "1.00GB" },
        { 4294967295u, "4.00GB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMFormattedMemoryString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}
