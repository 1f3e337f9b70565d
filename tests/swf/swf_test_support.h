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
// Everything the stream holds, read from its start.
std::string contents(tu_file* f);
std::string hex(const std::string& bytes);

// Test pictures and their encodings, made by the library's own writer
// (or libjpeg directly where the writer has no such mode).
std::string make_jpeg(int width, int height, int quality = 90, unsigned seed = 1);
// A tables-only datastream and an image that uses those tables.
void make_abbreviated_jpeg(int width, int height, std::string* tables, std::string* image);
std::string zlib_compress(const std::string& data, int level = 6);
std::string pattern_bytes(int size, unsigned seed);

}  // namespace swftest

#endif
