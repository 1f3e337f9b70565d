// The catalogue application's program: it launches the way the
// application does (the delegate's launch sequence puts the grid page,
// the category drawer and the navigation in the window) and then performs
// a scenario against the catalogue servers named in the settings file.
//
// Page lines (points are the screen's, 320 x 568):
//   tap X Y | tap-text "TEXT" | drag X1 Y1 X2 Y2 [STEPS] | type TEXT
//   wait SECONDS | wait-idle | shot FILE | dump FILE | press-alert N
//   background | foreground | open-url URL
//   guide   (pushes the guide pages over the page on top, as the live preview's alert does)
//   expect-text "TEXT" | expect-pref KEY VALUE   (a failure makes the exit code 1)
// Catalogue lines (the session's requests without the pages):
//   types | items TAG|#N [TIME] | download ID TAG|#N | set-wallpaper ID | feedback TEXT
//
// Time runs on the stepped clock (animations and deceleration advance
// exactly as the scenario waits) unless --real-time or --window is given.
#include "ExitCodes/ExitCodes.h"
#include "ScreenWindow.h"

#include "GuideViewController.h"
#include "TalvoAppDelegate.h"
#include "TalvoAppServices.h"
#include "ThumbnailViewController.h"

#include "AccelerometerSimulation.h"
#include "LivePreview.h"
#include "PreTalvoWallpaper.h"
#include "PreViewController.h"

#include "CatalogueSettings.h"
#include "TalvoConstants.h"
#include "TalvoCoreData.h"
#include "TalvoPostUtils.h"
#include "TalvoUtils.h"
#include "TalvoWallpaperNotification.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/EndSignals.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKClock.h"
#include "Foundation/ScriptPanic.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/MemoryBound.h"
#include "EAGL/GLShaderCache.h"
#include "Foundation/SDKLogVerbosity.h"
#include "Foundation/SDKSettings.h"
#include "QuartzCore/SDKAnimator.h"
#include "SpringBoardServices/SpringBoardServices.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITextInput.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace talvopapers;

namespace {

// SIGINT and SIGTERM are a person's own end of the application (Ctrl-C,
// `kill`), not a crash: the run stops as after its last step, the preview
// stops cleanly and its marker goes, so the next start sets nothing aside.
// Installed before a window opens, whose library then leaves them alone.
class EndSignals : public sdk::EndSignals {
public:
    EndSignals() : sdk::EndSignals(NSRunLoop::mainRunLoop()) {}
    static bool requested() { return received() != 0; }
    static int signal() { return received(); }
    static const char* name() { return nameOf(received()); }
};

// One scenario line, split into words, with its number in the file.
struct ScenarioLine {
    int number;
    std::string text;
    std::vector<std::string> words;
};

struct Options {
    std::string scenario, settingsFile, outDir = ".", windowShot, language;
    bool window = false, realTime = false, dumpTree = false, quit = false;
    std::vector<ScenarioLine> steps;  // the scenario, read and checked before launch
};

// Hears the session for the catalogue lines, and passes everything on
// to the grid page.
class ScenarioPage : public ThumbnailPage {
public:
    explicit ScenarioPage(ThumbnailPage* grid) : m_grid(grid) {}
    void typesDownloadFinish() override {
        sdk::traceLog("TalvoPapers: categories stored");
        m_grid->typesDownloadFinish();
    }
    void itemsDownloadFinish() override {
        sdk::traceLog("TalvoPapers: items stored");
        m_grid->itemsDownloadFinish();
    }
    void networkNotReachable() override {
        failed = true;
        NSLog("TalvoPapers: network not reachable");
        m_grid->networkNotReachable();
    }
    void zipFileDownloaded(const std::string& id, const std::string& tag, bool unpacked) override {
        if (!unpacked) failed = true;
        NSLog("TalvoPapers: package %s of %s %s", id.c_str(), tag.c_str(), unpacked ? "unpacked" : "not unpacked");
        m_grid->zipFileDownloaded(id, tag, unpacked);
    }
    bool failed = false;

private:
    ThumbnailPage* m_grid;
};

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w += line[i++];
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        words.push_back(w);
    }
    return words;
}

// What each step takes: its least and most words after the command (-1:
// the rest of the line is one text), and which of them are numbers (bit
// i for word i + 1).
struct StepForm {
    const char* name;
    int least, most;
    unsigned numbers;
};

constexpr StepForm kSteps[] = {
    {"tap", 2, 2, 0b11},       {"tap-text", 1, 1, 0},      {"drag", 4, 5, 0b11111}, {"type", 1, -1, 0},
    {"wait", 1, 1, 0b1},       {"wait-idle", 0, 1, 0b1},   {"shot", 1, 1, 0},       {"dump", 1, 1, 0},
    {"press-alert", 1, 1, 0b1}, {"background", 0, 0, 0},  {"foreground", 0, 0, 0}, {"open-url", 1, 1, 0},
    {"guide", 0, 0, 0},        {"expect-text", 1, 1, 0},   {"expect-pref", 2, 2, 0}, {"types", 0, 0, 0},
    {"items", 1, 2, 0},        {"download", 2, 2, 0},      {"set-wallpaper", 1, 1, 0}, {"feedback", 1, -1, 0},
};

// Why a step's words are not a step, or "".
std::string stepProblem(const std::vector<std::string>& w) {
    const StepForm* form = nullptr;
    for (const StepForm& f : kSteps)
        if (w[0] == f.name) form = &f;
    if (!form) return "unknown step '" + w[0] + "'";
    const int given = int(w.size()) - 1;
    auto takes = [&]() {
        std::string what = std::to_string(form->least);
        if (form->most < 0) what = "at least " + what;
        else if (form->most != form->least) what += " or " + std::to_string(form->most);
        return w[0] + " takes " + what + (form->most == 1 && form->least == 1 ? " word" : " words");
    };
    if (given < form->least || (form->most >= 0 && given > form->most))
        return takes() + ", not " + std::to_string(given);
    for (int i = 1; i <= given && i <= 31; ++i) {
        if (!(form->numbers >> (i - 1) & 1)) continue;
        char* end = nullptr;
        const double v = std::strtod(w[i].c_str(), &end);
        if (end == w[i].c_str() || *end || !std::isfinite(v))
            return "'" + w[i] + "' is not a number (" + w[0] + " word " + std::to_string(i) + ")";
    }
    return "";
}

// Reads and checks the whole scenario before anything launches, so that a
// typo on the last line costs no run; false after the line that says why.
bool readScenario(const std::string& path, std::vector<ScenarioLine>* steps) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::fprintf(stderr, "TalvoPapers-iPhone: the scenario %s is a folder, not a file; nothing was launched\n",
                     path.c_str());
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "TalvoPapers-iPhone: cannot read the scenario %s; nothing was launched\n", path.c_str());
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> w = splitWords(line);
        if (w.empty()) continue;
        const std::string problem = stepProblem(w);
        if (!problem.empty()) {
            std::fprintf(stderr, "TalvoPapers-iPhone: scenario %s line %d: %s; nothing was launched\n", path.c_str(),
                         number, problem.c_str());
            return false;
        }
        steps->push_back(ScenarioLine{number, line, w});
    }
    return true;
}

// The languages the bundle has strings for: its LANG.lproj folders.
std::vector<std::string> bundleLanguages() {
    std::vector<std::string> languages;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(NSBundle::mainBundle()->bundlePath(), ec)) {
        const std::string name = entry.path().filename().string();
        const size_t dot = name.rfind(".lproj");
        if (dot != std::string::npos && dot + 6 == name.size() && entry.is_directory(ec))
            languages.push_back(name.substr(0, dot));
    }
    std::sort(languages.begin(), languages.end());
    return languages;
}

class Program {
public:
    explicit Program(const Options& o) : m_options(o) {}
    ~Program();
    int run();

private:
    void frame();
    void startURLServer();
    void pump(double seconds);
    bool waitIdle(double realSeconds);
    bool perform(const std::vector<std::string>& w, const std::string& line);
    bool catalogueStep(const std::vector<std::string>& w, const std::string& line, bool* known);
    std::string outPath(const std::string& file) const {
        return !file.empty() && file[0] == '/' ? file : m_options.outDir + "/" + file;
    }
    bool fail(const std::string& why) {
        // The step lines are trace lines: a failure names its own line.
        if (m_stepLine > 0)
            NSLog("TalvoPapers: %s (scenario line %d)", why.c_str(), m_stepLine);
        else
            NSLog("TalvoPapers: %s", why.c_str());
        m_status = 1;
        return false;
    }
    std::string categoryTag(const std::string& word);

    // First, so that it is the last to go: a signal during the teardown
    // (the preview's stop among it) is still the run's end asked for.
    EndSignals m_endSignals;
    Options m_options;
    TalvoAppDelegate* m_delegate = nullptr;
    sdk::TouchInjector* m_touches = nullptr;
    sdk::ViewCompositor m_compositor;
    ScreenWindow m_window{[](const std::string& line) { NSLog("TalvoPapers: %s", line.c_str()); }};
    ScenarioPage* m_page = nullptr;
    int m_status = 0;
    int m_stepLine = 0;  // the scenario line being performed, 0 outside the steps
};

Program::~Program() {
    delete m_touches;
    if (TalvoPostUtils::sharedInstance()) TalvoPostUtils::sharedInstance()->setGridPage(nullptr);
    delete m_page;
    sdkRelease(m_delegate);
    NSAutoreleasePool::drain();
}

void Program::frame() {
    if (!m_window.isOpen()) return;
    sdk::CompositedImage image;
    if (m_compositor.render(m_delegate->window(), UIScreen::mainScreen()->scale(), &image) &&
        m_window.draw(image.pixels.data(), image.width, image.height, image.stride, ScreenWindow::Pixels::ArgbWords))
        m_window.present();
    if (!m_window.pollEvents(m_touches)) NSLog("TalvoPapers: window closed");
}

// URLs opened in other processes for this application's scheme (the home
// screen's respring request) arrive over the messaging socket, whose
// server answers only its own user, and go to the delegate as the
// platform would hand them over.
void Program::startURLServer() {
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(dMessageCenterApplication);
    center->runServerOnCurrentThread();
    center->registerForMessageNameTargetSelector(dMessageOpenURL, [this](const std::string&, const NSDictionary& info) {
        NSDictionary reply;
        auto it = info.find(dMessageKeyURL);
        NSURL* url = it != info.end() && it->second.kind() == NSValue::Kind::String
                         ? NSURL::URLWithString(it->second.stringValue())
                         : nullptr;
        bool handled = url && m_delegate->applicationOpenURLSourceApplicationAnnotation(
                                  UIApplication::sharedApplication(), url, "com.apple.springboard");
        NSLog("TalvoPapers: URL from the home screen %s", handled ? "handled" : "refused");
        reply["Status"] = NSValue::numberWithInteger(handled ? 1 : 0);
        return reply;
    });
}

// Lets time pass: the run loop fires what falls due, at most a frame
// apart, drawing the window each frame.
void Program::pump(double seconds) {
    const double target = sdk::Clock::now() + seconds;
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    do {
        double next = std::min(target, sdk::Clock::now() + sdk::Animator::kFrameInterval);
        if (sdk::Clock::isStepped()) {
            loop->runModeBeforeDate(NSDefaultRunLoopMode, next);
            sdk::Clock::advanceTo(next);
        } else {
            while (sdk::Clock::now() < next) loop->runModeBeforeDate(NSDefaultRunLoopMode, next);
        }
        frame();
    } while (sdk::Clock::now() < target && (!m_window.wasOpened() || m_window.isOpen()) && !EndSignals::requested());
}

// Until the network and the animations are quiet; false past the limit.
bool Program::waitIdle(double realSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    TalvoPostUtils* session = TalvoPostUtils::sharedInstance();
    int quiet = 0;
    while (quiet < 3) {
        // An end asked for by a signal is no step that failed.
        if (EndSignals::requested()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        bool busy = session->operationCount() > 0 || PreViewController::settingInFlight() > 0;
        bool ran = NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode,
                                                              sdk::Clock::now() + sdk::Animator::kFrameInterval);
        // A running preview draws on every pass; its frames are not work
        // that the wait is for.
        if (PreTalvoWallpaper::engineRunning()) ran = false;
        if (busy && sdk::Clock::isStepped()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (sdk::Clock::isStepped() && sdk::Animator::shared().activeCount() > 0)
            sdk::Clock::advanceBy(sdk::Animator::kFrameInterval);
        frame();
        quiet = ran || busy || sdk::Animator::shared().activeCount() > 0 ? 0 : quiet + 1;
    }
    return true;
}

std::string Program::categoryTag(const std::string& word) {
    if (word.empty() || word[0] != '#') return word;
    size_t n = std::strtoul(word.c_str() + 1, nullptr, 10);
    std::vector<WallpaperType> types = TalvoCoreData::searchWallpaperTypeArray();
    return n < types.size() ? types[n].tag : "";
}

bool Program::catalogueStep(const std::vector<std::string>& w, const std::string& line, bool* known) {
    *known = true;
    TalvoPostUtils* session = TalvoPostUtils::sharedInstance();
    const std::string& command = w[0];
    std::string a = w.size() > 1 ? w[1] : "", b = w.size() > 2 ? w[2] : "";
    if (command == "types") {
        session->postForWallpaperTypes();
    } else if (command == "items") {
        std::string tag = categoryTag(a);
        std::string time = b.empty() ? TalvoCoreData::searchWallpaperTypeTimestampByTypeTag(tag).value_or("0") : b;
        session->postForWallpaperItemsByTypeTag(tag, time);
    } else if (command == "download") {
        std::string tag = categoryTag(b);
        auto item = TalvoCoreData::searchWallpaperItemByID(a, tag);
        if (!item) return fail("no item " + a + " in " + tag);
        session->downloadZipFileWithLocalPath(item->zipLocalpath, item->itemID, tag);
    } else if (command == "set-wallpaper") {
        if (!TalvoUtils::setCurrentWallpaper(a)) return fail("refused wallpaper id");
        // The live preview sends from a worker, off the main thread.
        std::thread worker([a] { TalvoWallpaperNotification::sharedInstance()->changeWallpaperWithID(a); });
        worker.join();
        return true;
    } else if (command == "feedback") {
        session->postForSuggestion(line.substr(line.find(' ') + 1));
    } else {
        *known = false;
        return false;
    }
    double limit = 20 * catalogue_settings::seconds(catalogue_settings::kRequestTimeout) +
                   2 * catalogue_settings::seconds(catalogue_settings::kDownloadTimeout);
    m_page->failed = false;
    if (!waitIdle(limit)) return fail("step " + command + " did not end");
    if (m_page->failed) m_status = 1;
    return true;
}

bool Program::perform(const std::vector<std::string>& w, const std::string& line) {
    const std::string& c = w[0];
    auto number = [&](size_t i) { return i < w.size() ? std::strtod(w[i].c_str(), nullptr) : 0.0; };
    UIWindow* window = m_delegate->window();
    if (c == "tap" && w.size() >= 3) {
        m_touches->tap(CGPointMake(number(1), number(2)));
        pump(sdk::Animator::kFrameInterval);
    } else if (c == "tap-text" && w.size() >= 2) {
        std::vector<UIView*> views = sdk::viewsShowingText(window, w[1]);
        if (views.empty()) return fail("tap-text: nothing shows \"" + w[1] + "\"");
        UIView* v = views.back();
        CGRect b = v->bounds();
        CGPoint p = v->convertPointToView(CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2),
                                          nullptr);
        m_touches->tap(p);
        pump(sdk::Animator::kFrameInterval);
    } else if (c == "drag" && w.size() >= 5) {
        int steps = w.size() > 5 ? std::max(1, std::atoi(w[5].c_str())) : 10;
        CGPoint from = CGPointMake(number(1), number(2)), to = CGPointMake(number(3), number(4));
        m_touches->began({{1, from}});
        for (int i = 1; i <= steps; ++i) {
            pump(sdk::Animator::kFrameInterval);
            double f = static_cast<double>(i) / steps;
            m_touches->moved({{1, CGPointMake(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f)}});
        }
        m_touches->ended({{1, to}});
        pump(sdk::Animator::kFrameInterval);
    } else if (c == "type" && w.size() >= 2) {
        std::string text = line.substr(line.find("type") + 5);
        auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder());
        if (!input) return fail("type: no text field has the keyboard");
        input->insertText(text);
    } else if (c == "wait" && w.size() >= 2) {
        pump(number(1));
    } else if (c == "wait-idle") {
        if (!waitIdle(w.size() > 1 ? number(1) : 120)) return fail("wait-idle: still busy");
    } else if (c == "shot" && w.size() >= 2) {
        if (!m_compositor.writePNG(window, UIScreen::mainScreen()->scale(), outPath(w[1])))
            return fail("shot: cannot write " + w[1]);
    } else if (c == "dump" && w.size() >= 2) {
        std::ofstream out(outPath(w[1]));
        out << sdk::dumpViewTree(window);
        if (!out) return fail("dump: cannot write " + w[1]);
    } else if (c == "press-alert" && w.size() >= 2) {
        if (!sdk::pressAlertButton(std::atoi(w[1].c_str()))) return fail("press-alert: no alert on screen");
        pump(sdk::Animator::kFrameInterval);
    } else if (c == "background") {
        m_delegate->applicationWillResignActive(UIApplication::sharedApplication());
        m_delegate->applicationDidEnterBackground(UIApplication::sharedApplication());
    } else if (c == "foreground") {
        m_delegate->applicationWillEnterForeground(UIApplication::sharedApplication());
        m_delegate->applicationDidBecomeActive(UIApplication::sharedApplication());
    } else if (c == "open-url" && w.size() >= 2) {
        NSURL* url = NSURL::URLWithString(w[1]);
        bool handled = m_delegate->applicationOpenURLSourceApplicationAnnotation(UIApplication::sharedApplication(),
                                                                                url, "scenario");
        NSLog("TalvoPapers: open-url %s", handled ? "handled" : "refused");
        pump(sdk::Animator::kFrameInterval);
    } else if (c == "guide") {
        UINavigationController* nav = ThumbnailViewController::sharedInstance()->navigationController();
        if (!nav) return fail("guide: no navigation controller");
        GuideViewController* guide = new GuideViewController();
        nav->pushViewControllerAnimated(guide, true);
        guide->release();
        pump(sdk::Animator::kFrameInterval);
    } else if (c == "expect-text" && w.size() >= 2) {
        bool found = !sdk::viewsShowingText(window, w[1]).empty();
        // An alert on screen shows its title and message too.
        std::vector<sdk::AlertRecord> alerts = sdk::shownAlerts();
        size_t visible = sdk::visibleAlertCount();
        for (size_t i = alerts.size() - std::min(visible, alerts.size()); i < alerts.size() && !found; ++i)
            found = alerts[i].title == w[1] || alerts[i].message == w[1];
        // So does a toast, by its message alone.
        std::function<bool(UIView*)> toastShows = [&](UIView* v) {
            auto* toast = dynamic_cast<SDKToastView*>(v);
            if (toast && toast->message() == w[1] && sdk::isShownInTree(toast, window)) return true;
            for (UIView* s : v->subviews())
                if (toastShows(s)) return true;
            return false;
        };
        if (!found) found = toastShows(window);
        if (!found) return fail("expect-text failed: \"" + w[1] + "\" is not shown");
    } else if (c == "expect-pref" && w.size() >= 3) {
        std::string value = TalvoUtils::sharedPreferences()->objectForKey(w[1]).stringValue();
        if (value != w[2]) return fail("expect-pref failed: " + w[1] + " is \"" + value + "\", not \"" + w[2] + "\"");
    } else {
        // The scenario was checked before launch: every other step is one
        // of the catalogue's.
        bool known = false;
        return catalogueStep(w, line, &known);
    }
    return true;
}

int Program::run() {
    if (!m_options.realTime && !m_options.window) sdk::Clock::useSteppedClock();
    if (!m_options.language.empty()) NSLocale::setPreferredLanguages({NSValue(m_options.language)});
    NSRunLoop::mainRunLoop();
    // No window, no screen: the same code as the home-screen host's.
    if (m_options.window && !m_window.open(true)) return exitcode::kNoGL;

    // The application's category replaces the shared accelerometer for
    // the whole process before anything asks for it.
    AccelerometerSimulation::installAsSharedAccelerometer();
    m_delegate = new TalvoAppDelegate();
    m_delegate->applicationDidFinishLaunchingWithOptions(UIApplication::sharedApplication(), NSDictionary());
    installLivePreview(ThumbnailViewController::sharedInstance());
    // The preview's guide button opens the same guide as the drawer.
    PreViewController::setGuidePageMaker([]() -> UIViewController* { return new GuideViewController(); });
    // Another application brought to the front sends this one to the
    // background, as the platform does.
    sdk::setApplicationLaunchHandler([this](const sdk::ApplicationLaunch&) {
        m_delegate->applicationWillResignActive(UIApplication::sharedApplication());
        m_delegate->applicationDidEnterBackground(UIApplication::sharedApplication());
    });
    startURLServer();
    m_page = new ScenarioPage(ThumbnailViewController::sharedInstance());
    TalvoPostUtils::sharedInstance()->setGridPage(m_page);
    m_touches = new sdk::TouchInjector(m_delegate->window());
    double stepLimit = 20 * catalogue_settings::seconds(catalogue_settings::kRequestTimeout) +
                       2 * catalogue_settings::seconds(catalogue_settings::kDownloadTimeout);
    waitIdle(stepLimit);

    for (const ScenarioLine& step : m_options.steps) {
        if (EndSignals::requested()) break;
        sdk::traceLog("TalvoPapers: step %s (line %d)", step.words[0].c_str(), step.number);
        m_stepLine = step.number;
        // A step is a person's input handed to the application outside the
        // run loop's passes: a previewed package's unprotected script error
        // it meets lands here, and the next step comes.
        sdk::landScriptPanic([&] { perform(step.words, step.text); });
        m_stepLine = 0;
        if (m_window.wasOpened() && !m_window.isOpen()) break;
    }
    // A window stays until it is closed (or at once with --quit).
    while (m_window.isOpen() && !m_options.quit && !EndSignals::requested()) pump(0.25);
    if (m_window.isOpen() && !m_options.windowShot.empty()) {
        if (m_window.writeShot(m_options.windowShot, nullptr)) {
            NSLog("TalvoPapers: window picture written to %s", m_options.windowShot.c_str());
        } else {
            NSLog("TalvoPapers: cannot write the window picture to %s", m_options.windowShot.c_str());
            m_status = 1;
        }
    }

    if (m_options.dumpTree) std::cout << sdk::dumpViewTree(m_delegate->window()) << std::flush;
    for (const WallpaperType& t : TalvoCoreData::searchWallpaperTypeArray())
        NSLog("TalvoPapers: category %s: %zu items", t.tag.c_str(),
              TalvoCoreData::searchWallpaperItemsArrayByTypeTag(t.tag).size());
    m_delegate->applicationWillTerminate(UIApplication::sharedApplication());
    sdk::setApplicationLaunchHandler(nullptr);
    NSOperationQueue::waitForAllQueues();
    CPDistributedMessagingCenter::purgeCenters();
    return m_status;
}

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: TalvoPapers-iPhone [options]\n"
                 "  --device-root DIR  the folder that stands for the phone's /var/mobile\n"
                 "  --settings FILE    a settings file read after the bundle's and the device's\n"
                 "  --scenario FILE    the steps to perform (see below)\n"
                 "  --out DIR          where 'shot' and 'dump' write (default: the current folder)\n"
                 "  --window           show the application in a window, in real time: the mouse is a finger,\n"
                 "                     typed text goes to the field with the keyboard; stays until closed\n"
                 "  --quit             with --window, close it when the scenario is done\n"
                 "  --window-shot FILE with --window, write the window's pixels as PNG at the end\n"
                 "  --real-time        the real clock instead of the stepped one\n"
                 "  --dump-tree        print the view tree at the end\n"
                 "  --language LANG    the preferred language, one the bundle has strings for (en, zh-Hans)\n"
                 "  --verbose          also log the trace lines (what the application and its engine do step by\n"
                 "                     step: each scenario step, requests, replies, stored rows, unpacking)\n"
                 "  --help             this text\n"
                 "Scenario lines (points of the 320 x 568 screen):\n"
                 "  tap X Y | tap-text \"TEXT\" | drag X1 Y1 X2 Y2 [STEPS] | type TEXT | wait SECONDS |\n"
                 "  wait-idle | shot FILE | dump FILE | press-alert N | background | foreground |\n"
                 "  open-url URL | guide | expect-text \"TEXT\" | expect-pref KEY VALUE |\n"
                 "  types | items TAG|#N [TIME] | download ID TAG|#N | set-wallpaper ID | feedback TEXT\n"
                 "Exits 0 when every step did what it should, 1 when one failed, 2 on a bad argument or a\n"
                 "scenario line that is no step (named with its line, before launch), 3 when --window finds no\n"
                 "display; on SIGINT or SIGTERM it stops as after its last step and exits with 128 + the\n"
                 "signal's number (130, 143).\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool deviceRootGiven = false;
    auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "TalvoPapers-iPhone: %s\n", why.c_str());
        usage(stderr);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool valued = a == "--device-root" || a == "--settings" || a == "--scenario" || a == "--out" ||
                            a == "--window-shot" || a == "--language";
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        if (valued && i + 1 >= argc) {
            std::fprintf(stderr, "TalvoPapers-iPhone: %s needs a value\n", a.c_str());
            usage(stderr);
            return 2;
        }
        if (a == "--device-root") {
            // An empty name would quietly be the default root.
            if (!*argv[i + 1]) return refuse("--device-root wants a folder, not an empty name");
            sdk::setDeviceRoot(argv[++i]);
            deviceRootGiven = true;
        } else if (a == "--settings") o.settingsFile = argv[++i];
        else if (a == "--scenario") o.scenario = argv[++i];
        else if (a == "--out") o.outDir = argv[++i];
        else if (a == "--window-shot") o.windowShot = argv[++i];
        else if (a == "--language") o.language = argv[++i];
        else if (a == "--window") o.window = true;
        else if (a == "--quit") o.quit = true;
        else if (a == "--real-time") o.realTime = true;
        else if (a == "--dump-tree") o.dumpTree = true;
        else if (a == "--verbose") sdk::setVerboseLog(true);
        else {
            std::fprintf(stderr, "TalvoPapers-iPhone: unknown argument '%s'\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    // A root that is a file, or one that cannot be made, would only be
    // found by the first file written below it, after a false line or two.
    std::error_code ec;
    const std::string root = sdk::deviceRoot();
    if (std::filesystem::exists(root, ec) && !std::filesystem::is_directory(root, ec))
        return refuse("the device root " + root + " is not a folder");
    if (deviceRootGiven && !std::filesystem::create_directories(root, ec) && ec) {
        std::fprintf(stderr, "TalvoPapers-iPhone: the device root %s cannot be used: %s (exit code %d)\n",
                     root.c_str(), ec.message().c_str(), exitcode::kDeviceRoot);
        return exitcode::kDeviceRoot;
    }
    if (o.outDir.empty()) return refuse("--out wants a folder, not an empty name");
    if (!o.windowShot.empty() && !o.window) return refuse("--window-shot needs --window (it reads the window back)");
    if (!o.language.empty()) {
        const std::vector<std::string> have = bundleLanguages();
        const std::string base = o.language.substr(0, o.language.find_first_of("-_"));
        if (std::find(have.begin(), have.end(), o.language) == have.end() &&
            std::find(have.begin(), have.end(), base) == have.end()) {
            std::string list;
            for (const std::string& l : have) list += (list.empty() ? "" : ", ") + l;
            return refuse("--language: the application has no strings for " + o.language + " (it has " + list + ")");
        }
    }
    if (sdk::Settings::refuseMissingNamedFiles("TalvoPapers-iPhone")) return 2;
    if (!o.settingsFile.empty()) {
        const std::string missing = sdk::Settings::missingNamedFile(o.settingsFile);
        if (!missing.empty()) {
            std::fprintf(stderr, "TalvoPapers-iPhone: --settings: %s\n", missing.c_str());
            usage(stderr);
            return 2;
        }
    }
    sdk::Settings::reloadShared();
    if (!o.settingsFile.empty() && !sdk::Settings::shared().loadFile(o.settingsFile)) {
        std::fprintf(stderr, "TalvoPapers-iPhone: cannot read %s\n", o.settingsFile.c_str());
        return 2;
    }
    sdk::createDirectories(o.outDir);
    // A scenario that cannot be read, or a line of it that is no step, is
    // named before anything launches.
    if (!o.scenario.empty() && !readScenario(o.scenario, &o.steps)) return 2;
    std::string noDisplay;
    if (o.window && !ScreenWindow::displayAvailable(&noDisplay)) {
        std::fprintf(stderr, "TalvoPapers-iPhone: --window needs a display: %s\n", noDisplay.c_str());
        return exitcode::kNoGL;
    }
    // With the settings read: the preview plays downloaded packages as the
    // home screen does, and a runaway allocation meets the same bound.
    std::string bound;
    if (sdk::boundApplicationMemory(&bound) != sdk::MemoryBoundKind::DataSize)
        std::fprintf(stderr, "TalvoPapers-iPhone: %s\n", bound.c_str());
    // Before EGL comes up: the preview's compiled shaders go in the
    // application's own folder, capped.
    sdk::placeShaderCache("TalvoPapers");
    int status = 0;
    {
        Program program(o);
        status = program.run();
    }
    // Ended by SIGINT or SIGTERM: the run stopped as after its last step,
    // the preview with it, and the last line says why it ended.
    if (EndSignals::requested()) {
        const int code = 128 + EndSignals::signal();
        NSLog("TalvoPapers: ended by %s (exit code %d)", EndSignals::name(), code);
        return code;
    }
    return status;
}
