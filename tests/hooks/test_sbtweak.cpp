// The home screen's hook library loaded by the substrate stand-in into
// this process, beside the home screen's own classes, with a recording
// wallpaper in the place of the plug-in's view.
#include "LogCapture.h"
#include "ProgramRun.h"
#include "SBFProceduralWallpaperView.h"
#include "SBLockScreenManager.h"
#include "SBLockScreenView.h"
#include "SBWallpaperController.h"
#include "SpringBoardClasses.h"
#include "SpringBoardHome.h"

#include "Foundation/SDKPaths.h"
#include "Foundation/SDKPropertyList.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "SpringBoard/SBFProceduralWallpaper.h"
#include "Substrate/SubstrateLoader.h"
#include "UIKit/SDKDeviceProfile.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Stands for the plug-in's view: answers the plug-in's description and
// records every message of the hook library.
class RecordingWallpaper : public UIView, public SBFProceduralWallpaper {
public:
    explicit RecordingWallpaper(std::string description) : m_description(std::move(description)) {}
    std::string description() const override { return m_description; }
    const char* className() const override { return "TalvoWallpaperView"; }
    SBFProceduralWallpaperDelegate* delegate() const override { return nullptr; }
    void setDelegate(SBFProceduralWallpaperDelegate*) override {}
    void setAnimating(bool) override {}
    UIView* view() override { return this; }
    void setWallpaperOptions(const NSDictionary&) override {}
    void setWallpaperVariant(long) override {}

    std::vector<std::string> messages;

private:
    std::string m_description;
};

void record(id self, const std::string& what) {
    if (RecordingWallpaper* w = dynamic_cast<RecordingWallpaper*>(self)) w->messages.push_back(what);
}
void startAnalytics(id self, SEL) { record(self, "startAnalytics"); }
void startService(id self, SEL) { record(self, "startService"); }
void setTouchView(id self, SEL, id view) { record(self, std::string("setTouchView: ") + (view ? view->className() : "nil")); }
void touchPhase(id self, SEL cmd, const UITouchSet* touches, id) {
    const CGPoint p = (*touches)[0]->locationInView(nullptr);
    char text[96];
    std::snprintf(text, sizeof text, "%s %g", cmd, p.y);
    record(self, text);
}

void registerRecordingWallpaperClass() {
    Class cls = objc_allocateClassPair(objc_getClass("UIView"), "TalvoWallpaperView", 0);
    objc::addMethod(cls, "startAnalytics", &startAnalytics);
    objc::addMethod(cls, "startService", &startService);
    objc::addMethod(cls, "setTouchView:", &setTouchView);
    for (const char* phase : {"touchesBegan:withEvent:", "touchesMoved:withEvent:", "touchesEnded:withEvent:",
                              "touchesCancelled:withEvent:"})
        objc::addMethod(cls, phase, &touchPhase);
    objc_registerClassPair(cls);
}

std::string prefsPath() { return sdk::deviceRoot() + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist"; }

void writePrefs(const NSDictionary& prefs) {
    sdk::createDirectories(sdk::deviceRoot() + "/Library/Preferences");
    ASSERT_TRUE(sdk::writePropertyListFileAtomically(prefsPath(), prefs));
}

// "absent", "YES" or "NO".
std::string prefsKey(const std::string& key) {
    NSValue v;
    if (!sdk::readPropertyListFile(prefsPath(), &v) || !v.dictionaryValue()) return "no file";
    auto it = v.dictionaryValue()->find(key);
    if (it == v.dictionaryValue()->end()) return "absent";
    return it->second.boolValue() ? "YES" : "NO";
}

// The process's one home screen, loaded once: the hook library's state
// lives as long as the process, as it does in the home screen.
struct Home {
    SpringBoardHome* home = nullptr;
    RecordingWallpaper* wallpaper = nullptr;
    std::vector<std::string> loaded;
};

Home& home() {
    static Home h;
    if (!h.home) {
        sdk::setDeviceRoot(talvotest::freshFolder("hooks-sbtweak"));
        registerSpringBoardClasses();
        registerRecordingWallpaperClass();
        h.loaded = sdk::loadHookLibraries(TALVO_HOOKS_DIR, sdk::HookHost{{"com.apple.springboard"}, "SpringBoard"});
        h.home = new SpringBoardHome();
        h.wallpaper = new RecordingWallpaper("TalvoWallpaperView");
        h.wallpaper->initWithFrame(CGRectMake(0, 0, 320, 568));
        h.home->wallpaperCreated(h.wallpaper);
    }
    return h;
}

void update(int locations) {
    objc_msgSend(SBWallpaperController::sharedInstance(), "_updateWallpaperForLocations:withCompletion:", locations,
                 nullptr);
}
void lockDevice() { objc_msgSend(SBLockScreenManager::sharedInstance(), "lockUIFromSource:withOptions:", 0, nullptr); }
void unlockDevice() {
    objc_msgSend(SBLockScreenManager::sharedInstance(), "unlockUIFromSource:withOptions:", 0, nullptr);
}

std::vector<std::string> take(RecordingWallpaper* w) {
    std::vector<std::string> m;
    m.swap(w->messages);
    return m;
}

const std::vector<std::string> kServices = {"startAnalytics", "startService"};

}  // namespace

// Only the library whose filter names the home screen is loaded; the
// picker's stays out.
TEST(SBTweak, LoadedByItsFilter) {
    EXPECT_EQ(home().loaded, std::vector<std::string>{"TalvoSBTweak"});
    EXPECT_TRUE(class_respondsToSelector(objc_getClass("SBWallpaperController"), "sharedWallpaperView"));
    EXPECT_TRUE(class_respondsToSelector(objc_getClass("SBLockScreenManager"), "lockScreenView"));
    EXPECT_EQ(home().home->iconList()->gestureRecognizers().size(), 1u);
}

// The services start at the first unlock that finds the plug-in's
// wallpaper and at every full update after the first; the preferences
// follow what is on screen, one key at a time.
TEST(SBTweak, ServicesAndPreferencesFollowUnlocksAndFullUpdates) {
    Home& h = home();
    RecordingWallpaper* w = h.wallpaper;
    // The home screen started locked and made its first full update.
    EXPECT_TRUE(take(w).empty());
    writePrefs({{"currentWallpaperID", NSValue(std::string("4524"))}, {"isWallpaperFirstSet", NSValue::numberWithBool(false)}});
    update(1);
    update(2);
    EXPECT_TRUE(take(w).empty());
    EXPECT_EQ(prefsKey("isWallpaperRunning"), "absent");

    unlockDevice();
    EXPECT_EQ(take(w), kServices);
    lockDevice();
    unlockDevice();
    EXPECT_TRUE(take(w).empty()) << "the unlock path starts them once";

    update(3);
    EXPECT_EQ(take(w), kServices);
    EXPECT_EQ(prefsKey("isWallpaperRunning"), "YES");
    NSValue prefs;
    ASSERT_TRUE(sdk::readPropertyListFile(prefsPath(), &prefs));
    EXPECT_EQ(prefs.dictionaryValue()->at("currentWallpaperID").stringValue(), "4524");

    // Another procedural wallpaper on screen: nothing started, NO recorded.
    RecordingWallpaper* other = new RecordingWallpaper("OtherWallpaper");
    other->initWithFrame(CGRectMake(0, 0, 320, 568));
    h.home->wallpaperCreated(other);
    update(3);
    EXPECT_TRUE(take(other).empty());
    EXPECT_EQ(prefsKey("isWallpaperRunning"), "NO");
    h.home->wallpaperFreed(other);
    other->release();
    h.home->wallpaperCreated(w);

    // First set: the respring URL is opened when something takes it.
    sdk::clearOpenedURLs();
    writePrefs({{"isWallpaperFirstSet", NSValue::numberWithBool(true)}});
    {
        talvotest::LogCapture log;
        update(3);
        EXPECT_TRUE(log.contains("----------------- first set")) << log.all();
    }
    EXPECT_EQ(take(w), kServices);
    EXPECT_EQ(prefsKey("isWallpaperRunning"), "YES");
    EXPECT_TRUE(sdk::openedURLs().empty()) << "no application takes the scheme yet";
    std::vector<std::string> handed;
    sdk::registerURLHandler("talvopapers", [&](const std::string& url) { handed.push_back(url); });
    update(3);
    sdk::registerURLHandler("talvopapers", nullptr);
    EXPECT_EQ(handed, std::vector<std::string>{"talvopapers://respring"});
    EXPECT_EQ(prefsKey("isWallpaperFirstSet"), "YES") << "the key is the application's to clear";

    // Unreadable preferences: services start, nothing is written.
    std::remove(prefsPath().c_str());
    take(w);
    update(3);
    EXPECT_EQ(take(w), kServices);
    EXPECT_EQ(prefsKey("isWallpaperRunning"), "no file");
}

// Touches beginning between 40 and the bottom bound (440, 528 on a tall
// screen) reach the wallpaper with every later phase, even when they move
// outside; the others reach it in no phase.
TEST(SBTweak, TouchesBetweenTheBoundsAreForwarded) {
    Home& h = home();
    unlockDevice();
    struct Case {
        double screenHeight;
        double y;
        bool forwarded;
    };
    const Case cases[] = {
        {568, 39.5, false}, {568, 40, true}, {568, 300, true},  {568, 528, true},
        {568, 528.5, false}, {480, 40, true}, {480, 440, true}, {480, 440.5, false},
    };
    const sdk::DeviceProfile saved = sdk::deviceProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenHeight) + " tall, y " + std::to_string(c.y));
        sdk::DeviceProfile p = saved;
        p.heightPoints = c.screenHeight;
        sdk::setDeviceProfile(p);
        take(h.wallpaper);
        sdk::TouchInjector* touches = h.home->touches();
        touches->began({{1, CGPointMake(100, c.y)}});
        touches->moved({{1, CGPointMake(100, 5)}});
        touches->ended({{1, CGPointMake(100, 600)}});
        if (c.forwarded) {
            char began[64];
            std::snprintf(began, sizeof began, "touchesBegan:withEvent: %g", c.y);
            EXPECT_EQ(take(h.wallpaper),
                      (std::vector<std::string>{"setTouchView: SBRootIconListView", began,
                                                "setTouchView: SBRootIconListView", "touchesMoved:withEvent: 5",
                                                "setTouchView: SBRootIconListView", "touchesEnded:withEvent: 600"}));
        } else {
            EXPECT_TRUE(take(h.wallpaper).empty());
        }
    }
    sdk::setDeviceProfile(saved);
}

// What the forwarding found for one touch is not kept past a change: a
// replaced implementation, a wallpaper that is not the plug-in's and the
// plug-in's wallpaper back again each get the next touch as they should.
TEST(SBTweak, ForwardingFollowsReplacedImplementationsAndWallpapers) {
    Home& h = home();
    unlockDevice();
    sdk::TouchInjector* touches = h.home->touches();
    auto gesture = [&] {
        take(h.wallpaper);
        touches->began({{1, CGPointMake(100, 300)}});
        touches->moved({{1, CGPointMake(100, 310)}});
        touches->ended({{1, CGPointMake(100, 320)}});
        return take(h.wallpaper);
    };
    ASSERT_EQ(gesture().size(), 6u);

    Method moved = class_getInstanceMethod(objc_getClass("TalvoWallpaperView"), "touchesMoved:withEvent:");
    ASSERT_NE(moved, nullptr);
    IMP original = method_setImplementation(
        moved, reinterpret_cast<IMP>(+[](id self, SEL, const UITouchSet*, id) { record(self, "replaced"); }));
    EXPECT_EQ(gesture()[3], "replaced");
    method_setImplementation(moved, original);
    EXPECT_EQ(gesture()[3], "touchesMoved:withEvent: 310");

    RecordingWallpaper* other = new RecordingWallpaper("SomeOtherWallpaper");
    other->initWithFrame(CGRectMake(0, 0, 320, 568));
    h.home->wallpaperFreed(h.wallpaper);
    h.home->wallpaperCreated(other);
    EXPECT_TRUE(gesture().empty());
    EXPECT_TRUE(take(other).empty());
    h.home->wallpaperFreed(other);
    h.home->wallpaperCreated(h.wallpaper);
    other->release();
    EXPECT_EQ(gesture().size(), 6u);
}

// While locked, touches are taken in the lock-screen view's coordinates;
// a move while the recogniser is past its possible state is dropped.
TEST(SBTweak, LockedTouchesUseTheLockScreenView) {
    Home& h = home();
    lockDevice();
    SBLockScreenView* lockView = SBLockScreenManager::sharedInstance()->lockScreenViewController()->view();
    ASSERT_EQ(lockView->superview(), h.home->window());
    take(h.wallpaper);
    sdk::TouchInjector* touches = h.home->touches();
    touches->began({{1, CGPointMake(10, 100)}});
    UIGestureRecognizer* ours = nullptr;
    for (UIGestureRecognizer* g : lockView->gestureRecognizers())
        if (std::string(g->className()) == "TalvoGestureRecognizer") ours = g;
    ASSERT_NE(ours, nullptr);
    ours->setState(UIGestureRecognizerStateBegan);
    touches->moved({{1, CGPointMake(10, 120)}});
    touches->cancelled({{1, CGPointMake(10, 130)}});
    EXPECT_EQ(take(h.wallpaper),
              (std::vector<std::string>{"setTouchView: SBLockScreenView", "touchesBegan:withEvent: 100",
                                        "setTouchView: SBLockScreenView", "touchesCancelled:withEvent: 130"}));
    EXPECT_EQ(ours->state(), UIGestureRecognizerStatePossible) << "reset once no finger is down";
    unlockDevice();
    EXPECT_EQ(lockView->superview(), nullptr);
}

// Each of the lock screen's four gesture notices takes the library's
// duplicate recognisers off the view; the home screen's own stay.
TEST(SBTweak, LockScreenPruningRemovesOnlyTheLibrarysDuplicates) {
    home();
    struct Case {
        const char* selector;
        bool takesRecognizer;
    };
    const Case cases[] = {{"reenableGestureRecognizer:", true},
                          {"cancelGestureRecognizer:", true},
                          {"slideUpGestureDidCleanup", false},
                          {"slideUpGestureDidBegin", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        SBLockScreenView* view = new SBLockScreenView();
        for (int i = 0; i < 3; ++i) objc_msgSend<id>(view, "initWithFrame:", CGRectMake(0, 0, 320, 568));
        auto count = [&](const char* cls) {
            int n = 0;
            for (UIGestureRecognizer* g : view->gestureRecognizers()) n += std::string(g->className()) == cls;
            return n;
        };
        ASSERT_EQ(count("TalvoGestureRecognizer"), 3);
        ASSERT_EQ(count("UIGestureRecognizer"), 3);
        if (c.takesRecognizer)
            objc_msgSend(view, c.selector, static_cast<id>(view->gestureRecognizers()[0]));
        else
            objc_msgSend(view, c.selector);
        EXPECT_EQ(count("TalvoGestureRecognizer"), 1);
        EXPECT_EQ(count("UIGestureRecognizer"), 3);
        EXPECT_EQ(view->gestureRecognizers()[1]->className(), std::string("TalvoGestureRecognizer"));
        view->release();
    }
}

// The library's device facts, reached by name through the runtime.
TEST(SBTweak, SystemInfoByName) {
    home();
    Class info = objc_getClass("TalvoSystemInfo");
    ASSERT_NE(info, nullptr);
    const sdk::DeviceProfile saved = sdk::deviceProfile();
    struct Version {
        const char* text;
        bool atLeast7_1;
    };
    for (const Version& v : {Version{"7.0", false}, Version{"7.1", false}, Version{"7.1.2", false},
                             Version{"7.2", true}, Version{"8.0", true}}) {
        sdk::DeviceProfile p = saved;
        p.systemVersion = v.text;
        sdk::setDeviceProfile(p);
        EXPECT_EQ(objc_msgSendClass<bool>(info, "sysVersion7_1"), v.atLeast7_1) << v.text;
    }
    for (double height : {480.0, 568.0}) {
        sdk::DeviceProfile p = saved;
        p.heightPoints = height;
        sdk::setDeviceProfile(p);
        EXPECT_EQ(objc_msgSendClass<bool>(info, "isIphone5"), height >= 568) << height;
    }
    sdk::setDeviceProfile(saved);
    std::remove(prefsPath().c_str());
    EXPECT_FALSE(objc_msgSendClass<bool>(info, "currentWallpaperCouldUnlock"));
    writePrefs({{"wallpaperCouldUnlock", NSValue::numberWithBool(true)}});
    EXPECT_TRUE(objc_msgSendClass<bool>(info, "currentWallpaperCouldUnlock"));
    writePrefs({{"wallpaperCouldUnlock", NSValue::numberWithBool(false)}});
    EXPECT_FALSE(objc_msgSendClass<bool>(info, "currentWallpaperCouldUnlock"));
}
