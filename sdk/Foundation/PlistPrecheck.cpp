/*
 * Decides from the bytes alone whether a property list may go on to the library's parser. Data
 * that starts with "bplist00" goes to BinaryCheck, which reads the trailer, then walks the object
 * graph from the top object. Everything else is scanned once, front to back, as XML text, counting
 * tags and open containers. Both ways end at the first refusal with a fixed reason text. Refusals
 * for broken binary structure also raise the caller's malformed flag, while those for limits,
 * cycles and NULs leave it down.
 */
#include "Foundation/PlistPrecheck.h"

#include <cstring>
#include <vector>

namespace sdk {
namespace {

// Returns false in every case, so a check can refuse and leave in one statement; a null why only
// drops the reason.
bool refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// Refusals of what is not a well-formed binary list at all.
bool malformed(std::string* why, const char* reason, bool* flag) {
    if (flag) *flag = true;
    return refuse(why, reason);
}

// The length test comes first, so memcmp stays inside the buffer when fewer than k bytes are left.
bool startsWith(const uint8_t* d, size_t n, size_t i, const char* text) {
    const size_t k = std::strlen(text);
    return i + k <= n && std::memcmp(d + i, text, k) == 0;
}

// Position just past the first `end` at or after i, or n.
size_t skipPast(const uint8_t* d, size_t n, size_t i, const char* end) {
    const size_t k = std::strlen(end);
    for (; i + k <= n; ++i)
        if (std::memcmp(d + i, end, k) == 0) return i + k;
    // With no end marker the rest of the input counts as skipped, which ends the scan in checkXML.
    return n;
}

// "/" ends a name so that "<dict/>" gives "dict", the same as "<dict>".
bool isNameChar(uint8_t c) { return c != '>' && c != '/' && c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

// The XML form: the only containers are <dict> and <array>; strings hold
// a NUL only as a raw byte or a character reference.
bool checkXML(const uint8_t* d, size_t n, std::string* why, const PlistPrecheckLimits& limits) {
    // This also turns away UTF-16 text, since each ASCII character there carries a zero byte.
    if (std::memchr(d, 0, n) != nullptr) return refuse(why, "property list holds a NUL byte");
    int depth = 0;
    uint64_t nodes = 0;
    size_t i = 0;
    while (i < n) {
        // Both "&#0;" and "&#x0;" are caught here. Comments and CDATA sections are jumped over
        // whole further down, so a reference spelled inside them is not looked at.
        if (d[i] == '&' && i + 1 < n && d[i + 1] == '#') {
            size_t j = i + 2;
            const bool hex = j < n && (d[j] == 'x' || d[j] == 'X');
            if (hex) ++j;
            unsigned long value = 0;
            size_t digits = 0;
            // Stops after sixteen digits, so a long run cannot hold the loop; sixteen zeros with
            // more digits behind them count as zero and are refused.
            for (; j < n && digits < 16; ++j, ++digits) {
                const uint8_t c = d[j];
                int v = -1;
                if (c >= '0' && c <= '9') v = c - '0';
                else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
                if (v < 0) break;
                value = value * (hex ? 16 : 10) + unsigned(v);
            }
            // Without the digit count "&#;" would be taken for a NUL, as value is still 0 there.
            if (digits > 0 && value == 0) return refuse(why, "property list holds a NUL character reference");
            i = j;
            continue;
        }
        if (d[i] != '<') {
            ++i;
            continue;
        }
        // The longer openings must be tried before "<!", which matches them too and would stop at
        // the first ">" inside a comment or CDATA section.
        if (startsWith(d, n, i, "<!--")) {
            i = skipPast(d, n, i + 4, "-->");
        } else if (startsWith(d, n, i, "<![CDATA[")) {
            i = skipPast(d, n, i + 9, "]]>");
        } else if (startsWith(d, n, i, "<?")) {
            i = skipPast(d, n, i + 2, "?>");
        } else if (startsWith(d, n, i, "<!")) {
            i = skipPast(d, n, i + 2, ">");
        } else {
            const bool closing = i + 1 < n && d[i + 1] == '/';
            size_t nameStart = i + (closing ? 2 : 1), nameEnd = nameStart;
            while (nameEnd < n && isNameChar(d[nameEnd])) ++nameEnd;
            const std::string name(reinterpret_cast<const char*>(d + nameStart), nameEnd - nameStart);
            size_t close = nameEnd;
            while (close < n && d[close] != '>') ++close;
            const bool container = name == "dict" || name == "array";
            if (closing) {
                // The floor at zero matters: if stray closing tags at the start took depth to -2,
                // two more levels than the limit would pass.
                if (container && depth > 0) --depth;
            } else {
                // In "<dict/>" the byte before ">" is "/". Such a container counts as a node but
                // opens no level, since no closing tag will follow to take it back.
                const bool empty = close < n && d[close - 1] == '/';
                // Every opening tag counts, also <plist> and <key>.
                if (++nodes > limits.maxNodes) return refuse(why, "property list has too many nodes");
                // depth goes up only when the two tests before it hold; with a limit of 256 the
                // 257th container open at once is refused.
                if (container && !empty && ++depth > limits.maxDepth)
                    return refuse(why, "property list is nested too deeply");
            }
            i = close < n ? close + 1 : n;
        }
    }
    // Unclosed or mismatched tags are not judged here; that is left to the parser.
    return true;
}

// The binary form ("bplist00"): objects found through an offset table,
// containers holding object numbers.
class BinaryCheck {
public:
    BinaryCheck(const uint8_t* d, size_t n, const PlistPrecheckLimits& limits, bool* malformedFlag)
        : m_d(d), m_n(n), m_limits(limits), m_malformed(malformedFlag) {}

    bool run(std::string* why) {
        // 8 bytes of header and 32 of trailer are the least a file can have, and the reads below
        // rely on it.
        if (m_n < 8 + 32) return malformed(why, "binary property list too short", m_malformed);
        const uint8_t* t = m_d + m_n - 32;
        m_offsetSize = t[6];
        m_refSize = t[7];
        const uint64_t count = be(t + 8, 8), top = be(t + 16, 8), table = be(t + 24, 8);
        m_end = m_n - 32;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return malformed(why, "binary property list has bad integer sizes", m_malformed);
        // Dividing the room instead of multiplying count keeps a huge count from wrapping round.
        // With the table at 100, m_end at 110 and 2-byte offsets, at most 5 objects fit. The bound
        // also keeps the vectors below in proportion to the file.
        if (count == 0 || top >= count || table < 8 || table > m_end || count > (m_end - table) / m_offsetSize)
            return malformed(why, "binary property list has a bad offset table", m_malformed);
        m_count = size_t(count);
        m_table = size_t(table);
        m_state.assign(m_count, 0);
        m_height.assign(m_count, 0);
        m_nodes.assign(m_count, 0);
        return walk(size_t(top), why);
    }

private:
    struct Object {
        int type = 0;
        uint64_t children = 0;  // object numbers that follow at refs
        size_t refs = 0;
    };
    struct Frame {
        size_t index;
        Object object;
        uint64_t next;
    };

    // Big-endian. k must be at most 8, or the leading bytes would be shifted out unnoticed; the
    // callers check that beforehand.
    uint64_t be(const uint8_t* p, size_t k) const {
        uint64_t v = 0;
        for (size_t i = 0; i < k; ++i) v = v << 8 | p[i];
        return v;
    }

    // Reads an object's header; false when it does not lie inside the file
    // or is a string holding a NUL.
    bool describe(size_t index, Object& o, std::string* why) {
        const uint64_t offset = be(m_d + m_table + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_end) return malformed(why, "binary property list object outside the file", m_malformed);
        size_t at = size_t(offset);
        const uint8_t marker = m_d[at++];
        o.type = marker >> 4;
        uint64_t length = marker & 0x0F;
        const bool sized = o.type == 0x4 || o.type == 0x5 || o.type == 0x6 || o.type == 0x7 || o.type == 0xA ||
                           o.type == 0xB || o.type == 0xC || o.type == 0xD;
        // A low nibble of 15 means that the length follows as an integer object. For the bytes 5F
        // 10 14 the marker says string, 10 says one byte (1 << 0), and 14 gives a length of 20.
        if (sized && length == 0x0F) {
            if (at >= m_end || (m_d[at] >> 4) != 0x1) return malformed(why, "binary property list has a bad length", m_malformed);
            const size_t k = size_t(1) << (m_d[at] & 0x0F);
            ++at;
            if (k > 8 || k > m_end - at) return malformed(why, "binary property list has a bad length", m_malformed);
            length = be(m_d + at, k);
            at += k;
        }
        uint64_t bytes = 0;
        switch (o.type) {
        case 0x0: bytes = 0; break;
        case 0x1:
        case 0x2: bytes = uint64_t(1) << (marker & 0x0F); break;
        case 0x3: bytes = 8; break;
        case 0x4:
        case 0x5:
        case 0x7: bytes = length; break;
        // The doubling may wrap, which is defined for unsigned numbers; the test after it refuses
        // such lengths before bytes is used.
        case 0x6: bytes = length * 2; if (length > (uint64_t(1) << 62)) return malformed(why, "binary property list has a bad length", m_malformed); break;
        case 0x8: bytes = (marker & 0x0F) + 1; break;
        case 0xA:
        case 0xB:
        case 0xC:
        case 0xD: {
            // A dictionary stores all its key references and then all its value references, so 3
            // entries make 6 children.
            o.children = o.type == 0xD ? length * 2 : length;
            // The test on length has to come first: it rules out lengths whose doubling in
            // children wrapped.
            if (length > m_end || o.children > (m_end - at) / m_refSize)
                return malformed(why, "binary property list object outside the file", m_malformed);
            bytes = o.children * m_refSize;
            o.refs = at;
            break;
        }
        default: return malformed(why, "binary property list has an unknown object", m_malformed);
        }
        if (bytes > m_end - at) return malformed(why, "binary property list object outside the file", m_malformed);
        // Only strings are searched; data objects (0x4) may hold zero bytes.
        if (o.type == 0x5 || o.type == 0x7) {
            if (std::memchr(m_d + at, 0, size_t(bytes)) != nullptr)
                return refuse(why, "property list string holds a NUL byte");
        } else if (o.type == 0x6) {
            // Compares whole 16-bit units, as "A" is stored as 00 41 and a single zero byte is
            // normal.
            for (size_t i = 0; i + 1 < bytes; i += 2)
                if (m_d[at + i] == 0 && m_d[at + i + 1] == 0) return refuse(why, "property list string holds a NUL");
        }
        return true;
    }

    // Depth-first over the reference graph with an explicit stack, each
    // object described once: its height and expanded node count are kept.
    bool walk(size_t top, std::string* why) {
        std::vector<Frame> stack;
        Frame first{top, Object(), 0};
        if (!describe(top, first.object, why)) return false;
        m_state[top] = 1;
        m_nodes[top] = 1;
        stack.push_back(first);
        while (!stack.empty()) {
            // f points into the vector, so it must not be used after a push_back or pop_back; that
            // is why the loop continues at once after the push and copies the index before the
            // pop.
            Frame& f = stack.back();
            if (f.next < f.object.children) {
                const size_t at = f.object.refs + size_t(f.next) * m_refSize;
                ++f.next;
                const uint64_t child = be(m_d + at, m_refSize);
                if (child >= m_count) return malformed(why, "binary property list refers to a missing object", m_malformed);
                const size_t c = size_t(child);
                // State 1 means that the object is still on the stack, so this reference leads
                // back to one of its own ancestors.
                if (m_state[c] == 1) return refuse(why, "binary property list refers to itself");
                if (m_state[c] == 2) {
                    // A second reference: the library copies the whole
                    // subtree again.
                    if (m_nodes[c] > 1) {
                        m_copied += m_nodes[c];
                        if (m_copied > m_limits.maxCopiedNodes)
                            return refuse(why, "property list has too many nodes");
                    }
                    if (!addChild(f.index, c, why)) return false;
                    continue;
                }
                // The stack size equals the child's depth below the top object, so a child at
                // depth 257 is refused when the limit is 256.
                if (stack.size() > size_t(m_limits.maxDepth))
                    return refuse(why, "property list is nested too deeply");
                Frame next{c, Object(), 0};
                if (!describe(c, next.object, why)) return false;
                m_state[c] = 1;
                m_nodes[c] = 1;
                stack.push_back(next);
                continue;
            }
            const size_t done = f.index;
            m_state[done] = 2;
            stack.pop_back();
            // Only now are the object's height and node count final, so its parent takes them over
            // here and not at the push.
            if (!stack.empty() && !addChild(stack.back().index, done, why)) return false;
        }
        return true;
    }

    // Catches depth the stack cannot see. A finished subtree of height 200, referred to again from
    // an object 100 levels down, gives that object height 201 and, on the way up, the top 301.
    // Neither count is above maxNodes before the sum, so it cannot wrap.
    bool addChild(size_t parent, size_t child, std::string* why) {
        if (m_height[child] + 1 > m_height[parent]) m_height[parent] = m_height[child] + 1;
        if (m_height[parent] > m_limits.maxDepth) return refuse(why, "property list is nested too deeply");
        m_nodes[parent] += m_nodes[child];
        if (m_nodes[parent] > m_limits.maxNodes) return refuse(why, "property list has too many nodes");
        return true;
    }

    const uint8_t* m_d;
    size_t m_n;
    PlistPrecheckLimits m_limits;
    bool* m_malformed;
    // Where the trailer begins; objects and offset table must end by here.
    size_t m_end = 0;
    size_t m_offsetSize = 0, m_refSize = 0, m_count = 0, m_table = 0;
    std::vector<uint8_t> m_state;  // 0 not seen, 1 on the walk, 2 done
    // Longest way down to a leaf, 0 for a leaf itself.
    std::vector<int> m_height;
    // The object and all below it, shared ones counted at each reference.
    std::vector<uint64_t> m_nodes;
    uint64_t m_copied = 0;
};

}  // namespace

bool plistSafeForParser(const uint8_t* data, size_t length, std::string* why, const PlistPrecheckLimits& limits,
                        bool* malformedFlag) {
    // Cleared first, so a flag left from an earlier call does not outlive a pass or a limit
    // refusal.
    if (malformedFlag) *malformedFlag = false;
    if (data == nullptr || length == 0) return malformed(why, "empty property list", malformedFlag);
    if (length >= 8 && std::memcmp(data, "bplist00", 8) == 0)
        return BinaryCheck(data, length, limits, malformedFlag).run(why);
    return checkXML(data, length, why, limits);
}

}  // namespace sdk
