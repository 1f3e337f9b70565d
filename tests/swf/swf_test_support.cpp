/*
 * Captures log output and builds test inputs. Log messages go through one callback into one list
 * that every log_capture shares, so only the newest capture's messages can be relied on. The
 * picture builders draw synthetic pixels and encode them, through the library's own writer or
 * through libjpeg into a memory buffer that is copied to a string and then freed. Sizes and seeds
 * fully determine the pixels and the pattern text, so tests can repeat them.
 */
#include "swf_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <zlib.h>
extern "C" {
#include <jpeglib.h>
}

#include "base/image.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"

namespace swftest {

namespace {
std::mutex s_mutex;
std::vector<log_line> s_lines;

// The text is copied into the list, so the logger may reuse its message buffer after the call.
void keep(bool error, const char* message) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_lines.push_back(log_line{error, message});
}

// Red runs 0 to 255 from left to right and green from top to bottom: at width 5 red is 0, 63, 127,
// 191, 255. A side of one pixel divides by 1 instead of 0. The seed changes only the blue channel.
void fill_picture(image::rgb* im, unsigned seed) {
    for (int y = 0; y < im->m_height; y++) {
        unsigned char* row = image::scanline(im, y);
        for (int x = 0; x < im->m_width; x++) {
            // Smooth gradients with a little texture: compresses like a photo.
            row[3 * x + 0] = static_cast<unsigned char>((x * 255) / (im->m_width > 1 ? im->m_width - 1 : 1));
            row[3 * x + 1] = static_cast<unsigned char>((y * 255) / (im->m_height > 1 ? im->m_height - 1 : 1));
            row[3 * x + 2] = static_cast<unsigned char>(((x ^ y) * 7 + seed * 31) & 0xFF);
        }
    }
}

// A compressor with the library's defaults for a picture of this size in
// RGB or grey.
void create_compressor(jpeg_compress_struct* cinfo, jpeg_error_mgr* jerr, int width, int height,
                       J_COLOR_SPACE space) {
    // The error manager has to be set before the compressor is created, and jerr must live as long
    // as cinfo, which keeps a pointer to it.
    cinfo->err = jpeg_std_error(jerr);
    jpeg_create_compress(cinfo);
    cinfo->image_width = width;
    cinfo->image_height = height;
    cinfo->input_components = space == JCS_GRAYSCALE ? 1 : 3;
    cinfo->in_color_space = space;
    // Reads in_color_space to choose the components, so it comes after the fields above.
    jpeg_set_defaults(cinfo);
}
}  // namespace

// Emptying the list before registering keeps an earlier capture's messages out of this one; they
// stay in the list until then.
log_capture::log_capture() {
    clear();
    swfplayer::register_log_callback(keep);
}
log_capture::~log_capture() { swfplayer::register_log_callback(swfplayer::standard_logger); }
const std::vector<log_line>& log_capture::lines() const { return s_lines; }
// Each message is searched on its own, so a piece that spans two messages is not found.
bool log_capture::contains(const std::string& piece) const {
    std::lock_guard<std::mutex> lock(s_mutex);
    for (const log_line& l : s_lines) {
        if (l.text.find(piece) != std::string::npos) return true;
    }
    return false;
}
void log_capture::clear() {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_lines.clear();
}

std::string bytes_of(const tu_string& s) { return std::string(s.c_str(), s.length()); }

// Rewinds first because a stream just written, as in make_jpeg, stands at its end. The old
// position is not put back.
std::string contents(tu_file* f) {
    membuf buf;
    f->set_position(0);
    f->copy_to(&buf);
    return std::string(static_cast<const char*>(buf.data()), buf.size());
}

std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
        // For a last line without a newline, end is the text's size, so this steps past it and
        // ends the loop. "a\r\n\nb" gives "a" and "b".
        start = end + 1;
    }
    return out;
}

std::string case_test_name(std::string folder) {
    for (char& c : folder) {
        if (c == '-') c = '_';
    }
    return folder;
}

std::vector<std::string> case_folders(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting keeps the case order stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string hex(const std::string& bytes) {
    std::string out;
    // Room for a space, two digits and the terminator. Bytes 01 and FF give "01 FF".
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof(b), out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

std::string make_jpeg(int width, int height, int quality, unsigned seed) {
    image::rgb* im = image::create_rgb(width, height);
    fill_picture(im, seed);
    tu_file out(tu_file::memory_buffer);
    image::write_jpeg(&out, im, quality);
    delete im;
    return contents(&out);
}

void make_abbreviated_jpeg(int width, int height, std::string* tables, std::string* image_data) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    create_compressor(&cinfo, &jerr, width, height, JCS_RGB);
    jpeg_set_quality(&cinfo, 85, TRUE);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    jpeg_write_tables(&cinfo);
    tables->assign(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);

    // With a null buffer libjpeg allocates its own; the pointer just freed must not be handed back
    // to it.
    buffer = nullptr;
    size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    // FALSE leaves out the tables that jpeg_write_tables has already marked as sent, so the image
    // decodes only with the tables string loaded first.
    jpeg_start_compress(&cinfo, FALSE);
    image::rgb* im = image::create_rgb(width, height);
    fill_picture(im, 3);
    for (int y = 0; y < height; y++) {
        JSAMPROW row = image::scanline(im, y);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    delete im;
    jpeg_finish_compress(&cinfo);
    image_data->assign(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
}

std::string make_progressive_jpeg(int width, int height, bool refined) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    create_compressor(&cinfo, &jerr, width, height, JCS_GRAYSCALE);
    // The DC scan, then each AC coefficient in a scan of its own (in two
    // when refined: its high bits, then its low bit).
    std::vector<jpeg_scan_info> scans;
    scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; k++) {
        if (refined) {
            // Each entry ends with first and last coefficient, then the previous and the current
            // low bit position. 0, 1 sends all but the lowest bit, and 1, 0 then adds that bit: 1
            // + 63 * 2 = 127 scans.
            scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, 0, 1});
            scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, 1, 0});
        } else {
            scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, 0, 0});
        }
    }
    // libjpeg keeps this pointer, so scans must not grow or go away before compression finishes.
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(width);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) row[x] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}

std::string zlib_compress(const std::string& data, int level) {
    // The worst-case size goes in as the room available; compress2 replaces it with the real
    // length, to which the string is then cut.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
              level);
    out.resize(size);
    return out;
}

std::string pattern_bytes(int size, unsigned seed) {
    std::string out(size, '\0');
    unsigned s = seed * 2654435761u + 1;
    for (int i = 0; i < size; i++) {
        // The step wraps modulo 2^32, and the index comes from the upper half because the low bits
        // of such a generator repeat quickly. Seed 0 starts at 1, steps to 1103527590, whose upper
        // half 16838 modulo 44 is 30: the space after "over".
        s = s * 1103515245u + 12345u;
        // Text-like: repeats enough to compress, varies enough to matter.
        out[i] = static_cast<char>("the quick brown fox jumps over the lazy dog "[(s >> 16) % 44]);
    }
    return out;
}

}  // namespace swftest
