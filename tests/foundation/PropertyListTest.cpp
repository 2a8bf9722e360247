/*
 * Exercises PropertyList through round trips and hand-made input: trees of QVariants go out with
 * toXml, come back with read, and must match in value, type and format. Binary input comes from
 * two sources: libplist, which packs trees built here or parsed from our XML, and builders that
 * lay out bplist00 bytes by hand for cycles, dangling references and NULs. Tables of damaged or
 * unsupported input check that a failure carries a message as well as a false result. The file
 * tests then check that a failed write leaves the previous file untouched.
 */
#include "foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace {
// Fixed to UTC so that expected dates do not shift with the time zone of the machine running the
// tests.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The shared sample tree, also used as the valid document that other tests cut or corrupt. The
// values are picked for their edges: U+0001, which XML 1.0 has no way to write as a plain
// character, both ends of the qint64 range, a date before 2001, where binary lists start counting,
// and empty containers. The data is given its length of 10 because it begins with a zero byte, at
// which a C string would end.
Dictionary everyKind()
{
    Dictionary inner { { "Level", qint64(2) }, { "Empty", Dictionary {} }, { "None", QVariantList {} } };
    return Dictionary {
        { "Text", QString::fromUtf8("Grüße & <tags> \"quoted\"\ttab\nline \x01") },
        { "EmptyText", QString() },
        { "Integers",
            QVariantList { qint64(0), qint64(-5), std::numeric_limits<qint64>::max(),
                std::numeric_limits<qint64>::min() } },
        { "Reals", QVariantList { 0.1, -2.5, 1e300, 1.0 / 3.0 } },
        { "Yes", true },
        { "No", false },
        { "Dates",
            QVariantList { utc(2001, 1, 1), utc(1999, 12, 31, 23, 59, 59), utc(2030, 6, 15, 12, 0, 1) } },
        { "Data", QByteArray("\x00\x01\xff binary", 10) },
        { "Nested", QVariantList { inner, QVariantList { QVariantList { QString("deep") } } } },
    };
}

// Puts `between` inside the innermost array; with zero levels it stands directly in the plist
// element.
QByteArray nestedXml(int levels, const QByteArray& between = {})
{
    QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i)
        xml += "<array>";
    xml += between;
    for (int i = 0; i < levels; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

// A hand-made binary property list: each object is a list of references to other objects
// (an array) or, when empty, the value true. Lets tests build cycles and shared sub-trees.
QByteArray binaryPlist(const std::vector<std::vector<uint8_t>>& objects)
{
    QByteArray out = "bplist00";
    std::vector<uint8_t> offsets;
    for (const auto& refs : objects) {
        // An object's offset is noted before its marker byte is written. Offsets are single bytes,
        // so objects and their references must end below byte 256. For { {1}, {0} } the objects
        // are A1 01 at offset 8 and A1 00 at offset 10, and the table starts at 12.
        offsets.push_back(static_cast<uint8_t>(out.size()));
        if (refs.empty()) {
            out += char(0x09);
            continue;
        }
        // The low four bits hold the count, and 15 there means that a separate length follows, so
        // an object may have at most 14 references.
        out += char(0xA0 | refs.size());
        for (uint8_t r : refs)
            out += char(r);
    }
    const auto table = static_cast<uint8_t>(out.size());
    for (uint8_t o : offsets)
        out += char(o);
    // The trailer's last 24 bytes are three big-endian 64-bit numbers: object count, top object
    // and table offset. Setting the lowest byte of the first and last is enough for these small
    // lists, and the top object stays 0, so the first entry of `objects` is the root.
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = static_cast<char>(objects.size());
    trailer[31] = static_cast<char>(table);
    return out + trailer;
}

// The node stays with the caller, who still has to free it. The bytes are copied into the
// QByteArray before libplist's own buffer is released.
QByteArray toBinary(plist_t node)
{
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &out, &length);
    QByteArray bytes(out, static_cast<qsizetype>(length));
    plist_to_bin_free(out);
    return bytes;
}
} // namespace

TEST(PropertyList, XmlRoundTripKeepsEveryKindOfValue)
{
    const Dictionary original = everyKind();
    QString error;
    const auto xml = PropertyList::toXml(original, &error);
    ASSERT_TRUE(xml) << error.toStdString();
    const auto result = PropertyList::read(*xml);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.format, PropertyList::Format::Xml);
    const Dictionary back = result.value->toMap();
    // The loop below only walks the original's keys, so an extra key in the result would show up
    // only here.
    ASSERT_EQ(back.keys(), original.keys());
    for (auto it = original.cbegin(); it != original.cend(); ++it)
        EXPECT_EQ(back.value(it.key()), it.value()) << it.key().toStdString();
    // QVariant compares numbers by value across integer types, so the loop above would accept an
    // int; only the type id shows that -5 came back as 64 bits.
    EXPECT_EQ(back.value("Integers").toList().at(1).typeId(), QMetaType::LongLong);
    // QDateTime equality compares instants, so a date returned in local time would pass the loop
    // as well.
    EXPECT_EQ(back.value("Dates").toList().at(1).toDateTime().timeSpec(), Qt::UTC);
    // Same tree, same bytes.
    EXPECT_EQ(PropertyList::toXml(back), xml);

    // The same tree as a binary list (with shared objects and long containers) reads the same.
    Dictionary wide = original;
    QVariantList many;
    // 600 entries are too many for the marker's four-bit count, and the 300 different integers
    // alone need more references than one byte can number.
    for (int i = 0; i < 300; ++i)
        many << QString("same") << qint64(i);
    wide.insert("Many", many);
    plist_t node = nullptr;
    const QByteArray wideXml = PropertyList::toXml(wide).value();
    plist_from_xml(wideXml.constData(), static_cast<uint32_t>(wideXml.size()), &node);
    ASSERT_NE(node, nullptr);
    const QByteArray binary = toBinary(node);
    plist_free(node);
    const auto fromBinary = PropertyList::read(binary);
    ASSERT_TRUE(fromBinary.ok()) << fromBinary.error.toStdString();
    EXPECT_EQ(fromBinary.value->toMap(), wide);
}

TEST(PropertyList, WritesDictionaryKeysSortedAndArraysInOrder)
{
    // The keys are given out of order on purpose. The plain ints come back as qint64 and the
    // QStringList as a list of variants, since XML records neither the C++ integer type nor the
    // list's element type.
    const Dictionary d { { "b", 1 }, { "a", QVariantList { 3, 1, 2 } }, { "c", QStringList { "x", "y" } } };
    const QByteArray xml = PropertyList::toXml(d).value();
    EXPECT_LT(xml.indexOf("<key>a</key>"), xml.indexOf("<key>b</key>"));
    EXPECT_LT(xml.indexOf("<key>b</key>"), xml.indexOf("<key>c</key>"));
    const auto back = PropertyList::read(xml).value->toMap();
    EXPECT_EQ(back.value("a").toList(), (QVariantList { qint64(3), qint64(1), qint64(2) }));
    EXPECT_EQ(back.value("c").toList(), (QVariantList { QString("x"), QString("y") }));
}

TEST(PropertyList, ReadsBinaryPropertyLists)
{
    plist_t root = plist_new_dict();
    // Setting or appending an item hands it to the container, so freeing the root later releases
    // the whole tree.
    plist_dict_set_item(root, "Name", plist_new_string("Album"));
    // Stores the bit pattern of -7, which is 2^64 - 7 as an unsigned number; it has to read back
    // as -7.
    plist_dict_set_item(root, "Count", plist_new_uint(static_cast<uint64_t>(-7)));
    plist_dict_set_item(root, "Ratio", plist_new_real(0.75));
    plist_dict_set_item(root, "On", plist_new_bool(1));
    // Binary dates count seconds from 2001-01-01 00:00 UTC, so 3600 is one o'clock that morning.
    plist_dict_set_item(root, "When", plist_new_date(3600, 0));
    plist_dict_set_item(root, "Bytes", plist_new_data("\x00\x02", 2));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("one"));
    plist_array_append_item(list, plist_new_dict());
    plist_dict_set_item(root, "List", list);
    const QByteArray bytes = toBinary(root);
    plist_free(root);

    const auto result = PropertyList::read(bytes);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.format, PropertyList::Format::Binary);
    const Dictionary d = result.value->toMap();
    EXPECT_EQ(d.value("Name"), QString("Album"));
    EXPECT_EQ(d.value("Count"), qint64(-7));
    EXPECT_EQ(d.value("Ratio"), 0.75);
    EXPECT_EQ(d.value("On"), true);
    EXPECT_EQ(d.value("When").toDateTime(), utc(2001, 1, 1, 1));
    EXPECT_EQ(d.value("Bytes").toByteArray(), QByteArray("\x00\x02", 2));
    EXPECT_EQ(d.value("List").toList(), (QVariantList { QString("one"), Dictionary {} }));
}

TEST(PropertyList, NestingUpToTheLimitIsRead)
{
    // The limit is inclusive and counts containers only: exactly maxDepth arrays inside the plist
    // element are read, and one more is refused.
    EXPECT_TRUE(PropertyList::read(nestedXml(PropertyList::maxDepth)).ok());
    EXPECT_FALSE(PropertyList::read(nestedXml(PropertyList::maxDepth + 1)).ok());
}

TEST(PropertyList, BadInputFailsCleanly)
{
    const QByteArray valid = PropertyList::toXml(everyKind()).value();
    plist_t deep = plist_new_array();
    // Each round wraps the tree so far in a new array that takes it over, leaving 20001 nested
    // arrays under a single root to free.
    for (int i = 0; i < 20000; ++i) {
        plist_t outer = plist_new_array();
        plist_array_append_item(outer, deep);
        deep = outer;
    }
    const QByteArray deepBinary = toBinary(deep);
    plist_free(deep);
    plist_t single = plist_new_bool(1);
    const QByteArray smallBinary = toBinary(single);
    plist_free(single);
    // 40 levels of arrays that each hold the next one twice: 2^40 nodes once expanded.
    std::vector<std::vector<uint8_t>> laughs;
    // Object i refers to object i + 1 twice. The file is only 202 bytes long, so its size gives no
    // hint of the expanded tree, and no reference forms a cycle.
    for (uint8_t i = 0; i < 40; ++i)
        laughs.push_back({ uint8_t(i + 1), uint8_t(i + 1) });
    laughs.push_back({});

    // Truncating the small binary to 12 bytes leaves no room for the 32-byte trailer. In the case
    // with closings in text, each repeat has one opening and one closing array tag, so a plain
    // count of those tags never passes 1 however often it repeats.
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        { "empty", {} },
        { "plain text", "hello world" },
        { "truncated xml", valid.left(valid.size() / 2) },
        { "unclosed dictionary", "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer>" },
        { "binary header only", "bplist00" },
        { "truncated binary", smallBinary.left(12) },
        { "binary cycle", binaryPlist({ { 1 }, { 0 } }) },
        { "binary dangling reference", binaryPlist({ { 5 } }) },
        { "binary expanding without bound", binaryPlist(laughs) },
        { "deep binary", deepBinary },
        { "deep xml", nestedXml(200000) },
        { "deep xml behind fake closings in a comment",
            nestedXml(0, "<!--" + QByteArray(200000 * 8, ' ').replace(0, 8, "</array>") + "-->")
                + nestedXml(200000) },
        { "deep xml with closings hidden in text",
            "<plist version=\"1.0\">" + QByteArray("<array><string></array></string>").repeated(200000)
                + "</plist>" },
        { "unclosed deep xml", "<plist version=\"1.0\">" + QByteArray("<dict>").repeated(300000) },
    };
    for (const auto& c : cases) {
        const auto result = PropertyList::read(c.data);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
    }
}

TEST(PropertyList, TellsDamagedPropertyListsFromOtherData)
{
    // The header check and the read are judged separately: a truncated or mismatched list still
    // has a header, while plain text and SVG do not. That difference is what lets a caller tell a
    // damaged list from some other kind of file.
    const QByteArray valid = PropertyList::toXml(everyKind()).value();
    const struct {
        const char* what;
        QByteArray data;
        bool header;
        const char* error; // a part of the read error; null: reads
    } cases[] = {
        { "valid xml", valid, true, nullptr },
        { "truncated xml", valid.left(valid.size() / 2), true, "Premature end of document" },
        { "xml with a mismatched tag", QByteArray(valid).replace("</dict>", "</dcit>"), true, "line" },
        { "xml after a byte-order mark and blanks", "\xEF\xBB\xBF \n" + valid.left(80), true, "line 2" },
        { "binary magic then junk", "bplist00" + valid.mid(10, 50), true, "malformed binary property list" },
        { "plain text", "hello world", false, "not a property list" },
        { "xml of another kind", "<?xml version=\"1.0\"?><svg><g/></svg>", false, "not a property list" },
        { "a root element without declaration", "<plist version=\"1.0\"><dict>", false, "" },
        { "empty", {}, false, "no data" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PropertyList::hasPropertyListHeader(c.data), c.header);
        const auto result = PropertyList::read(c.data);
        // A null `error` doubles as the expectation that the read succeeds.
        EXPECT_EQ(result.ok(), c.error == nullptr);
        if (c.error) {
            EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.error))) << result.error.toStdString();
        }
    }
}

TEST(PropertyList, RefusesValuesItCannotHold)
{
    // The largest quint64, 2^64 - 1, lies beyond the qint64 range, and U+0000 cannot appear in XML
    // even as a character reference. The last entry hides an invalid value in a list inside a
    // dictionary: one bad leaf must fail the whole tree.
    const QVariant cases[] = {
        QVariant(),
        QVariant::fromValue(QDir("/")),
        QVariant(std::numeric_limits<double>::quiet_NaN()),
        QVariant(std::numeric_limits<double>::infinity()),
        QVariant(QString("a") + QChar(u'\0') + "b"),
        QVariant(utc(1800, 1, 1)),
        QVariant(QDateTime()),
        QVariant(std::numeric_limits<quint64>::max()),
        QVariant(Dictionary { { "Fine", 1 }, { "Bad", QVariantList { QVariant() } } }),
    };
    for (const QVariant& value : cases) {
        // Declared afresh for each value, so a message left by an earlier case cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(PropertyList::toXml(value, &error)) << value.typeName();
        EXPECT_FALSE(error.isEmpty()) << value.typeName();
    }
}

TEST(PropertyList, FileWritesAreAtomic)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Project.quillmere");
    ASSERT_TRUE(PropertyList::writeFile(path, Dictionary { { "FileFormatVersion", 300 } }));
    const auto first = PropertyList::readFile(path);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value->toMap().value("FileFormatVersion"), qint64(300));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are kept, not the parsed tree, so that even a rewrite with equal content but
    // different bytes would be noticed below.
    const QByteArray before = file.readAll();
    file.close();

    // A value that cannot be written leaves the old file as it was.
    QString error;
    EXPECT_FALSE(PropertyList::writeFile(path, Dictionary { { "Bad", QVariant() } }, &error));
    EXPECT_FALSE(error.isEmpty());
    // So does a folder that cannot be written to (root may write anywhere, so only as a user).
    if (geteuid() != 0) {
        // Only the folder loses its write permission; the file itself stays writable. Overwriting
        // it in place would therefore still work, and the refusal shows that the writer needs to
        // create or replace an entry in the folder.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_FALSE(PropertyList::writeFile(path, Dictionary { { "FileFormatVersion", 301 } }, &error));
        // Write access has to return, or QTemporaryDir could not delete its content at the end.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The failed attempts must not leave another file listed beside the project.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "Project.quillmere" });

    // The parent folder does not exist, and writing is expected to fail rather than create it.
    EXPECT_FALSE(PropertyList::writeFile(dir.filePath("missing/x.plist"), Dictionary {}));
    EXPECT_FALSE(PropertyList::readFile(dir.filePath("missing.plist")).ok());
}

// libplist aborts on a binary string or key holding U+0000; such lists are refused before.
TEST(PropertyList, BinaryTextsWithNulAreRefused)
{
    // A dictionary { key: true } in bplist00 form, the key given as raw string-object bytes.
    auto withKey = [](const QByteArray& keyObject) {
        QByteArray out = "bplist00";
        // The dictionary at offset 8 takes three bytes: the marker for one pair, the reference to
        // the key (object 1) and the reference to the value (object 2). The key therefore starts
        // at 11 and the value right after it.
        const char offsets[] = { 8, 11, char(11 + keyObject.size()) };
        out += QByteArray("\xD1\x01\x02", 3) + keyObject + QByteArray("\x09", 1);
        const auto table = static_cast<char>(out.size());
        out += QByteArray(offsets, 3);
        QByteArray trailer(32, '\0');
        trailer[6] = 1;
        trailer[7] = 1;
        trailer[15] = 3;
        trailer[31] = table;
        return out + trailer;
    };
    // Marker 0x62 is a UTF-16 string of two code units, 0x52 an ASCII string of two characters.
    // Explicit lengths keep the zero bytes that a C string would end at.
    const QByteArray utf16Nul = withKey(QByteArray("\x62\x00\x61\x00\x00", 5)); // "a" U+0000
    const QByteArray asciiNul = withKey(QByteArray("\x52\x61\x00", 3)); // "a" NUL
    const QByteArray fine = withKey(QByteArray("\x52\x61\x62", 3)); // "ab"
    // 8 header + 3 dictionary + 5 key + 1 value + 3 offsets + 32 trailer bytes; a smaller size
    // would mean that a zero byte had cut one of the literals short.
    EXPECT_EQ(utf16Nul.size(), 52);
    for (const QByteArray& bad : { utf16Nul, asciiNul }) {
        const auto result = PropertyList::read(bad);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, QStringLiteral("malformed binary property list"));
    }
    // The same builder with an ordinary key reads well, so the refusals above come from the NUL
    // and not from a wrong layout.
    const auto good = PropertyList::read(fine);
    ASSERT_TRUE(good.ok()) << good.error.toStdString();
    EXPECT_EQ(good.value->toMap(), (Dictionary { { "ab", true } }));
}

// A NUL inside an XML text cannot be written back: what reads holds none, so it saves and
// reopens equal.
TEST(PropertyList, XmlTextsWithNulReadWithoutIt)
{
    // The NUL is spliced in as its own one-byte array, because a QByteArray made from a literal
    // ends at the first zero byte.
    const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Title</key>"
                                      "<string>Ro")
        + QByteArray(1, '\0') + QByteArray("me</string></dict></plist>");
    const auto result = PropertyList::read(xml);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    const Dictionary read = result.value->toMap();
    // What follows "Ro" is left open: the text may end at the NUL or go on without it.
    EXPECT_FALSE(read.value("Title").toString().contains(QChar(u'\0')));
    EXPECT_TRUE(read.value("Title").toString().startsWith(QStringLiteral("Ro")));
    const auto written = PropertyList::toXml(read);
    ASSERT_TRUE(written);
    EXPECT_EQ(PropertyList::read(*written).value->toMap(), read);
}

// An array of a binary list is read in one pass: read item by item from its start, the array
// below would take hours and outlast the test's time-out.
TEST(PropertyList, ReadsLongBinaryArraysWhole)
{
    // Object 0: an array of `count` references to the integers 1..`values`, objects 1..`values`.
    constexpr int count = 1000000;
    constexpr int values = 1000;
    // Appends the lowest `size` bytes of v, the most significant first: 300 in two bytes becomes
    // 01 2C.
    auto bigEndian = [](QByteArray& out, quint64 v, int size) {
        for (int i = size - 1; i >= 0; --i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    QByteArray bytes = "bplist00";
    std::vector<quint64> offsets { quint64(bytes.size()) };
    // A count nibble of 15 announces a separate integer with the real length, and 0x12 says that
    // this integer takes 2^2 = 4 bytes.
    bytes += char(0xAF);
    bytes += char(0x12);
    bigEndian(bytes, count, 4);
    QVariantList expected;
    expected.reserve(count);
    for (int i = 0; i < count; ++i) {
        // 7919 shares no factor with 1000, so the references visit all the integers in scattered
        // order: objects 1, 920, 839 and so on. The product reaches about 7.9 billion, hence the
        // 64-bit arithmetic.
        const int object = 1 + int((qint64(i) * 7919) % values);
        bigEndian(bytes, quint64(object), 2);
        // Object k holds 3k, so a reader that confused reference numbers with values would not
        // match.
        expected.append(qint64(object) * 3);
    }
    for (int object = 1; object <= values; ++object) {
        offsets.push_back(quint64(bytes.size()));
        bytes += char(0x11);
        bigEndian(bytes, quint64(object) * 3, 2);
    }
    const quint64 table = quint64(bytes.size());
    // Four bytes per offset are needed because the integers lie behind two million bytes of
    // references; object 1 starts at 2000014.
    for (quint64 offset : offsets)
        bigEndian(bytes, offset, 4);
    // Six unused bytes, the two sizes and three 8-byte numbers make up the fixed 32 bytes.
    QByteArray trailer(6, '\0');
    trailer += char(4); // offset size
    trailer += char(2); // reference size
    bigEndian(trailer, offsets.size(), 8);
    bigEndian(trailer, 0, 8); // top object
    bigEndian(trailer, table, 8);
    bytes += trailer;

    const auto result = PropertyList::read(bytes);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.format, PropertyList::Format::Binary);
    const QVariantList back = result.value->toList();
    ASSERT_EQ(back.size(), count);
    EXPECT_EQ(back, expected);
}
