// talvo-run: runs a Lua script in the engine without a screen. The engine
// gets a headless GL surface, the script is found through the search
// paths, the frame loop runs for a fixed number of frames on a stepped
// clock, frames can be written as PNG, and the engine log is printed.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Foundation/SDKSettings.h"
#include <vector>

#include "CCDirector.h"
#include "CCDisplayLinkDirector.h"
#include "CCLuaEngine.h"
#include "CCLuaStack.h"
#include "EAGL/EAGLContext.h"
#include "EngineHost.h"
#include "Foundation/NSLog.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKClock.h"
#include "UIKit/SDKTouchInjector.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCApplication.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "platform/ios/EAGLView.h"
#include "support/FrameBudget.h"

#include "lua.hpp"

using namespace talvo2d;

namespace {

// A finger that touches down and lifts at one point of the view (points,
// origin top left) before the given frame.
struct Tap {
    int frame;
    double x, y;
};

struct Options {
    std::string script;
    std::vector<Tap> taps;
    std::vector<std::string> searchPaths;
    std::string outDir;
    std::string writable;
    int frames = 60;
    double fps = 60.0;
    int every = 1;
    bool appFlavour = false;
    bool noGL = false;
};

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: talvo-run [options] SCRIPT\n"
                 "  --frames N        frames to run (default 60)\n"
                 "  --fps F           frames per second of the stepped clock (default 60)\n"
                 "  --search DIR      add a search path (repeatable); the script's folder is added first\n"
                 "  --out DIR         write frames as DIR/frame_NNNN.png\n"
                 "  --writable DIR    the engine's writable folder (user defaults, saved files)\n"
                 "  --every K         with --out, write every K-th frame (default 1)\n"
                 "  --app-flavour     run the application's engine flavour (no assertions)\n"
                 "  --no-gl           no GL surface: run scripts and the scheduler only\n"
                 "  --tap F:X,Y       a tap at view point (X, Y) before frame F (repeatable; needs GL)\n"
                 "  --help            this text\n"
                 "SCRIPT is a whole program: it makes its scene and runs it. A wallpaper package's script, which\n"
                 "returns its set-up function, is refused (tools/run-wallpaper plays packages).\n"
                 "Exits 0 when the script ran, 1 when it could not be read or loaded or is a package's script,\n"
                 "2 on a bad argument.\n");
}

// A whole number in [lo, hi], or a refusal that names the option and the text.
bool wholeNumber(const char* option, const char* text, int lo, int hi, int* out)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno || end == text || *end || n < lo || n > hi) {
        std::fprintf(stderr, "talvo-run: %s wants a whole number from %d to %d, not '%s'\n", option, lo, hi, text);
        return false;
    }
    *out = static_cast<int>(n);
    return true;
}

// False on a refused command line (said on standard error) and on --help.
bool parse(int argc, char** argv, Options& o, bool* help)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "talvo-run: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--frames") {
            const char* v = next("--frames");
            if (!v || !wholeNumber("--frames", v, 0, 10000000, &o.frames)) return false;
        } else if (a == "--fps") {
            const char* v = next("--fps");
            if (!v) return false;
            char* end = nullptr;
            o.fps = std::strtod(v, &end);
            if (end == v || *end || !(o.fps > 0 && o.fps <= 1000)) {
                std::fprintf(stderr, "talvo-run: --fps wants a number above 0 and at most 1000, not '%s'\n", v);
                return false;
            }
        } else if (a == "--search") {
            const char* v = next("--search");
            if (!v) return false;
            o.searchPaths.push_back(v);
        } else if (a == "--out") {
            const char* v = next("--out");
            if (!v) return false;
            o.outDir = v;
        } else if (a == "--writable") {
            const char* v = next("--writable");
            if (!v) return false;
            o.writable = v;
        } else if (a == "--every") {
            const char* v = next("--every");
            if (!v || !wholeNumber("--every", v, 1, 10000000, &o.every)) return false;
        } else if (a == "--tap") {
            const char* v = next("--tap");
            if (!v) return false;
            Tap t{};
            char end = 0;
            if (std::sscanf(v, "%d:%lf,%lf%c", &t.frame, &t.x, &t.y, &end) != 3 || t.frame < 0) {
                std::fprintf(stderr, "talvo-run: --tap wants FRAME:X,Y, not %s\n", v);
                return false;
            }
            o.taps.push_back(t);
        } else if (a == "--app-flavour") {
            o.appFlavour = true;
        } else if (a == "--no-gl") {
            o.noGL = true;
        } else if (a == "-h" || a == "--help") {
            *help = true;
            return false;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "talvo-run: unknown option %s\n", a.c_str());
            return false;
        } else if (o.script.empty()) {
            o.script = a;
        } else {
            std::fprintf(stderr, "talvo-run: one script only ('%s' is a second)\n", a.c_str());
            return false;
        }
    }
    if (o.script.empty()) {
        std::fprintf(stderr, "talvo-run: no script given\n");
        return false;
    }
    return true;
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/') return path;
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}

// The application the director's display link belongs to; the script is
// the whole program, so launching only has to succeed.
class RunApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    bool help = false;
    if (!parse(argc, argv, o, &help)) {
        usage(help ? stdout : stderr);
        return help ? 0 : 2;
    }
    if (sdk::Settings::refuseMissingNamedFiles("talvo-run")) return 2;
    struct stat scriptStat;
    if (stat(o.script.c_str(), &scriptStat) != 0 || !S_ISREG(scriptStat.st_mode)) {
        std::fprintf(stderr, "talvo-run: no script at %s\n", o.script.c_str());
        return 1;
    }
    // Log lines go to standard output without the time prefix, so that
    // runs can be compared.
    sdk::setLogSink([](const std::string& line) { std::printf("%s\n", line.c_str()); std::fflush(stdout); });
    setPluginFlavour(!o.appFlavour);
    sdk::Clock::useSteppedClock();

    RunApplication app;
    const std::string script = absolute(o.script);
    const size_t slash = script.rfind('/');
    const std::string scriptDir = script.substr(0, slash);
    const std::string scriptName = script.substr(slash + 1);

    EAGLView* eagl = nullptr;
    std::string reason;
    if (!o.noGL && !sdk::glAvailable(&reason)) {
        std::fprintf(stderr, "talvo-run: no headless GL (%s); running without a surface\n", reason.c_str());
        o.noGL = true;
    }
    // The director exists before its view, as in the hosts.
    CCDirector::sharedDirector();
    if (!o.noGL) {
        eagl = EngineHost::makeGLView();
        if (eagl) {
            EngineHost::connectHeadless(eagl);
        } else {
            std::fprintf(stderr, "talvo-run: the GL view could not be made; running without a surface\n");
            o.noGL = true;
        }
    }

    int written = 0;
    int frame = 0;
    sdk::PresentHook previous;
    if (!o.outDir.empty()) {
        mkdir(o.outDir.c_str(), 0755);
        previous = sdk::setPresentHook([&](const sdk::PresentedFrame& f) {
            if (frame % o.every != 0) return;
            char name[64];
            std::snprintf(name, sizeof name, "/frame_%04d.png", frame);
            if (f.writePNG(o.outDir + name)) ++written;
        });
    }

    // The script host as the wallpaper host sets it up.
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    if (!o.writable.empty()) {
        mkdir(o.writable.c_str(), 0755);
        CCFileUtilsIOS::setApplicationRoots(files->getBundleRoot(), absolute(o.writable));
    }
    // The script's folder and the folders named on the command line are
    // what it may read, as a package's folders are.
    std::vector<std::string> roots{scriptDir};
    for (const std::string& p : o.searchPaths) roots.push_back(absolute(p));
    EngineHost::useReadSet(sdk::ReadSet{roots, "", ""});
    for (const std::string& root : roots) files->addSearchPath(root.c_str());
    CCLuaEngine* engine = EngineHost::openPackageState();

    // A script that cannot be loaded (a syntax error) or fails before its
    // first frame has nothing to run; errors in its callbacks later are
    // logged and the frames go on. What the script answers is left on the
    // stack by the run and looked at before it is cleaned.
    CCLuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    const int before = lua_gettop(L);
    const bool ran = stack->executeScriptFile(scriptName.c_str()) == 0;
    // A wallpaper package's script answers the function that sets its
    // resource up, which only the package's scene controller calls, with
    // the resource's entry: run here it makes nothing, and every frame
    // would be black.
    const bool setUpFunction = ran && lua_gettop(L) > before && lua_isfunction(L, before + 1);
    stack->clean();
    if (!ran || setUpFunction) {
        if (!ran)
            std::fprintf(stderr, "talvo-run: %s did not run (see the error above)\n", o.script.c_str());
        else
            std::fprintf(stderr,
                         "talvo-run: %s returns a function: it is a wallpaper package's script, whose set-up function "
                         "the package's scene controller calls with its resource; talvo-run runs a script that makes "
                         "its scene itself (CCDirector:sharedDirector():runWithScene(scene)). Play a package with "
                         "tools/run-wallpaper (docs/making-a-wallpaper.md); nothing was run\n",
                         o.script.c_str());
        if (!o.outDir.empty()) sdk::setPresentHook(previous);
        EngineHost::end();
        EngineHost::releaseGLView(eagl);
        return 1;
    }
    if (!o.taps.empty() && !eagl) std::printf("talvo-run: no GL view, taps are not played\n");
    bool stoppedOverBudget = false;
    for (frame = 0; frame < o.frames; ++frame) {
        for (const Tap& t : o.taps) {
            if (t.frame != frame || !eagl) continue;
            // The touches take the road of the host's: the view queues
            // them and the frame below hands them to the dispatcher.
            sdk::TouchInjector touches(eagl);
            touches.setFixedTarget(eagl);
            touches.tap(CGPointMake(t.x, t.y));
        }
        sdk::Clock::advanceBy(1.0 / o.fps);
        const unsigned long long over = framesOverBudget();
        CCDisplayLinkDirector::mainLoopOfSharedDirector();
        // A frame over its CPU budget stopped the script; its scene would
        // spend the budget again at every frame that followed.
        if (framesOverBudget() != over) {
            std::printf("talvo-run: frame %d ran over the frame's CPU budget; the script was stopped and no more "
                        "frames are drawn\n",
                        frame);
            stoppedOverBudget = true;
            ++frame;
            break;
        }
    }

    if (!o.outDir.empty()) sdk::setPresentHook(previous);
    std::printf("talvo-run: %d frames, %d written\n", frame, written);
    EngineHost::end();
    EngineHost::releaseGLView(eagl);
    return stoppedOverBudget ? 1 : 0;
}
