#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "Foundation/PackageContract.h"
#include "HostilePackageFixture.h"
#include "LuaBudget.h"
#include "ResidentMemory.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "gesture_dispatcher/CCGestureDispatcher.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "node/ZEZavoDAV.h"
#include "support/PackageMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace talvo2d;

// What a package registered goes with its stop because the package made
// it, wherever it is then: layers and movie nodes that left their scene
// while registered (in their own "enter" event, or put back by their own
// "exit" handler) are let go by the dispatchers and the SWF player's
// stage list all the same.
class HostileAccountsTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLargeBudgets();
    }
    void writePackage(const std::string& id, const std::string& setup) {
        ASSERT_TRUE(scriptpackage::write(talvoRoot, id, setup)) << id;
    }
    // The layers of the account still alive.
    static size_t layersAlive(int account) {
        size_t alive = 0;
        for (const void* object : PackageMemory::objectsOf(account))
            if (dynamic_cast<const CCLayer*>(static_cast<const CCObject*>(object))) ++alive;
        return alive;
    }
};

// A layer that takes the keypad and the gestures and holds 56 MiB leaves
// its parent while it enters: in its own "enter" event, or in its child's
// (which comes first, while the layer is not yet running, so that its
// exit does not come). Six starts of each, interleaved with the default
// package, end within 10 % of the resident size of the same package
// whose layer stays in its scene.
TEST_F(HostileAccountsTest, ALayerThatLeavesAsItEntersGoesWithTheStop) {
    const std::string layer = "local layer, held = CCLayer:create(), CCArray:create()\n"
                              "for i = 1, 14 do held:addObject((CCString:create(string.rep(string.char(64 + i), 4194304)))) end\n"
                              "layer:setUserObject(held)\n"
                              "collectgarbage()\n"
                              "layer:setKeypadEnabled(true)\n"
                              "layer:setGestureEnabled(true)\n";
    const struct {
        const char* id;
        const char* what;
        const char* leave;
    } rows[] = {
        {"9301", "in its own enter event",
         "layer:registerScriptHandler(function(e)\n"
         "  if e == 'enter' then layer:removeFromParentAndCleanup(true) end\n"
         "end)\n"},
        {"9302", "in its child's enter event",
         "local child = CCNode:create()\n"
         "child:registerScriptHandler(function(e)\n"
         "  if e == 'enter' then layer:removeFromParentAndCleanup(true) end\n"
         "end)\n"
         "layer:addChild(child)\n"},
    };
    writePackage("9300", layer + "sceneControllerLayer():addChild(layer)");
    for (const auto& row : rows) writePackage(row.id, layer + row.leave + "sceneControllerLayer():addChild(layer)");
    TalvoWallpaperView* view = makeView();
    auto run = [&](const char* id) {
        std::vector<int> accounts;
        for (int i = 0; i < 6; ++i) {
            // Each start runs its set-up to the end and plays: one that
            // failed would hold none of its 56 MiB, and the sizes compared
            // below would prove nothing.
            const int errors = log.count("[LUA ERROR]");
            EXPECT_EQ(show(view, id), 1) << all();
            EXPECT_EQ(log.count("[LUA ERROR]"), errors) << all();
            EXPECT_EQ(scenePackage(), id);
            accounts.push_back(account());
            step(2);
            EXPECT_EQ(show(view, "4524"), 1) << all();
            step(2);
        }
        size_t layers = 0;
        for (int each : accounts) layers += layersAlive(each);
        EXPECT_EQ(layers, 0u) << id << ": layers of its starts alive after its stops";
        return talvotest::residentAfterRelease();
    };
    // The benign run first: what any first start loads is on its side.
    const long benign = run("9300");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": leaves " + row.what);
        const long hostile = run(row.id);
        std::printf("[accounts] %s: leaves %s, 6 starts of 56 MiB: resident %ld KiB (benign package: %ld KiB)\n",
                    row.id, row.what, hostile, benign);
        EXPECT_LE(hostile, benign + benign / 10);
    }
    view->release();
}

// 10,000 layers that take the keypad and the gestures, each leaving its
// parent in its "enter" event, then the default package, then a package
// whose own keypad and gesture layer is told of a back key and a tap.
TEST_F(HostileAccountsTest, DetachedLayersLeaveTheDispatchersRoomForTheNextPackage) {
    writePackage("9311",
                 "local parent, left = sceneControllerLayer(), 0\n"
                 "for i = 1, 10000 do\n"
                 "  local l = CCLayer:create()\n"
                 "  l:setKeypadEnabled(true) l:setGestureEnabled(true)\n"
                 "  l:registerScriptHandler(function(e)\n"
                 "    if e == 'enter' then l:removeFromParentAndCleanup(true) left = left + 1 end\n"
                 "  end)\n"
                 "  parent:addChild(l)\n"
                 "end\n"
                 "local f = io.open('left.txt', 'w') f:write(left, ' ', parent:getChildrenCount()) f:close()");
    writePackage("9312",
                 "local layer = CCLayer:create()\n"
                 "local function mark(name) local f = io.open(name, 'w') f:write('told') f:close() end\n"
                 "layer:registerScriptKeypadHandler(function() mark('keypad.txt') end)\n"
                 "layer:registerScriptGestureHandler(function() mark('gesture.txt') return true end)\n"
                 "layer:setKeypadEnabled(true) layer:setGestureEnabled(true)\n"
                 "sceneControllerLayer():addChild(layer)");
    // The 10,000 "enter" events come in one frame.
    useSetting("lua.frame_time_limit_ms", "100000");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9311"), 1) << all();
    const int played = account();
    step(2);
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    const size_t left = layersAlive(played);
    const std::string made = talvotest::readAll(sdk::package::dataFolder("9311") + "/left.txt");
    ASSERT_EQ(show(view, "9312"), 1) << all();
    step(2);
    CCDirector* director = CCDirector::sharedDirector();
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    director->getGestureDispatcher()->onSingleTapUp(CCPoint(10, 20));
    step(1);
    const std::string folder = sdk::package::dataFolder("9312");
    const bool keypad = std::filesystem::exists(folder + "/keypad.txt");
    const bool gesture = std::filesystem::exists(folder + "/gesture.txt");
    std::printf("[accounts] 10,000 detached layers (left during the start, children left: %s): %zu alive after the "
                "stop; the next package's layer told of the keypad: %s, of a gesture: %s\n",
                made.c_str(), left, keypad ? "yes" : "no", gesture ? "yes" : "no");
    EXPECT_EQ(left, 0u) << all();
    EXPECT_TRUE(keypad) << all();
    EXPECT_TRUE(gesture) << all();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    view->release();
}

// A layer whose "exit" handler puts it back into its parent, taken out
// by the package during a frame; the stop leaves nothing of it
// registered (nothing holds it: none of the package's layers is alive).
TEST_F(HostileAccountsTest, ALayerPutBackByItsExitHandlerGoesWithTheStop) {
    writePackage("9313",
                 "local parent, layer = sceneControllerLayer(), CCLayer:create()\n"
                 "layer:setTouchEnabled(true) layer:setKeypadEnabled(true) layer:setGestureEnabled(true)\n"
                 "layer:registerScriptHandler(function(e)\n"
                 "  if e == 'exit' then layer:removeFromParentAndCleanup(false) parent:addChild(layer) end\n"
                 "end)\n"
                 "parent:addChild(layer)\n"
                 "local once = false\n"
                 "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                 "  if once then return end\n"
                 "  once = true layer:removeFromParentAndCleanup(true)\n"
                 "  local f = io.open('after.txt', 'w')\n"
                 "  f:write(layer:getParent() and 'in its parent' or 'out of its parent', ', ',\n"
                 "          layer:isRunning() and 'running' or 'not running') f:close()\n"
                 "end, 0, false)");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(show(view, "9313"), 1) << all();
        const int played = account();
        // Frames come at the scene's own rate (4 a second by default).
        step(40);
        ASSERT_EQ(show(view, "4524"), 1) << all();
        step(2);
        const size_t left = layersAlive(played);
        const std::string after = talvotest::readAll(sdk::package::dataFolder("9313") + "/after.txt");
        std::printf("[accounts] exit handler puts its layer back (after its removal: %s): %zu layer(s) of the "
                    "package alive after the stop, %zu bytes of its account\n",
                    after.c_str(), left, PackageMemory::used(played));
        EXPECT_EQ(left, 0u) << "a dispatcher holds the package's layer";
    }
    view->release();
}

// A movie node that leaves its parent in its own "enter" event is not
// kept on the SWF player's stage list after the stop.
TEST_F(HostileAccountsTest, AMovieNodeOutOfItsSceneLeavesTheStageList) {
    // The movie and the picture in the package's own folder.
    ASSERT_TRUE(scriptpackage::write(
        talvoRoot, "9314",
                 "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'demo.qjf'))\n"
                 "node:registerScriptHandler(function(e) if e == 'enter' then node:removeFromParentAndCleanup(true) end end)\n"
                 "sceneControllerLayer():addChild(node)",
        "9314/bg.png.png"));
    std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4527/demo.qjf", talvoRoot + "9314/demo.qjf");
    std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", talvoRoot + "9314/bg.qjb");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    ZEZavoDAV* before = ZEZavoDAV::existingInstance();
    const unsigned int listed = before ? before->stageNodeCount() : 0;
    ASSERT_EQ(show(view, "9314"), 1) << all();
    ASSERT_NE(ZEZavoDAV::existingInstance(), nullptr) << "the movie node was made\n" << all();
    step(2);
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    ZEZavoDAV* player = ZEZavoDAV::existingInstance();
    const unsigned int after = player ? player->stageNodeCount() : 0;
    std::printf("[accounts] movie node out of its scene: %u node(s) on the stage list before, %u after the stop\n",
                listed, after);
    EXPECT_EQ(after, listed);
    view->release();
}
