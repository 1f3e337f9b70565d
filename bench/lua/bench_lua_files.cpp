// What a script's file read costs through the sandbox: io.open, read and
// close of a small file of the package's own folder, named by its full
// path, beside the same loop in a plain interpreter (luaL_openlibs, no
// sandbox) on the same file. Every open is checked against the package's
// roots and the settings files; the goal is at most twice the plain cost.
//
// Each benchmark runs a Lua loop of kCalls reads. The rounds run one after
// the other, every figure once per round; the summary gives the median of
// the rounds (thread CPU time per read), the ratio and the goal.
//
//   build/release/bench/lua/bench_lua_files [--rounds=N] [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchRounds.h"
#include "Foundation/NSLog.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "LuaSandbox.h"
#include "lua.hpp"

namespace {

constexpr int kCalls = 1000;

// A device laid out as a host lays out a running package: the package's
// folder (a read root), its data folder (the writable root), the bundle.
struct Layout {
    std::string top;
    std::string package;
    std::string file;
    std::string name;  // the file as a script names it (below its folder)

    Layout()
    {
        char pattern[] = "/tmp/bench-lua-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        top = made ? made : "/tmp";
        package = top + "/device/Documents/4524";
        std::filesystem::create_directories(package + "/data");
        std::filesystem::create_directories(top + "/device/Library/Talvo/PackageData/4524");
        std::filesystem::create_directories(top + "/bundle");
        file = package + "/data/small.txt";
        std::ofstream(file) << "a small file of the package's own\n";
        sdk::setDeviceRoot(top + "/device");
        sdk::setBundleRoot(top + "/bundle");
        sdk::setWritableRoot(top + "/device/Library/Talvo/PackageData/4524");
        sdk::setReadRoots({package, top + "/device/Documents/scripts", top + "/device/Documents/software/wallpaper/a.xml"});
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

}  // namespace

BENCHMARK(BM_PlainLuaOpenReadClose);
BENCHMARK(BM_SandboxOpenReadClose);

int main(int argc, char** argv)
{
    const int rounds = benchrounds::takeRounds(&argc, argv, 5);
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
           2 * plain, sandbox <= 2 * plain ? "" : " !");
    benchmark::Shutdown();
    return 0;
}
