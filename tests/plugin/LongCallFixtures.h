#ifndef TESTS_PLUGIN_LONGCALLFIXTURES_H
#define TESTS_PLUGIN_LONGCALLFIXTURES_H

// Movies that cost one call of the host's seconds, written as a hostile
// author would write them, from the documented file format: small on
// disk, millions of pieces once read. For the tests that play them.

#include <zlib.h>

#include <cstdint>
#include <string>

namespace longcalls {

// Bit fields, most significant bit first, as SWF records hold them.
class Bits {
public:
    void ub(int nbits, uint32_t value) {
        for (int i = nbits - 1; i >= 0; --i) {
            m_acc = uint8_t((m_acc << 1) | ((value >> i) & 1));
            if (++m_n == 8) flush();
        }
    }
    void sb(int nbits, int32_t value) { ub(nbits, uint32_t(value) & ((nbits == 32) ? 0xFFFFFFFFu : ((1u << nbits) - 1))); }
    std::string bytes() {
        if (m_n > 0) {
            m_acc = uint8_t(m_acc << (8 - m_n));
            flush();
        }
        return m_out;
    }

private:
    void flush() {
        m_out.push_back(char(m_acc));
        m_acc = 0;
        m_n = 0;
    }
    std::string m_out;
    uint8_t m_acc = 0;
    int m_n = 0;
};

inline std::string u16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// A tag with its header in long form.
inline std::string tag(unsigned code, const std::string& body) {
    return u16((code << 6) | 0x3F) + u32(uint32_t(body.size())) + body;
}

// The header's frame rectangle (0..11000 x 0..8000 twips), rate and count.
inline std::string movieHead(unsigned frames) {
    Bits rect;
    rect.ub(5, 15);
    for (int v : {0, 11000, 0, 8000}) rect.sb(15, v);
    return rect.bytes() + u16(24 << 8) + u16(frames);
}

// A compressed movie (CWS) whose body is head + pieces + tail, with the
// middle piece repeated count times; deflated as it is made, so that
// 120 MiB of body never stand in memory.
inline std::string compressedMovie(const std::string& head, const std::string& piece, uint64_t count,
                                   const std::string& tail) {
    const uint64_t length = 8 + head.size() + piece.size() * count + tail.size();
    std::string out = std::string("CWS") + char(10) + u32(uint32_t(length));
    z_stream z{};
    deflateInit(&z, 9);
    std::string chunk;
    while (chunk.size() < (1u << 20) && !piece.empty()) chunk += piece;
    const uint64_t perChunk = piece.empty() ? 0 : chunk.size() / piece.size();
    char buffer[1 << 16];
    auto feed = [&](const std::string& bytes, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = uInt(bytes.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    uint64_t left = count;
    while (left > 0) {
        const uint64_t n = left < perChunk ? left : perChunk;
        feed(n == perChunk ? chunk : chunk.substr(0, size_t(n * piece.size())), Z_NO_FLUSH);
        left -= n;
    }
    feed(tail, Z_FINISH);
    deflateEnd(&z);
    return out;
}

// One filled shape of edges straight edges zigzagging between the top and
// the bottom of the frame, placed on the stage: every edge spans the
// shape's whole height.
inline std::string zigzagMovie(uint32_t edges) {
    const int height = 1000;
    Bits records;
    records.ub(4, 1);  // fill bits
    records.ub(4, 0);  // line bits
    // Style change: move to (0, 0), fill style 1 on the right.
    records.ub(1, 0);
    records.ub(5, 0x01 | 0x04);
    records.ub(5, 2);
    records.sb(2, 0);
    records.sb(2, 0);
    records.ub(1, 1);
    for (uint32_t i = 0; i < edges; ++i) {
        records.ub(1, 1);  // edge
        records.ub(1, 1);  // straight
        records.ub(4, 12 - 2);
        records.ub(1, 1);  // general line
        records.sb(12, 1);
        records.sb(12, (i % 2) == 0 ? height : -height);
    }
    // Back to the start, and the end record.
    const int back = -int(edges);
    records.ub(1, 1);
    records.ub(1, 1);
    records.ub(4, 24 - 2);
    records.ub(1, 1);
    records.sb(24, back);
    records.sb(24, (edges % 2) == 0 ? 0 : -height);
    records.ub(6, 0);
    Bits bounds;
    bounds.ub(5, 24);
    for (int v : {0, int(edges), 0, height}) bounds.sb(24, v);
    const std::string fill = std::string(1, char(1)) + char(0x00) + char(200) + char(40) + char(40) + char(0);
    const std::string shape = tag(2, u16(1) + bounds.bytes() + fill + records.bytes());
    const std::string place = tag(26, std::string(1, char(0x02)) + u16(1) + u16(1));
    return compressedMovie(movieHead(1) + shape + place + tag(1, ""), "", 0, tag(0, ""));
}

// Count placements of nothing in one frame: tags of five bytes each.
inline std::string tinyTagsMovie(uint64_t count) {
    const std::string move = u16((26 << 6) | 3) + std::string(1, char(0x01)) + u16(1);
    return compressedMovie(movieHead(1), move, count, tag(1, "") + tag(0, ""));
}

}  // namespace longcalls

#endif
