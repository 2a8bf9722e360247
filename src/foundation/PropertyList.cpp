/*
 * Converts between property-list bytes and Qt variants, with libplist's node tree as the stage in
 * between. Reading checks size and structure first, lets libplist build the tree, and has Reader
 * copy it into variants; writing has Writer build a tree from variants, which libplist prints as
 * XML and AtomicFile stores. Both directions recurse with a depth counter limited by
 * PropertyList::maxDepth, and both give up on the whole value at the first failure, leaving the
 * reason in an error string.
 */
#include "foundation/PropertyList.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/PropertyListChecks.h"

#include <QFile>
#include <QXmlStreamReader>
#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {
// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceDateMSecs = 978307200000LL;

// plist_free releases a node with everything below it, so a PlistPtr may hold only a root or a
// node not yet placed in a container.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Copies a libplist tree into variants without taking ownership of its nodes. A nullopt from any
// level passes up unchanged, so one bad element fails the whole read, with the reason in error.
class Reader {
public:
    QString error;

    std::optional<QVariant> convert(plist_t node, int depth)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return QVariant(b != 0);
        }
        // A UID becomes a plain integer here, so writing the value again stores an integer, not a
        // UID.
        case PLIST_UINT:
        case PLIST_UID: {
            uint64_t u = 0;
            if (plist_get_node_type(node) == PLIST_UINT)
                plist_get_uint_val(node, &u);
            else
                plist_get_uid_val(node, &u);
            // Negative integers arrive as their two's complement.
            return QVariant(static_cast<qint64>(u));
        }
        case PLIST_REAL: {
            double r = 0;
            plist_get_real_val(node, &r);
            return QVariant(r);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            if (!text)
                return QVariant(QString());
            return QVariant(textWithoutNul(QString::fromUtf8(text, static_cast<qsizetype>(length))));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            // A null pointer is paired with length 0, which gives an empty array whatever length
            // was reported.
            return QVariant(QByteArray(bytes, bytes ? static_cast<qsizetype>(length) : 0));
        }
        case PLIST_DATE: {
            int32_t sec = 0;
            int32_t usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // A damaged binary date can carry microseconds beyond a second; kept within the
            // seconds the writer can store, whatever opens can be saved again.
            qint64 ms = static_cast<qint64>(sec) * 1000 + usec / 1000;
            // For example, second 2147483647 with 1500000 microseconds makes 2147483648500 ms,
            // which is cut to 2147483647000; Writer::date() can still store that.
            ms = std::clamp<qint64>(ms, qint64(std::numeric_limits<int32_t>::min()) * 1000,
                qint64(std::numeric_limits<int32_t>::max()) * 1000);
            return QVariant(QDateTime::fromMSecsSinceEpoch(referenceDateMSecs + ms, Qt::UTC));
        }
        case PLIST_ARRAY: {
            // Only containers are checked against the limit, so a plain value may sit one level
            // below the deepest allowed container.
            if (!enter(depth))
                return std::nullopt;
            // Iterated, not indexed: libplist finds an item of a binary-read array by walking
            // the list from its start.
            QVariantList list;
            list.reserve(static_cast<qsizetype>(plist_array_get_size(node)));
            plist_array_iter it = nullptr;
            plist_array_new_iter(node, &it);
            bool ok = true;
            // A null iterator skips the loop and gives an empty list. Failures leave by break, not
            // return, because the iterator must still be freed below.
            while (it) {
                plist_t item = nullptr;
                plist_array_next_item(node, it, &item);
                if (!item)
                    break;
                auto value = convert(item, depth + 1);
                if (!value) {
                    ok = false;
                    break;
                }
                list.append(std::move(*value));
            }
            std::free(it);
            if (!ok)
                return std::nullopt;
            return QVariant(list);
        }
        case PLIST_DICT: {
            if (!enter(depth))
                return std::nullopt;
            // The map sorts by key, so the order of entries in the file is not kept, and if a key
            // comes twice the later value replaces the earlier.
            Dictionary map;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            bool ok = true;
            while (it) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                // Missing key or value marks the end of the dictionary. The key is a copy that the
                // caller must free, on this path too; freeing null does nothing.
                if (!key || !value) {
                    std::free(key);
                    break;
                }
                const QString name = textWithoutNul(QString::fromUtf8(key));
                std::free(key);
                auto converted = convert(value, depth + 1);
                if (!converted) {
                    ok = false;
                    break;
                }
                map.insert(name, std::move(*converted));
            }
            std::free(it);
            if (!ok)
                return std::nullopt;
            return QVariant(map);
        }
        case PLIST_NONE:
        default:
            error = QStringLiteral("unknown value type");
            return std::nullopt;
        }
    }

private:
    // The root has depth 0, so containers at depths 0 to maxDepth - 1 pass. Writer applies the
    // same test, so nesting that was read can also be written.
    bool enter(int depth)
    {
        if (depth < PropertyList::maxDepth)
            return true;
        error = QStringLiteral("nesting deeper than %1 levels").arg(PropertyList::maxDepth);
        return false;
    }

    // A NUL cannot be written back (libplist takes C strings), so it is dropped here: whatever
    // opens can then be saved and reopens equal.
    QString textWithoutNul(QString text)
    {
        if (!text.contains(QChar(u'\0')))
            return text;
        const qsizetype before = text.size();
        text.remove(QChar(u'\0'));
        // The text is already shortened here, so the count comes from the two sizes, and the log
        // shows at most 40 of the remaining characters.
        qmLog("PropertyList: dropped %lld NUL characters from the text \"%s\"",
            static_cast<long long>(before - text.size()), text.left(40).toUtf8().constData());
        return text;
    }
};

// Builds a libplist tree from variants. A returned node belongs to the caller until a container
// takes it over; nullptr means failure, with the reason in error.
class Writer {
public:
    QString error;

    plist_t convert(const QVariant& v, int depth)
    {
        switch (v.typeId()) {
        case QMetaType::QVariantMap:
            return dictionary(v.toMap(), depth);
        case QMetaType::QVariantHash: {
            const QVariantHash hash = v.toHash();
            Dictionary sorted; // written in key order, like a map
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                sorted.insert(it.key(), it.value());
            return dictionary(sorted, depth);
        }
        // A string list goes through toList(), so its elements pass through convert() and the NUL
        // check like any other strings.
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return array(v.toList(), depth);
        case QMetaType::QString:
            return string(v.toString());
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
        }
        case QMetaType::Bool:
            return plist_new_bool(v.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Char:
            // The cast keeps the bits of a negative number: -1 goes in as 18446744073709551615,
            // and the cast in Reader::convert() turns it back into -1.
            return plist_new_uint(static_cast<uint64_t>(v.toLongLong()));
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UShort:
        case QMetaType::UChar: {
            const quint64 u = v.toULongLong();
            // Anything above 9223372036854775807 would read back as a negative number, so it is
            // refused.
            if (u > static_cast<quint64>(std::numeric_limits<qint64>::max()))
                return fail(QStringLiteral("integer %1 is too large").arg(u));
            return plist_new_uint(u);
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double r = v.toDouble();
            // The XML form has no spelling that reads back as infinity or NaN.
            if (!std::isfinite(r))
                return fail(QStringLiteral("real value is not finite"));
            return plist_new_real(r);
        }
        case QMetaType::QDateTime:
            return date(v.toDateTime());
        default:
            return fail(QStringLiteral("a value of type '%1' cannot be stored")
                            .arg(QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "invalid")));
        }
    }

private:
    // Returns nullptr so that callers can report and leave in one statement. A reason already
    // recorded is kept.
    plist_t fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return nullptr;
    }

    bool enter(int depth)
    {
        if (depth < PropertyList::maxDepth)
            return true;
        fail(QStringLiteral("nesting deeper than %1 levels").arg(PropertyList::maxDepth));
        return false;
    }

    // libplist takes text as C strings: a NUL would silently cut it short.
    static bool isXmlSafe(const QString& text) { return !text.contains(QChar(u'\0')); }

    plist_t string(const QString& text)
    {
        if (!isXmlSafe(text))
            return fail(QStringLiteral("text holds a NUL character"));
        return plist_new_string(text.toUtf8().constData());
    }

    plist_t dictionary(const Dictionary& map, int depth)
    {
        if (!enter(depth))
            return nullptr;
        // Holding the unfinished node here frees it, with the values already added, when a later
        // key or value fails.
        PlistPtr node(plist_new_dict());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!isXmlSafe(it.key()))
                return fail(QStringLiteral("key holds a NUL character"));
            plist_t value = convert(it.value(), depth + 1);
            if (!value)
                return nullptr;
            // The dictionary now owns value, which must not be freed separately.
            plist_dict_set_item(node.get(), it.key().toUtf8().constData(), value);
        }
        return node.release();
    }

    plist_t array(const QVariantList& list, int depth)
    {
        if (!enter(depth))
            return nullptr;
        PlistPtr node(plist_new_array());
        for (const QVariant& element : list) {
            plist_t value = convert(element, depth + 1);
            // An element that cannot be stored fails the whole array; skipping it would shift the
            // indexes of those after it.
            if (!value)
                return nullptr;
            plist_array_append_item(node.get(), value);
        }
        return node.release();
    }

    plist_t date(const QDateTime& when)
    {
        if (!when.isValid())
            return fail(QStringLiteral("invalid date"));
        const qint64 ms = when.toMSecsSinceEpoch() - referenceDateMSecs;
        // Floor division keeps the microseconds non-negative for dates before 2001.
        qint64 sec = ms / 1000;
        qint64 rest = ms % 1000;
        // For -1500 ms the division gives -1 s and -500 ms; the borrow makes that -2 s and 500 ms,
        // the same moment.
        if (rest < 0) {
            rest += 1000;
            --sec;
        }
        // Tested after the borrow, which can push sec one below the smallest int32_t.
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
            return fail(QStringLiteral("date out of range"));
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rest * 1000));
    }
};

// What an XML reader says about data that libplist refused (it gives no reason of its own).
QString xmlError(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
        xml.readNext();
    // The XML itself is well formed, so the refusal had another cause and there is no position to
    // report.
    if (!xml.hasError())
        return QStringLiteral("not a property list");
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(xml.errorString())
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

} // namespace

PropertyList::ReadResult PropertyList::read(const QByteArray& data)
{
    ReadResult result;
    if (data.isEmpty()) {
        result.error = QStringLiteral("no data");
        return result;
    }
    // libplist takes a 32-bit length; without this test the cast below would wrap, and 4294967296
    // bytes would become 0.
    if (static_cast<quint64>(data.size()) > std::numeric_limits<uint32_t>::max()) {
        result.error = QStringLiteral("data too large for a property list");
        return result;
    }
    const auto length = static_cast<uint32_t>(data.size());
    plist_t root = nullptr;
    if (plist_is_binary(data.constData(), length)) {
        result.format = Format::Binary;
        // This check and its XML counterpart run before libplist sees the data, so what they
        // refuse is never parsed.
        if (!plistchecks::binaryStructureSound(data, maxDepth)) {
            result.error = QStringLiteral("malformed binary property list");
            return result;
        }
        plist_from_bin(data.constData(), length, &root);
    } else {
        result.format = Format::Xml;
        if (!plistchecks::xmlNestingWithin(data, maxDepth)) {
            result.error = QStringLiteral("nesting deeper than %1 levels").arg(maxDepth);
            return result;
        }
        plist_from_xml(data.constData(), length, &root);
    }
    // The parsers' return codes are not used: a root that is still null means the data was
    // refused.
    if (!root) {
        if (result.format == Format::Binary)
            result.error = QStringLiteral("malformed binary property list");
        else
            result.error
                = hasPropertyListHeader(data) ? xmlError(data) : QStringLiteral("not a property list");
        return result;
    }
    // Frees the tree on return. That is fine for result.value, since Reader copies text and bytes
    // out of the nodes.
    PlistPtr owner(root);
    Reader reader;
    result.value = reader.convert(root, 0);
    if (!result.value)
        result.error = reader.error;
    return result;
}

// Looks only at the start of the data and does not validate it. In read() it merely picks the
// error message after a failed parse.
bool PropertyList::hasPropertyListHeader(const QByteArray& data)
{
    if (data.startsWith("bplist0"))
        return true;
    QByteArray head = data.left(1024);
    // The byte order mark has to go before trimming, because trimmed() removes only white space
    // and would stop at it.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.startsWith("<?xml") && (head.contains("<!DOCTYPE plist") || head.contains("<plist"));
}

// An unopenable file reports the system's reason, while an empty one reaches read() and reports
// "no data".
PropertyList::ReadResult PropertyList::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    return read(file.readAll());
}

std::optional<QByteArray> PropertyList::toXml(const QVariant& root, QString* error)
{
    Writer writer;
    PlistPtr node(writer.convert(root, 0));
    if (!node) {
        if (error)
            *error = writer.error;
        return std::nullopt;
    }
    char* out = nullptr; // the writer leaves a non-null buffer untouched
    uint32_t length = 0;
    plist_to_xml(node.get(), &out, &length);
    if (!out) {
        if (error)
            *error = QStringLiteral("property list could not be written");
        return std::nullopt;
    }
    // QByteArray copies the text, so libplist's buffer can be freed straight afterwards.
    QByteArray bytes(out, static_cast<qsizetype>(length));
    plist_to_xml_free(out);
    return bytes;
}

bool PropertyList::writeFile(const QString& path, const QVariant& root, QString* error)
{
    // The XML is complete before the path is touched, so a value that cannot be stored leaves an
    // existing file as it was.
    const std::optional<QByteArray> bytes = toXml(root, error);
    if (!bytes)
        return false;
    return AtomicFile::write(path, *bytes, error);
}
