// What a steady frame costs, in instructions, and what a switch costs, in
// time, in the wallpaper view on the stepped clock with the host's frame
// budget in force (so every frame is measured and every walk asks it):
//   - a package of 10,000 nodes each running one move, and one that draws
//     nothing (the empty frame, which the moves' frame is measured above);
//   - the shipped packages 4524 and 4527.
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no
// --separate-threads=yes) each part's steady frames are collected alone
// and dumped under its name, the main thread's apart from the GL driver's
// threads; the totals of a dump divided by the frames it says are a
// frame's instructions (the dump's "totals:" line).
// Run natively it prints the frames' and the switches' wall times.
//
//   bench_frame_cost [frames]
#include "BenchDevice.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int g_presented = 0;

long show(TalvoWallpaperView* view, const std::string& id) {
    return view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue(id)}})["Status"]
        .integerValue();
}

void frames(int count) {
    const int until = g_presented + count;
    while (g_presented < until) NSRunLoop::mainRunLoop()->advanceBy(1.0 / 60);
}

// Plays id, lets it settle, then measures frames of it.
void measure(TalvoWallpaperView* view, const std::string& id, const char* name, int count) {
    if (show(view, id) != 1) {
        std::printf("%s: package %s did not start\n", name, id.c_str());
        return;
    }
    frames(15);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    const auto t0 = std::chrono::steady_clock::now();
    frames(count);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    CALLGRIND_STOP_INSTRUMENTATION;
    const std::string dump = std::string(name) + " frames=" + std::to_string(count);
    CALLGRIND_DUMP_STATS_AT(dump.c_str());
    std::printf("%s (package %s): %.3f ms a frame over %d frames\n", name, id.c_str(), ms / count, count);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_frame_cost: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("framecost");
    if (root.empty()) return 1;
    // Budgets no run under callgrind reaches (the frame's is in force all
    // the same: every frame is measured and every walk asks it).
    for (const char* key : {"lua.call_time_limit_ms", "lua.setup_time_limit_ms", "lua.frame_time_limit_ms",
                            "swfplayer.frame_time_limit_ms", "talvo.frame_cpu_limit_ms"})
        sdk::Settings::shared().setStringForKey("600000", key);
    scriptpackage::write(root + "/Documents/Talvo/", "7990",
                         "local layer = sceneControllerLayer()\n"
                         "for i = 1, 10000 do\n"
                         "  local n = CCNode:create()\n"
                         "  n:setPosition(ccp(i % 100, math.floor(i / 100)))\n"
                         "  layer:addChild(n)\n"
                         "  n:runAction(CCMoveBy:create(1000000, ccp(10, 0)))\n"
                         "end\n");
    scriptpackage::write(root + "/Documents/Talvo/", "7991", "local layer = sceneControllerLayer()\n");
    sdk::setPresentHook([](const sdk::PresentedFrame&) { ++g_presented; });
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    frames(30);
    measure(view, "7991", "empty", count);
    measure(view, "7990", "moves", count);
    measure(view, "4524", "4524", count);
    measure(view, "4527", "4527", count);

    // A switch: the message for the other package answered, the stop of
    // the one that played and the start of the next within it.
    std::vector<double> ms;
    for (int i = 0; i < 6; ++i) {
        const char* id = i % 2 ? "4524" : "4527";
        const auto t0 = std::chrono::steady_clock::now();
        const long status = show(view, id);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (status != 1) std::printf("switch to %s: status %ld\n", id, status);
        frames(10);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("switch between 4524 and 4527: median %.1f ms (least %.1f, most %.1f) of %zu\n", ms[ms.size() / 2],
                ms.front(), ms.back(), ms.size());
    view->release();
    return 0;
}
