// What a script's file read costs through the sandbox: io.open, read and
// close of a small file of the package's own folder, named by its full
// path, beside the same loop in a plain interpreter (luaL_openlibs, no
// sandbox) on the same file. The package plays as a host plays it: its
// read set is the one the host makes for it, its data folder the writable
// one, so every open is checked against its roots, what it keeps apart
// and the settings files. The goal is at most three times the plain cost.
//
// Each benchmark runs a Lua loop of kCalls reads. The rounds run one after
// the other, every figure once per round; the summary gives the median of
// the rounds (thread CPU time per read), the ratio and the goal.
//
// Then the package writes small files into its data folder, one after the
// other as a start may (--files=N, 10,000 by default): the cost of the
// first hundred opens for writing beside that of the last hundred, which
// should not grow with the files already there.
//
//   build/release/bench/lua/bench_lua_files [--rounds=N] [--files=N] [benchmark options]

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchRounds.h"
#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "LuaSandbox.h"
#include "lua.hpp"

namespace {

constexpr int kCalls = 1000;

// A device laid out as a host lays out a running package: the packages
// root with the package's folder, its data folder (the writable root),
// the bundle; the read set the host makes for the package.
struct Layout {
    std::string top;
    std::string package;
    std::string file;
    std::string data;

    Layout()
    {
        char pattern[] = "/tmp/bench-lua-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        top = made ? made : "/tmp";
        sdk::setDeviceRoot(top + "/device");
        sdk::setBundleRoot(top + "/bundle");
        const std::string packages = sdk::package::packagesRoot();
        package = packages + "/4524";
        data = sdk::package::dataFolder("4524");
        std::filesystem::create_directories(package + "/data");
        std::filesystem::create_directories(packages + "/script");
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(top + "/bundle");
        std::ofstream(sdk::package::configPath(packages, "4524")) << "<beans/>\n";
        file = package + "/data/small.txt";
        std::ofstream(file) << "a small file of the package's own\n";
        sdk::setReadSet(sdk::packageReadSet(packages, "4524", {}));
        sdk::setWritableRoot(data);
    }
    ~Layout()
    {
        std::error_code ec;
        std::filesystem::remove_all(top, ec);
    }
};

Layout& layout()
{
    static Layout l;
    return l;
}

void runReads(benchmark::State& st, bool sandboxed)
{
    lua_State* L = luaL_newstate();
    if (sandboxed) talvo_lua::LuaSandbox::openLibraries(L);
    else luaL_openlibs(L);
    lua_pushstring(L, layout().file.c_str());
    lua_setglobal(L, "FILE");
    const std::string loop = "local n = ... for i = 1, n do local f = io.open(FILE) local s = f:read('*a') f:close() end";
    if (luaL_loadstring(L, loop.c_str()) != 0) {
        st.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    lua_setglobal(L, "reads");
    for (auto _ : st) {
        lua_getglobal(L, "reads");
        lua_pushinteger(L, kCalls);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            st.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    st.counters["per_read"] = benchmark::Counter(double(st.iterations()) * kCalls,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    lua_close(L);
}

void BM_PlainLuaOpenReadClose(benchmark::State& st) { runReads(st, false); }
void BM_SandboxOpenReadClose(benchmark::State& st) { runReads(st, true); }

// The thread's time in user space and in the kernel, in microseconds.
void threadTimes(double* user, double* system)
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    *user = double(u.ru_utime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec);
    *system = double(u.ru_stime.tv_sec) * 1e6 + double(u.ru_stime.tv_usec);
}

// How the time of one open/read/close splits between user space and the
// kernel (the kernel's part is what a loaded machine stretches most), over
// reads reads of each kind, alternated by the thousand.
void splitTimes(int reads)
{
    lua_State* states[2] = {luaL_newstate(), luaL_newstate()};
    luaL_openlibs(states[0]);
    talvo_lua::LuaSandbox::openLibraries(states[1]);
    double user[2] = {0, 0}, system[2] = {0, 0};
    const std::string loop = "local n = ... for i = 1, n do local f = io.open(FILE) local s = f:read('*a') f:close() end";
    for (lua_State* L : states) {
        lua_pushstring(L, layout().file.c_str());
        lua_setglobal(L, "FILE");
        luaL_loadstring(L, loop.c_str());
        lua_setglobal(L, "reads");
    }
    for (int done = 0; done < reads; done += kCalls) {
        for (int k = 0; k < 2; ++k) {
            double u0, s0, u1, s1;
            threadTimes(&u0, &s0);
            lua_getglobal(states[k], "reads");
            lua_pushinteger(states[k], kCalls);
            lua_pcall(states[k], 1, 0, 0);
            threadTimes(&u1, &s1);
            user[k] += u1 - u0;
            system[k] += s1 - s0;
        }
    }
    for (lua_State* L : states) lua_close(L);
    std::printf("\nThe same split between user space and the kernel, us per open/read/close over %d of each:\n", reads);
    const char* names[2] = {"plain Lua 5.1", "through the sandbox"};
    for (int k = 0; k < 2; ++k)
        std::printf("%-28s user %6.2f   kernel %6.2f\n", names[k], user[k] / reads, system[k] / reads);
    std::printf("%-28s user %6.2f   kernel %6.2f\n", "ratio", user[0] > 0 ? user[1] / user[0] : 0,
                system[0] > 0 ? system[1] / system[0] : 0);
}

// Seconds of the calling thread's CPU time (for the script's own clock).
int threadClock(lua_State* L)
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    lua_pushnumber(L, double(t.tv_sec) + double(t.tv_nsec) * 1e-9);
    return 1;
}

// A sandboxed interpreter writes that many small files into the data folder,
// each opened, written and closed; prints the mean CPU time of the first
// hundred opens for writing and of the last hundred.
void writeFiles(int files)
{
    lua_State* L = luaL_newstate();
    talvo_lua::LuaSandbox::openLibraries(L);
    lua_pushcfunction(L, threadClock);
    lua_setglobal(L, "clock");
    lua_pushstring(L, (layout().data + "/").c_str());
    lua_setglobal(L, "DATA");
    const char* loop = "local n = ... local first, last, total = 0, 0, clock()\n"
                       "for i = 1, n do\n"
                       "  local t = clock() local f = io.open(DATA .. 'file' .. i .. '.txt', 'w') t = clock() - t\n"
                       "  if not f then error('open ' .. i .. ' refused') end\n"
                       "  f:write('a small file') f:close()\n"
                       "  if i <= 100 then first = first + t elseif i > n - 100 then last = last + t end\n"
                       "end\n"
                       "return first, last, clock() - total";
    if (luaL_loadstring(L, loop) != 0) {
        std::fprintf(stderr, "bench_lua_files: %s\n", lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    lua_pushinteger(L, files);
    if (lua_pcall(L, 1, 3, 0) != 0) {
        std::fprintf(stderr, "bench_lua_files: %s\n", lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const double first = lua_tonumber(L, -3) / 100 * 1e6;
    const double last = lua_tonumber(L, -2) / 100 * 1e6;
    const double total = lua_tonumber(L, -1);
    lua_close(L);
    std::printf("\n%d small files written in the data folder, thread CPU us per open for writing:\n", files);
    std::printf("%-28s %9.1f\n", "opens 1-100", first);
    std::printf("%-28s %9.1f   ratio %.2f\n", ("opens " + std::to_string(files - 99) + "-" + std::to_string(files)).c_str(),
                last, first > 0 ? last / first : 0);
    std::printf("%-28s %9.2f s\n", "all of them, written", total);
}

// "--files=N" is taken out of the arguments before the library reads them.
int takeFiles(int* argc, char** argv, int fallback)
{
    int files = fallback;
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--files=", 8) == 0) files = std::max(200, std::atoi(argv[i] + 8));
        else argv[out++] = argv[i];
    }
    *argc = out;
    return files;
}

}  // namespace

BENCHMARK(BM_PlainLuaOpenReadClose);
BENCHMARK(BM_SandboxOpenReadClose);

int main(int argc, char** argv)
{
    const int rounds = benchrounds::takeRounds(&argc, argv, 5);
    const int files = takeFiles(&argc, argv, 10000);
    benchmark::Initialize(&argc, argv);
    sdk::setLogSink([](const std::string&) {});
    layout();
    benchrounds::Capture capture(kCalls);
    for (int r = 0; r < rounds; ++r) benchmark::RunSpecifiedBenchmarks(&capture);
    const double plain = capture.median("BM_PlainLuaOpenReadClose");
    const double sandbox = capture.median("BM_SandboxOpenReadClose");
    printf("\nMedians of %zu interleaved rounds, thread CPU ns per open/read/close:\n",
           capture.rounds("BM_PlainLuaOpenReadClose"));
    printf("%-28s %9.1f\n", "plain Lua 5.1", plain);
    printf("%-28s %9.1f   ratio %.2f   goal %.1f%s\n", "through the sandbox", sandbox, plain > 0 ? sandbox / plain : 0,
           3 * plain, sandbox <= 3 * plain ? "" : " !");
    splitTimes(20 * kCalls);
    writeFiles(files);
    benchmark::Shutdown();
    return 0;
}
