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
#include "ScreenWindow.h"

#include "GuideViewController.h"
#include "TalvoAppDelegate.h"
#include "TalvoAppServices.h"
#include "ThumbnailViewController.h"

#include "AccelerometerSimulation.h"
#include "Foundation/AllocatorSetting.h"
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
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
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

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace talvopapers;

namespace {

struct Options {
    std::string scenario, settingsFile, outDir = ".", windowShot, language;
    bool window = false, realTime = false, dumpTree = false, quit = false;
};

// Hears the session for the catalogue lines, and passes everything on
// to the grid page.
class ScenarioPage : public ThumbnailPage {
public:
    explicit ScenarioPage(ThumbnailPage* grid) : m_grid(grid) {}
    void typesDownloadFinish() override {
        NSLog("TalvoPapers: categories stored");
        m_grid->typesDownloadFinish();
    }
    void itemsDownloadFinish() override {
        NSLog("TalvoPapers: items stored");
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
        NSLog("TalvoPapers: %s", why.c_str());
        m_status = 1;
        return false;
    }
    std::string categoryTag(const std::string& word);

    Options m_options;
    TalvoAppDelegate* m_delegate = nullptr;
    sdk::TouchInjector* m_touches = nullptr;
    sdk::ViewCompositor m_compositor;
    ScreenWindow m_window{[](const std::string& line) { NSLog("TalvoPapers: %s", line.c_str()); }};
    ScenarioPage* m_page = nullptr;
    int m_status = 0;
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
    } while (sdk::Clock::now() < target && (!m_window.wasOpened() || m_window.isOpen()));
}

// Until the network and the animations are quiet; false past the limit.
bool Program::waitIdle(double realSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    TalvoPostUtils* session = TalvoPostUtils::sharedInstance();
    int quiet = 0;
    while (quiet < 3) {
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
        bool known = false;
        bool ok = catalogueStep(w, line, &known);
        if (!known) {
            NSLog("TalvoPapers: unknown step %s", c.c_str());
            m_status = 2;
            return false;
        }
        return ok;
    }
    return true;
}

int Program::run() {
    if (!m_options.realTime && !m_options.window) sdk::Clock::useSteppedClock();
    if (!m_options.language.empty()) NSLocale::setPreferredLanguages({NSValue(m_options.language)});
    NSRunLoop::mainRunLoop();
    if (m_options.window && !m_window.open(true)) return 2;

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

    std::vector<std::string> lines;
    if (!m_options.scenario.empty()) {
        std::ifstream in(m_options.scenario);
        if (!in) {
            std::fprintf(stderr, "TalvoPapers-iPhone: cannot read %s\n", m_options.scenario.c_str());
            return 2;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    for (const std::string& line : lines) {
        std::vector<std::string> w = splitWords(line);
        if (w.empty()) continue;
        NSLog("TalvoPapers: step %s", w[0].c_str());
        perform(w, line);
        if (m_window.wasOpened() && !m_window.isOpen()) break;
    }
    // A window stays until it is closed (or at once with --quit).
    while (m_window.isOpen() && !m_options.quit) pump(0.25);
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
                 "  --language LANG    the preferred language (zh-Hans)\n"
                 "  --help             this text\n"
                 "Scenario lines (points of the 320 x 568 screen):\n"
                 "  tap X Y | tap-text \"TEXT\" | drag X1 Y1 X2 Y2 [STEPS] | type TEXT | wait SECONDS |\n"
                 "  wait-idle | shot FILE | dump FILE | press-alert N | background | foreground |\n"
                 "  open-url URL | guide | expect-text \"TEXT\" | expect-pref KEY VALUE |\n"
                 "  types | items TAG|#N [TIME] | download ID TAG|#N | set-wallpaper ID | feedback TEXT\n"
                 "Exits 0 when every step did what it should, 1 when one failed, 2 on a bad argument.\n");
}

}  // namespace

int main(int argc, char** argv) {
    host::useFrameAllocatorSetting();
    Options o;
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
        if (a == "--device-root") sdk::setDeviceRoot(argv[++i]);
        else if (a == "--settings") o.settingsFile = argv[++i];
        else if (a == "--scenario") o.scenario = argv[++i];
        else if (a == "--out") o.outDir = argv[++i];
        else if (a == "--window-shot") o.windowShot = argv[++i];
        else if (a == "--language") o.language = argv[++i];
        else if (a == "--window") o.window = true;
        else if (a == "--quit") o.quit = true;
        else if (a == "--real-time") o.realTime = true;
        else if (a == "--dump-tree") o.dumpTree = true;
        else {
            std::fprintf(stderr, "TalvoPapers-iPhone: unknown argument '%s'\n", a.c_str());
            usage(stderr);
            return 2;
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
    // A scenario that cannot be read is named before anything launches.
    if (!o.scenario.empty() && !std::ifstream(o.scenario)) {
        std::fprintf(stderr, "TalvoPapers-iPhone: cannot read the scenario %s; nothing was launched\n", o.scenario.c_str());
        return 2;
    }
    Program program(o);
    return program.run();
}
