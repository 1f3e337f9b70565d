// How fast the movie reader takes a compressed (CWS) movie apart: header,
// inflation, the tag loop and its loaders. The movie is made here: frames
// of placements, moves, actions and labels, sprites, and lossless bitmaps
// with their own zlib data. Figures are megabytes per second of the
// inflated movie and of the file, best of a few runs, beside the same
// movie uncompressed (FWS).
//
//   bench_swf_reader [frames]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <zlib.h>

#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

namespace {

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void u16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void u32(std::string& s, unsigned v) {
    u16(s, v & 0xFFFF);
    u16(s, v >> 16);
}

std::string tag(int code, const std::string& body) {
    std::string t;
    if (body.size() < 63) {
        u16(t, (code << 6) | static_cast<unsigned>(body.size()));
    } else {
        u16(t, (code << 6) | 0x3F);
        u32(t, static_cast<unsigned>(body.size()));
    }
    return t + body;
}

std::string zlib_of(const std::string& data) {
    uLongf n = compressBound(data.size());
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
    out.resize(n);
    return out;
}

std::string frame_tags(int f) {
    std::string s;
    // PlaceObject2 with character, matrix (translation) and name.
    std::string p;
    p += static_cast<char>(0x26);
    u16(p, 1 + f % 50);
    u16(p, 1);
    p += std::string(1, '\0');  // an identity MATRIX
    p += "clip" + std::to_string(f % 50);
    p += '\0';
    s += tag(26, p);
    // DoAction: push "counter"; get_var; push 1; add; ... end.
    std::string a = std::string("\x96\x09\x00\x00", 4) + "counter" + std::string("\x00\x1C\x96\x05\x00\x07\x01\x00\x00\x00\x0A\x00", 13);
    s += tag(12, a);
    if (f % 10 == 0) s += tag(43, "frame" + std::to_string(f) + std::string(1, '\0'));
    s += tag(1, "");
    return s;
}

std::string make_movie(int frames, bool compressed, size_t* inflated) {
    std::string body;
    body += std::string(1, '\0');  // an empty frame RECT (nbits 0)
    u16(body, 24 << 8);
    u16(body, static_cast<unsigned>(frames));
    // Bitmaps: 40 lossless images of 64 x 64, 32-bit.
    for (int b = 0; b < 40; b++) {
        std::string pixels;
        for (int i = 0; i < 64 * 64; i++) {
            pixels += static_cast<char>(0xFF);
            pixels += static_cast<char>(i & 0xFF);
            pixels += static_cast<char>((i >> 4) & 0xFF);
            pixels += static_cast<char>(b * 5);
        }
        std::string t;
        u16(t, 1000 + b);
        t += static_cast<char>(5);
        u16(t, 64);
        u16(t, 64);
        t += zlib_of(pixels);
        body += tag(36, t);
    }
    // Sprites of ten frames each.
    for (int s = 0; s < 50; s++) {
        std::string inner;
        u16(inner, 1 + s);
        u16(inner, 10);
        for (int f = 0; f < 10; f++) inner += frame_tags(f);
        inner += tag(0, "");
        body += tag(39, inner);
    }
    for (int f = 0; f < frames; f++) body += frame_tags(f);
    body += tag(0, "");
    std::string head = compressed ? "CWS" : "FWS";
    head += static_cast<char>(10);
    u32(head, static_cast<unsigned>(8 + body.size()));
    *inflated = 8 + body.size();
    return head + (compressed ? zlib_of(body) : body);
}

std::string s_movie;

tu_file* open_movie(const char*) {
    return new tu_file(tu_file::memory_buffer, static_cast<int>(s_movie.size()), s_movie.data());
}

double best_parse_seconds(const std::string& movie) {
    s_movie = movie;
    double best = 1e9;
    for (int run = 0; run < 5; run++) {
        swfplayer::gc_ptr<swfplayer::player> p = TU_GC_NEW(swfplayer::player, ());
        const double start = now_seconds();
        swfplayer::gc_ptr<swfplayer::movie_definition> def = swfplayer::create_movie(p.get(), "bench.swf");
        const double elapsed = now_seconds() - start;
        if (def.get() == nullptr) {
            std::fprintf(stderr, "bench_swf_reader: the movie was refused\n");
            std::exit(1);
        }
        if (elapsed < best) best = elapsed;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
    swfplayer::register_log_callback(nullptr);
    swfplayer::register_file_opener_callback(open_movie);
    size_t inflated = 0;
    const std::string cws = make_movie(frames, true, &inflated);
    const std::string fws = make_movie(frames, false, &inflated);
    const double cws_s = best_parse_seconds(cws);
    const double fws_s = best_parse_seconds(fws);
    const double mb = inflated / 1e6;
    std::printf("movie: %d frames, %.2f MB inflated, %.2f MB as CWS\n", frames, mb, cws.size() / 1e6);
    std::printf("CWS parse: %.1f MB/s of inflated movie (%.1f MB/s of file), %.1f ms\n", mb / cws_s,
                cws.size() / 1e6 / cws_s, cws_s * 1000);
    std::printf("FWS parse: %.1f MB/s, %.1f ms\n", mb / fws_s, fws_s * 1000);
    return 0;
}
