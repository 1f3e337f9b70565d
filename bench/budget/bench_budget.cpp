// What the script budgets cost a frame of package 4524. The package plays
// in the wallpaper view on a stepped clock (frame times are the work of a
// frame); the bench counts the calls from the engine into Lua and the Lua
// allocations per frame, measures alone what one call scope costs and
// how much slower Lua work runs under the instruction hook and the
// counting allocator than in a plain interpreter, and prints the bound
// on the machinery's share of a frame:
//   calls per frame x scope cost + frame time x relative slowdown
// (the second term takes the whole frame as Lua work, which it is not).
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "BenchDevice.h"
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "TalvoWallpaperView.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "LuaBoundedLibrary.h"
#include "LuaBudget.h"
#include "UIKit/UIScreen.h"
#include "lua.hpp"
#include "platform/CCPlatformMacros.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using talvo_lua::LuaBudget;

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Loops, arithmetic, string and table work of the kind package scripts do
// every frame.
const char* const kWork =
    "local t, s = {}, 0\n"
    "for i = 1, 200000 do\n"
    "  s = s + math.sin(i) * 0.5\n"
    "  if i % 8 == 0 then t[#t + 1] = { x = i, y = s } end\n"
    "  if i % 1000 == 0 then t = {} end\n"
    "end\n"
    "local text = ''\n"
    "for i = 1, 2000 do text = string.format('%d:%0.2f', i, s) end\n"
    "return s";

// Best of five runs of the work, in seconds.
double timeWork(lua_State* L, bool budgeted) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        if (budgeted) {
            LuaBudget::CallScope scope(L, 60.0);
            luaL_loadstring(L, kWork);
            lua_pcall(L, 0, 0, 0);
        } else {
            luaL_loadstring(L, kWork);
            lua_pcall(L, 0, 0, 0);
        }
        best = std::min(best, secondsSince(t0));
    }
    return best;
}

}  // namespace

int main() {
    // Lua work alone: a plain interpreter against a package's.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    talvo_lua::LuaBudgetLimits limits{size_t(1) << 30, 60.0, 60.0};
    lua_State* budgeted = LuaBudget::newState(limits);
    luaL_openlibs(budgeted);
    talvo_lua::openBoundedLibraries(budgeted);
    const double plainSeconds = timeWork(plain, false);
    const double budgetedSeconds = timeWork(budgeted, true);
    const double slowdown = std::max(0.0, budgetedSeconds / plainSeconds - 1.0);
    std::printf("Lua work: plain interpreter %.2f ms, package interpreter (hook, counting allocator) %.2f ms: %+.2f %%\n",
                plainSeconds * 1e3, budgetedSeconds * 1e3, (budgetedSeconds / plainSeconds - 1.0) * 100);

    const int kScopes = 1000000;
    const auto s0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kScopes; ++i) LuaBudget::CallScope scope(budgeted);
    const double scopeNs = secondsSince(s0) / kScopes * 1e9;
    std::printf("one call scope (deadline set, hook reset): %.1f ns\n", scopeNs);
    lua_close(plain);
    LuaBudget::closeState(budgeted);

    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_budget: no headless GL (%s); no frame figures\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("budget");
    if (root.empty()) return 1;
    int presented = 0;
    sdk::setPresentHook([&](const sdk::PresentedFrame&) { ++presented; });
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    while (presented < 60) loop->advanceBy(1.0 / 60);

    LuaBudget* budget = LuaBudget::of(talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState());
    const int kFrames = 600;
    const int before = presented;
    const unsigned long long calls0 = LuaBudget::callsEntered();
    const unsigned long long allocs0 = budget ? budget->allocations() : 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (presented - before < kFrames) loop->advanceBy(1.0 / 60);
    const double frameMs = secondsSince(t0) / kFrames * 1e3;
    const double callsPerFrame = double(LuaBudget::callsEntered() - calls0) / kFrames;
    const double allocsPerFrame = budget ? double(budget->allocations() - allocs0) / kFrames : 0;
    std::printf("package 4524: %.3f ms per frame over %d frames; %.1f engine calls into Lua, %.1f Lua allocations, "
                "%zu KiB of Lua memory\n",
                frameMs, kFrames, callsPerFrame, allocsPerFrame, budget ? budget->memoryUsed() / 1024 : 0);
    const double boundMs = callsPerFrame * scopeNs * 1e-6 + frameMs * slowdown;
    std::printf("budget machinery: at most %.3f ms per frame = %.2f %% of a frame of package 4524\n", boundMs,
                boundMs / frameMs * 100);

    sdk::setPresentHook(nullptr);
    view->release();
    CPDistributedMessagingCenter::purgeCenters();
    if (std::system(("rm -rf '" + root + "'").c_str()) != 0) return 1;
    return 0;
}
