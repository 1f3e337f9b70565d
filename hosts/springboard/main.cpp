// The home-screen host. It plays the part of the home screen for the
// wallpaper plug-in: loads the bundle with dlopen, creates a procedural
// wallpaper by class, lays it out and animates it, drives the display
// link (stepped or in real time), writes the presented frames as PNG and
// reports frame times, then frees the wallpaper.
#include "AVFoundation/AVCaptureSession.h"
#include "AVFoundation/SDKCameraSource.h"
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"
#include "LayerWallpaperPresenter.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "SpringBoard/SBFProceduralWallpaper.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef TALVO_DEFAULT_PLUGIN
#define TALVO_DEFAULT_PLUGIN ""
#endif
#ifndef TALVO_DEFAULT_PACKAGES
#define TALVO_DEFAULT_PACKAGES ""
#endif

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// The bundle links its own copy of the platform layer, which the dynamic
// linker binds to this host's exported copy; the address sanitizer
// reports each global's second copy as a one-definition violation,
// which is expected in this arrangement and not an error.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }
// The window's video layer talks to the session bus through libdbus, which
// keeps a buffer to the end of the process; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {
constexpr int kExitNoGL = 3;

struct Options {
    std::string outDir;
    std::string plugin = TALVO_DEFAULT_PLUGIN;
    std::string packages = TALVO_DEFAULT_PACKAGES;
    std::string wallpaperClass = "TalvoWallpaperView";
    std::string scenario;
    std::string windowShot;
    int frames = 60;
    bool framesGiven = false;
    int every = 1;
    int from = 0;
    bool realTime = false;
    bool window = false;
};

void usage() {
    std::fprintf(stderr,
                 "usage: springboard [options]\n"
                 "  --out DIR          write presented frames as DIR/frame-NNNN.png\n"
                 "  --frames N         run until N frames were presented (default 60)\n"
                 "  --every K          with --out, write every K-th frame (default 1)\n"
                 "  --from N           with --out, write no frame before the N-th (default 0)\n"
                 "  --real-time        run the display link on the real clock instead of the stepped one\n"
                 "  --device-root DIR  the folder that stands for the phone's /var/mobile\n"
                 "  --plugin PATH      the wallpaper bundle (default: the one built beside this host)\n"
                 "  --packages DIR     packages copied into the device's packages root (newer files replace older copies)\n"
                 "  --class NAME       the wallpaper class to create (default TalvoWallpaperView;\n"
                 "                     MagicWallpaper is the fireworks)\n"
                 "  --scenario FILE    home-screen events by display refresh (see below)\n"
                 "  --camera SOURCE    the camera's pictures: an image file, a folder of images (one per frame),\n"
                 "                     several joined by ':', a /dev/videoN device, or none\n"
                 "  --window           show the wallpaper in a window, in real time; the mouse touches it\n"
                 "                     (runs until the window is closed, or --frames N)\n"
                 "  --window-shot FILE with --window and --frames N, read the window's own pixels back after\n"
                 "                     the N-th frame and write them to FILE as PNG\n"
                 "Scenario lines: REFRESH COMMAND [ARGS], '#' starts a comment. Commands:\n"
                 "  lock | unlock | update | create | free N | layout |\n"
                 "  touch-began X Y | touch-moved X Y | touch-ended X Y | touch-cancelled X Y |\n"
                 "  interrupt | end-interruption (the camera) | press-alert N (button N of the newest alert) |\n"
                 "  message ID (sends the change-wallpaper message for package ID over the messaging\n"
                 "  centre's socket, as the catalogue application does, and waits for the reply)\n"
                 "They act on the newest wallpaper still alive; 'free N' frees the N-th created (0 first).\n");
}

bool number(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (!end || *end || n < lo || n > hi) return false;
    *out = static_cast<int>(n);
    return true;
}

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--out" && hasValue) {
            o->outDir = argv[++i];
        } else if (a == "--frames" && hasValue) {
            if (!number(argv[++i], 1, 1000000, &o->frames)) return false;
            o->framesGiven = true;
        } else if (a == "--every" && hasValue) {
            if (!number(argv[++i], 1, 1000000, &o->every)) return false;
        } else if (a == "--from" && hasValue) {
            if (!number(argv[++i], 0, 1000000, &o->from)) return false;
        } else if (a == "--real-time") {
            o->realTime = true;
        } else if (a == "--device-root" && hasValue) {
            sdk::setDeviceRoot(argv[++i]);
        } else if (a == "--plugin" && hasValue) {
            o->plugin = argv[++i];
        } else if (a == "--packages" && hasValue) {
            o->packages = argv[++i];
        } else if (a == "--class" && hasValue) {
            o->wallpaperClass = argv[++i];
        } else if (a == "--scenario" && hasValue) {
            o->scenario = argv[++i];
        } else if (a == "--camera" && hasValue) {
            sdk::setCameraSource(argv[++i]);
        } else if (a == "--window") {
            o->window = true;
        } else if (a == "--window-shot" && hasValue) {
            o->windowShot = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

struct Step {
    std::string command;
    std::vector<double> args;
    std::string word;  // the package id of "message"
};

// Reads the scenario; a line that cannot be read stops the host.
bool readScenario(const std::string& path, std::multimap<int, Step>* steps) {
    std::ifstream in(path);
    if (!in) {
        NSLog("springboard: cannot read the scenario %s", path.c_str());
        return false;
    }
    static const std::map<std::string, size_t> arity = {
        {"lock", 0},        {"unlock", 0},      {"update", 0},      {"create", 0},           {"free", 1},
        {"layout", 0},      {"touch-began", 2}, {"touch-moved", 2}, {"touch-ended", 2}, {"touch-cancelled", 2},
        {"interrupt", 0},   {"end-interruption", 0}, {"press-alert", 1}, {"message", 0}};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        int refresh;
        Step step;
        if (!(words >> refresh)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            NSLog("springboard: scenario line %d: no refresh number", number);
            return false;
        }
        auto known = (words >> step.command) ? arity.find(step.command) : arity.end();
        // The message names its package by a word, not a number.
        if (known != arity.end() && step.command == "message" && !(words >> step.word)) known = arity.end();
        double v;
        while (words >> v) step.args.push_back(v);
        if (refresh < 0 || known == arity.end() || step.args.size() != known->second || !words.eof()) {
            NSLog("springboard: scenario line %d is not understood", number);
            return false;
        }
        steps->emplace(refresh, step);
    }
    return true;
}

// The catalogue application unpacks packages into the packages root; on a
// machine where it never ran, the packages that come with the project
// are put there so that the default wallpaper can play. A copy left by an
// earlier run is brought up to date file by file (a file changed in the
// project is newer than its copy), and packages that only the device has
// are kept.
void installPackages(const std::string& from) {
    if (from.empty()) return;
    const fs::path root = sdk::devicePath("/var/mobile/Documents/Talvo");
    std::error_code ec;
    fs::create_directories(root, ec);
    fs::copy(from, root, fs::copy_options::recursive | fs::copy_options::update_existing, ec);
    if (ec)
        NSLog("springboard: installing the packages from %s failed: %s", from.c_str(), ec.message().c_str());
    else
        NSLog("springboard: packages installed into %s", root.c_str());
}
}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, &opt)) {
        usage();
        return 2;
    }
    if (opt.window) {
        opt.realTime = true;
        if (!opt.framesGiven) opt.frames = 1000000;
    }
    if (!opt.outDir.empty() && !sdk::createDirectories(opt.outDir)) {
        NSLog("springboard: cannot create %s", opt.outDir.c_str());
        return 1;
    }
    std::string reason;
    if (!sdk::glAvailable(&reason)) {
        NSLog("springboard: no headless OpenGL ES 2 (%s)", reason.c_str());
        return kExitNoGL;
    }
    if (!opt.realTime) sdk::Clock::useSteppedClock();
    sdk::Settings::reloadShared();
    installPackages(opt.packages);

    void* bundle = dlopen(opt.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!bundle) {
        NSLog("springboard: cannot load the wallpaper bundle %s: %s", opt.plugin.c_str(), dlerror());
        return 1;
    }
    auto classesOf = reinterpret_cast<SBFProceduralWallpaperClassesFunction>(
        dlsym(bundle, SBF_PROCEDURAL_WALLPAPER_CLASSES_SYMBOL));
    int count = 0;
    const SBFProceduralWallpaperClass* classes = classesOf ? classesOf(&count) : nullptr;
    const SBFProceduralWallpaperClass* chosen = nullptr;
    for (int i = 0; classes && i < count; ++i)
        if (opt.wallpaperClass == classes[i].identifier()) chosen = &classes[i];
    if (!chosen) {
        NSLog("springboard: the bundle has no wallpaper class %s", opt.wallpaperClass.c_str());
        return 1;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    if (opt.window) {
        // The window's pixels are written by the CPU. Left to itself SDL
        // backs a window surface with a GL context of its own, which it
        // makes current on this thread, in place of the engine's EGL one.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // SDL's X11 back end would otherwise load GLX, whose GL dispatch
        // then refuses to make the wallpaper's EGL contexts current.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            NSLog("springboard: no window (%s)", SDL_GetError());
            return 1;
        }
        const CGRect b = UIScreen::mainScreen()->bounds();
        window = SDL_CreateWindow("TalvoPapers", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(b.size.width),
                                  int(b.size.height), 0);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (!renderer) {
            NSLog("springboard: no window (%s)", SDL_GetError());
            return 1;
        }
        NSLog("springboard: window %dx%d opened on the %s video driver", int(b.size.width), int(b.size.height),
              SDL_GetCurrentVideoDriver());
    }

    int presented = 0;
    int written = 0;
    bool failed = false;
    std::vector<double> frameTimes;
    auto last = std::chrono::steady_clock::now();
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    sdk::setPresentHook([&](const sdk::PresentedFrame& f) {
        auto now = std::chrono::steady_clock::now();
        frameTimes.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (!opt.outDir.empty() && presented >= opt.from && presented < opt.frames && presented % opt.every == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%04d.png", presented);
            if (f.writePNG(opt.outDir + name))
                ++written;
            else
                failed = true;
        }
        if (renderer) {
            // The frame goes to the window as it is, scaled to the window.
            std::vector<uint8_t> pixels = f.readPixels();
            if (!texture) texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                                      f.width(), f.height());
            if (texture && !pixels.empty()) {
                SDL_UpdateTexture(texture, nullptr, pixels.data(), f.width() * 4);
                SDL_RenderClear(renderer);
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                if (!opt.windowShot.empty() && opt.framesGiven && presented + 1 == opt.frames) {
                    // What the window shows: its own pixels, read back before they go to the screen.
                    int ww = 0, wh = 0;
                    SDL_GetRendererOutputSize(renderer, &ww, &wh);
                    std::vector<uint8_t> shot(size_t(ww) * size_t(wh) * 4);
                    if (ww > 0 && wh > 0 &&
                        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shot.data(), ww * 4) == 0 &&
                        sdk::writeRGBAPNG(opt.windowShot, ww, wh, shot)) {
                        NSLog("springboard: window picture written to %s", opt.windowShot.c_str());
                    } else {
                        NSLog("springboard: cannot write the window picture to %s (%s)", opt.windowShot.c_str(),
                              SDL_GetError());
                        failed = true;
                    }
                }
                SDL_RenderPresent(renderer);
            }
        }
        if (++presented >= opt.frames && opt.realTime) loop->stop();
    });

    std::multimap<int, Step> steps;
    if (!opt.scenario.empty() && !readScenario(opt.scenario, &steps)) return 2;

    typedef bool (*SendFunction)(SBFProceduralWallpaper*, const char*);
    auto send = reinterpret_cast<SendFunction>(dlsym(bundle, "TalvoWallpaperSend"));
    const CGRect screen = UIScreen::mainScreen()->bounds();
    std::vector<SBFProceduralWallpaper*> wallpapers;
    std::unique_ptr<sdk::TouchInjector> touches;
    auto newest = [&]() -> SBFProceduralWallpaper* {
        for (auto it = wallpapers.rbegin(); it != wallpapers.rend(); ++it)
            if (*it) return *it;
        return nullptr;
    };
    auto create = [&]() -> bool {
        SBFProceduralWallpaper* w = chosen->createWithFrame(screen);
        if (!w) return false;
        wallpapers.push_back(w);
        // The home screen hands a wallpaper the options of its class's preset.
        const NSArray presets = chosen->presetWallpaperOptions();
        if (!presets.empty() && presets[0].dictionaryValue()) w->setWallpaperOptions(*presets[0].dictionaryValue());
        w->view()->layoutSubviews();
        w->setAnimating(true);
        touches.reset(new sdk::TouchInjector(w->view()));
        touches->setFixedTarget(w->view());
        // What the hook library does once the device is unlocked.
        if (send) {
            send(w, "startAnalytics");
            send(w, "startService");
        }
        return true;
    };
    auto freeWallpaper = [&](size_t index) {
        if (index >= wallpapers.size() || !wallpapers[index]) {
            NSLog("springboard: no wallpaper %zu to free", index);
            return;
        }
        if (touches && wallpapers[index] == newest()) touches.reset();
        chosen->destroy(wallpapers[index]);
        wallpapers[index] = nullptr;
        if (!touches && newest()) {
            touches.reset(new sdk::TouchInjector(newest()->view()));
            touches->setFixedTarget(newest()->view());
        }
    };
    // The catalogue application's change-wallpaper message. It goes out
    // through the client side of the messaging centre on a thread of its
    // own, over the socket, as it would from the other process; this
    // thread meanwhile serves it on its run loop. The clock does not move
    // while the message is on its way, so the frames stay where they were.
    auto sendMessage = [&](const std::string& id) {
        CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed("com.talvo");
        NSDictionary request, reply;
        request["wallpaper-id"] = NSValue(id);
        std::string error;
        bool ok = false;
        std::atomic<bool> done{false};
        std::thread client([&] {
            ok = center->sendMessageAndReceiveReplyName("TalvoPaperMSG", request, 5.0, &reply, &error);
            done = true;
        });
        while (!done) {
            if (!loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now())) std::this_thread::yield();
        }
        client.join();
        if (!ok) {
            NSLog("springboard: message for %s not delivered: %s", id.c_str(), error.c_str());
            return;
        }
        auto status = reply.find("Status");
        NSLog("springboard: message for %s answered, Status %ld", id.c_str(),
              status != reply.end() ? long(status->second.integerValue()) : -1L);
    };
    auto perform = [&](const Step& step) {
        SBFProceduralWallpaper* w = newest();
        NSLog("springboard: scenario %s%s%s (%d frame(s) presented)", step.command.c_str(), step.word.empty() ? "" : " ",
              step.word.c_str(), presented);
        if (step.command == "create") {
            if (!create()) NSLog("springboard: the wallpaper could not be created");
        } else if (step.command == "free") {
            freeWallpaper(static_cast<size_t>(step.args[0]));
        } else if (step.command == "message") {
            sendMessage(step.word);
        } else if (step.command == "interrupt") {
            sdk::beginCaptureInterruption();
        } else if (step.command == "end-interruption") {
            sdk::endCaptureInterruption();
        } else if (step.command == "press-alert") {
            if (!sdk::pressAlertButton(static_cast<int>(step.args[0]))) NSLog("springboard: no alert on screen");
        } else if (!w) {
            NSLog("springboard: no wallpaper for %s", step.command.c_str());
        } else if (step.command == "lock") {
            w->setAnimating(false);
        } else if (step.command == "unlock") {
            w->setAnimating(true);
        } else if (step.command == "update") {
            if (send) {
                send(w, "startAnalytics");
                send(w, "startService");
            }
        } else if (step.command == "layout") {
            w->view()->layoutSubviews();
        } else if (touches) {
            const std::vector<sdk::TouchPoint> p = {{1, CGPointMake(step.args[0], step.args[1])}};
            if (step.command == "touch-began") touches->began(p);
            if (step.command == "touch-moved") touches->moved(p);
            if (step.command == "touch-ended") touches->ended(p);
            if (step.command == "touch-cancelled") touches->cancelled(p);
        }
    };

    if (!create()) {
        NSLog("springboard: the wallpaper could not be created");
        return 1;
    }
    // A wallpaper made of layers has no GL view of its own: the host
    // composites its layers every refresh (the engine's view presents itself).
    std::unique_ptr<LayerWallpaperPresenter> layerPresenter(new LayerWallpaperPresenter([&]() -> UIView* {
        SBFProceduralWallpaper* w = newest();
        return w && w->view()->description() != "TalvoWallpaperView" ? w->view() : nullptr;
    }));

    if (opt.window) {
        // Window events between run-loop passes; the mouse is one finger.
        bool down = false;
        bool open = true;
        while (open && presented < opt.frames) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) open = false;
                if (!touches) continue;
                if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
                    down = true;
                    touches->began({{1, CGPointMake(e.button.x, e.button.y)}});
                } else if (e.type == SDL_MOUSEMOTION && down) {
                    touches->moved({{1, CGPointMake(e.motion.x, e.motion.y)}});
                } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && down) {
                    down = false;
                    touches->ended({{1, CGPointMake(e.button.x, e.button.y)}});
                }
            }
            loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 1.0 / 120);
        }
    } else if (opt.realTime) {
        loop->run();
    } else {
        // A stepped clock: one display refresh at a time, with a cap so
        // that a wallpaper that presents nothing still ends.
        const int lastStep = steps.empty() ? 0 : steps.rbegin()->first;
        for (int refresh = 0; refresh <= lastStep || (presented < opt.frames && refresh < opt.frames * 4 + 60);
             ++refresh) {
            auto range = steps.equal_range(refresh);
            for (auto it = range.first; it != range.second; ++it) perform(it->second);
            loop->advanceBy(1.0 / 60);
        }
    }

    layerPresenter.reset();
    sdk::setPresentHook(nullptr);
    touches.reset();
    for (size_t i = 0; i < wallpapers.size(); ++i)
        if (wallpapers[i]) freeWallpaper(i);
    // Alerts a wallpaper left on screen go with the home screen.
    sdk::dismissVisibleAlerts();
    // The messaging centres stay in their registry until told to go.
    CPDistributedMessagingCenter::purgeCenters();
    NSAutoreleasePool::drain();
    double total = 0;
    for (size_t i = 1; i < frameTimes.size(); ++i) total += frameTimes[i];
    if (frameTimes.size() > 1)
        NSLog("springboard: %d frame(s) presented, %.3f ms per frame", presented,
              total / static_cast<double>(frameTimes.size() - 1));
    else
        NSLog("springboard: %d frame(s) presented", presented);
    if (!opt.outDir.empty()) NSLog("springboard: %d frame(s) written to %s", written, opt.outDir.c_str());
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) {
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    return failed ? 1 : 0;
}
