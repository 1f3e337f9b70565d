// What a package session costs at a switch: the wallpaper view in this
// process switches between packages 4524 and 4527 as the change-wallpaper
// message asks (the handler the messaging centre calls), on the stepped
// clock. For each switch: the time from the message to its answer, of
// which the stop of the package before (its session's close) and the
// start of the next, then the next five frames (where pages given back at
// the close are faulted in again), and the page faults of both. Medians
// of 20 switches a round, rounds interleaved between two close policies,
// each in a child process of its own with the hosts' allocator setting:
// every close gives the allocator's free pages back (the policy before),
// and only the close after which the allocator keeps more free than the trim margin
// does (the session's).
// Then the stop of a package over its budget in a frame (no next package
// replaces its scene, so the screen keeps its last frame), four times a
// run with 4524 playing between, beside the stops of the switches of the
// same run.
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

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figures {
    std::vector<double> answer, stop, start, frames, faults;
    std::vector<double> held;
    int trimmed = 0;
};

long show(TalvoWallpaperView* view, const char* id) {
    return view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue(id)}})["Status"]
        .integerValue();
}

// The bench's device and the wallpaper view, in this child: 0 with the
// view, or without one when there is no headless GL (said here); 1 when
// the device could not be made.
int openView(const char* name, std::string* root, TalvoWallpaperView** view) {
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_session: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    *root = makeBenchDevice(name);
    if (root->empty()) return 1;
    *view = new TalvoWallpaperView();
    (*view)->initWithFrame(UIScreen::mainScreen()->bounds());
    return 0;
}

// The view and the device go; false when the device's folder stayed.
bool closeView(TalvoWallpaperView* view, const std::string& root) {
    view->release();
    CPDistributedMessagingCenter::purgeCenters();
    return std::system(("rm -rf '" + root + "'").c_str()) == 0;
}

// One round in this process: 20 switches between 4524 and 4527.
bool round(TalvoWallpaperView* view, Figures& f) {
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    const App2DDelegate* app = static_cast<App2DDelegate*>(talvo2d::CCApplication::sharedApplication());
    for (int i = 0; i < 20; ++i) {
        const char* id = i % 2 ? "4524" : "4527";
        const long faults0 = minorFaults();
        const auto t0 = std::chrono::steady_clock::now();
        if (show(view, id) != 1) {
            std::fprintf(stderr, "bench_session: package %s did not start\n", id);
            return false;
        }
        const double answer = msSince(t0);
        const PackageSession::CloseFigures& close = app->session().lastClose();
        const auto t1 = std::chrono::steady_clock::now();
        for (int k = 0; k < 5; ++k) loop->advanceBy(1.0 / 60);
        f.frames.push_back(msSince(t1));
        f.answer.push_back(answer);
        f.stop.push_back(close.ms);
        f.start.push_back(answer - close.ms);
        f.faults.push_back(double(minorFaults() - faults0));
        f.held.push_back(double(close.engineBytes + close.luaBytes) / (1 << 20));
        f.trimmed += close.trimmed ? 1 : 0;
        // A few frames of the package, as a switch on the device is.
        for (int k = 0; k < 10; ++k) loop->advanceBy(1.0 / 60);
    }
    return true;
}

// A child process plays rounds under one policy and prints its medians.
int runPolicy(bool trimEveryClose, int rounds) {
    if (trimEveryClose) PackageSession::setTrimMargin(0);
    std::string root;
    TalvoWallpaperView* view = nullptr;
    if (int code = openView("session", &root, &view)) return code;
    if (!view) return 0;
    for (int k = 0; k < 30; ++k) NSRunLoop::mainRunLoop()->advanceBy(1.0 / 60);
    // A warm-up round: the first starts load what every later one finds.
    Figures warm;
    bool ok = round(view, warm);
    Figures f;
    for (int r = 0; ok && r < rounds; ++r) ok = round(view, f);
    if (ok) {
        std::printf("%-22s message to answer %6.2f ms (stop %5.2f, start %5.2f); next 5 frames %6.2f ms; "
                    "%5.0f page faults a switch; packages held %.1f MiB at most (median); %d of %zu closes trimmed\n",
                    trimEveryClose ? "trim at every close:" : "session's trim policy:", median(f.answer),
                    median(f.stop), median(f.start), median(f.frames), median(f.faults), median(f.held), f.trimmed,
                    f.answer.size());
    }
    return closeView(view, root) && ok ? 0 : 1;
}

// A package whose frames run past the call budget from its fourth on.
const char* const kOverBudget = "7390";

// One child: 4524 plays a while, then the package over its budget, four
// times; the stop at its budget against the stop of the switch to it.
int runBudgetStops() {
    std::string root;
    TalvoWallpaperView* view = nullptr;
    if (int code = openView("session-budget", &root, &view)) return code;
    if (!view) return 0;
    if (!scriptpackage::write(root + "/Documents/Talvo/", kOverBudget,
                              "sceneControllerLayer():addChild(CCLayerColor:create(ccc4(30, 160, 220, 255)))\n"
                              "local frames = 0\n"
                              "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                              "  frames = frames + 1 if frames > 3 then while true do end end\n"
                              "end, 0, false)")) {
        closeView(view, root);
        return 1;
    }
    sdk::Settings::shared().setStringForKey("100", "lua.call_time_limit_ms");
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    const App2DDelegate* app = static_cast<App2DDelegate*>(talvo2d::CCApplication::sharedApplication());
    std::vector<double> budget, switched;
    bool ok = true;
    for (int i = 0; ok && i < 4; ++i) {
        ok = show(view, "4524") == 1;
        if (i > 0) switched.push_back(app->session().lastClose().ms);
        // The stepped clock draws as fast as the host asks: the renderer's
        // queue is as long as it gets in a run.
        for (int k = 0; ok && k < 300; ++k) loop->advanceBy(1.0 / 60);
        ok = ok && show(view, kOverBudget) == 1;
        switched.push_back(app->session().lastClose().ms);
        for (int k = 0; ok && k < 600 && app->session().playing(); ++k) loop->advanceBy(1.0 / 60);
        ok = ok && !app->session().playing();
        if (ok) budget.push_back(app->session().lastClose().ms);
        for (int k = 0; ok && k < 5; ++k) loop->advanceBy(1.0 / 60);
    }
    if (ok) {
        std::printf("stop at a budget:      %6.2f ms median (each:", median(budget));
        for (double ms : budget) std::printf(" %.2f", ms);
        std::printf("); the switches' stops of the same run %5.2f ms median\n", median(switched));
    } else {
        std::fprintf(stderr, "bench_session: package %s was not stopped at its budget\n", kOverBudget);
    }
    return closeView(view, root) && ok ? 0 : 1;
}

// Runs one child process; false when it failed.
template <typename Body>
bool inChild(Body body) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int code = body();
        std::fflush(stdout);
        std::_Exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // Alternating children, so that a busy machine slows both alike.
    std::printf("package switches 4524 <-> 4527 in the wallpaper view, %d x 20 a policy, medians "
                "(trim margin %zu MiB)\n",
                rounds * 2, PackageSession::trimMargin() >> 20);
    int result = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (bool trimEvery : {true, false})
            if (!inChild([&] { return runPolicy(trimEvery, rounds); })) result = 1;
        if (!inChild(runBudgetStops)) result = 1;
    }
    return result;
}
