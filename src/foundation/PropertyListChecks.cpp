/*
 * Decides, without building a tree, whether property-list bytes keep within a nesting limit, with
 * a separate check for each encoding. The XML check scans forward from tag to tag with one running
 * depth that errs on the high side. The binary check reads the trailer, bounds its numbers against
 * the data, then walks the object graph from the top object with a stack of its own. Neither check
 * recurses, so call depth does not grow with the input.
 */
#include "foundation/PropertyListChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace plistchecks {
namespace {
// Holds pointers into the byte array, not a copy, so the array must outlive the scanner. The depth
// is not reset between runs, so one object serves one run.
class XmlScanner {
public:
    XmlScanner(const QByteArray& data, int limit)
        : m_begin(data.constData())
        , m_end(data.constData() + data.size())
        , m_limit(limit)
    {
    }

    // Jumps from one '<' to the next and lets the kind of tag decide where to go on. Each branch
    // moves past the '<', so the loop ends. With a limit of 1, an array holding a dict reaches
    // depth 2 and gives false, while an array closed before a dict opens stays at 1 and passes.
    bool run()
    {
        const char* p = m_begin;
        while (p < m_end) {
            p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(m_end - p)));
            if (!p)
                return true;
            const char* t = p + 1;
            const char* next = t;
            if (is(t, "!--"))
                next = ignoredUntil(t, "-->");
            else if (is(t, "![CDATA["))
                next = ignoredUntil(t, "]]>");
            else if (is(t, "?"))
                next = ignoredUntil(t, "?>");
            else if (is(t, "!"))
                next = ignoredDeclaration(t);
            else if (*t == '/')
                next = closing(t + 1);
            else if (const char* name = scalarName(t))
                next = ignoredUntil(t, name); // text: only the matching end tag ends it
            else if (is(t, "array") || is(t, "dict"))
                next = opening(t);
            // Tested after each tag and not just at the end, because later closing tags could
            // bring the depth back under the limit.
            if (m_depth > m_limit)
                return false;
            p = next;
        }
        return true;
    }

private:
    bool is(const char* at, std::string_view word) const
    {
        return static_cast<size_t>(m_end - at) >= word.size()
            && std::memcmp(at, word.data(), word.size()) == 0;
    }

    const char* find(const char* from, std::string_view needle) const
    {
        for (const char* p = from; p < m_end; ++p) {
            p = static_cast<const char*>(std::memchr(p, needle[0], static_cast<size_t>(m_end - p)));
            if (!p)
                break;
            if (is(p, needle))
                return p;
        }
        return m_end;
    }

    // Closing tags in the range are ignored and self-closing ones count as openings, so a
    // commented-out array leaves the depth one higher for the rest of the scan.
    void countOpenings(const char* from, const char* to)
    {
        for (const char* p = from; p < to; ++p) {
            p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(to - p)));
            if (!p)
                return;
            if (is(p + 1, "array") || is(p + 1, "dict"))
                ++m_depth;
        }
    }

    // A region that closes nothing: skipped up to `terminator`, its opening tags still counted.
    const char* ignoredUntil(const char* from, std::string_view terminator)
    {
        const char* stop = find(from, terminator);
        countOpenings(from, stop);
        return stop == m_end ? m_end : stop + terminator.size();
    }

    // A document type can hold declarations in square brackets, each with its own '>'. Only a '>'
    // outside the brackets ends the region; stopping at the first one would treat the rest of the
    // declarations as content.
    const char* ignoredDeclaration(const char* from)
    {
        int brackets = 0;
        const char* p = from;
        for (; p < m_end; ++p) {
            if (*p == '[')
                ++brackets;
            else if (*p == ']' && brackets > 0)
                --brackets;
            else if (*p == '>' && brackets == 0)
                break;
        }
        countOpenings(from, p);
        return p == m_end ? m_end : p + 1;
    }

    // "</array>" or "</dict>", optionally with blanks before '>'; anything else closes nothing.
    const char* closing(const char* name)
    {
        // A longer name such as "arrays" gets past this prefix test but fails at the '>' test
        // below, so it closes nothing. opening() does count such a name, which keeps the depth too
        // high rather than too low.
        const size_t length = is(name, "array") ? 5 : is(name, "dict") ? 4 : 0;
        if (length == 0)
            return name;
        const char* p = name + length;
        while (p < m_end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        // The depth stops at zero so that surplus end tags earn no credit: two stray ends and then
        // one opening give 1, not -1.
        if (p < m_end && *p == '>' && m_depth > 0)
            --m_depth;
        return p;
    }

    const char* opening(const char* name)
    {
        const char* close
            = static_cast<const char*>(std::memchr(name, '>', static_cast<size_t>(m_end - name)));
        if (!close) {
            ++m_depth;
            return m_end;
        }
        // A '/' right before the '>' marks an empty element, which adds no level. The name matched
        // before this call, so close[-1] lies within the tag.
        if (close[-1] != '/')
            ++m_depth;
        return close + 1;
    }

    // The end tag of a text element (string, key, …) that is opened here, or nullptr.
    const char* scalarName(const char* at) const
    {
        static constexpr std::string_view names[] = { "string", "key", "data", "date", "integer", "real" };
        static constexpr std::string_view ends[]
            = { "</string", "</key", "</data", "</date", "</integer", "</real" };
        for (size_t i = 0; i < std::size(names); ++i) {
            if (!is(at, names[i]))
                continue;
            // The next character must end the name, otherwise "dataset" would be taken for "data"
            // and the scan would wait for the wrong end tag.
            const char* after = at + names[i].size();
            if (after >= m_end
                || !(*after == '>' || *after == ' ' || *after == '\t' || *after == '\n' || *after == '\r'))
                continue;
            const char* close
                = static_cast<const char*>(std::memchr(after, '>', static_cast<size_t>(m_end - after)));
            // An empty element has no end tag of its own. Waiting for one would swallow the
            // closing tags up to the next end of the same kind and leave the depth too high.
            if (close && close[-1] == '/')
                return nullptr; // empty element
            // The caller turns this pointer back into a string_view, which works because the
            // literals end in NUL.
            return ends[i].data();
        }
        return nullptr;
    }

    const char* m_begin;
    const char* m_end;
    int m_limit;
    int m_depth = 0;
};

// The first byte is the most significant: 0x01 0x02 gives 258. Callers keep size at 8 or less, so
// no byte is shifted out.
uint64_t readBigEndian(const unsigned char* p, unsigned size)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}
} // namespace

bool xmlNestingWithin(const QByteArray& data, int limit)
{
    return XmlScanner(data, limit).run();
}

// Each stage relies on the bounds set by the one before: trailer, then an object's references,
// then the walk. The limit must not be negative, as it is compared as an unsigned number.
bool binaryStructureSound(const QByteArray& data, int limit)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const uint64_t size = static_cast<uint64_t>(data.size());
    // Room for the 8-byte header and the 32-byte trailer; without it the trailer pointer would
    // start before the data.
    if (size < 8 + 32)
        return false;
    const unsigned char* trailer = bytes + size - 32;
    const unsigned offsetSize = trailer[6];
    const unsigned refSize = trailer[7];
    const uint64_t objectCount = readBigEndian(trailer + 8, 8);
    const uint64_t top = readBigEndian(trailer + 16, 8);
    const uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0
        || top >= objectCount)
        return false;
    // Dividing avoids the overflow that objectCount * offsetSize could cause. With 100 bytes, a
    // table at 60 and 2-byte offsets, (100 - 32 - 60) / 2 allows 4 objects.
    if (tableOffset >= size - 32 || objectCount > (size - 32 - tableOffset) / offsetSize)
        return false;

    auto offsetOf = [&](uint64_t object) {
        return readBigEndian(bytes + tableOffset + object * offsetSize, offsetSize);
    };

    // Where an object's references start and how many there are; false for a malformed object.
    // Scalars have none.
    struct Refs {
        uint64_t start = 0;
        uint64_t count = 0;
        bool container = false;
    };
    auto refsOf = [&](uint64_t object, Refs& refs) {
        const uint64_t at = offsetOf(object);
        // Objects lie between the header and the offset table, so a smaller or larger offset is
        // malformed.
        if (at < 8 || at >= tableOffset)
            return false;
        const unsigned marker = bytes[at];
        const unsigned type = marker >> 4;
        refs = {};
        const bool text = type == 0x5 || type == 0x6;
        if (!text && type != 0xA && type != 0xC && type != 0xD)
            return true;
        uint64_t count = marker & 0xF;
        uint64_t start = at + 1;
        // A low nibble of 15 means the count follows as an integer object of 2^n bytes. The bytes
        // AF 10 14 describe an array of 20 references that start three bytes after the marker.
        if (count == 0xF) {
            if (start >= tableOffset || (bytes[start] >> 4) != 0x1)
                return false;
            const unsigned intSize = 1u << (bytes[start] & 0xF);
            if (intSize > 8 || start + 1 + intSize > tableOffset)
                return false;
            count = readBigEndian(bytes + start + 1, intSize);
            start += 1 + intSize;
        }
        if (text) {
            // libplist aborts on a string or key that holds U+0000, in either encoding.
            const unsigned unit = type == 0x6 ? 2 : 1;
            if (count > (tableOffset - start) / unit)
                return false;
            for (uint64_t i = 0; i < count; ++i) {
                const unsigned char* c = bytes + start + i * unit;
                if (c[0] == 0 && (unit == 1 || c[1] == 0))
                    return false;
            }
            return true;
        }
        // A dictionary stores its key references and then as many value references, so marker D3
        // stands for 6. The test comes first because doubling could wrap round to a small count.
        if (type == 0xD) {
            if (count > UINT64_MAX / 2)
                return false;
            count *= 2;
        }
        if (count > (tableOffset - start) / refSize)
            return false;
        refs = { start, count, true };
        return true;
    };

    // Iterative depth-first walk with memoised depth and expanded node count per object.
    enum : uint8_t { Unvisited, OnPath, Done };
    // The table bound above limits objectCount to the bytes available, so a false count in the
    // trailer cannot force huge allocations here.
    std::vector<uint8_t> state(objectCount, Unvisited);
    std::vector<uint32_t> depth(objectCount, 0);
    std::vector<uint64_t> nodes(objectCount, 0);
    // Caps the expanded size. In a chain of arrays that each hold the next one twice, the totals
    // run 1, 3, 7 and so on; a 200-byte file has a budget of 66336, so 15 levels (65535) pass and
    // 16 (131071) do not.
    const uint64_t nodeBudget = 4 * size + 65536;

    struct Frame {
        uint64_t object;
        Refs refs;
        uint64_t next;
    };
    std::vector<Frame> path;
    Refs rootRefs;
    if (!refsOf(top, rootRefs))
        return false;
    path.push_back({ top, rootRefs, 0 });
    state[top] = OnPath;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.refs.count) {
            const uint64_t child = readBigEndian(bytes + frame.refs.start + frame.next * refSize, refSize);
            ++frame.next;
            // OnPath marks an ancestor, so meeting it again is a cycle. A Done child is merely
            // shared: it is accepted, and its stored results are used without a second walk.
            if (child >= objectCount || state[child] == OnPath)
                return false; // dangling reference or cycle
            if (state[child] == Unvisited) {
                Refs refs;
                if (!refsOf(child, refs))
                    return false;
                state[child] = OnPath;
                // Leaves room for one scalar below the deepest permitted container; an empty
                // container in that place is caught by the depth test in the fold.
                if (path.size() > static_cast<size_t>(limit))
                    return false;
                // This may move the frames and invalidate the frame reference, so nothing may use
                // it before the loop fetches it again.
                path.push_back({ child, refs, 0 });
            }
            continue;
        }
        // All children known: fold them into this object.
        uint32_t d = frame.refs.container ? 1 : 0;
        uint64_t n = 1;
        for (uint64_t i = 0; i < frame.refs.count; ++i) {
            const uint64_t child = readBigEndian(bytes + frame.refs.start + i * refSize, refSize);
            d = std::max(d, depth[child] + 1);
            // A shared child is added once per reference, as a copying reader would expand it.
            // Both terms are within the budget beforehand, so the sum cannot overflow.
            n += nodes[child];
            if (n > nodeBudget)
                return false;
        }
        if (d > static_cast<uint32_t>(limit))
            return false;
        depth[frame.object] = d;
        nodes[frame.object] = n;
        state[frame.object] = Done;
        path.pop_back();
    }
    return true;
}
} // namespace plistchecks
