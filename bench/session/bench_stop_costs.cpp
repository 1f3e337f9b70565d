// What a stop of a good package costs the next start, in the wallpaper
// view on the stepped clock, message to answer: the switch from 4524 to
// 4527, from 4524 to a package of 1,000 nodes, and the start of a package
// of 100,000 nodes right after 4524, three times in a row (the first, the
// second and the third such start apart: a stop that gives the heap's
// pages back has each later start fault them in again). Then the resident
// memory once 4524 plays after the 100,000 nodes stopped, beside what it
// was with 4524 alone. Built against older trees as well (it uses only
// the view's message), so that two builds are measured side by side in
// one run. Prints medians; asserts nothing.
//
//   bench_stop_costs [rounds] [switch]
//
// With "switch", only the switches between 4524 and 4527, for callgrind:
//   valgrind --tool=callgrind --collect-atstart=no \
//     --toggle-collect='TalvoWallpaperView::handleClientCommandWithUserInfo*' bench_stop_costs 3 switch
#include "BenchDevice.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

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

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    return -1;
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

struct Timed {
    std::vector<double> wall, cpu, faults;
};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The message for id, after 4524 played ten frames; five frames after it.
void switchTo(TalvoWallpaperView* view, const std::string& id, Timed& t) {
    show(view, "4524");
    frames(10);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadMs();
    const long f0 = minorFaults();
    const long status = show(view, id);
    t.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    t.cpu.push_back(threadMs() - c0);
    t.faults.push_back(double(minorFaults() - f0));
    if (status != 1) std::printf("switch to %s: status %ld\n", id.c_str(), status);
    frames(5);
}

void say(const char* what, const Timed& t) {
    std::printf("%-44s message to answer %8.2f ms (median of %zu), the main thread's CPU %8.2f ms, %7.0f page "
                "faults\n",
                what, median(t.wall), t.wall.size(), median(t.cpu), median(t.faults));
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const bool onlySwitch = argc > 2 && std::string(argv[2]) == "switch";
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_stop_costs: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("stopcosts");
    if (root.empty()) return 1;
    scriptpackage::write(root + "/Documents/Talvo/", "7995", nodes(1000));
    scriptpackage::write(root + "/Documents/Talvo/", "7996", nodes(100000));
    sdk::setPresentHook([](const sdk::PresentedFrame&) { ++g_presented; });
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    frames(30);
    Timed to4527, toNodes, big[3];
    for (int round = -1; round < rounds; ++round) {
        Timed a, b;
        switchTo(view, "4527", round < 0 ? a : to4527);
        if (!onlySwitch) switchTo(view, "7995", round < 0 ? b : toNodes);
    }
    if (onlySwitch) {
        say("4524 -> 4527:", to4527);
        view->release();
        return std::system(("rm -rf '" + root + "'").c_str()) == 0 ? 0 : 1;
    }
    show(view, "4524");
    frames(30);
    const long control = residentKiB();
    for (int round = 0; round < std::max(1, rounds / 3); ++round)
        for (int k = 0; k < 3; ++k) switchTo(view, "7996", big[k]);
    show(view, "4524");
    frames(30);
    const long after = residentKiB();
    say("4524 -> 4527:", to4527);
    say("4524 -> 1,000 nodes:", toNodes);
    say("4524 -> 100,000 nodes, the first in a row:", big[0]);
    say("4524 -> 100,000 nodes, the second in a row:", big[1]);
    say("4524 -> 100,000 nodes, the third in a row:", big[2]);
    std::printf("resident with 4524: %ld MiB before the 100,000 nodes, %ld MiB after their last stop (%+ld MiB)\n",
                control >> 10, after >> 10, (after - control) >> 10);
    view->release();
    return std::system(("rm -rf '" + root + "'").c_str()) == 0 ? 0 : 1;
}
