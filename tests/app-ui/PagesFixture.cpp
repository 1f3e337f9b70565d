/*
 * Runs the application inside the test process, against a catalogue server on this machine and a
 * fresh device folder. SetUp prepares process-wide state (roots, settings, clock, language,
 * store), launch() starts the delegate, and TearDown undoes that state for the next test. Between
 * these, settle() and advance() both drive the main run loop, the first until work stops and the
 * second by a given time. The tests then judge the result from the window's tree dump and the
 * server's request log.
 */
#include "PagesFixture.h"

#include "ProgramRun.h"
#include "TalvoConstants.h"
#include "TalvoCoreData.h"
#include "TalvoPostUtils.h"
#include "TalvoUtils.h"
#include "TalvoXMLWriter.h"
#include "ThumbnailViewController.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "HTTPClient/SDKReachability.h"
#include "QuartzCore/SDKAnimator.h"
#include "UIKit/SDKDeviceProfile.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

#include <chrono>
#include <poll.h>
#include <filesystem>
#include <sstream>
#include <thread>

namespace uitest {

void PagesTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("app-ui-") + info->test_suite_name() + "-" + info->name();
    // Parameterised tests have a slash in their suite and test names, as in "Pages/0", which would
    // turn one folder name into nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string base = talvotest::freshFolder(name);
    root = base + "/device";
    bundle = base + "/bundle";
    sdk::createDirectories(root);
    sdk::createDirectories(bundle);
    sdk::setDeviceRoot(root);
    sdk::setBundleRoot(bundle);
    sdk::Settings::shared().clear();
    sdk::setDeviceProfile(sdk::iPhoneProfile());
    talvopapers::TalvoCoreData::openStoreAtPath(root + "/Documents/TalvoPapers_iPhone.sqlite");
    // The bundle's images and strings tables, as the program's build copies them.
    namespace fs = std::filesystem;
    const fs::path resources = fs::path(TALVO_SOURCE_DIR) / "TalvoPapers-iPhone" / "Resources";
    // Copies the contents of Resources straight into the existing bundle folder, not into a
    // subfolder. It throws on failure, which leaves server null when TearDown runs.
    fs::copy(resources, bundle, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    NSBundle::resetLocalizedStrings();
    NSLocale::setPreferredLanguages({NSValue(std::string("en"))});
    sdk::Clock::useSteppedClock();
    sdk::clearShownAlerts();
    sdk::clearShownToasts();

    catalogueserver::ServerOptions options;
    options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
    options.clientText = "0123456789abcdef";
    options.domain = "im.talvo.test";
    server.reset(new catalogueserver::CatalogueServer(options));
    // A failure here skips the test body, but TearDown still runs. The settings below need the
    // started server, as they carry its port and discovery pattern.
    ASSERT_TRUE(server->start());
    sdk::Settings& s = sdk::Settings::shared();
    s.setStringForKey(server->discoveryHostPattern(), "catalogue.discovery_host");
    s.setStringForKey("http://127.0.0.1:" + std::to_string(server->port()) + "/files", "catalogue.staging_url");
    s.setStringForKey("60", "catalogue.request_timeout");
    s.setStringForKey("60", "catalogue.download_timeout");
    s.setStringForKey("TESTANALYTICSKEY0001", "catalogue.analytics_key");
    // Must equal options.clientText above, just as catalogue.service_domain must equal
    // options.domain; change each pair together.
    s.setStringForKey("0123456789abcdef", "catalogue.client_text");
    s.setStringForKey("session.talvo.test", "catalogue.session_host");
    s.setStringForKey("im.talvo.test", "catalogue.service_domain");
    s.setStringForKey("vendor.talvo.test", "catalogue.vendor_host");
    NSUserDefaults* prefs = talvopapers::TalvoUtils::sharedPreferences();
    prefs->setObjectForKey(NSValue("0"), talvopapers::UserDefaultKeyUserID);
    prefs->setObjectForKey(NSValue("0"), talvopapers::UserDefaultKeyPasswd);
    talvopapers::TalvoXMLWriter::sharedInstance()->cleanStatus();
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::ReachableViaWiFi);
}

void PagesTest::TearDown() {
    sdk::dismissVisibleAlerts();
    sdkRelease(delegate);
    delegate = nullptr;
    talvopapers::ThumbnailViewController::resetSharedInstance();
    talvopapers::TalvoPostUtils::resetSharedInstance();
    sdk::Reachability::shared().stopMonitoring();
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::Unknown);
    // Null when SetUp threw before it made the server.
    if (server) server->stop();
    server.reset();
    CPDistributedMessagingCenter::purgeCenters();
    // What is still animating or posted runs out here.
    for (int i = 0; i < 600 && (sdk::Animator::shared().activeCount() > 0 ||
                                NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now()));
         ++i)
        NSRunLoop::mainRunLoop()->advanceBy(sdk::Animator::kFrameInterval);
    NSAutoreleasePool::drain();
    // Only after the loop above, which reads and advances the stepped clock.
    sdk::Clock::useRealClock();
    NSLocale::setPreferredLanguages({});
    NSBundle::resetLocalizedStrings();
    talvopapers::TalvoCoreData::closeStore();
    sdk::Settings::shared().clear();
    sdk::setDeviceRoot("");
    sdk::setBundleRoot("");
}

// Call at most once per test: the fixture holds a single reference, which TearDown releases. A
// failed assertion returns from launch() alone, so the calling test carries on unless it checks
// for a fatal failure.
void PagesTest::launch() {
    delegate = new talvopapers::TalvoAppDelegate();
    delegate->applicationDidFinishLaunchingWithOptions(UIApplication::sharedApplication(), NSDictionary());
    ASSERT_TRUE(settle());
}

bool PagesTest::settle(double deadlineSeconds) {
    // Measured in real time, since the stepped clock stands still while the network works and
    // could never reach a limit.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    talvopapers::TalvoPostUtils* session = talvopapers::TalvoPostUtils::sharedInstance();
    // Counts idle turns in a row, because a callback may start new work. After two idle turns, one
    // that runs something sets it back to 0, and three more are needed.
    int quiet = 0;
    while (quiet < 3) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The network runs on real threads. While it works the stepped
        // clock stands still and the loop only delivers what arrived, so
        // that how much of the pages' time (a toast's life, an animation)
        // passes meanwhile never depends on how fast the replies come.
        if (session->operationCount() > 0) {
            // A limit of now delivers only what is already due. If nothing was, poll with no
            // descriptors sleeps for a millisecond, so the wait for the network threads does not
            // spin.
            if (!NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now()))
                poll(nullptr, 0, 1);
            quiet = 0;
            continue;
        }
        bool ran = NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode,
                                                              sdk::Clock::now() + sdk::Animator::kFrameInterval);
        if (sdk::Animator::shared().activeCount() > 0) advance(sdk::Animator::kFrameInterval);
        // Reads as (ran || animating) ? 0 : quiet + 1. The animations are counted again because
        // the advance above may have ended some or started others.
        quiet = ran || sdk::Animator::shared().activeCount() > 0 ? 0 : quiet + 1;
    }
    return true;
}

void PagesTest::advance(double seconds) { NSRunLoop::mainRunLoop()->advanceBy(seconds); }

// Null before launch() and after TearDown; dump() passes that null on.
UIWindow* PagesTest::window() const { return delegate ? delegate->window() : nullptr; }

std::string PagesTest::dump() const { return sdk::dumpViewTree(window()); }

size_t PagesTest::count(const std::string& text) const {
    std::istringstream in(dump());
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        size_t start = line.find_first_not_of(' ');
        // A prefix match: "UIView" also counts a line that starts with "UIViewX", but not one that
        // has it further along. Blank lines give npos, and compare would throw on that.
        if (start != std::string::npos && line.compare(start, text.size(), text) == 0) ++n;
    }
    return n;
}

std::vector<std::string> PagesTest::takeLog() {
    // Copying and clearing are two steps, so a request that lands between them is lost. Call this
    // after settle(), when the session has no operation left.
    std::vector<std::string> log = server->requestLog();
    server->clearLog();
    return log;
}

}  // namespace uitest
