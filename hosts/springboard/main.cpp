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

}  // namespace

int main(int argc, char** argv) {
    host::setHostName("springboard");
    host::Options opt;
    opt.plugin = TALVO_DEFAULT_PLUGIN;
    opt.packages = TALVO_DEFAULT_PACKAGES;
    if (!host::parseOptions(argc, argv, &opt)) return host::refusedOptions(opt);
    host::Scenario steps;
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
    if (int code = host::prepareRun(opt)) return code;
    // Before the plug-in loads, with the settings read: a runaway allocation
    // meets the home screen's own memory bound before the machine's memory.
    std::string bound;
    if (sdk::boundHomeScreenMemory(&bound) != sdk::MemoryBoundKind::DataSize) host::hostLog("%s", bound.c_str());
    // Before the plug-in loads: its sound must go to the capture's device.
    std::unique_ptr<host::AudioCapture> audio;
    if (!opt.audioOut.empty()) {
        audio.reset(new host::AudioCapture(opt.audioOut));
        if (!audio->ok()) return exitcode::kFailed;
    } else {
        host::useNullAudioWithoutDevice();
    }

    // Registered before the plug-in makes its delegate: handlers run in
    // the reverse order, so this one runs after the delegate has gone.
    verdict();
    std::atexit(sayVerdict);
    host::WallpaperBundle bundle;
    if (!bundle.load(opt.plugin, opt.wallpaperClass)) return bundle.classMissing() ? exitcode::kBadArguments : exitcode::kFailed;
    std::unique_ptr<ScreenWindow> window;
    if (opt.window || opt.windowOrDark) {
        window.reset(new ScreenWindow([](const std::string& line) { host::hostLog("%s", line.c_str()); }));
        // The screen the run needs is missing (the reason is logged);
        // --window-or-dark goes on without one.
        if (!window->open(false)) {
            if (opt.window) return exitcode::kNoGL;
            window.reset();
        }
    }
    // Frames that no window shows, no file keeps and no count ends are
    // seen by nobody: the screen stays dark, as a phone's that is off.
    const bool dark = opt.windowOrDark && !window && opt.outDir.empty() && !opt.framesGiven;
    host::FrameSink sink(opt, window.get());
    sdk::setPresentHook([&](const sdk::PresentedFrame& f) { sink.present(f); });


    // With hook libraries, the home screen is made of its own classes,
    // registered before the libraries load so that their set-up finds them.
    std::unique_ptr<SpringBoardHome> home;
    if (!opt.hooks.empty()) {
        registerSpringBoardClasses();
        sdk::loadHookLibraries(opt.hooks, sdk::HookHost{{"com.apple.springboard"}, "SpringBoard"});
        home.reset(new SpringBoardHome(opt.unlocked));
    }
    // The package wallpaper shows the last package that played, or the
    // default one, when the chosen one is not installed; the run still did
    // not show what the device asked for.
    const std::string missing = opt.wallpaperClass == "TalvoWallpaperView" ? host::missingChosenPackage() : "";
    const std::string chosen = opt.wallpaperClass == "TalvoWallpaperView" ? host::chosenPackage() : "";
    host::WallpaperStage stage(bundle);
    stage.setHomeScreen(home.get());
    // The application asks the home screen to restart over the messaging
    // socket, whose server answers only its own user; the host then starts
    // again as the same program, so the plug-in and the hook libraries
    // load afresh, as they do when the home screen restarts.
    bool restart = false;
    if (home) {
        CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(sdk::package::kMessageCenterHomeScreen);
        center->runServerOnCurrentThread();
        center->registerForMessageNameTargetSelector(
            sdk::package::kMessageRestartHomeScreen, [&](const std::string&, const NSDictionary&) {
                host::hostLog("the home screen restarts, as the application asked");
                restart = true;
                stage.requestStop();
                NSDictionary reply;
                reply["Status"] = NSValue::numberWithInteger(1);
                return reply;
            });
        // Choosing TalvoPapers as the wallpaper in the phone's Settings:
        // the home screen updates its wallpaper on both screens.
        center->registerForMessageNameTargetSelector(
            sdk::package::kMessageChooseWallpaper, [&](const std::string&, const NSDictionary&) {
                host::hostLog("TalvoPapers chosen as the wallpaper: the home screen updates it");
                home->perform(host::Step{"update", {}, ""});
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
    NSOperationQueue* urlQueue = nullptr;
    if (home) {
        urlQueue = new NSOperationQueue();
        sdk::registerURLHandler("talvopapers", [urlQueue](const std::string& url) {
            CarryURL* carry = new CarryURL(url);
            urlQueue->addOperation(carry);
            carry->release();
        });
    }
    if (!stage.create()) {
        host::hostLog("the wallpaper could not be created");
        return exitcode::kFailed;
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

    if (audio) stage.setAfterRefresh([&] { audio->refresh(); });
    stage.run(opt, sink, window.get(), steps);
    const bool audioWritten = !audio || audio->close();

    if (urlQueue) {
        sdk::registerURLHandler("talvopapers", nullptr);
        urlQueue->waitUntilAllOperationsAreFinished();
        urlQueue->release();
    }
    layerPresenter.reset();
    sdk::setPresentHook(nullptr);
    stage.freeAll();
    home.reset();
    // Alerts a wallpaper left on screen go with the home screen.
    sdk::dismissVisibleAlerts();
    // The messaging centres stay in their registry until told to go.
    CPDistributedMessagingCenter::purgeCenters();
    NSAutoreleasePool::drain();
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
    if (restart) {
        sayVerdict();
        std::fflush(nullptr);
        execv("/proc/self/exe", argv);
        host::hostLog("the home screen could not restart: %s", std::strerror(errno));
        return exitcode::kFailed;
    }
    // What kept a package from playing as meant, said where the run's
    // summary is read rather than only among the engine's lines. The run
    // was to show the package the device chose and each one a scenario's
    // message asks for: one of those that is not installed, or that does
    // not play as meant (a file missing or refused, a script error in its
    // start or its frames, a stop at its budget, a picture refused), ends
    // the run with exit code 1, and its lines come last (sayVerdict).
    std::set<std::string> asked;
    for (const auto& step : steps)
        if (step.second.command == "message") asked.insert(step.second.word);
    std::vector<std::string> failures;
    if (!missing.empty())
        failures.push_back("the package the device chose, " + missing + ", is not installed: exit code 1");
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
            for (const std::string& text : texts) verdict().push_back("package " + id + " does not play as meant: " + text);
            continue;
        }
        for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
            if (isChosen)
                failures.push_back("the package the device chose, " + id + ", does not play as meant: " + *text +
                                   ": exit code 1");
            else
                failures.push_back("package " + id + " does not play as meant: " + *text +
                                   "; the scenario's message asks for it: exit code 1");
        }
    }
    verdict().insert(verdict().end(), failures.begin(), failures.end());
    const bool chosenBroken = !failures.empty();
    return sink.failed() || !audioWritten || !missing.empty() || chosenBroken ? exitcode::kFailed : exitcode::kDone;
}
