// What the stop of a package that leaves many objects behind costs: the
// package makes 100,000 nodes, each the user object of the one before and
// the last holding the first, so that nothing but the collection at its
// stop takes them apart; the wallpaper view in this process then switches
// to the default package. The figure is the stop's own time as the
// session measures it (its close, the give-back of its registrations,
// the collection), the median of the stops of a run.
//
//   build/release/bench/session/bench_stop_cycle [STOPS]
#include "App2DDelegate.h"
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "BenchDevice.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKSettings.h"
#include "PackageSession.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kCycle = "7391";

const char* const kCycleScript = "local first = CCNode:create()\n"
                                 "local node = first\n"
                                 "for i = 2, 100000 do\n"
                                 "  local next = CCNode:create() node:setUserObject(next) node = next\n"
                                 "end\n"
                                 "node:setUserObject(first)\n";

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long show(TalvoWallpaperView* view, const char* id) {
    return view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue(id)}})["Status"]
        .integerValue();
}

}  // namespace

int main(int argc, char** argv) {
    const int stops = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_stop_cycle: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("stop-cycle");
    if (root.empty() || !scriptpackage::write(root + "/Documents/Talvo/", kCycle, kCycleScript)) return 1;
    // The nodes cost the start time and engine memory of their own: only
    // the stop is measured.
    sdk::Settings& settings = sdk::Settings::shared();
    settings.setStringForKey("600000", "lua.setup_time_limit_ms");
    settings.setStringForKey("600000", "lua.call_time_limit_ms");
    settings.setStringForKey(std::to_string(512 << 20), "lua.memory_limit");
    settings.setStringForKey(std::to_string(1024 << 20), "lua.engine_memory_limit");
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    const App2DDelegate* app = static_cast<App2DDelegate*>(talvo2d::CCApplication::sharedApplication());
    for (int k = 0; k < 30; ++k) loop->advanceBy(1.0 / 60);
    std::vector<double> ms;
    bool ok = true;
    // A first stop warms what every later one finds; it is not counted.
    for (int i = 0; ok && i <= stops; ++i) {
        ok = show(view, kCycle) == 1;
        for (int k = 0; ok && k < 5; ++k) loop->advanceBy(1.0 / 60);
        ok = ok && show(view, "4524") == 1;
        if (ok && i > 0) ms.push_back(app->session().lastClose().ms);
        for (int k = 0; ok && k < 5; ++k) loop->advanceBy(1.0 / 60);
    }
    if (ok) {
        std::printf("stop of a package that leaves 100,000 nodes in a cycle: %.1f ms median of %zu (each:", median(ms),
                    ms.size());
        for (double each : ms) std::printf(" %.1f", each);
        std::printf(")\n");
    } else {
        std::fprintf(stderr, "bench_stop_cycle: a package did not start\n");
    }
    view->release();
    CPDistributedMessagingCenter::purgeCenters();
    std::system(("rm -rf '" + root + "'").c_str());
    return ok ? 0 : 1;
}
