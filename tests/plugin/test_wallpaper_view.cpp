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
#include <map>
#include <thread>
#include <vector>

struct lua_State;
namespace talvo_lua {
struct LuaBudgetLimits;
}

// The interpreters the engine makes, in order, each with how often the
// engine's Lua package was opened in it. The link (CMakeLists.txt) sends
// both calls through the functions below before the real ones.
static std::vector<int> s_packageOpens;
static std::map<lua_State*, size_t> s_stateIndex;

extern "C" lua_State* __real__ZN9talvo_lua9LuaBudget8newStateERKNS_15LuaBudgetLimitsE(const talvo_lua::LuaBudgetLimits&);
extern "C" lua_State* __wrap__ZN9talvo_lua9LuaBudget8newStateERKNS_15LuaBudgetLimitsE(
    const talvo_lua::LuaBudgetLimits& limits) {
    lua_State* L = __real__ZN9talvo_lua9LuaBudget8newStateERKNS_15LuaBudgetLimitsE(limits);
    // A closed interpreter's address may come back: the entry is the newest's.
    s_stateIndex[L] = s_packageOpens.size();
    s_packageOpens.push_back(0);
    return L;
}

extern "C" int __real__Z18tolua_Talvo2d_openP9lua_State(lua_State*);
extern "C" int __wrap__Z18tolua_Talvo2d_openP9lua_State(lua_State* L) {
    auto it = s_stateIndex.find(L);
    if (it != s_stateIndex.end()) ++s_packageOpens[it->second];
    return __real__Z18tolua_Talvo2d_openP9lua_State(L);
}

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
        ASSERT_EQ(std::system(("mkdir -p '" + root + "/device/Documents/Talvo' && cp -r '" + TALVO_PACKAGES_DIR +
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

// A view released before it drew a frame leaves its GL view to the pool
// of objects freed at the next frame, which the next view draws: that
// view's context stays current through it and its frames are presented.
TEST_F(WallpaperViewTest, ViewReleasedBeforeAnyFrameLeavesTheNextViewDrawing) {
    TalvoWallpaperView* first = makeView();
    first->release();
    TalvoWallpaperView* second = makeView();
    EAGLContext* context = EAGLContext::currentContext();
    ASSERT_NE(context, nullptr);
    const int before = presented;
    step(10);
    EXPECT_EQ(EAGLContext::currentContext(), context);
    EXPECT_GT(presented, before + 5) << all();
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    EXPECT_NE(renderbuffer, 0);
    second->release();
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

// Launching makes no interpreter; each package started (the default one,
// then the one a message asks for) gets one of its own, in which the
// engine's Lua package is opened once.
TEST_F(WallpaperViewTest, EachPackageGetsOneInterpreterWithTheEnginePackageOpenedOnce) {
    const size_t before = s_packageOpens.size();
    TalvoWallpaperView* view = makeView();
    EXPECT_EQ(scenePackage(), "4524") << all();
    EXPECT_EQ(view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue("4525")}})["Status"]
                  .integerValue(),
              1);
    EXPECT_EQ(scenePackage(), "4525") << all();
    const std::vector<int> made(s_packageOpens.begin() + static_cast<long>(before), s_packageOpens.end());
    EXPECT_EQ(made, std::vector<int>({1, 1}));
    view->release();
}
