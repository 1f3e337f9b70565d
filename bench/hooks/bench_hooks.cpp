// What the hook road costs: a touch forwarded by the home screen's hook
// library (its recogniser, the runtime's messages to the wallpaper
// controller and on to the wallpaper view) beside the direct call the host
// makes without it, and a change-wallpaper message's round trip from the
// application's side to a host serving on its run loop, and the time from
// the tap that opens the live preview to its first frame in the page.
#include "PreTalvoWallpaper.h"
#include "PreViewController.h"
#include "SBLockScreenManager.h"
#include "SBLockScreenView.h"
#include "SpringBoardClasses.h"
#include "SpringBoardHome.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "SpringBoard/SBFProceduralWallpaper.h"
#include "Substrate/SubstrateLoader.h"
#include "Foundation/SDKSettings.h"
#include "QuartzCore/SDKAnimator.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>
#include <thread>

namespace {

// Counts the touch phases it is handed, by either road.
class CountingWallpaper : public UIView, public SBFProceduralWallpaper {
public:
    std::string description() const override { return "TalvoWallpaperView"; }
    const char* className() const override { return "TalvoWallpaperView"; }
    SBFProceduralWallpaperDelegate* delegate() const override { return nullptr; }
    void setDelegate(SBFProceduralWallpaperDelegate*) override {}
    void setAnimating(bool) override {}
    UIView* view() override { return this; }
    void setWallpaperOptions(const NSDictionary&) override {}
    void setWallpaperVariant(long) override {}
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent*) override { moved += touches.size(); }
    long moved = 0;
};

void setTouchView(id, SEL, id) {}
void touchesMoved(id self, SEL, const UITouchSet* touches, id event) {
    static_cast<CountingWallpaper*>(self)->touchesMovedWithEvent(*touches, static_cast<UIEvent*>(event));
}

// Thread CPU time: on a shared machine wall time also counts whatever
// else ran.
double threadNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

template <class F>
double nsPerCall(long n, F f) {
    const double start = threadNs();
    for (long i = 0; i < n; ++i) f();
    return (threadNs() - start) / n;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// Real time from a tap on a button that opens the live preview page (as a
// downloaded live item does) to the first engine frame composited into
// the page: the page's 0.35 s push, the engine's start, the package's
// start (configuration decrypted, scripts run) and one frame drawn and
// read back. Runs on the real clock; each round pops the page first.
void previewFirstFrame(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path source(TALVO_SOURCE_DIR), packages = fs::path(dir) / "Documents" / "Talvo";
    fs::create_directories(packages / "software" / "wallpaper");
    for (const char* folder : {"4525", "script"})
        fs::copy(source / "packages" / folder, packages / folder, fs::copy_options::recursive);
    fs::copy_file(source / "packages" / "software" / "wallpaper" / "wallpaper_item_4525_zh_CN.xml",
                  packages / "software" / "wallpaper" / "wallpaper_item_4525_zh_CN.xml");
    if (!sdk::Settings::shared().loadFile((source / "TalvoPapers-iPhone" / "TalvoSettings.conf").string())) return;

    UINavigationController* nav = new UINavigationController();
    UIViewController* grid = new UIViewController();
    nav->initWithRootViewController(grid);
    UIWindow* window = new UIWindow();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    UIButton* item = UIButton::buttonWithType(UIButtonTypeCustom);
    item->setFrame(CGRectMake(0, 100, 106, 160));
    item->addTargetActionForControlEvents(nav, [nav](UIControl*) {
        auto* page = new talvopapers::PreViewController();
        page->init();
        page->setWallpaperID("4525");
        nav->pushViewControllerAnimated(page, true);
        page->release();
    }, UIControlEventTouchUpInside);
    grid->view()->addSubview(item);
    sdk::TouchInjector touches(window);
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    auto turnUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.001);
        return done();
    };
    std::vector<double> ms;
    for (int round = 0; round < 6; ++round) {
        const auto start = std::chrono::steady_clock::now();
        touches.tap(CGPointMake(53, 180));
        auto shown = [&] {
            auto* page = dynamic_cast<talvopapers::PreViewController*>(nav->topViewController());
            auto* view = page ? dynamic_cast<PreTalvoWallpaper*>(
                                    page->view()->viewWithTag(talvopapers::PreViewController::kPreviewTag))
                              : nullptr;
            return view && view->framesShown() > 0;
        };
        if (!turnUntil(shown)) {
            std::printf("tap to first preview frame: no frame within 60 s\n");
            break;
        }
        // The first round also loads the engine's code and the GL driver.
        if (round > 0)
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        nav->popViewControllerAnimated(false);
        turnUntil([] { return sdk::Animator::shared().activeCount() == 0; });
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        std::printf("tap to first preview frame: %.1f ms median, %.1f ms best of %zu (of which %.0f ms the page's "
                    "push animation)\n",
                    ms[ms.size() / 2], ms.front(), ms.size(), UINavigationController::kTransitionDuration * 1000);
    }
    window->release();
    grid->release();
    nav->release();
}

int main() {
    char dir[] = "/tmp/bench-hooks-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    sdk::setDeviceRoot(dir);

    registerSpringBoardClasses();
    Class wallpaperClass = objc_allocateClassPair(objc_getClass("UIView"), "TalvoWallpaperView", 0);
    objc::addMethod(wallpaperClass, "setTouchView:", &setTouchView);
    objc::addMethod(wallpaperClass, "touchesMoved:withEvent:", &touchesMoved);
    objc_registerClassPair(wallpaperClass);
    if (sdk::loadHookLibraries(TALVO_HOOKS_DIR, sdk::HookHost{{"com.apple.springboard"}, "SpringBoard"}).empty()) {
        std::fprintf(stderr, "bench_hooks: the hook library did not load from %s\n", TALVO_HOOKS_DIR);
        return 1;
    }
    SpringBoardHome* home = new SpringBoardHome();
    CountingWallpaper* wallpaper = new CountingWallpaper();
    wallpaper->initWithFrame(CGRectMake(0, 0, 320, 568));
    home->wallpaperCreated(wallpaper);
    objc_msgSend(SBLockScreenManager::sharedInstance(), "unlockUIFromSource:withOptions:", 0, nullptr);

    // One finger down on the icon page, within the band: its moves pass.
    UIView* page = home->iconList();
    UIGestureRecognizer* recognizer = page->gestureRecognizers().at(0);
    UITouch* touch = new UITouch(page, CGPointMake(100, 300), 0);
    UIEvent* event = new UIEvent();
    const UITouchSet touches = {touch};
    event->setTouches(touches, 0);
    recognizer->touchesBeganWithEvent(touches, event);

    // Interleaved rounds, the median of each.
    const long n = 200000;
    const int rounds = 5;
    UIResponder* direct = wallpaper;
    std::vector<double> hooked, direct_;
    for (int r = 0; r < rounds; ++r) {
        hooked.push_back(nsPerCall(n, [&] { recognizer->touchesMovedWithEvent(touches, event); }));
        direct_.push_back(nsPerCall(n, [&] { direct->touchesMovedWithEvent(touches, event); }));
    }
    const double viaHook = median(hooked);
    const double plain = median(direct_);
    std::printf("touch forwarding (thread CPU, median of %d rounds): %.1f ns per moved touch through the "
                "recogniser and the runtime, %.1f ns by a direct call (the floor), ratio %.1f, goal 20%s "
                "(%ld of %ld reached the wallpaper)\n",
                rounds, viaHook, plain, plain > 0 ? viaHook / plain : 0,
                plain > 0 && viaHook <= 20 * plain ? "" : " !", wallpaper->moved, 2 * n * rounds);

    // The change-wallpaper message, from the application's side to a
    // server on this thread's run loop.
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed("com.talvo");
    center->runServerOnCurrentThread();
    center->registerForMessageNameTargetSelector("TalvoPaperMSG", [](const std::string&, const NSDictionary&) {
        NSDictionary r;
        r["Status"] = NSValue::numberWithInteger(1);
        return r;
    });
    const int messages = 500;
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    const auto start = std::chrono::steady_clock::now();
    std::thread client([&] {
        NSDictionary request;
        request["wallpaper-id"] = NSValue(std::string("4525"));
        for (int i = 0; i < messages; ++i) {
            NSDictionary reply;
            if (center->sendMessageAndReceiveReplyName("TalvoPaperMSG", request, 5.0, &reply)) ++answered;
        }
        done = true;
    });
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    while (!done) loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.001);
    const double total = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    client.join();
    std::printf("change-wallpaper message: %.1f us per round trip (%d of %d answered)\n", total / messages,
                answered.load(), messages);

    CPDistributedMessagingCenter::purgeCenters();
    previewFirstFrame(dir);
    touch->release();
    event->release();
    home->wallpaperFreed(wallpaper);
    wallpaper->release();
    delete home;
    std::system((std::string("rm -rf '") + dir + "'").c_str());
    return 0;
}
