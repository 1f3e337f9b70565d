// Time from the wallpaper view's creation to its first presented frame
// with package 4524, then the frame time and resident memory over 600
// frames. Runs the view in this process on a stepped clock, so frame
// times are the work of a frame, not the display's pace.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "EAGL/EAGLContext.h"
#include "TalvoWallpaperView.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
long residentKiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main() {
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_startup: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    char dir[] = "/tmp/talvo-bench-startupXXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string root = dir;
    if (std::system(("mkdir -p '" + root + "/Documents/Talvo' && cp -r '" TALVO_PACKAGES_DIR "/.' '" + root +
                     "/Documents/Talvo/'").c_str()) != 0)
        return 1;
    sdk::setDeviceRoot(root);
    sdk::setLogSink([](const std::string&) {});
    sdk::Settings::reloadShared();
    if (!sdk::Settings::shared().hasKey("AESDecryptKey"))
        sdk::Settings::shared().setStringForKey("KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB", "AESDecryptKey");
    talvo2d::setPluginFlavour(true);
    sdk::Clock::useSteppedClock();

    int presented = 0;
    std::chrono::steady_clock::time_point first;
    sdk::setPresentHook([&](const sdk::PresentedFrame&) {
        if (presented++ == 0) first = std::chrono::steady_clock::now();
    });
    const auto start = std::chrono::steady_clock::now();
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    for (int i = 0; i < 120 && presented == 0; ++i) loop->advanceBy(1.0 / 60);
    std::printf("view creation to first presented frame: %.2f ms\n", ms(first - start));

    const long rssBefore = residentKiB();
    const int before = presented;
    const auto t0 = std::chrono::steady_clock::now();
    while (presented - before < 600) loop->advanceBy(1.0 / 60);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("600 frames: %.3f ms per frame; resident memory %ld KiB before, %ld KiB after\n",
                ms(t1 - t0) / 600, rssBefore, residentKiB());
    sdk::setPresentHook(nullptr);
    view->release();
    // The wallpaper's teardown leaves its named centre in the process-wide
    // registry, as the home screen would; a program that ends frees it.
    CPDistributedMessagingCenter::purgeCenters();
    if (std::system(("rm -rf '" + root + "'").c_str()) != 0) return 1;
    return 0;
}
