// Runs an LLVMFuzzerTestOneInput target without libFuzzer, so the fuzz
// targets run in the ordinary sanitizer build: every seed once, then
// seeded random mutations of the seeds until the time or run budget is
// spent. No coverage guidance: this is the bounded CI run; longer,
// guided runs link the same target with clang's -fsanitize=fuzzer.
//
//   fuzz_target [--seconds S] [--runs N] [--seed X] [--max-len L] SEED_FILE_OR_DIR...
//
// A crash is the sanitizer's (or the signal's) report; the input that
// caused it is written first to ./crash-<target>-<run> so it can be
// replayed by passing that file as the only seed. The slowest input of
// the run is kept as ./slowest-<target> and its time printed: a hostile
// input may hang a reader without crashing it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

const size_t kMaxSeedBytes = 256 * 1024;

// The input being run, for the crash writer (which may run in a signal
// handler, so it only calls write and open).
const uint8_t* g_current = nullptr;
size_t g_currentSize = 0;
char g_crashPath[256] = "crash";

void writeCrashInput() {
    if (!g_current) return;
    int fd = open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < g_currentSize) {
        ssize_t k = write(fd, g_current + done, g_currentSize - done);
        if (k <= 0) break;
        done += size_t(k);
    }
    close(fd);
    const char note[] = "fuzz: the input is saved as ";
    (void)!write(2, note, sizeof note - 1);
    (void)!write(2, g_crashPath, strlen(g_crashPath));
    (void)!write(2, "\n", 1);
    g_current = nullptr;
}

void onSignal(int sig) {
    writeCrashInput();
    signal(sig, SIG_DFL);
    raise(sig);
}

void addSeeds(const std::string& path, std::vector<std::vector<uint8_t>>& seeds) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "fuzz: no seed at %s\n", path.c_str());
        std::exit(2);
    }
    if (S_ISDIR(st.st_mode)) {
        DIR* dir = opendir(path.c_str());
        std::vector<std::string> names;
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            const std::string child = path + "/" + n;
            if (stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxSeedBytes)
                addSeeds(child, seeds);
        }
        return;
    }
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Values that sit on the edges of sizes and counts.
const uint32_t kInteresting[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                                 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 4096, 16384, 65535};

void mutate(std::vector<uint8_t>& d, const std::vector<std::vector<uint8_t>>& seeds, std::mt19937_64& rng,
            size_t maxLen) {
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    const int rounds = 1 + int(rng() % 8);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 8) {
        case 0:  // flip a bit
            if (!d.empty()) d[pick(d.size())] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:  // a random byte
            if (!d.empty()) d[pick(d.size())] = uint8_t(rng());
            break;
        case 2: {  // an edge value, either byte order
            if (d.size() < 4) break;
            const uint32_t v = kInteresting[pick(sizeof kInteresting / sizeof kInteresting[0])];
            const size_t at = pick(d.size() - 3);
            const int width = 1 << (rng() % 3);
            const bool big = rng() & 1;
            for (int i = 0; i < width; ++i) d[at + i] = uint8_t(v >> (8 * (big ? width - 1 - i : i)));
            break;
        }
        case 3:  // insert bytes
            if (d.size() < maxLen) d.insert(d.begin() + long(pick(d.size() + 1)), 1 + pick(8), uint8_t(rng()));
            break;
        case 4: {  // drop a range
            if (d.empty()) break;
            const size_t at = pick(d.size());
            const size_t n = 1 + pick(std::min<size_t>(d.size() - at, 64));
            d.erase(d.begin() + long(at), d.begin() + long(at + n));
            break;
        }
        case 5: {  // repeat a range
            if (d.empty() || d.size() >= maxLen) break;
            const size_t at = pick(d.size());
            const size_t n = 1 + pick(std::min<size_t>(d.size() - at, 64));
            std::vector<uint8_t> copy(d.begin() + long(at), d.begin() + long(at + n));
            d.insert(d.begin() + long(pick(d.size() + 1)), copy.begin(), copy.end());
            break;
        }
        case 6: {  // splice in part of another seed
            const std::vector<uint8_t>& other = seeds[pick(seeds.size())];
            if (other.empty()) break;
            const size_t from = pick(other.size());
            const size_t n = 1 + pick(std::min<size_t>(other.size() - from, 256));
            const size_t at = pick(d.size() + 1);
            d.insert(d.begin() + long(at), other.begin() + long(from), other.begin() + long(from + n));
            break;
        }
        default:  // cut the tail
            if (!d.empty()) d.resize(pick(d.size()));
            break;
        }
    }
    if (d.size() > maxLen) d.resize(maxLen);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    unsigned long long runs = 0, seed = 1;
    size_t maxLen = 1 << 20;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--max-len" && i + 1 < argc) maxLen = size_t(std::strtoull(argv[++i], nullptr, 10));
        else inputs.push_back(a);
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    const char* name = std::strrchr(argv[0], '/');
    name = name ? name + 1 : argv[0];
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(writeCrashInput);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, onSignal);

    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& p : inputs) addSeeds(p, seeds);
    if (seeds.empty()) seeds.emplace_back();
    unsigned long long done = 0;
    double slowest = 0;
    std::vector<uint8_t> slowestInput;
    auto run = [&](const std::vector<uint8_t>& d) {
        std::snprintf(g_crashPath, sizeof g_crashPath, "crash-%s-%llu", name, done);
        g_current = d.data();
        g_currentSize = d.size();
        const auto begin = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(d.data(), d.size());
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        g_current = nullptr;
        if (took > slowest) {
            slowest = took;
            slowestInput = d;
        }
        ++done;
    };
    const auto start = std::chrono::steady_clock::now();
    for (const auto& s : seeds) run(s);
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> input;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (runs ? done >= runs : elapsed >= seconds) break;
        input = seeds[rng() % seeds.size()];
        mutate(input, seeds, rng, maxLen);
        run(input);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string slowPath = std::string("slowest-") + name;
    std::ofstream(slowPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(slowestInput.data()), std::streamsize(slowestInput.size()));
    std::printf("fuzz %s: %llu runs from %zu seeds in %.1f s (seed %llu), 0 crashes; slowest input %.3f s (%zu bytes, %s)\n",
                name, done, seeds.size(), elapsed, seed, slowest, slowestInput.size(), slowPath.c_str());
    return 0;
}
