/*
 * Turns the bytes of an XML property list into a variant tree in one forward pass, without
 * recursion. A cursor moves over the caller's buffer, and a stack holds the containers that are
 * still open. The main loop takes one tag at a time: an opening tag either pushes a frame or reads
 * a whole leaf, and a closing tag pops a frame. Finished values go through one function that puts
 * them in the innermost open container or makes them the root. A refusal anywhere drops the whole
 * parse, so no partial tree gets out, and readAnyForm() then starts again from the first byte with
 * the general reader.
 */
#include "media/QMIPhotoDescriptionReader.h"

#include "foundation/PropertyList.h"

#include <QByteArrayView>
#include <QHash>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// Strings this short are looked up before they are made: dictionary keys and kinds repeat
// hundreds of thousands of times, and shared text saves most of the allocations of a read.
// The table stays small enough to live in the cache: the first few thousand texts are the
// repeated ones (a photo's keys and kinds), unique photo keys only fill it.
constexpr qsizetype internedLength = 24;
// Once the table holds this many texts, later short ones are still looked up but no longer added.
constexpr qsizetype internedCount = 4096;

// Good for one run only: the cursor is never rewound and finish() moves the root out. Helpers may
// leave the cursor in the middle of a construct when they return false, which is harmless only
// because callers give up at once.
class Parser {
public:
    explicit Parser(const QByteArray& data)
        : m_p(data.constData())
        , m_end(data.constData() + data.size())
    {
    }

    // Each turn of the loop starts at a tag. Stray text between elements is refused, because after
    // whitespace and comments the next byte must be '<'.
    std::optional<QVariant> run()
    {
        if (!prolog() || !openPlist())
            return std::nullopt;
        while (true) {
            if (!skipMisc() || !at("<"))
                return std::nullopt;
            if (at("</")) {
                m_p += 2;
                const QByteArrayView name = tagName();
                skipSpace();
                if (!eat(">"))
                    return std::nullopt;
                // With no container open, the only closing tag accepted is that of the plist
                // itself, and only after a value was stored, so an empty plist is refused.
                if (m_stack.empty())
                    return name == "plist" && m_root ? finish() : std::nullopt;
                if (!closeContainer(name))
                    return std::nullopt;
                continue;
            }
            ++m_p;
            const QByteArrayView name = tagName();
            skipSpace();
            // Only "/>" or ">" may follow the name, so an element carrying attributes makes the
            // reader give up.
            const bool empty = eat("/>");
            if (!empty && !eat(">"))
                return std::nullopt;
            if (!element(name, empty))
                return std::nullopt;
        }
    }

private:
    // One open container. Only dict and key, or only list, are used, depending on isDict. The flag
    // hasKey is separate because an empty key text is a valid key.
    struct Frame {
        bool isDict;
        Dictionary dict;
        QVariantList list;
        QString key;
        bool hasKey = false;
    };

    bool at(const char* text) const
    {
        // The length is compared first, so memcmp never reads beyond m_end.
        const size_t n = std::strlen(text);
        return static_cast<size_t>(m_end - m_p) >= n && std::memcmp(m_p, text, n) == 0;
    }
    bool eat(const char* text)
    {
        if (!at(text))
            return false;
        m_p += std::strlen(text);
        return true;
    }
    // A carriage return does not count as space, so a file with CRLF line ends between its
    // elements is left to the general reader.
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    // Whitespace and comments between elements.
    bool skipMisc()
    {
        while (true) {
            skipSpace();
            if (!at("<!--"))
                return true;
            // The search starts behind the four opening characters, so the dashes of "<!-->"
            // cannot serve as the end of the comment too.
            const char* close = find("-->", m_p + 4);
            if (!close)
                return false;
            m_p = close + 3;
        }
    }
    const char* find(const char* text, const char* from) const
    {
        const size_t n = std::strlen(text);
        // memchr jumps to the next possible first character, and a mismatch moves on by one byte
        // only. In "--->" the comparison fails at the first dash and succeeds at the second.
        for (const char* q = from; static_cast<size_t>(m_end - q) >= n; ++q) {
            q = static_cast<const char*>(std::memchr(q, text[0], static_cast<size_t>(m_end - q)));
            if (!q || static_cast<size_t>(m_end - q) < n)
                return nullptr;
            if (std::memcmp(q, text, n) == 0)
                return q;
        }
        return nullptr;
    }
    // Returns a view into the data, which is empty when no letter follows. An empty name matches
    // no element and no container, so it ends in a refusal later.
    QByteArrayView tagName()
    {
        const char* start = m_p;
        while (m_p < m_end && ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z')))
            ++m_p;
        return QByteArrayView(start, m_p - start);
    }

    // The XML declaration and a document type without internal subset, each spelled strictly.
    bool prolog()
    {
        if (!skipMisc())
            return false;
        if (eat("<?xml")) {
            if (!attributes("?>"))
                return false;
            if (!skipMisc())
                return false;
        }
        if (eat("<!DOCTYPE")) {
            if (!space() || !name())
                return false;
            const bool spaced = space();
            if (spaced && eat("PUBLIC")) {
                if (!space() || !quoted() || !space() || !quoted())
                    return false;
            } else if (spaced && eat("SYSTEM")) {
                if (!space() || !quoted())
                    return false;
            }
            // The '[' of an internal subset fails here, which keeps out documents that could
            // declare entities of their own.
            skipSpace();
            if (!eat(">"))
                return false;
        }
        return skipMisc();
    }
    bool openPlist() { return eat("<plist") && attributes(">"); }
    // At least one whitespace character.
    bool space()
    {
        const char* start = m_p;
        skipSpace();
        return m_p != start;
    }
    bool name()
    {
        const char* start = m_p;
        while (m_p < m_end
            && ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z') || (*m_p >= '0' && *m_p <= '9')
                || *m_p == '_' || *m_p == '-' || *m_p == ':' || *m_p == '.'))
            ++m_p;
        return m_p != start;
    }
    // A literal in single or double quotes without markup characters in it.
    bool quoted()
    {
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        while (m_p < m_end && *m_p != quote) {
            if (*m_p == '<' || *m_p == '>' || *m_p == '&')
                return false;
            ++m_p;
        }
        // The loop also stops at the end of the data, and this test tells that case from a real
        // closing quote.
        return eat(quote == '"' ? "\"" : "'");
    }
    // name="value" pairs, separated by whitespace, up to `terminator`.
    bool attributes(const char* terminator)
    {
        while (true) {
            // Space is optional before the terminator but required before a name: a="1"b="2" is
            // refused, and so is a tag that merely begins with "plist", such as <plistx>.
            const bool spaced = space();
            if (eat(terminator))
                return true;
            if (!spaced || !name())
                return false;
            skipSpace();
            if (!eat("="))
                return false;
            skipSpace();
            if (!quoted())
                return false;
        }
    }
    std::optional<QVariant> finish()
    {
        if (!skipMisc())
            return std::nullopt;
        // Only whitespace and comments may follow the closing plist tag.
        if (m_p != m_end)
            return std::nullopt;
        return std::move(m_root);
    }

    // Called with the cursor just behind the opening tag. A leaf is consumed here together with
    // its closing tag, while a container only gets a frame and is delivered later by
    // closeContainer().
    bool element(QByteArrayView name, bool empty)
    {
        if (name == "dict" || name == "array") {
            const bool isDict = name == "dict";
            if (empty)
                return add(isDict ? QVariant(Dictionary()) : QVariant(QVariantList()));
            // Only containers that stay open count, since an empty one has returned above without
            // a frame.
            if (static_cast<int>(m_stack.size()) >= PropertyList::maxDepth)
                return false;
            // add() would notice the missing key as well, but only after the whole container had
            // been read.
            if (!m_stack.empty() && m_stack.back().isDict && !m_stack.back().hasKey)
                return false; // a value where a key belongs
            m_stack.push_back(Frame { isDict, {}, {}, {}, false });
            return true;
        }
        // Only the self-closing form is accepted; <true></true> is refused.
        if (name == "true" || name == "false")
            return empty && add(QVariant(name == "true"));
        if (name == "key") {
            if (m_stack.empty() || !m_stack.back().isDict || m_stack.back().hasKey)
                return false;
            std::optional<QString> text = empty ? QString() : content("</key>");
            if (!text)
                return false;
            m_stack.back().key = std::move(*text);
            m_stack.back().hasKey = true;
            return true;
        }
        if (name == "string") {
            std::optional<QString> text = empty ? QString() : content("</string>");
            return text && add(QVariant(std::move(*text)));
        }
        if (name == "integer" || name == "real") {
            if (empty)
                return false;
            const char* close
                = static_cast<const char*>(std::memchr(m_p, '<', static_cast<size_t>(m_end - m_p)));
            if (!close)
                return false;
            const char* first = m_p;
            // The cursor moves to the '<' first, so the closing tag can be checked while first and
            // close still delimit the number.
            m_p = close;
            if (!eat(name == "integer" ? "</integer>" : "</real>"))
                return false;
            return name == "integer" ? integer(first, close) : real(first, close);
        }
        return false; // dates, data and anything unknown go to the general reader
    }

    bool integer(const char* first, const char* last)
    {
        // Plain decimal only; what the general reader makes of other spellings is its business.
        const char* digits = first < last && *first == '-' ? first + 1 : first;
        // Eighteen digits always fit a qint64, whose largest value has nineteen. An empty text or
        // a lone "-" has no digits and is refused too.
        if (digits == last || last - digits > 18)
            return false;
        for (const char* q = digits; q < last; ++q)
            if (*q < '0' || *q > '9')
                return false;
        qint64 value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc() && end == last && add(QVariant(value));
    }
    bool real(const char* first, const char* last)
    {
        if (first == last)
            return false;
        // from_chars would also accept "inf" and "nan", and this filter keeps them out. It lets a
        // leading '+' pass, but from_chars then refuses it.
        for (const char* q = first; q < last; ++q) {
            const char c = *q;
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
                return false;
        }
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc() && end == last && add(QVariant(value));
    }

    // Text up to the closing tag, with the predefined and numeric character references decoded.
    std::optional<QString> content(const char* closing)
    {
        const char* start = m_p;
        const char* close = static_cast<const char*>(std::memchr(m_p, '<', static_cast<size_t>(m_end - m_p)));
        if (!close)
            return std::nullopt;
        m_p = close;
        if (!eat(closing))
            return std::nullopt; // markup inside text (CDATA, comments, elements)
        const QByteArrayView raw(start, close - start);
        // XML treats CRLF as a single line feed, whereas this reader copies bytes as they are, so
        // such text is refused rather than read differently.
        if (raw.contains('\r'))
            return std::nullopt;
        if (!raw.contains('&')) {
            // The limit counts UTF-8 bytes, not characters.
            if (raw.size() > internedLength)
                return QString::fromUtf8(raw);
            auto it = m_interned.constFind(raw);
            if (it != m_interned.constEnd())
                return *it;
            QString text = QString::fromUtf8(raw);
            if (m_interned.size() < internedCount)
                m_interned.insert(raw, text);
            return text;
        }
        QByteArray decoded;
        // A reference is longer than the character it stands for, so the raw size is always
        // enough.
        decoded.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                decoded.append(raw[i]);
                continue;
            }
            const qsizetype semicolon = raw.indexOf(';', i);
            if (semicolon < 0)
                return std::nullopt;
            // For "a&lt;b", i is 1 and semicolon is 4, so the entity is the two bytes "lt".
            // Setting i to 4 makes the loop continue at "b", giving "a<b". Output is not scanned
            // again: "&amp;lt;" becomes the text "&lt;".
            const QByteArrayView entity = raw.sliced(i + 1, semicolon - i - 1);
            if (entity == "lt")
                decoded.append('<');
            else if (entity == "gt")
                decoded.append('>');
            else if (entity == "amp")
                decoded.append('&');
            else if (entity == "quot")
                decoded.append('"');
            else if (entity == "apos")
                decoded.append('\'');
            else
                return std::nullopt;
            i = semicolon;
        }
        return QString::fromUtf8(decoded);
    }

    // Takes every finished value, leaf or container. With no container open it becomes the root,
    // and a second root is refused. In a dictionary it uses up the pending key, so keys and values
    // must alternate.
    bool add(QVariant value)
    {
        if (m_stack.empty()) {
            if (m_root)
                return false;
            m_root = std::move(value);
            return true;
        }
        Frame& top = m_stack.back();
        if (top.isDict) {
            if (!top.hasKey)
                return false;
            top.dict.insert(std::move(top.key), std::move(value));
            top.key = QString();
            top.hasKey = false;
        } else {
            top.list.append(std::move(value));
        }
        return true;
    }
    // Needs an open container, which run() has checked. A name that does not match the innermost
    // one, or a key still waiting for its value, is refused.
    bool closeContainer(QByteArrayView name)
    {
        Frame& top = m_stack.back();
        if (name != (top.isDict ? "dict" : "array") || top.hasKey)
            return false;
        // The contents are moved out before the pop, because top refers into the stack and dies
        // with it. After the pop, add() sees the parent as the innermost container.
        QVariant value = top.isDict ? QVariant(std::move(top.dict)) : QVariant(std::move(top.list));
        m_stack.pop_back();
        return add(std::move(value));
    }

    const char* m_p;
    const char* m_end;
    // Innermost container last; empty before the root value opens and again once it is complete.
    std::vector<Frame> m_stack;
    std::optional<QVariant> m_root;
    QHash<QByteArrayView, QString> m_interned; // views into the data, which outlives the parser
};

} // namespace

std::optional<QVariant> QMIPhotoDescriptionReader::read(const QByteArray& data)
{
    // The general reader takes the text as a C string; a NUL means something else to it.
    if (data.contains('\0'))
        return std::nullopt;
    // The tree does not depend on the data afterwards: fromUtf8 makes texts of their own, and the
    // views in the table go away with the parser.
    return Parser(data).run();
}

// The general reader runs only after a refusal, so plain files pay for one pass and others for the
// part read up to the refusal as well.
std::optional<QVariant> QMIPhotoDescriptionReader::readAnyForm(const QByteArray& data)
{
    if (std::optional<QVariant> quick = read(data))
        return quick;
    return PropertyList::read(data).value;
}
