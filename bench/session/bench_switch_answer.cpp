// What a change-wallpaper message costs from the default package playing:
// 4524 plays 120 frames in the wallpaper view on the stepped clock (the
// frames go as fast as they are drawn, so whatever the GL driver lets a
// frame leave queued is left), then the message asks for a package of
// 1,000 or of 10,000 small sprites; the time from the message to its
// answer (4524's stop, its queued drawing among it, then the start) is
// taken, and 4524 comes back for the next round. Rounds alternate between
// the two packages; medians of 15 each.
//
//   bench_switch_answer
#include "BenchDevice.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKSettings.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

long show(TalvoWallpaperView* view, const std::string& id) {
    return view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue(id)}})["Status"]
        .integerValue();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A package of count small sprites of its picture over its layer.
std::string sprites(int count) {
    return "local layer = sceneControllerLayer()\n"
           "for i = 1, " + std::to_string(count) + " do\n"
           "  local s = CCSprite:create(entry.config.image)\n"
           "  s:setScale(0.05) s:setPosition(ccp(i % 320, (i * 7) % 568))\n"
           "  layer:addChild(s)\n"
           "end\n";
}

}  // namespace

int main() {
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_switch_answer: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("switch");
    if (root.empty()) return 1;
    for (const char* key : {"lua.call_time_limit_ms", "lua.setup_time_limit_ms", "talvo.frame_cpu_limit_ms"})
        sdk::Settings::shared().setStringForKey("600000", key);
    const struct {
        const char* id;
        int nodes;
    } targets[] = {{"7411", 1000}, {"7412", 10000}};
    for (const auto& target : targets)
        if (!scriptpackage::write(root + "/Documents/Talvo/", target.id, sprites(target.nodes))) return 1;
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    std::vector<double> answers[2];
    bool ok = true;
    for (int round = 0; ok && round < 30; ++round) {
        const int which = round % 2;
        ok = show(view, "4524") == 1;
        for (int k = 0; k < 120; ++k) loop->advanceBy(1.0 / 60);
        const auto t0 = std::chrono::steady_clock::now();
        ok = ok && show(view, targets[which].id) == 1;
        answers[which].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        for (int k = 0; k < 5; ++k) loop->advanceBy(1.0 / 60);
    }
    for (int which = 0; ok && which < 2; ++which)
        std::printf("4524 -> %d nodes: message to answer %.2f ms median of %zu\n", targets[which].nodes,
                    median(answers[which]), answers[which].size());
    view->release();
    if (std::system(("rm -rf '" + root + "'").c_str()) != 0) return 1;
    if (!ok) std::fprintf(stderr, "bench_switch_answer: a message was not answered with Status 1\n");
    return ok ? 0 : 1;
}
