// The quick library-description reader must agree with the general property-list reader on
// everything it accepts, and leave everything else to it.
#include "test_iphoto_support.h"

#include "media/QMIPhotoDescriptionReader.h"

#include <cstring>

namespace {

// Exact equality: same kinds all the way down, reals bit for bit.
bool sameTree(const QVariant& a, const QVariant& b)
{
    // Kinds are compared before values because QVariant's own comparison can treat numbers of
    // different types as equal. An integer 1 and a real 1.0 must count as different here.
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const Dictionary x = a.toMap(), y = b.toMap();
        // With the key lists known to be equal, the lookups in the loop below cannot fall back to
        // a default value for a missing key.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (!sameTree(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameTree(x[i], y[i]))
                return false;
        return true;
    }
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing bytes separates 0.0 from -0.0, which == would call equal, and lets two
        // identical NaN patterns match.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        return a == b;
    }
}

QByteArray plist(const QByteArray& body)
{
    // The body goes in unchecked, so a caller can wrap broken or unbalanced markup in an otherwise
    // proper document.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
        + body + "\n</plist>\n";
}

TEST(IPhotoDescriptionReader, AgreesWithTheGeneralReaderOnWhatItAccepts)
{
    // Each entry holds something a fast reader could get subtly wrong: the named entities,
    // whitespace inside text, empty elements in both spellings, comments, non-ASCII keys. For the
    // repeated key no winner is named; both readers just have to choose the same one. The last
    // entry is a whole sample library as the general writer produces it.
    const QByteArray accepted[] = {
        plist("<dict>\n\t<key>a</key>\n\t<string>x &lt;&amp;&gt; &quot;q&quot; &apos;</string>\n</dict>"),
        plist("<dict><key>n</key><integer>-42</integer><key>big</key><integer>922337203685477580</integer>"
              "<key>zero</key><integer>0</integer></dict>"),
        plist("<array><real>258293984.000000</real><real>0.1</real><real>-1.5e-7</real><real>3</real>"
              "<real>1.7976931348623157e308</real><real>123456789.123456789</real></array>"),
        plist("<array><true/><false/><string/><string></string><dict/><array/><string>  spaced\n\ttext "
              "</string></array>"),
        plist("<!-- a comment --><dict><key>K&amp;</key><array><dict><key>x</key><dict/></dict></array>"
              "<!-- another --><key>Ünïcode ✓</key><string>日本語</string></dict>"),
        plist("<dict><key>dup</key><integer>1</integer><key>dup</key><integer>2</integer></dict>"),
        plist("<dict><key></key><string>empty key</string></dict>"),
        *PropertyList::toXml(TestLibrary::sample().description()),
    };
    for (const QByteArray& bytes : accepted) {
        SCOPED_TRACE(bytes.toStdString());
        const std::optional<QVariant> quick = QMIPhotoDescriptionReader::read(bytes);
        const PropertyList::ReadResult general = PropertyList::read(bytes);
        ASSERT_TRUE(quick) << "the quick reader should take this";
        ASSERT_TRUE(general.ok()) << general.error.toStdString();
        EXPECT_TRUE(sameTree(*quick, *general.value));
    }
}

TEST(IPhotoDescriptionReader, LeavesEverythingElseToTheGeneralReader)
{
    // A mixture of proper property lists using features the quick reader leaves out, such as
    // dates, data and CDATA, and of documents that are simply broken. The 20-digit integer is
    // beyond 64 bits, whose largest signed value has 19 digits. The last entry nests 600 arrays,
    // to test depth rather than syntax.
    const QByteArray declined[] = {
        plist("<dict><key>d</key><date>2009-03-12T10:10:10Z</date></dict>"),
        plist("<dict><key>d</key><data>AAEC</data></dict>"),
        plist("<string><![CDATA[x<y]]></string>"),
        plist("<string>&#65;&#x42;</string>"),
        plist("<integer>0x10</integer>"),
        plist("<integer> 5</integer>"),
        plist("<integer>99999999999999999999</integer>"),
        plist("<real>nan</real>"),
        plist("<real>+1</real>"),
        plist("<string>a\r\nb</string>"),
        plist("<dict><key>a</key></dict>"),
        plist("<dict><string>no key</string></dict>"),
        plist("<array><key>k</key></array>"),
        plist("<true></true>"),
        plist("<dict><key>a</key><integer>1</integer></array>"),
        plist("<string>one</string><string>two</string>"),
        plist("<String>case</String>"),
        plist("<array>"),
        "<plist version=\"1.0\"><array/></plist> trailing",
        "<array/>",
        "bplist00",
        "",
        plist(QByteArray("<array>").repeated(600) + QByteArray("</array>").repeated(600)),
    };
    for (const QByteArray& bytes : declined) {
        // Cut to 200 bytes because the nested entry alone runs to about 9000.
        SCOPED_TRACE(bytes.left(200).toStdString());
        EXPECT_FALSE(QMIPhotoDescriptionReader::read(bytes));
        // readAnyForm() has to give what the general reader gives in either case: the same tree,
        // or no value where that reader fails.
        const std::optional<QVariant> any = QMIPhotoDescriptionReader::readAnyForm(bytes);
        const PropertyList::ReadResult general = PropertyList::read(bytes);
        // This has to stop the test on a mismatch, since general.value is dereferenced below
        // whenever `any` holds a tree.
        ASSERT_EQ(any.has_value(), general.ok());
        if (any) {
            EXPECT_TRUE(sameTree(*any, *general.value));
        }
    }
}

TEST(IPhotoDescriptionReader, DamagedCopiesItAcceptsMeanTheSameToTheGeneralReader)
{
    const QByteArray good = *PropertyList::toXml(TestLibrary::sample().description());
    int accepted = 0;
    const char replacements[]
        = { '<', '>', '&', '/', 'x', ' ', '\0', '"', '\t', '\n', ';', '#', '!', '?', '-', '1', '.', 'e' };
    // The array is a plain list of characters with no terminator, so its size is the number of
    // replacements, 18, including the zero byte.
    constexpr qsizetype kinds = sizeof replacements;
    for (qsizetype at = 0; at < good.size(); ++at) {
        // Three of the replacements at each place, a different three at the next.
        for (qsizetype k = 0; k < 3; ++k) {
            // Steps of 7 modulo 18 give three different entries at each place. Place 0 takes
            // entries 0, 7 and 14 ('<', '"' and '-'); place 1 takes 1, 8 and 15. Any 18
            // neighbouring places therefore use each replacement three times.
            const char c = replacements[(at + k * 7) % kinds];
            QByteArray bad = good;
            bad[at] = c;
            const std::optional<QVariant> quick = QMIPhotoDescriptionReader::read(bad);
            // Declining a damaged copy is a correct answer, because the general reader then
            // decides. What must not happen is accepting one and reading it differently.
            if (!quick)
                continue;
            ++accepted;
            const PropertyList::ReadResult general = PropertyList::read(bad);
            EXPECT_TRUE(general.ok() && sameTree(*quick, *general.value))
                << "'" << c << "' at " << at << ": " << bad.mid(at - 20, 40).toStdString();
        }
    }
    // Without this the test would also pass if the quick reader declined every copy and nothing
    // had been compared.
    EXPECT_GT(accepted, 0); // some changes are harmless (inside text), and those must agree too
}

} // namespace
