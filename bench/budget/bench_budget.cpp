// What the script budgets cost a frame of package 4524. The package plays
// in the wallpaper view on a stepped clock (frame times are the work of a
// frame); the bench counts the calls from the engine into Lua and the Lua
// allocations per frame, measures alone what one call scope costs and
// how much slower Lua work runs under the instruction hook and the
// counting allocator than in a plain interpreter, and prints the bound
// on the machinery's share of a frame:
//   calls per frame x scope cost + frame time x relative slowdown
// (the second term takes the whole frame as Lua work, which it is not),
// plus what counting the engine objects a package makes costs: objects
// made per frame x (charge and release of one object).
// Then it prints the host's resident memory before a hostile package (one
// that keeps a 16 MiB engine string from every frame in a list it
// retained), at its peak and after the switch back to 4524.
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
#include "LuaDoor.h"
#include "ScriptPackage.h"
#include "UIKit/UIScreen.h"
#include "cocoa/CCObject.h"
#include "script_support/CCScriptEngineManager.h"
#include "support/PackageMemory.h"
#include "lua.hpp"
#include "platform/CCPlatformMacros.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
            talvo_lua::LuaDoor door(L, 60.0);
            luaL_loadstring(L, kWork);
            door.call(0, 0, 0);
        } else {
            luaL_loadstring(L, kWork);
            lua_pcall(L, 0, 0, 0);
        }
        best = std::min(best, secondsSince(t0));
    }
    return best;
}

// Seconds for one object made and freed, with an engine memory account
// active or not.
double objectSeconds(bool charged) {
    const int kObjects = 200000;
    const int account = talvo2d::PackageMemory::openAccount(size_t(1) << 40, [] {});
    const int before = talvo2d::PackageMemory::setActive(charged ? account : 0);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kObjects; ++i) {
            talvo2d::CCObject* object = new talvo2d::CCObject();
            object->release();
        }
        best = std::min(best, secondsSince(t0) / kObjects);
    }
    talvo2d::PackageMemory::setActive(before);
    talvo2d::PackageMemory::closeAccount(account);
    return best;
}

// The process's resident memory, in MiB.
long residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6) / 1024;
    return -1;
}

// A package of one resource whose script keeps a 16 MiB engine string
// from every frame in a list it retained.
void writeHostilePackage(const std::string& packages, const std::string& id) {
    scriptpackage::write(packages, id,
                         "local list = CCArray:create() list:retain()\n"
                         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                         "  local s = CCString:create(('s'):rep(16 * 1048576)) list:addObject(s)\n"
                         "end, 0, false)");
}

long show(TalvoWallpaperView* view, const std::string& id) {
    return view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue(id)}})["Status"]
        .integerValue();
}

}  // namespace

int main() {
    // Lua work alone: a plain interpreter against a package's.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    talvo_lua::LuaBudgetLimits limits = talvo_lua::LuaBudget::limitsFromSettings();
    limits.memoryBytes = size_t(1) << 30;
    limits.callSeconds = 60.0;
    limits.setupSeconds = 60.0;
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
    for (int i = 0; i < kScopes; ++i) talvo_lua::LuaDoor door(budgeted);
    const double scopeNs = secondsSince(s0) / kScopes * 1e9;
    std::printf("one door into the package (deadline set, hook reset): %.1f ns\n", scopeNs);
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
    const unsigned long long calls0 = talvo_lua::LuaDoor::opened();
    const unsigned long long allocs0 = budget ? budget->allocations() : 0;
    talvo2d::CCObject* firstProbe = new talvo2d::CCObject();
    const auto t0 = std::chrono::steady_clock::now();
    while (presented - before < kFrames) loop->advanceBy(1.0 / 60);
    const double frameMs = secondsSince(t0) / kFrames * 1e3;
    const double callsPerFrame = double(talvo_lua::LuaDoor::opened() - calls0) / kFrames;
    const double allocsPerFrame = budget ? double(budget->allocations() - allocs0) / kFrames : 0;
    std::printf("package 4524: %.3f ms per frame over %d frames; %.1f engine calls into Lua, %.1f Lua allocations, "
                "%zu KiB of Lua memory\n",
                frameMs, kFrames, callsPerFrame, allocsPerFrame, budget ? budget->memoryUsed() / 1024 : 0);
    talvo2d::CCObject* lastProbe = new talvo2d::CCObject();
    const double objectsPerFrame = double(lastProbe->m_uID - firstProbe->m_uID - 1) / kFrames;
    firstProbe->release();
    lastProbe->release();
    const double plainObjectNs = objectSeconds(false) * 1e9;
    const double chargedObjectNs = objectSeconds(true) * 1e9;
    const double accountingNs = std::max(0.0, chargedObjectNs - plainObjectNs);
    std::printf("engine objects: %.1f made per frame; one made and freed %.1f ns, %.1f ns with the package's "
                "account active\n",
                objectsPerFrame, plainObjectNs, chargedObjectNs);
    const double boundMs = callsPerFrame * scopeNs * 1e-6 + frameMs * slowdown + objectsPerFrame * accountingNs * 1e-6;
    std::printf("budget machinery: at most %.3f ms per frame = %.2f %% of a frame of package 4524\n", boundMs,
                boundMs / frameMs * 100);

    // The host's memory around a hostile package, which the engine memory
    // budget stops.
    writeHostilePackage(root + "/Documents/Talvo/", "7901");
    const long beforeMiB = residentMiB();
    long peakMiB = beforeMiB;
    const bool shown = show(view, "7901") == 1;
    // Its scene asks for a low frame rate: up to twenty seconds of the
    // clock, until the budget stops it.
    lua_State* hostile = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    bool stopped = false;
    for (int i = 0; i < 1200 && !stopped; ++i) {
        loop->advanceBy(1.0 / 60);
        peakMiB = std::max(peakMiB, residentMiB());
        // Once stopped, the package's interpreter is closed soon after.
        auto* engine = dynamic_cast<talvo2d::CCLuaEngine*>(
            talvo2d::CCScriptEngineManager::sharedManager()->getScriptEngine());
        stopped = !engine || engine->getLuaStack()->getLuaState() != hostile || LuaBudget::isStopped(hostile);
    }
    for (int i = 0; i < 5; ++i) {
        loop->advanceBy(1.0 / 60);
        peakMiB = std::max(peakMiB, residentMiB());
    }
    show(view, "4524");
    for (int i = 0; i < 60; ++i) loop->advanceBy(1.0 / 60);
    std::printf("host memory (resident): %ld MiB before package 7901, %ld MiB at its peak, %ld MiB after the switch "
                "to 4524 (7901 %s, %s; engine memory budget %zu MiB)\n",
                beforeMiB, peakMiB, residentMiB(), shown ? "shown" : "not shown", stopped ? "stopped" : "not stopped",
                LuaBudget::limitsFromSettings().engineMemoryBytes >> 20);

    sdk::setPresentHook(nullptr);
    view->release();
    CPDistributedMessagingCenter::purgeCenters();
    if (std::system(("rm -rf '" + root + "'").c_str()) != 0) return 1;
    return 0;
}
