// Throughput of the SWF player's inflating stream and JPEG decoder,
// beside the Debian tools that do the same work: pigz -dz (zlib data)
// and djpeg. Figures are megabytes of output per second, best of a few
// runs; the tools' figures include starting their process.
//
//   bench_swf [megabytes-of-inflated-data] [jpeg-side-in-pixels]

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <zlib.h>

#include "base/image.h"
#include "base/membuf.h"
#include "base/tu_file.h"
#include "base/zlib_adapter.h"

namespace {

double now_seconds() {
    // The clock's epoch is arbitrary, so only the difference of two readings means anything; being
    // steady, it does not jump when the system time is set.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Movie-like data: runs of text and of slowly changing binary records.
std::string make_payload(size_t size) {
    std::string out;
    out.reserve(size);
    // A fixed seed gives every run the same payload, so figures from separate runs compare. The
    // unsigned multiply below wraps modulo 2^32 by definition.
    unsigned s = 12345;
    while (out.size() < size) {
        s = s * 1103515245u + 12345u;
        if ((s >> 16) % 3 == 0) {
            out += "onEnterFrame gotoAndPlay _root.clip.x ";
        } else {
            // Each byte is a six-bit window on s (0 to 63), moved up one bit per step, so
            // neighbours resemble each other. At i = 24 the shift returns to 0, and the last eight
            // bytes repeat the first eight.
            for (int i = 0; i < 32; i++) out.push_back(static_cast<char>((s >> (i % 24)) & 0x3F));
        }
    }
    // The last record can run past the end; cutting it makes the length exact, which the inflate
    // check in main compares against.
    out.resize(size);
    return out;
}

bool write_file(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first so that the file is closed even after a short write; it also reports a
    // failure to flush buffered data.
    return std::fclose(f) == 0 && ok;
}

// Wall time of a shell command, or a negative number when it failed.
double time_command(const std::string& command) {
    const double start = now_seconds();
    const int status = std::system(command.c_str());
    const double elapsed = now_seconds() - start;
    // system returns a wait status, not an exit code: -1 means no child could be run, and a child
    // ended by a signal has no exit code to read.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return elapsed;
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

void report(const char* what, double bytes, double seconds) {
    // Zero or less stands for no measurement, as when a tool is missing or each of its runs
    // failed.
    if (seconds <= 0) {
        std::printf("  %-34s unavailable\n", what);
        return;
    }
    // Megabytes here are 10^6 bytes although the payload is sized in MiB: 64 MiB is 67,108,864
    // bytes, so 0.1 s prints 671.1 MB/s.
    std::printf("  %-34s %8.1f MB/s\n", what, bytes / seconds / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int side = argc > 2 ? std::atoi(argv[2]) : 2048;
    const int runs = 3;
    // The process id keeps concurrent runs out of each other's files.
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_swf_" +
                            std::to_string(getpid());
    if (std::system(("mkdir -p " + dir).c_str()) != 0) return 1;

    // --- inflate ---
    const std::string plain = make_payload(megabytes << 20);
    // packed_size goes into compress2 as the buffer's capacity, here zlib's worst case, and comes
    // out as the length written, hence the resize after it.
    uLongf packed_size = compressBound(plain.size());
    std::string packed(packed_size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &packed_size, reinterpret_cast<const Bytef*>(plain.data()),
              plain.size(), 6);
    packed.resize(packed_size);
    const std::string zfile = dir + "/payload.zz";
    write_file(zfile, packed);

    std::printf("inflate: %zu MiB of data, %zu MiB compressed (zlib, level 6)\n", megabytes, packed.size() >> 20);
    double best = 0;
    for (int r = 0; r < runs; r++) {
        // Reading uses up the source, so each run gets a new one, made before the clock starts.
        // Creating and deleting the inflater are timed.
        tu_file src(tu_file::memory_buffer, static_cast<int>(packed.size()), packed.data());
        const double start = now_seconds();
        tu_file* inf = zlib_adapter::make_inflater(&src);
        static char buf[1 << 16];
        long long total = 0;
        int got;
        while ((got = inf->read_bytes(buf, sizeof(buf))) > 0) total += got;
        delete inf;
        const double t = now_seconds() - start;
        // A stream that stops early would look fast, so a run counts only when it yields the whole
        // payload.
        if (total != static_cast<long long>(plain.size())) {
            std::printf("  inflated %lld bytes, expected %zu\n", total, plain.size());
            return 1;
        }
        if (best == 0 || t < best) best = t;
    }
    report("zlib_adapter (tu_file reads)", plain.size(), best);
    double tool = -1;
    if (have("pigz")) {
        for (int r = 0; r < runs; r++) {
            const double t = time_command("pigz -dz < " + zfile + " > /dev/null");
            // A failed run returns -1 and is passed over; if all fail, tool stays negative.
            if (t > 0 && (tool < 0 || t < tool)) tool = t;
        }
    }
    report("pigz -dz", plain.size(), tool);

    // --- JPEG decode ---
    image::rgb* picture = image::create_rgb(side, side);
    if (!picture) return 1;
    for (int y = 0; y < side; y++) {
        unsigned char* row = image::scanline(picture, y);
        for (int x = 0; x < side; x++) {
            row[3 * x] = static_cast<unsigned char>(x * 255 / side);
            row[3 * x + 1] = static_cast<unsigned char>(y * 255 / side);
            // Tiles of 8 x 8 pixels add hard edges to the smooth red and green ramps. The product
            // is cut to a byte: x = 160, y = 0 gives 20 * 13 = 260, stored as 4.
            row[3 * x + 2] = static_cast<unsigned char>(((x >> 3) ^ (y >> 3)) * 13);
        }
    }
    tu_file encoded(tu_file::memory_buffer);
    image::write_jpeg(&encoded, picture, 85);
    delete picture;
    membuf jpeg_bytes;
    // Writing left the position at the end; the copy has to start from the first byte.
    encoded.set_position(0);
    encoded.copy_to(&jpeg_bytes);
    const std::string jfile = dir + "/picture.jpg";
    write_file(jfile, std::string(static_cast<const char*>(jpeg_bytes.data()), jpeg_bytes.size()));
    // Starting with 3.0 keeps the whole product in double, where int could overflow for a large
    // side. A side of 2048 gives 12,582,912 bytes.
    const double decoded_bytes = 3.0 * side * side;

    std::printf("jpeg decode: %d x %d, %d KiB of JPEG, figures in decoded RGB bytes\n", side, side,
                jpeg_bytes.size() >> 10);
    best = 0;
    for (int r = 0; r < runs; r++) {
        tu_file in(tu_file::memory_buffer, jpeg_bytes.size(), jpeg_bytes.data());
        const double start = now_seconds();
        image::rgb* im = image::read_jpeg(&in);
        const double t = now_seconds() - start;
        if (!im) {
            std::printf("  decoding failed\n");
            return 1;
        }
        // The image is freed after the time is taken, so only decoding counts.
        delete im;
        if (best == 0 || t < best) best = t;
    }
    report("image::read_jpeg", decoded_bytes, best);
    tool = -1;
    if (have("djpeg")) {
        for (int r = 0; r < runs; r++) {
            const double t = time_command("djpeg -outfile /dev/null " + jfile);
            if (t > 0 && (tool < 0 || t < tool)) tool = t;
        }
    }
    report("djpeg", decoded_bytes, tool);

    std::system(("rm -rf " + dir).c_str());
    return 0;
}
