// What a switch from the default package to a package of many nodes costs
// the one who sent the message: the wall time from the change-wallpaper
// message (as the view's messaging handler takes it) to its answer, with
// 4524 playing a few frames before each, in the wallpaper view on the
// stepped clock. The package makes N nodes, each running one move, in its
// start; N is 1,000 and 10,000, the switches alternating between the two.
// Prints each figure's median of the rounds; the stop of 4524 and the
// start of the node package are both inside it. With "screen", each frame
// is drawn before the next is made, as a screen takes them, so that no
// frames are queued for the stop to wait for.
//
//   bench_switch_nodes [rounds] [screen]
#include "App2DDelegate.h"
#include "BenchDevice.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKSettings.h"
#include "PackageSession.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

double threadMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string nodes(int count) {
    return "local layer = sceneControllerLayer()\n"
           "for i = 1, " + std::to_string(count) + " do\n"
           "  local n = CCNode:create()\n"
           "  n:setPosition(ccp(i % 100, math.floor(i / 100)))\n"
           "  layer:addChild(n)\n"
           "  n:runAction(CCMoveBy:create(1000000, ccp(10, 0)))\n"
           "end\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const bool screen = argc > 2 && std::string(argv[2]) == "screen";
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_switch_nodes: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("switchnodes");
    if (root.empty()) return 1;
    const struct {
        const char* id;
        int count;
    } packages[] = {{"7991", 1000}, {"7992", 10000}};
    for (const auto& p : packages) scriptpackage::write(root + "/Documents/Talvo/", p.id, nodes(p.count));
    sdk::setPresentHook([screen](const sdk::PresentedFrame&) {
        ++g_presented;
        if (screen) glFinish();
    });
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    frames(30);
    std::vector<double> ms[2], cpu[2], stop[2], freeAfter[2], freeAfter4524;
    int trimmed = 0;
    const App2DDelegate* app = static_cast<App2DDelegate*>(talvo2d::CCApplication::sharedApplication());
    // A warm-up round, then the measured ones.
    for (int round = -1; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            show(view, "4524");
            // What the allocator kept free once the node package before it
            // stopped (none before the first).
            if (round >= 0 && (round > 0 || k > 0)) {
                freeAfter[(k + 1) % 2].push_back(double(app->session().lastClose().freeBytes) / (1 << 20));
                trimmed += app->session().lastClose().trimmed ? 1 : 0;
            }
            frames(10);
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = threadMs();
            const long status = show(view, packages[k].id);
            const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double spent = threadMs() - c0;
            if (status != 1) std::printf("switch to %s: status %ld\n", packages[k].id, status);
            if (round >= 0) {
                ms[k].push_back(took);
                cpu[k].push_back(spent);
                stop[k].push_back(app->session().lastClose().ms);
                freeAfter4524.push_back(double(app->session().lastClose().freeBytes) / (1 << 20));
                trimmed += app->session().lastClose().trimmed ? 1 : 0;
            }
            frames(5);
        }
    }
    for (int k = 0; k < 2; ++k)
        std::printf("4524 -> %d nodes%s: message to answer %.1f ms (median of %d; least %.1f, most %.1f), of which "
                    "4524's stop %.1f ms; the main thread's CPU %.1f ms\n",
                    packages[k].count, screen ? ", each frame drawn before the next" : "", median(ms[k]), rounds,
                    *std::min_element(ms[k].begin(), ms[k].end()), *std::max_element(ms[k].begin(), ms[k].end()),
                    median(stop[k]), median(cpu[k]));
    std::printf("free in the allocator after a stop (median MiB): 4524's %.1f, 1,000 nodes' %.1f, 10,000 nodes' %.1f; "
                "%d stop(s) gave pages back (margin %zu MiB)\n",
                median(freeAfter4524), median(freeAfter[0]), median(freeAfter[1]), trimmed,
                PackageSession::trimMargin() >> 20);
    view->release();
    return std::system(("rm -rf '" + root + "'").c_str()) == 0 ? 0 : 1;
}
