// Time from the wallpaper view's creation to its first presented frame
// with package 4524 (or the package given: bench_startup 4527 plays the
// SWF demo), then the frame time and resident memory over 600 frames. Runs the view in this process on a stepped clock, so frame
// times are the work of a frame, not the display's pace.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "BenchDevice.h"
#include "EAGL/EAGLContext.h"
#include "TalvoWallpaperView.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_startup: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("startup");
    if (root.empty()) return 1;
    if (argc > 1) {
        const std::string id = argv[1];
        if (!sdk::package::isPackageId(id)) {
            std::fprintf(stderr, "bench_startup: %s is no package id\n", id.c_str());
            return 2;
        }
        const std::filesystem::path path = sdk::package::preferencesPath();
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream prefs(path);
        prefs << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>"
              << sdk::package::kPrefKeyCurrentWallpaperID << "</key><string>" << id << "</string></dict></plist>\n";
        if (!prefs) return 1;
    }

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
    const double cpu0 = processCpuMs();
    while (presented - before < 600) loop->advanceBy(1.0 / 60);
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu1 = processCpuMs();
    // The process's CPU: the GL driver's threads draw the frames.
    std::printf("600 frames: %.3f ms per frame, %.3f ms of CPU per frame; resident memory %ld KiB before, %ld KiB "
                "after\n",
                ms(t1 - t0) / 600, (cpu1 - cpu0) / 600, rssBefore, residentKiB());
    sdk::setPresentHook(nullptr);
    view->release();
    // The wallpaper's teardown leaves its named centre in the process-wide
    // registry, as the home screen would; a program that ends frees it.
    CPDistributedMessagingCenter::purgeCenters();
    if (std::system(("rm -rf '" + root + "'").c_str()) != 0) return 1;
    return 0;
}
