#ifndef TESTS_SWF_SWF_TEST_SUPPORT_H
#define TESTS_SWF_SWF_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "base/container.h"

class tu_file;

namespace swftest {

struct log_line {
    bool error;
    std::string text;
};

// Installs a log callback that keeps every message; restores the
// silent standard logger when it goes.
class log_capture {
public:
    log_capture();
    ~log_capture();
    const std::vector<log_line>& lines() const;
    bool contains(const std::string& piece) const;
    void clear();
};

std::string bytes_of(const tu_string& s);
// The non-empty lines of a text, without their line ends.
std::vector<std::string> text_lines(const std::string& text);
// A case folder's name as a test name ("a-b" -> "a_b").
std::string case_test_name(std::string folder);
// The names of the case folders under dir, sorted.
std::vector<std::string> case_folders(const std::string& dir);
// Everything the stream holds, read from its start.
std::string contents(tu_file* f);
std::string hex(const std::string& bytes);

// Test pictures and their encodings, made by the library's own writer
// (or libjpeg directly where the writer has no such mode).
std::string make_jpeg(int width, int height, int quality = 90, unsigned seed = 1);
// A tables-only datastream and an image that uses those tables.
void make_abbreviated_jpeg(int width, int height, std::string* tables, std::string* image);
// A grey progressive JPEG of 64 scans, or of 127 when refined.
std::string make_progressive_jpeg(int width, int height, bool refined);
std::string zlib_compress(const std::string& data, int level = 6);
std::string pattern_bytes(int size, unsigned seed);

// Derives damaged inputs from valid ones: flipped and replaced bytes,
// cuts, insertions, deletions and duplicated chunks; deterministic for a seed.
class mutator {
public:
    explicit mutator(unsigned seed) : m_state(seed * 2654435761u + 7) {}

    unsigned next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    std::string mutate(const std::string& original) {
        std::string s = original;
        const int edits = 1 + next() % 4;
        for (int e = 0; e < edits && !s.empty(); e++) {
            const size_t at = next() % s.size();
            switch (next() % 7) {
                case 0: s[at] = static_cast<char>(s[at] ^ (1 << (next() % 8))); break;
                case 1: s[at] = static_cast<char>(next()); break;
                case 2: s.resize(at); break;                                   // truncate
                case 3: s.insert(at, std::string(1 + next() % 8, static_cast<char>(next()))); break;
                case 4: s.erase(at, 1 + next() % 16); break;
                case 5: {                                                       // duplicate a chunk
                    const size_t len = 1 + next() % 32;
                    s.insert(at, s.substr(next() % s.size(), len));
                    break;
                }
                default: s[at] = static_cast<char>(0xFF); break;               // marker-like byte
            }
        }
        return s;
    }

private:
    unsigned m_state;
};

}  // namespace swftest

#endif
