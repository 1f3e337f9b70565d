// What a start that makes 100,000 nodes costs, and that package's stop,
// in the wallpaper view on the stepped clock (where a package's memory
// accounting is paid most; a steady frame's cost is bench_frame_cost's).
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no) the
// third start is dumped ("nodes start"); run natively it prints the wall
// time of each start and each stop of three rounds and their medians.
//
//   bench_node_package
#include "BenchDevice.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKSettings.h"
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

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_node_package: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("nodepackage");
    if (root.empty()) return 1;
    for (const char* key : {"lua.call_time_limit_ms", "lua.setup_time_limit_ms", "talvo.frame_cpu_limit_ms"})
        sdk::Settings::shared().setStringForKey("600000", key);
    scriptpackage::write(root + "/Documents/Talvo/", "7991",
                         "local layer = sceneControllerLayer()\n"
                         "for i = 1, 100000 do layer:addChild(CCNode:create()) end\n");
    sdk::setPresentHook([](const sdk::PresentedFrame&) { ++g_presented; });
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    frames(30);
    show(view, "4524");
    frames(10);

    std::vector<double> starts, stops;
    for (int round = 0; round < 3; ++round) {
        if (round == 2) {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
        }
        auto t0 = std::chrono::steady_clock::now();
        const long started = show(view, "7991");
        starts.push_back(msSince(t0));
        if (round == 2) {
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("nodes start");
        }
        frames(5);
        // The switch to the default package: the stop of the 100,000 nodes
        // is nearly all of it.
        t0 = std::chrono::steady_clock::now();
        const long switched = show(view, "4524");
        stops.push_back(msSince(t0));
        frames(5);
        std::printf("round %d: start of 100,000 nodes %.1f ms (status %ld), switch away %.1f ms (status %ld)\n",
                    round + 1, starts.back(), started, stops.back(), switched);
    }
    std::printf("start of 100,000 nodes: median %.1f ms, third %.1f ms; switch away: median %.1f ms\n", median(starts),
                starts[2], median(stops));
    view->release();
    return 0;
}
