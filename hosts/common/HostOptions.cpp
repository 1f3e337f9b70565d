#include "HostOptions.h"
#include "Foundation/PackageContract.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "AVFoundation/SDKCameraSource.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/GLShaderCache.h"
#include "Foundation/SDKLogVerbosity.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "Foundation/PropertyList.h"
#include "HostLog.h"
#include "PackageInstall.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace host {

namespace {

bool number(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (!end || *end || n < lo || n > hi) return false;
    *out = static_cast<int>(n);
    return true;
}

// The frames an earlier run wrote into the folder go, so that what it
// holds afterwards is this run's alone (a shorter run would leave the
// earlier one's later frames among its own). Only files named as this
// host names frames are touched.
void removeEarlierFrames(const std::string& dir) {
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool frame = name.size() > 10 && name.compare(0, 6, "frame-") == 0 &&
                           name.compare(name.size() - 4, 4, ".png") == 0 &&
                           name.find_first_not_of("0123456789", 6) == name.size() - 4;
        std::error_code gone;
        if (frame && it->is_regular_file(gone) && fs::remove(it->path(), gone)) ++removed;
    }
    if (removed) hostLog("%d frame(s) of an earlier run removed from %s", removed, dir.c_str());
}

}  // namespace

bool parseOptions(int argc, char** argv, Options* o) {
    auto refuse = [o](const std::string& why) {
        o->error = why;
        return false;
    };
    std::string camera;
    bool pluginGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // An option that takes a value and has none left.
        static const char* const kValued[] = {"--out",     "--frames", "--every",   "--from",       "--device-root",
                                              "--plugin",  "--packages", "--class", "--scenario",   "--hooks",
                                              "--camera", "--window-shot", "--audio-out"};
        if (!hasValue)
            for (const char* v : kValued)
                if (a == v) return refuse(a + " needs a value");
        auto count = [&](int lo, int* into) {
            const std::string v = argv[++i];
            if (number(v.c_str(), lo, 1000000, into)) return true;
            o->error = a + " wants a whole number from " + std::to_string(lo) + " to 1000000, not '" + v + "'";
            return false;
        };
        if (a == "--help" || a == "-h") {
            o->help = true;
            return false;
        } else if (a == "--check") {
            o->checkOnly = true;
        } else if (a == "--out") {
            o->outDir = argv[++i];
            // An empty name would write the frames nowhere, in silence.
            if (o->outDir.empty()) return refuse("--out wants a folder, not an empty name");
        } else if (a == "--frames") {
            if (!count(1, &o->frames)) return false;
            o->framesGiven = true;
        } else if (a == "--every") {
            if (!count(1, &o->every)) return false;
        } else if (a == "--from") {
            if (!count(0, &o->from)) return false;
        } else if (a == "--real-time") {
            o->realTime = true;
        } else if (a == "--verbose") {
            o->verbose = true;
            sdk::setVerboseLog(true);
        } else if (a == "--device-root") {
            // An empty name would quietly be the default root, which every
            // checkout's runs share.
            if (!*argv[i + 1]) return refuse("--device-root wants a folder, not an empty name");
            sdk::setDeviceRoot(argv[++i]);
        } else if (a == "--plugin") {
            o->plugin = argv[++i];
            pluginGiven = true;
        } else if (a == "--packages") {
            o->packages = argv[++i];
        } else if (a == "--class") {
            o->wallpaperClass = argv[++i];
        } else if (a == "--scenario") {
            o->scenario = argv[++i];
        } else if (a == "--hooks") {
            o->hooks = argv[++i];
        } else if (a == "--camera") {
            camera = argv[++i];
            sdk::setCameraSource(camera);
        } else if (a == "--window") {
            o->window = true;
        } else if (a == "--window-or-dark") {
            o->windowOrDark = true;
        } else if (a == "--unlocked") {
            o->unlocked = true;
        } else if (a == "--window-shot") {
            o->windowShot = argv[++i];
        } else if (a == "--audio-out") {
            o->audioOut = argv[++i];
        } else {
            return refuse("unknown argument '" + a + "'");
        }
    }
    std::error_code ec;
    // A device root that is a file would be blamed further on, on the
    // first folder that cannot be made in it.
    const std::string root = sdk::deviceRoot();
    if (fs::exists(root, ec) && !fs::is_directory(root, ec)) return refuse("the device root " + root + " is not a folder");
    // What a person names must be there: a misspelt name would otherwise
    // pass in silence, and the run go on with nothing in its place.
    if (!o->hooks.empty() && !fs::is_directory(o->hooks, ec)) return refuse("--hooks: no folder " + o->hooks);
    if (!o->packages.empty() && !fs::is_directory(o->packages, ec))
        return refuse("--packages: no folder " + o->packages);
    // The default bundle not built yet is the run's failure, not the
    // person's: only a bundle named here is theirs to get right.
    if (pluginGiven && !fs::is_regular_file(o->plugin, ec)) return refuse("--plugin: no file " + o->plugin);
    if (!camera.empty() && camera != "none") {
        // A device, or files and folders joined by ':'.
        size_t begin = 0;
        while (begin <= camera.size()) {
            size_t end = camera.find(':', begin);
            if (end == std::string::npos) end = camera.size();
            const std::string part = camera.substr(begin, end - begin);
            if (!part.empty() && !fs::exists(part, ec)) return refuse("--camera: no file, folder or device " + part);
            begin = end + 1;
        }
    }
    const std::string settings = sdk::Settings::missingEnvironmentFile();
    if (!settings.empty()) return refuse(settings);
    // The window plays the mouse, not a scenario; a scenario runs in the
    // stepped or the real clock without one.
    if (o->window && !o->scenario.empty()) return refuse("--scenario is not played in a --window (leave one out)");
    if (!o->windowShot.empty() && !o->window) return refuse("--window-shot needs --window (it reads the window back)");
    // Without --frames a window plays until it is closed, and the shot
    // is of the last frame the run presents.
    if (!o->windowShot.empty() && !o->framesGiven)
        return refuse("--window-shot needs --frames N (the shot is the window after its last frame)");
    if (o->window && o->windowOrDark) return refuse("--window and --window-or-dark: give one of them");
    if (o->windowOrDark && !o->scenario.empty())
        return refuse("--scenario is not played in a --window-or-dark run (leave one out)");
    // Only the hooked home screen has a lock screen to start without.
    if (o->unlocked && o->hooks.empty()) return refuse("--unlocked needs --hooks (without them nothing is locked)");
    if (o->window || o->windowOrDark) o->realTime = true;
    // On the real clock a run without --frames goes on until it is stopped
    // (a signal, the window closed): the home screen's way.
    if (o->realTime && !o->framesGiven) o->frames = kUntilStopped;
    // A run that would write no frame says so before it starts, rather
    // than leave an empty folder (the frames written are those from --from
    // on, every --every-th counted from 0, before the --frames-th).
    const int firstWritten = (o->from + o->every - 1) / o->every * o->every;
    if (firstWritten >= o->frames) {
        const std::string which =
            o->every > 1 ? "--from " + std::to_string(o->from) + " with --every " + std::to_string(o->every)
                         : "--from " + std::to_string(o->from);
        return refuse(which + " writes no frame: the first it would write is frame " + std::to_string(firstWritten) +
                      ", and --frames " + std::to_string(o->frames) + " ends the run after frame " +
                      std::to_string(o->frames - 1));
    }
    // The sound is mixed refresh by refresh: only the stepped clock has them.
    if (!o->audioOut.empty() && o->realTime) return refuse("--audio-out needs the stepped clock (no --window or --real-time)");
    return true;
}

int refusedOptions(const Options& o) {
    if (o.help) {
        printUsage(stdout);
        return 0;
    }
    // The refusal alone, so that it is the last line a person sees; the
    // usage is --help's.
    std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", hostName().c_str(), o.error.c_str(),
                 hostName().c_str());
    return exitcode::kBadArguments;
}

void printUsage(FILE* to) {
    std::fprintf(to,
                 "usage: %s [options]\n"
                 "  --out DIR          write presented frames as DIR/frame-NNNN.png\n"
                 "  --frames N         run until N frames were presented (default 60; on the real clock,\n"
                 "                     until the run is stopped by a signal or its window closed)\n"
                 "  --every K          with --out, write every K-th frame (default 1)\n"
                 "  --from N           with --out, write no frame before the N-th (default 0)\n"
                 "  --real-time        run the display link on the real clock instead of the stepped one\n"
                 "  --device-root DIR  the folder that stands for the phone's /var/mobile\n"
                 "  --plugin PATH      the wallpaper bundle (default: the one built beside this host)\n"
                 "  --packages DIR     the packages laid into the device's packages root as DIR holds them\n"
                 "  --class NAME       the wallpaper class to create (default TalvoWallpaperView;\n"
                 "                     MagicWallpaper is the fireworks)\n"
                 "  --scenario FILE    home-screen events by display refresh (see below)\n"
                 "  --hooks DIR        load the hook libraries of DIR whose filters name this host; the home\n"
                 "                     screen then starts locked with its screen on (the wallpaper moves behind\n"
                 "                     the lock screen; unlocked at once with --unlocked) and its classes go\n"
                 "                     through the runtime\n"
                 "  --camera SOURCE    the camera's pictures: an image file, a folder of images (one per frame),\n"
                 "                     several joined by ':', a /dev/videoN device, or none\n"
                 "  --window           show the wallpaper in a window, in real time; the mouse touches it\n"
                 "                     (runs until the window is closed, or --frames N); needs a display,\n"
                 "                     and takes no --scenario\n"
                 "  --window-or-dark   a window, as --window, when the session has a display that opens; without\n"
                 "                     one the screen is dark, as a phone's that is off: nothing is drawn, while\n"
                 "                     messages are answered and packages start (in real time; unless --out or\n"
                 "                     --frames asks for frames, which are then drawn); takes no --scenario\n"
                 "  --unlocked         with --hooks, the home screen starts unlocked, as after its owner unlocked\n"
                 "                     it: the plug-in's services start at once\n"
                 "  --window-shot FILE with --window and --frames N, read the window's own pixels back after\n"
                 "                     the N-th frame and write them to FILE as PNG\n"
                 "  --audio-out FILE   write what the wallpaper plays to FILE as WAV (44.1 kHz stereo), mixed\n"
                 "                     refresh by refresh on the stepped clock, and a level plot beside it\n"
                 "                     (FILE with .png)\n"
                 "  --verbose          also log the engine's trace lines (what it does step by step), the\n"
                 "                     configuration read and the scripts' sources in full\n"
                 "  --check            only check the options, the scenario, the device root and that no\n"
                 "                     other home screen runs on it; say so and exit 0, or refuse as a run would\n"
                 "  --help             this text\n"
                 "Scenario lines: REFRESH COMMAND [ARGS], '#' starts a comment. Commands:\n"
                 "  lock | unlock | update | create | free N | layout |\n"
                 "  touch-began X Y | touch-moved X Y | touch-ended X Y | touch-cancelled X Y |\n"
                 "  interrupt | end-interruption (the camera) | press-alert N (button N of the newest alert) |\n"
                 "  message ID (sends the change-wallpaper message for package ID over the messaging\n"
                 "  centre's socket, as the catalogue application does, and waits for the reply)\n"
                 "They act on the newest wallpaper still alive; 'free N' frees the N-th created (0 first).\n"
                 "A touch's X Y are points of the 320 x 568 screen from its top left. Every step runs, the run\n"
                 "waiting for the last; one at refresh 4 N + 60 or later (N of --frames) is refused.\n"
                 "'lock' is the lock button: the screen goes dark and the wallpaper pauses; 'unlock' resumes it.\n",
                 hostName().c_str());
}

int prepareRun(const Options& opt) {
    if (!opt.outDir.empty() && !sdk::createDirectories(opt.outDir)) {
        hostLog("cannot create %s", opt.outDir.c_str());
        return 1;
    }
    if (!opt.outDir.empty()) removeEarlierFrames(opt.outDir);
    // The sound's file goes into its folder as the frames go into theirs:
    // made when it is not there yet.
    const size_t slash = opt.audioOut.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = opt.audioOut.substr(0, slash);
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!ec && !fs::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
        if (ec) {
            hostLog("cannot create %s for --audio-out: %s", folder.c_str(), ec.message().c_str());
            return exitcode::kFailed;
        }
    }
    // The settings before EGL comes up: the driver's compiled shaders go
    // in the host's own folder, capped, and the driver reads where as its
    // display comes up.
    sdk::Settings::reloadShared();
    sdk::placeShaderCache(hostName());
    std::string reason;
    if (!sdk::glAvailable(&reason)) {
        hostLog("no headless OpenGL ES 2 (%s)", reason.c_str());
        return exitcode::kNoGL;
    }
    if (!opt.realTime) sdk::Clock::useSteppedClock();
    if (!installPackages(opt.packages)) return exitcode::kDeviceRoot;
    return 0;
}

int refuseUnusableDeviceRoot() {
    const std::string root = sdk::deviceRoot();
    std::error_code ec;
    fs::create_directories(sdk::package::packagesRoot(), ec);
    if (!ec) return 0;
    hostLog("the device root %s cannot be used: %s (exit code %d)", root.c_str(), ec.message().c_str(),
            exitcode::kDeviceRoot);
    return exitcode::kDeviceRoot;
}

int reportChecked(const Options& o) {
    const bool writes = !o.outDir.empty();
    if (o.frames == kUntilStopped)
        std::printf("%s: the run goes on until it is stopped\n", hostName().c_str());
    else
        std::printf("%s: the run ends after %d frame(s)\n", hostName().c_str(), o.frames);
    std::printf("%s: the options are good (frames: %s; clock: %s)\n", hostName().c_str(),
                writes ? o.outDir.c_str() : "none", o.realTime ? "real" : "stepped");
    // The same for programs (tools/run-wallpaper decides by them whether
    // the run gets a frames folder of its own): one word a line, last.
    std::printf("writes-frames=%s\nclock=%s\n", writes ? "yes" : "no", o.realTime ? "real" : "stepped");
    return 0;
}

int refuseWhenServed(std::initializer_list<const char*> centres) {
    for (const char* name : centres) {
        if (!CPDistributedMessagingCenter::serverAnswers(name)) continue;
        const std::string socket = CPDistributedMessagingCenter::socketPathOf(name);
        hostLog("another home screen runs on the device root %s: its messaging socket %s answers. End it, or give "
                "this one another --device-root (through tools/run-wallpaper, an --out DIR of its own too: "
                "out/frames is the other run's) (exit code %d)",
                sdk::deviceRoot().c_str(), socket.c_str(), exitcode::kAnotherHost);
        return exitcode::kAnotherHost;
    }
    // Held for the life of the process (the exec of a restart lets it go
    // and the new program takes it again). Two hosts started at the same
    // instant both find the sockets silent, but only one gets the lock.
    static int claim = -1;
    if (claim >= 0) return 0;
    std::string problem;
    const std::string lockName = "home-screen";
    switch (CPDistributedMessagingCenter::takeLock(lockName, &claim, &problem)) {
    case CPDistributedMessagingCenter::Lock::Taken:
        break;
    case CPDistributedMessagingCenter::Lock::HeldElsewhere:
        hostLog("another home screen runs on the device root %s: it holds %s. End it, or give this one another "
                "--device-root (through tools/run-wallpaper, an --out DIR of its own too: out/frames is the other "
                "run's) (exit code %d)",
                sdk::deviceRoot().c_str(), CPDistributedMessagingCenter::serverLockPathOf(lockName).c_str(),
                exitcode::kAnotherHost);
        return exitcode::kAnotherHost;
    case CPDistributedMessagingCenter::Lock::Unusable:
        // The messaging centres say the same when they start and serve
        // nothing; the wallpaper still plays.
        hostLog("the home screen's lock: %s", problem.c_str());
        break;
    }
    return 0;
}

std::string chosenPackage() {
    std::string id = sdk::package::kDefaultPackageId;
    sdk::PlistValue prefs;
    if (sdk::readPropertyListFile(sdk::package::preferencesPath(), prefs, 1 << 20)) {
        const sdk::PlistValue* v = prefs.find(sdk::package::kPrefKeyCurrentWallpaperID);
        if (v && v->kind == sdk::PlistValue::Kind::String) id = v->string;
        else if (v && v->isNumber()) id = v->numberText();
    }
    return id;
}

std::string missingChosenPackage() {
    const std::string id = chosenPackage();
    // An id that is no number is refused by the wallpaper, which says so.
    if (!sdk::package::isPackageId(id)) return "";
    std::error_code ec;
    return fs::is_regular_file(sdk::package::configPath(sdk::package::packagesRoot(), id), ec) ? "" : id;
}

}  // namespace host
