#ifndef TESTS_PLUGIN_HOSTILEPACKAGEFIXTURE_H
#define TESTS_PLUGIN_HOSTILEPACKAGEFIXTURE_H

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCLuaEngine.h"
#include "LuaBudget.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "PluginTestBase.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// What the hostile-package tests share: the engine's wallpaper view played
// in this process, in the plug-in's flavour and on the stepped clock, on a
// device root whose packages root holds a copy of the project's packages,
// with the frames counted as they are presented. Settings a test sets
// with useSetting are taken away after it.
class HostilePackageFixture : public PluginTestBase {
protected:
    void SetUp() override {
        std::string why;
        if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
        PluginTestBase::SetUp();
        talvo2d::setPluginFlavour(true);
        sdk::Clock::useSteppedClock();
        sdk::setDeviceRoot(root + "/device");
        talvoRoot = root + "/device/Documents/Talvo/";
        ASSERT_EQ(std::system(("mkdir -p '" + talvoRoot + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + talvoRoot + "'").c_str()),
                  0);
        talvo2d::CCFileUtilsIOS::setApplicationRoots(root + "/bundle/", root + "/device/Documents/");
        talvo2d::CCFileUtils::purgeFileUtils();
        useSetting("AESDecryptKey", "KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB");
        sdk::setPresentHook([this](const sdk::PresentedFrame&) { ++presented; });
    }
    void TearDown() override {
        if (IsSkipped()) return;
        sdk::setPresentHook(nullptr);
        CPDistributedMessagingCenter::purgeCenters();
        for (const std::string& key : settingsSet) sdk::Settings::shared().removeKey(key);
        settingsSet.clear();
        sdk::setDeviceRoot("");
        PluginTestBase::TearDown();
    }
    // From now on each frame is drawn before the next one is made, as a
    // screen takes each frame it is shown: what the GL driver holds for the
    // package's drawing is then one frame's, however fast the stepped clock
    // makes them. For rows whose figures count what a package holds.
    void takeEachFrameAsAScreenDoes() {
        sdk::setPresentHook([this](const sdk::PresentedFrame&) {
            ++presented;
            glFinish();
        });
    }
    void useSetting(const std::string& key, const std::string& value) {
        sdk::Settings::shared().setStringForKey(value, key);
        settingsSet.push_back(key);
    }
    // The playing package's interpreter, and the account its engine objects
    // are charged to.
    static lua_State* packageState() {
        return talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    }
    static int account() { return talvo_lua::LuaBudget::of(packageState())->engineAccount(); }
    // Room for rows whose packages make hundreds of MiB on purpose.
    void useLargeBudgets() {
        useSetting("lua.memory_limit", std::to_string(512 << 20));
        useSetting("lua.engine_memory_limit", std::to_string(1024 << 20));
    }
    // Budgets in looks at the test's meter (see PluginTestBase): a call
    // or a close has 100 looks, a start 1500.
    void useLookBudgets() {
        useSetting("lua.call_time_limit_ms", "100");
        useSetting("lua.setup_time_limit_ms", "1500");
    }

    TalvoWallpaperView* makeView() {
        TalvoWallpaperView* view = new TalvoWallpaperView();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        return view;
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) NSRunLoop::mainRunLoop()->advanceBy(1.0 / 60);
    }
    // The change-wallpaper message as the view's messaging handler takes
    // it; answers its Status.
    long show(TalvoWallpaperView* view, const std::string& id) {
        return view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue(id)}})["Status"]
            .integerValue();
    }
    struct Reply {
        bool ok = false;
        long status = -1;
        std::string error;
    };
    // Sends the change-wallpaper message for id over the socket, as the
    // catalogue does from its own process, and draws frames until the
    // answer is in (the client gives up after two minutes of no answer).
    Reply sendWhileStepping(const std::string& id) {
        Reply r;
        NSDictionary reply;
        std::atomic<bool> done{false};
        std::thread client([&] {
            r.ok = CPDistributedMessagingCenter::centerNamed("com.talvo")->sendMessageAndReceiveReplyName(
                "TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue(id)}}, 120.0, &reply, &r.error);
            done = true;
        });
        for (int steps = 1; !done; ++steps) {
            NSRunLoop::mainRunLoop()->advanceBy(1.0 / 60);
            if (steps % 60 == 0) std::this_thread::yield();
        }
        client.join();
        if (r.ok) r.status = reply["Status"].integerValue();
        return r;
    }
    // The file utilities' lookups: search paths, resolution order, lookup
    // dictionary and popup switch.
    static std::string fileLookups() {
        talvo2d::CCFileUtils* files = talvo2d::CCFileUtils::sharedFileUtils();
        std::string text = "search paths";
        for (const std::string& path : files->getSearchPaths()) text += " " + path;
        text += "; resolution order";
        for (const std::string& order : files->getSearchResolutionsOrder()) text += " " + order;
        text += files->getFilenameLookupDictionary() ? "; a lookup dictionary" : "; no lookup dictionary";
        text += files->isPopupNotify() ? "; popup notify" : "; no popup notify";
        return text;
    }
    // The package whose scene the scene controller plays now.
    std::string scenePackage() {
        lua_State* L = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        lua_getglobal(L, "sceneControllerPackage");
        std::string id = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return id;
    }
    // The default package starts after a hostile one and plays 5 frames
    // with no script error.
    void expectDefaultPackagePlays(TalvoWallpaperView* view) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(show(view, "4524"), 1) << all();
        step(5);
        const std::string next = testing::internal::GetCapturedStdout();
        EXPECT_EQ(scenePackage(), "4524");
        EXPECT_EQ(next.find("[LUA ERROR]"), std::string::npos) << next;
    }
    // Share of the pixels (in percent) whose colour differs by more than
    // the rounding of a build flavour; 100 when there is nothing to
    // compare.
    static double percentDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size() || a.empty()) return 100.0;
        size_t differing = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 4) {
                    ++differing;
                    break;
                }
            }
        }
        return 100.0 * double(differing) / double(a.size() / 4);
    }

public:
    // The packages root (with its slash), and the frames presented so far.
    std::string talvoRoot;
    int presented = 0;

private:
    std::vector<std::string> settingsSet;
};

#endif
