/*
 * Turns a walk over some tree of values into an XML property list, with the bytes, the nodes and
 * the time it may use all bounded. The public methods for values build their output from put() and
 * escaped(), and those charge each piece to take() before anything is appended. The first limit
 * passed is latched in m_stop, after which later pieces are dropped, so a walk that carries on
 * does no harm. With a byte limit the walk is called twice, so it must give the same values both
 * times.
 */
#include "Foundation/PropertyListWriter.h"

#include "Foundation/CallDeadline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace sdk {

namespace {

// Bytes of work between two looks at the deadline.
constexpr uint64_t kPollBytes = uint64_t(1) << 16;

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// The 64 digits in value order: six bits of input index straight into this table.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes length bytes (a multiple of 3 unless they are the last) into
// out, which holds 4 characters for every 3 bytes begun.
size_t base64(const uint8_t* d, size_t length, char* out) {
    // Three bytes are joined into 24 bits and taken out as four groups of six, highest first.
    size_t o = 0, i = 0;
    for (; i + 2 < length; i += 3) {
        const uint32_t v = (uint32_t(d[i]) << 16) | (uint32_t(d[i + 1]) << 8) | d[i + 2];
        out[o++] = kBase64[(v >> 18) & 63];
        out[o++] = kBase64[(v >> 12) & 63];
        out[o++] = kBase64[(v >> 6) & 63];
        out[o++] = kBase64[v & 63];
    }
    // One or two bytes are left over. They are padded with zero bits, and "=" stands for each
    // missing byte: the single byte 0x4D gives 19 and 16, so "TQ==".
    if (i < length) {
        const uint32_t v = (uint32_t(d[i]) << 16) | (i + 1 < length ? uint32_t(d[i + 1]) << 8 : 0);
        out[o++] = kBase64[(v >> 18) & 63];
        out[o++] = kBase64[(v >> 12) & 63];
        out[o++] = i + 1 < length ? kBase64[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return o;
}

// The files' data lines: 76 columns less a tab's 8 per level, the levels
// counted to eight.
int dataLineIndent(int depth) { return std::min(depth, 8); }
// The characters left on a line after its tabs: 76 at depth 0, 68 at depth 1, and 12 from depth 8
// on, so the result never reaches zero.
size_t dataLineChars(int depth) { return size_t(76 - 8 * dataLineIndent(depth)); }

}  // namespace

size_t PropertyListWriter::textLength(const std::string& text) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    return nul ? size_t(static_cast<const char*>(nul) - text.data()) : text.size();
}

// out is cleared first and again on failure, so a caller never sees part of a document.
bool PropertyListWriter::write(const Walk& walk, std::string& out) {
    out.clear();
    m_stop = Stop::None;
    if (m_limit != UINT64_MAX) {
        // The first pass only counts; the second writes what it counted.
        m_out = nullptr;
        if (!pass(walk)) return false;
        out.reserve(size_t(m_bytes));
    }
    // A non-null m_out is what makes this a writing pass. The limits are checked again here, as
    // pass() starts its counters from zero.
    m_out = &out;
    const bool ok = pass(walk);
    m_out = nullptr;
    if (!ok) out.clear();
    return ok;
}

// The counters restart but m_stop does not: write() clears it once and goes on to the second pass
// only if it is still None. The head and the closing tag count against the byte limit too.
bool PropertyListWriter::pass(const Walk& walk) {
    m_bytes = 0;
    m_nodes = 0;
    m_work = 0;
    put(kHead);
    walk(*this);
    put("</plist>\n");
    return m_stop == Stop::None;
}

// Units add up until they reach kPollBytes, so the deadline is looked at once per 65536 units and
// not for every small piece.
void PropertyListWriter::worked(uint64_t units) {
    m_work += units;
    if (m_work >= kPollBytes) {
        m_work = 0;
        if (callDeadlinePassed()) halt(Stop::Deadline);
    }
}

bool PropertyListWriter::node() {
    if (m_stop != Stop::None) return false;
    // Tested before counting, so a limit of 3 admits three nodes and stops at the fourth.
    if (m_nodes >= m_maxNodes) {
        halt(Stop::Nodes);
        return false;
    }
    ++m_nodes;
    // A node costs 32 units even if it writes nothing, so a walk of many tiny nodes still polls
    // the deadline, every 2048 nodes at the latest.
    worked(32);
    return m_stop == Stop::None;
}

// Takes bytes of the document; false once they pass the limit.
bool PropertyListWriter::take(uint64_t bytes) {
    if (m_stop != Stop::None) return false;
    // Compares with the room left instead of adding, as m_bytes + bytes could wrap. With a limit
    // of 100 and 90 bytes taken, 10 more fit and 11 halt the writer, leaving m_bytes at 90.
    if (bytes > m_limit - std::min(m_limit, m_bytes)) {
        halt(Stop::Bytes);
        return false;
    }
    m_bytes += bytes;
    worked(bytes);
    // The poll inside worked() may just have halted the writer; the piece is then not appended.
    return m_stop == Stop::None;
}

void PropertyListWriter::put(const char* text, size_t length) {
    // A counting pass has no m_out: the bytes are charged and nothing is stored.
    if (take(length) && m_out) m_out->append(text, length);
}

void PropertyListWriter::put(const char* text) { put(text, std::strlen(text)); }

void PropertyListWriter::indent(int depth) {
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    while (depth > 0 && m_stop == Stop::None) {
        // sizeof includes the closing NUL, hence the -1. Deeper levels take several rounds.
        const int n = std::min(depth, int(sizeof tabs - 1));
        put(tabs, size_t(n));
        depth -= n;
    }
}

// Text escaped, a piece at a time: a counting pass adds up what the
// escapes add, a writing pass writes them.
void PropertyListWriter::escaped(const char* text, size_t length) {
    for (size_t start = 0; start < length && m_stop == Stop::None; start += size_t(kPollBytes)) {
        const size_t n = std::min(length - start, size_t(kPollBytes));
        const char* piece = text + start;
        uint64_t extra = 0;
        for (size_t i = 0; i < n; ++i) {
            const char c = piece[i];
            extra += c == '&' ? 4 : (c == '<' || c == '>') ? 3 : 0;
        }
        // The piece is charged at its escaped size before any of it is written: "a&b" is 3 bytes
        // plus 4 extra, the 7 of "a&amp;b".
        if (!take(n + extra) || !m_out) continue;
        if (extra == 0) {
            m_out->append(piece, n);
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const char c = piece[i];
            if (c == '&') m_out->append("&amp;", 5);
            else if (c == '<') m_out->append("&lt;", 4);
            else if (c == '>') m_out->append("&gt;", 4);
            else m_out->push_back(c);
        }
    }
}

void PropertyListWriter::simple(int depth, const char* open, const char* text, const char* close) {
    indent(depth);
    put(open);
    put(text);
    put(close);
}

void PropertyListWriter::string(int depth, const char* text, size_t length) {
    indent(depth);
    put("<string>");
    escaped(text, length);
    put("</string>\n");
}

void PropertyListWriter::integer(int depth, int64_t value) {
    // The temporary string lives until the end of the full expression, so its c_str() stays valid
    // throughout simple().
    simple(depth, "<integer>", std::to_string(value).c_str(), "</integer>\n");
}

void PropertyListWriter::real(int depth, double value) {
    char text[64];
    // The comparison is true for negative zero as well, so its sign is not written in this layout.
    if (m_layout == Layout::Files && value == 0) std::snprintf(text, sizeof text, "0.0");
    else if (m_layout == Layout::Files && std::isinf(value)) std::snprintf(text, sizeof text, value > 0 ? "+infinity" : "-infinity");
    else if (std::isnan(value)) std::snprintf(text, sizeof text, "nan");
    else std::snprintf(text, sizeof text, "%.17g", value);
    simple(depth, "<real>", text, "</real>\n");
}

void PropertyListWriter::boolean(int depth, bool value) {
    indent(depth);
    put(value ? "<true/>\n" : "<false/>\n");
}

void PropertyListWriter::date(int depth, int64_t seconds) {
    const time_t t = time_t(seconds);
    struct tm parts;
    char text[64] = "";
    if (gmtime_r(&t, &parts)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    simple(depth, "<date>", text, "</date>\n");
}

void PropertyListWriter::data(int depth, const uint8_t* bytes, size_t length) {
    indent(depth);
    // Encoded a line (or, on one line, a piece) at a time: 3 bytes make 4
    // characters.
    const bool lines = m_layout == Layout::Files;
    const size_t chars = lines ? dataLineChars(depth) : size_t(kPollBytes);
    // Rounded down to whole groups of 4 characters, so each step but the last is a multiple of 3
    // bytes and "=" can appear only at the very end. At depth 1, 68 characters hold 51 bytes; on
    // one line a step is 49152 bytes and fills 65536 characters of the buffer.
    const size_t step = chars / 4 * 3;
    char encoded[kPollBytes + 4];
    put(lines ? "<data>\n" : "<data>");
    for (size_t start = 0; start < length && m_stop == Stop::None; start += step) {
        const size_t n = std::min(step, length - start);
        // The data lines stop moving right at eight tabs, while the tags around them keep their
        // true depth.
        if (lines) indent(dataLineIndent(depth));
        put(encoded, base64(bytes + start, n, encoded));
        if (lines) put("\n");
    }
    if (lines) indent(depth);
    put("</data>\n");
}

void PropertyListWriter::container(int depth, bool empty, const char* name, bool opening) {
    const bool closedAtOnce = empty && m_layout == Layout::Files;
    // The opening call has already written "<dict/>" or "<array/>", so the closing call adds
    // nothing. Both calls must therefore be given the same empty.
    if (closedAtOnce && !opening) return;
    indent(depth);
    put(closedAtOnce ? "<" : opening ? "<" : "</");
    put(name);
    put(closedAtOnce ? "/>\n" : ">\n");
}

void PropertyListWriter::openDictionary(int depth, bool empty) { container(depth, empty, "dict", true); }
void PropertyListWriter::closeDictionary(int depth, bool empty) { container(depth, empty, "dict", false); }
void PropertyListWriter::openArray(int depth, bool empty) { container(depth, empty, "array", true); }
void PropertyListWriter::closeArray(int depth, bool empty) { container(depth, empty, "array", false); }

void PropertyListWriter::key(int depth, const char* text, size_t length) {
    // depth is that of the dictionary, and its entries stand one level further in.
    indent(depth + 1);
    put("<key>");
    escaped(text, length);
    put("</key>\n");
}

}  // namespace sdk
