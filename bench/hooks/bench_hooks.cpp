// What the hook road costs: a touch forwarded by the home screen's hook
// library (its recogniser, the runtime's messages to the wallpaper
// controller and on to the wallpaper view) beside the direct call the host
// makes without it, and a change-wallpaper message's round trip from the
// application's side to a host serving on its run loop.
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
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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

template <class F>
double nsPerCall(long n, F f) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
}

}  // namespace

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

    const long n = 1000000;
    UIResponder* direct = wallpaper;
    const double viaHook = nsPerCall(n, [&] { recognizer->touchesMovedWithEvent(touches, event); });
    const double plain = nsPerCall(n, [&] { direct->touchesMovedWithEvent(touches, event); });
    std::printf("touch forwarding: %.1f ns per moved touch through the recogniser and the runtime, "
                "%.1f ns by a direct call (%ld of %ld reached the wallpaper)\n",
                viaHook, plain, wallpaper->moved, 2 * n);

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
    touch->release();
    event->release();
    home->wallpaperFreed(wallpaper);
    wallpaper->release();
    delete home;
    std::system((std::string("rm -rf '") + dir + "'").c_str());
    return 0;
}
