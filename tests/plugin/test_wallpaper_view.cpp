#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "TalvoWallpaperView.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "PluginTestBase.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <atomic>
#include <thread>

// The engine's wallpaper view in this process, over a device root of the
// test's own holding the project's packages.
class WallpaperViewTest : public PluginTestBase {
protected:
    void SetUp() override {
        std::string why;
        if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
        PluginTestBase::SetUp();
        talvo2d::setPluginFlavour(true);
        sdk::Clock::useSteppedClock();
        sdk::setDeviceRoot(root + "/device");
        ASSERT_EQ(std::system(("mkdir -p '" + root + "/device/Documents/Talvo' && cp -r '" TALVO_PACKAGES_DIR
                               "/.' '" + root + "/device/Documents/Talvo/'").c_str()),
                  0);
        // Each package started fixes its own folders below the device root.
        sdk::setBundleRoot(root + "/bundle/");
        talvo2d::CCFileUtils::purgeFileUtils();
        sdk::Settings::shared().setStringForKey("KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB", "AESDecryptKey");
        sdk::setPresentHook([this](const sdk::PresentedFrame&) { ++presented; });
    }
    void TearDown() override {
        if (IsSkipped()) return;
        sdk::setPresentHook(nullptr);
        CPDistributedMessagingCenter::purgeCenters();
        sdk::Settings::shared().removeKey("AESDecryptKey");
        sdk::setDeviceRoot("");
        PluginTestBase::TearDown();
    }
    TalvoWallpaperView* makeView() {
        TalvoWallpaperView* view = new TalvoWallpaperView();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        return view;
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) NSRunLoop::mainRunLoop()->advanceBy(1.0 / 60);
    }
    // The package id the scene controller was last called with.
    std::string scenePackage() {
        lua_State* L = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        lua_getglobal(L, "sceneControllerPackage");
        std::string id = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return id;
    }
    int presented = 0;
};

TEST_F(WallpaperViewTest, DefaultPackagePlaysAndPausingFreezesFrames) {
    TalvoWallpaperView* view = makeView();
    EXPECT_TRUE(logged("showWallpaperWithID 4524 begin")) << all();
    EXPECT_TRUE(logged("XML_SUCCESS"));
    EXPECT_EQ(scenePackage(), "4524") << all();
    step(10);
    EXPECT_GT(presented, 5);
    view->setAnimating(false);
    const int frozen = presented;
    step(10);
    EXPECT_EQ(presented, frozen);
    log.clear();
    view->setAnimating(false);  // same value: only the first line
    EXPECT_TRUE(logged("---- TalvoWallpaper::setAnimating[animating=0]"));
    EXPECT_FALSE(logged("---- TalvoWallpaper::setAnimating[end]"));
    view->setAnimating(true);
    step(10);
    EXPECT_GT(presented, frozen);
    view->release();
}

TEST_F(WallpaperViewTest, SecondViewTakesTheEngineAndTheFirstLeavesItAlone) {
    TalvoWallpaperView* first = makeView();
    step(2);
    TalvoWallpaperView* second = makeView();
    step(2);
    log.clear();
    first->release();
    EXPECT_TRUE(logged("---- TalvoWallpaper::dealloc[end]"));
    EXPECT_FALSE(logged("---- TalvoWallpaper::destroyContext[begin]")) << all();
    const int before = presented;
    step(3);
    EXPECT_GT(presented, before);
    log.clear();
    second->release();
    const int a = lineOf("---- TalvoWallpaper::dealloc[begin]");
    const int b = lineOf("---- TalvoWallpaper::destroyContext[begin]");
    const int c = lineOf("CCDirector syncEnd(end)");
    const int d = lineOf("stopServer[end]");
    const int e = lineOf("---- TalvoWallpaper::destroyContext[end]");
    const int f = lineOf("---- TalvoWallpaper::dealloc[end]");
    EXPECT_TRUE(a >= 0 && a < b && b < c && c < d && d < e && e < f) << all();
}

TEST_F(WallpaperViewTest, ChangeWallpaperMessageSwitchesToTheEncryptedPackage) {
    TalvoWallpaperView* view = makeView();
    view->startService();
    view->startService();  // a second start changes nothing
    step(2);
    NSDictionary info, reply;
    info["wallpaper-id"] = NSValue("4525");
    std::atomic<bool> done{false};
    bool ok = false;
    std::string error;
    std::thread client([&] {
        ok = CPDistributedMessagingCenter::centerNamed("com.talvo")
                 ->sendMessageAndReceiveReplyName("TalvoPaperMSG", info, 120.0, &reply, &error);
        done = true;
    });
    // Served until the client has its answer (or gives up after its own
    // timeout): a busy machine may start the client thread late.
    while (!done) {
        if (!NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now()))
            std::this_thread::yield();
    }
    client.join();
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(reply["Status"].integerValue(), 1);
    EXPECT_EQ(scenePackage(), "4525") << all();

    // A failed start is reported as 0; an id that is not a number is refused (0) and the package stays.
    EXPECT_EQ(view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue("999")}})["Status"]
                  .integerValue(),
              0);
    log.clear();
    EXPECT_EQ(view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue("../4525")}})["Status"]
                  .integerValue(),
              0);
    EXPECT_FALSE(logged("showWallpaperWithID 4524 begin")) << all();
    EXPECT_EQ(scenePackage(), "4525");
    view->release();
}
