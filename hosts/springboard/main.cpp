// The home-screen host. It plays the part of the home screen for the
// wallpaper plug-in: loads the bundle with dlopen, creates a procedural
// wallpaper by class, lays it out and animates it, drives the display
// link (stepped or in real time), writes the presented frames as PNG and
// reports frame times, then frees the wallpaper.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageProblems.h"
#include "Foundation/MemoryBound.h"
#include "AudioCapture.h"
#include "EAGL/EAGLContext.h"
#include "FrameSink.h"
#include "Foundation/NSObject.h"
#include "HostLog.h"
#include "HostOptions.h"
#include "LayerWallpaperPresenter.h"
#include "Scenario.h"
#include "ScreenWindow.h"
#include "SpringBoardClasses.h"
#include "SpringBoardHome.h"
#include "Substrate/SubstrateLoader.h"
#include "Foundation/NSOperationQueue.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIView.h"
#include "WallpaperBundle.h"
#include "WallpaperStage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef TALVO_DEFAULT_PLUGIN
#define TALVO_DEFAULT_PLUGIN ""
#endif
#ifndef TALVO_DEFAULT_PACKAGES
#define TALVO_DEFAULT_PACKAGES ""
#endif

#if defined(__SANITIZE_ADDRESS__)
// The window's video layer talks to the session bus through libdbus, which
// keeps a buffer to the end of the process; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

// Hands one URL to the catalogue application and logs what came of it.
class CarryURL : public NSOperation {
public:
    explicit CarryURL(std::string url) : m_url(std::move(url)) {}
    void main() override {
        NSDictionary info, reply;
        info[sdk::package::kMessageKeyURL] = NSValue(m_url);
        std::string error;
        CPDistributedMessagingCenter* app = CPDistributedMessagingCenter::centerNamed(sdk::package::kMessageCenterApplication);
        if (!app->sendMessageAndReceiveReplyName(sdk::package::kMessageOpenURL, info, 5.0, &reply, &error)) {
            host::hostLog("%s not carried: the application did not answer (%s)", m_url.c_str(), error.c_str());
            return;
        }
        auto status = reply.find("Status");
        const bool handled = status != reply.end() && status->second.integerValue() == 1;
        host::hostLog("%s carried to the application, %s", m_url.c_str(), handled ? "handled" : "refused");
    }

private:
    std::string m_url;
};

// The run's summary and what kept the packages of the run from playing as
// meant, said at the process's very end: after the plug-in's own last
// lines (its delegate goes with the process), so that the last lines are
// the run's verdict.
std::vector<std::string>& verdict() {
    static std::vector<std::string> lines;
    return lines;
}

void sayVerdict() {
    for (const std::string& line : verdict()) host::hostLog("%s", line.c_str());
}


// What a step answers when the process goes on.
constexpr int kGoOn = -1;

// The options, the scenario and what the device root says, before
// anything on it changes; --check ends here.
int checkOptions(int argc, char** argv, host::Options& opt, host::Scenario& steps) {
    opt.plugin = TALVO_DEFAULT_PLUGIN;
    opt.packages = TALVO_DEFAULT_PACKAGES;
    if (!host::parseOptions(argc, argv, &opt)) return host::refusedOptions(opt);
    if (!opt.scenario.empty() && !host::readScenario(opt.scenario, &steps, opt.frames)) return exitcode::kBadArguments;
    // --check answers for what the options, the scenario and the device
    // root say; whether a display opens is the run's own concern.
    std::string noDisplay;
    if (!opt.checkOnly && opt.window && !ScreenWindow::displayAvailable(&noDisplay)) {
        host::hostLog("--window needs a display: %s", noDisplay.c_str());
        return exitcode::kNoGL;
    }
    if (int code = host::refuseUnusableDeviceRoot()) return code;
    // Before anything on the device root changes: the packages are the
    // other home screen's too.
    if (int code = host::refuseWhenServed({sdk::package::kMessageCenterName, sdk::package::kMessageCenterHomeScreen}))
        return code;
    if (opt.checkOnly) {
        // The class a run would create must be the bundle's, as the run
        // finds it; nothing of the bundle runs here.
        host::WallpaperBundle named;
        if (!named.load(opt.plugin, opt.wallpaperClass)) return named.classMissing() ? exitcode::kBadArguments : exitcode::kFailed;
        return host::reportChecked(opt);
    }
    return kGoOn;
}

// The device root, the memory bound and the sound output, before the
// plug-in loads.
int setUpRun(const host::Options& opt, std::unique_ptr<host::AudioCapture>& audio) {
    if (int code = host::prepareRun(opt)) return code;
    // Before the plug-in loads, with the settings read: a runaway allocation
    // meets the home screen's own memory bound before the machine's memory.
    std::string bound;
    if (sdk::boundHomeScreenMemory(&bound) != sdk::MemoryBoundKind::DataSize) host::hostLog("%s", bound.c_str());
    // Before the plug-in loads: its sound must go to the capture's device.
    if (!opt.audioOut.empty()) {
        audio.reset(new host::AudioCapture(opt.audioOut));
        if (!audio->ok()) return exitcode::kFailed;
    } else {
        host::useNullAudioWithoutDevice();
    }
    return kGoOn;
}

// The window the options ask for; false when --window cannot have one
// (the reason is logged). --window-or-dark goes on without one.
bool openWindow(const host::Options& opt, std::unique_ptr<ScreenWindow>& window) {
    if (!opt.window && !opt.windowOrDark) return true;
    window.reset(new ScreenWindow([](const std::string& line) { host::hostLog("%s", line.c_str()); }));
    if (window->open(false)) return true;
    window.reset();
    return !opt.window;
}

// With hook libraries, the home screen is made of its own classes,
// registered before the libraries load so that their set-up finds them.
std::unique_ptr<SpringBoardHome> makeHomeScreen(const host::Options& opt) {
    if (opt.hooks.empty()) return nullptr;
    registerSpringBoardClasses();
    sdk::loadHookLibraries(opt.hooks, sdk::HookHost{{"com.apple.springboard"}, "SpringBoard"});
    return std::unique_ptr<SpringBoardHome>(new SpringBoardHome(opt.unlocked));
}

// The application asks the home screen to restart over the messaging
// socket, whose server answers only its own user; the host then starts
// again as the same program (restartInPlace), so the plug-in and the
// hook libraries load afresh, as they do when the home screen restarts.
void answerTheApplication(SpringBoardHome& home, host::WallpaperStage& stage, bool& restart) {
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(sdk::package::kMessageCenterHomeScreen);
    center->runServerOnCurrentThread();
    // The handlers outlive this call: they hold the objects, not the names.
    bool* restarts = &restart;
    host::WallpaperStage* playing = &stage;
    SpringBoardHome* screen = &home;
    center->registerForMessageNameTargetSelector(
        sdk::package::kMessageRestartHomeScreen, [restarts, playing](const std::string&, const NSDictionary&) {
            host::hostLog("the home screen restarts, as the application asked");
            *restarts = true;
            playing->requestStop();
            NSDictionary reply;
            reply["Status"] = NSValue::numberWithInteger(1);
            return reply;
        });
    // Choosing TalvoPapers as the wallpaper in the phone's Settings:
    // the home screen updates its wallpaper on both screens.
    center->registerForMessageNameTargetSelector(
        sdk::package::kMessageChooseWallpaper, [screen](const std::string&, const NSDictionary&) {
            host::hostLog("TalvoPapers chosen as the wallpaper: the home screen updates it");
            screen->perform(host::Step{"update", {}, ""});
            NSDictionary reply;
            reply["Status"] = NSValue::numberWithInteger(1);
            return reply;
        });
}

// The application's URLs (the hook opens "talvopapers://respring"
// after the first wallpaper was set) are carried to the application
// over its messaging socket, whose server answers only this user. A
// worker sends, so the home screen's frames go on meanwhile; nothing
// runs a command.
NSOperationQueue* carryURLsToTheApplication() {
    NSOperationQueue* urlQueue = new NSOperationQueue();
    sdk::registerURLHandler("talvopapers", [urlQueue](const std::string& url) {
        CarryURL* carry = new CarryURL(url);
        urlQueue->addOperation(carry);
        carry->release();
    });
    return urlQueue;
}

// Waits for the URLs in flight and lets the queue go.
void stopCarryingURLs(NSOperationQueue* urlQueue) {
    if (!urlQueue) return;
    sdk::registerURLHandler("talvopapers", nullptr);
    urlQueue->waitUntilAllOperationsAreFinished();
    urlQueue->release();
}

// Creates the wallpaper and plays it until the run ends (its frames,
// a signal, the application's restart); false when it could not be
// created. audioWritten: whether the sound capture, if any, was written.
bool play(const host::Options& opt, const host::Scenario& steps, host::WallpaperStage& stage, host::FrameSink& sink,
          ScreenWindow* window, host::AudioCapture* audio, bool dark, NSOperationQueue* urlQueue, bool* audioWritten) {
    if (!stage.create()) {
        host::hostLog("the wallpaper could not be created");
        return false;
    }
    if (dark) {
        // Paused before its first frame: it answers messages and starts
        // the packages they ask for, and draws nothing.
        stage.newest()->setAnimating(false);
        host::hostLog("no window, so the screen is dark: nothing is drawn; messages are answered and packages start");
    }
    // A wallpaper made of layers has no GL view of its own: the host
    // composites its layers every refresh (the engine's view presents itself).
    std::unique_ptr<LayerWallpaperPresenter> layerPresenter(new LayerWallpaperPresenter([&]() -> UIView* {
        SBFProceduralWallpaper* w = stage.newest();
        return w && w->view()->description() != "TalvoWallpaperView" ? w->view() : nullptr;
    }));

    if (audio) stage.setAfterRefresh([audio] { audio->refresh(); });
    stage.run(opt, sink, window, steps);
    *audioWritten = !audio || audio->close();
    stopCarryingURLs(urlQueue);
    return true;
}

// The wallpapers, the home screen, its alerts and its messaging centres
// go, before the run's summary is said.
void letGoOfTheRun(host::WallpaperStage& stage, std::unique_ptr<SpringBoardHome>& home) {
    sdk::setPresentHook(nullptr);
    stage.freeAll();
    home.reset();
    // Alerts a wallpaper left on screen go with the home screen.
    sdk::dismissVisibleAlerts();
    // The messaging centres stay in their registry until told to go.
    CPDistributedMessagingCenter::purgeCenters();
    NSAutoreleasePool::drain();
}

// Starts the program again in this process, with the same arguments.
// The program is named by its own path, not by /proc/self/exe: the
// kernel names a process after the file it executes, and the home
// screen must stay "springboard" for its log lines and for whoever
// looks for it by name. /proc/self/exe is the way left when the file
// is gone (rebuilt or removed while it ran).
int restartInPlace(char** argv) {
    sayVerdict();
    std::fflush(nullptr);
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        execv(self, argv);
        host::hostLog("the home screen could not restart as %s: %s; it restarts through /proc/self/exe", self,
                      std::strerror(errno));
    }
    execv("/proc/self/exe", argv);
    host::hostLog("the home screen could not restart: %s", std::strerror(errno));
    return exitcode::kFailed;
}

// One outcome as lines of the log: the last holds the whole outcome
// (before, the package's problem's first line, after), so that a reader
// of the last line alone knows it. A problem of several lines (a binding's
// argument error, a require's list of places looked in) keeps its short
// rest on that line, its long rest on the lines before it.
std::vector<std::string> outcomeLines(const std::string& before, const std::string& problem, const std::string& after) {
    const std::string text = sdk::package::inAuthorWords(problem);
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(from, end - from);
        const size_t first = part.find_first_not_of(" \t");
        const size_t last = part.find_last_not_of(" \t");
        if (first != std::string::npos) parts.push_back(part.substr(first, last - first + 1));
        from = end + 1;
    }
    if (parts.empty()) return {before + after};
    std::string head = parts.front(), rest;
    for (size_t i = 1; i < parts.size(); ++i) rest += (rest.empty() ? "" : " ") + parts[i];
    const size_t kShortRest = 160;
    std::vector<std::string> lines;
    if (rest.size() <= kShortRest) {
        if (!rest.empty()) head += " " + rest;
    } else {
        lines.assign(parts.begin() + 1, parts.end());
    }
    while (!head.empty() && head.back() == ':') head.pop_back();
    lines.push_back(before + head + after);
    return lines;
}

// What kept a package from playing as meant, said where the run's
// summary is read rather than only among the engine's lines. The run
// was to show the package the device chose (unless it is missing) and
// each one a scenario's message asks for: one of those that is not
// installed, or that does not play as meant (a file missing or refused,
// a script error in its start or its frames, a stop at its budget, a
// picture refused), is a failure of the run, and its lines come last
// (sayVerdict). Answers the failures, and adds them to the verdict.
std::vector<std::string> packageFailures(const host::Scenario& steps, const std::string& missing,
                                         const std::string& chosen) {
    std::set<std::string> asked;
    for (const auto& step : steps)
        if (step.second.command == "message") asked.insert(step.second.word);
    std::vector<std::string> failures;
    if (!missing.empty())
        failures.push_back("the package the device chose, " + missing + ", is not installed (" +
                           sdk::package::configPath(sdk::package::packagesRoot(), missing) +
                           " is missing): exit code 1");
    for (const std::string& id : asked) {
        struct stat st;
        const std::string config = sdk::package::configPath(sdk::package::packagesRoot(), id);
        if (stat(config.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            failures.push_back("package " + id + ", which the scenario's message asks for, is not installed (" +
                               config + " is missing): exit code 1");
    }
    // A package's first problem is often the cause of those after it (a
    // script that indexes the sprite of a picture that was missing): of a
    // package the run was to show, the problems are said latest first, so
    // that the run's last line names the first.
    std::vector<std::string> ids;
    for (const sdk::package::Problem& p : sdk::package::problems())
        if (std::find(ids.begin(), ids.end(), p.id) == ids.end()) ids.push_back(p.id);
    for (const std::string& id : ids) {
        std::vector<std::string> texts;
        for (const sdk::package::Problem& p : sdk::package::problems())
            if (p.id == id) texts.push_back(p.text);
        const bool isChosen = missing.empty() && id == chosen;
        if (!isChosen && !asked.count(id)) {
            for (const std::string& text : texts) {
                const std::vector<std::string> lines =
                    outcomeLines("package " + id + " does not play as meant: ", text, "");
                verdict().insert(verdict().end(), lines.begin(), lines.end());
            }
            continue;
        }
        for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
            const std::vector<std::string> lines =
                isChosen ? outcomeLines("the package the device chose, " + id + ", does not play as meant: ", *text,
                                        ": exit code 1")
                         : outcomeLines("package " + id + " does not play as meant: ", *text,
                                        "; the scenario's message asks for it: exit code 1");
            failures.insert(failures.end(), lines.begin(), lines.end());
        }
    }
    verdict().insert(verdict().end(), failures.begin(), failures.end());
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    host::setHostName("springboard");
    host::Options opt;
    host::Scenario steps;
    if (int code = checkOptions(argc, argv, opt, steps); code != kGoOn) return code;
    std::unique_ptr<host::AudioCapture> audio;
    if (int code = setUpRun(opt, audio); code != kGoOn) return code;

    // Registered before the plug-in makes its delegate: handlers run in
    // the reverse order, so this one runs after the delegate has gone.
    verdict();
    std::atexit(sayVerdict);
    host::WallpaperBundle bundle;
    if (!bundle.load(opt.plugin, opt.wallpaperClass)) return bundle.classMissing() ? exitcode::kBadArguments : exitcode::kFailed;
    std::unique_ptr<ScreenWindow> window;
    if (!openWindow(opt, window)) return exitcode::kNoGL;
    // Frames that no window shows, no file keeps and no count ends are
    // seen by nobody: the screen stays dark, as a phone's that is off.
    const bool dark = opt.windowOrDark && !window && opt.outDir.empty() && !opt.framesGiven;
    host::FrameSink sink(opt, window.get());
    sdk::setPresentHook([&](const sdk::PresentedFrame& f) { sink.present(f); });

    std::unique_ptr<SpringBoardHome> home = makeHomeScreen(opt);
    // The package wallpaper shows the last package that played, or the
    // default one, when the chosen one is not installed; the run still did
    // not show what the device asked for.
    const std::string missing = opt.wallpaperClass == "TalvoWallpaperView" ? host::missingChosenPackage() : "";
    const std::string chosen = opt.wallpaperClass == "TalvoWallpaperView" ? host::chosenPackage() : "";
    host::WallpaperStage stage(bundle);
    stage.setHomeScreen(home.get());
    bool restart = false;
    if (home) answerTheApplication(*home, stage, restart);
    NSOperationQueue* urlQueue = home ? carryURLsToTheApplication() : nullptr;
    bool audioWritten = true;
    if (!play(opt, steps, stage, sink, window.get(), audio.get(), dark, urlQueue, &audioWritten)) return exitcode::kFailed;
    letGoOfTheRun(stage, home);
    // The run's summary comes at its very end, before what kept a package
    // from playing (sayVerdict): after the plug-in's own last lines, so
    // that a run that went well ends with it.
    const std::vector<std::string> summary = sink.summary();
    verdict().insert(verdict().begin(), summary.begin(), summary.end());
    window.reset();
    // Ended by a signal: its frames were counted and written all the same,
    // and the run's last line says why it ended.
    if (stage.endSignal()) {
        verdict().push_back(std::string("ended by ") + stage.endSignalName() + " (exit code " +
                            std::to_string(128 + stage.endSignal()) + ")");
        return 128 + stage.endSignal();
    }
    if (restart) return restartInPlace(argv);
    // A package the run was to show that is not installed or does not
    // play as meant ends it with exit code 1.
    const bool chosenBroken = !packageFailures(steps, missing, chosen).empty();
    return sink.failed() || !audioWritten || !missing.empty() || chosenBroken ? exitcode::kFailed : exitcode::kDone;
}
