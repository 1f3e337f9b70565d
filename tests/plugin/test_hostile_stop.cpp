#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKSettings.h"
#include "HostilePackageFixture.h"
#include "LuaBudget.h"
#include "ResidentMemory.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIAlertView.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "lua.hpp"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCPlatformMacros.h"
#include "support/PackageMemory.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// The edges of a package's stop, played by the engine's wallpaper view in
// this process: nodes that take themselves away in their own events, a
// transition caught in flight, the dispatchers' delegates, alerts, and
// the scene the next package finds when it starts.
class HostileStopTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        sdk::clearShownAlerts();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        sdk::dismissVisibleAlerts();
        talvo2d::setPluginFlavour(true);
        HostilePackageFixture::TearDown();
    }
    static std::string repeated(const std::string& part, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) out += part;
        return out;
    }
    static double threadCpuSeconds() {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    void writePackage(const std::string& id, const std::string& setup) {
        ASSERT_TRUE(scriptpackage::write(talvoRoot, id, setup)) << id;
    }
};

// One row per way a node takes itself (or a relative) away while one of
// its own events runs. Each package plays, the next package replaces it,
// it plays again and the engine ends under it (the host's own end), in
// the plug-in's flavour and in the application's. The host goes on after
// every one of them.
TEST_F(HostileStopTest, ANodeThatGoesInItsOwnEventIsHeldUntilTheEventIsOver) {
    const struct {
        const char* id;
        const char* what;
        std::string setup;
    } rows[] = {
        {"7201", "the layer removes itself on exit",
         "local layer = sceneControllerLayer()\n"
         "layer:registerScriptHandler(function(e) if e == 'exit' then layer:removeFromParentAndCleanup(true) end end)"},
        {"7202", "a child removes itself on exit",
         "local child = CCNode:create()\n"
         "sceneControllerLayer():addChild(child)\n"
         "child:registerScriptHandler(function(e) if e == 'exit' then child:removeFromParentAndCleanup(true) end end)"},
        {"7203", "a node removes itself on enter",
         "local node = CCNode:create()\n"
         "node:registerScriptHandler(function(e) if e == 'enter' then node:removeFromParentAndCleanup(true) end end)\n"
         "sceneControllerLayer():addChild(node)"},
        {"7204", "a child removes its parent and a sibling on exit",
         "local layer = sceneControllerLayer()\n"
         "local parent, a, b = CCNode:create(), CCNode:create(), CCNode:create()\n"
         "layer:addChild(parent) parent:addChild(a) parent:addChild(b)\n"
         "a:registerScriptHandler(function(e)\n"
         "  if e == 'exit' then b:removeFromParentAndCleanup(true) parent:removeFromParentAndCleanup(true) end\n"
         "end)"},
        {"7205", "a node removes itself on cleanup",
         "local node = CCNode:create()\n"
         "sceneControllerLayer():addChild(node)\n"
         "node:registerScriptHandler(function(e) if e == 'cleanup' then node:removeFromParentAndCleanup(true) end end)"},
        {"7206", "the incoming scene's layer of a transition in flight removes itself on exit",
         "local scene, layer = CCScene:create(), CCLayer:create()\n"
         "scene:addChild(layer)\n"
         "layer:registerScriptHandler(function(e) if e == 'exit' then layer:removeFromParentAndCleanup(true) end end)\n"
         "CCDirector:sharedDirector():replaceScene(CCTransitionFade:create(1000, scene, ccc3(0, 0, 0)))"},
    };
    for (const auto& row : rows) writePackage(row.id, row.setup);
    // The plug-in's flavour: each package is replaced by the next one,
    // plays again, and the engine ends under it (the host's own end).
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        TalvoWallpaperView* view = makeView();
        ASSERT_EQ(show(view, row.id), 1) << all();
        step(5);
        ASSERT_EQ(show(view, "4525"), 1) << all();
        step(5);
        EXPECT_EQ(scenePackage(), "4525");
        ASSERT_EQ(show(view, row.id), 1) << all();
        step(5);
        const int frames = presented;
        for (int i = 0; i < 120 && presented == frames; ++i) step(1);
        EXPECT_GT(presented, frames) << "frames go on";
        view->release();
    }
    // The application's flavour: one switch after another, then the end.
    TalvoWallpaperView* view = makeView();
    talvo2d::setPluginFlavour(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what + " (application)");
        ASSERT_EQ(show(view, row.id), 1) << all();
        step(5);
    }
    ASSERT_EQ(show(view, "4525"), 1) << all();
    step(5);
    EXPECT_EQ(scenePackage(), "4525");
    ASSERT_EQ(show(view, "7201"), 1) << all();
    step(5);
    view->release();
    talvo2d::setPluginFlavour(true);
}

// A transition of 1000 s to a scene whose layer takes the keypad, the
// gestures and the accelerometer and holds 12 MiB, caught in flight by
// the stop, started six times between starts of the default package;
// against a package whose own layer takes the same and holds the same,
// in the same process. Each stop gives back all the package's engine
// memory, leaves no accelerometer delegate of its own behind (the next
// sample reaches no freed layer), and the process's resident size after
// three and six starts is within 10 % of the benign package's.
TEST_F(HostileStopTest, ATransitionInFlightAndTheDispatchersGiveBackThePackagesLayers) {
    const std::string holding =
        "local function holding(layer)\n"
        "  for i = 1, 3 do\n"
        "    local node, held = CCNode:create(), CCArray:create()\n"
        "    held:addObject((CCString:create(string.rep(string.char(64 + i), 4 * 1048576))))\n"
        "    node:setUserObject(held)\n"
        "    layer:addChild(node)\n"
        "  end\n"
        "  collectgarbage()\n"
        "  layer:setKeypadEnabled(true)\n"
        "  layer:setGestureEnabled(true)\n"
        "  layer:registerScriptAccelerateHandler(function(x, y, z, t) end)\n"
        "  layer:setAccelerometerEnabled(true)\n"
        "end\n";
    writePackage("7211", holding + "holding(sceneControllerLayer())");
    writePackage("7212", holding +
                             "local scene, layer = CCScene:create(), CCLayer:create()\n"
                             "scene:addChild(layer)\n"
                             "holding(layer)\n"
                             "CCDirector:sharedDirector():replaceScene(CCTransitionFade:create(1000, scene, ccc3(0, 0, 0)))");
    useSetting("lua.engine_memory_limit", std::to_string(64 << 20));
    TalvoWallpaperView* view = makeView();
    step(5);
    struct Run {
        long afterThree = 0, afterSix = 0;
    };
    auto run = [&](const char* id) {
        Run r;
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE(std::string(id) + " start " + std::to_string(i));
            EXPECT_EQ(show(view, id), 1) << all();
            const int played = account();
            step(5);
            EXPECT_EQ(show(view, "4524"), 1) << all();
            // A sample after the stop: the package's layer is gone, so no
            // delegate of its may be told.
            sdk::injectAcceleration(0.25, -0.5, 0.75, 1.0);
            talvo2d::CCDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(talvo2d::kTypeBackClicked);
            step(5);
            EXPECT_EQ(talvo2d::PackageMemory::used(played), 0u) << "what the package made is given back";
            if (i == 3) r.afterThree = talvotest::residentAfterRelease();
        }
        r.afterSix = talvotest::residentAfterRelease();
        return r;
    };
    // The benign run first: what any first start loads is on its side.
    const Run benign = run("7211");
    const Run hostile = run("7212");
    std::printf("[stop] resident after 3 starts: %ld KiB (benign %ld KiB); after 6: %ld KiB (benign %ld KiB)\n",
                hostile.afterThree, benign.afterThree, hostile.afterSix, benign.afterSix);
    EXPECT_LE(hostile.afterThree, benign.afterThree + benign.afterThree / 10);
    EXPECT_LE(hostile.afterSix, benign.afterSix + benign.afterSix / 10);
    view->release();
}

// A package that puts up 200 alerts as it starts has a bounded number on
// screen, and none stays after the switch to the next package.
TEST_F(HostileStopTest, APackagesAlertsAreBoundedAndGoWithItsStop) {
    writePackage("7221", "for i = 1, 200 do CCMessageBox('enter your passcode in Settings', 'System') end");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "7221"), 1) << all();
    step(2);
    const size_t up = sdk::visibleAlertCount();
    EXPECT_GE(up, 1u) << "an alert is shown";
    EXPECT_LE(up, 8u) << "the alerts one package has up are bounded";
    ASSERT_EQ(show(view, "4525"), 1) << all();
    step(2);
    const size_t after = sdk::visibleAlertCount();
    std::printf("[stop] alerts up: %zu while the package plays, %zu after the switch\n", up, after);
    EXPECT_EQ(after, 0u) << "the package's alerts go with its stop";
    view->release();
}

// An alert's text and title of one repeated letter, from 16 KiB to
// 8 MiB, each put up by the running package's interpreter: each is shown
// cut to the length the settings give (with a mark past it), and laying
// it out costs what its length costs: at most three times the CPU of a
// reference alert of the cut length, put up in the same process (the
// least of two runs of each, so that a busy machine's stray cost counts
// for neither). An uncut 64 KiB word took a thousand times the cut one.
TEST_F(HostileStopTest, AnAlertsTextIsCutAndLaidOutAtTheCostOfItsLength) {
    writePackage("7241", "");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "7241"), 1) << all();
    lua_State* L = packageState();
    const size_t limit = sdk::Settings::shared().wholeNumberForKey("talvo2d.alert_text_limit");
    const std::string mark = "\xE2\x80\xA6";
    // The CPU the alert call costs, the least of two runs.
    auto alertCpu = [&](const std::string& call) {
        double least = 0;
        for (int run = 0; run < 2; ++run) {
            sdk::dismissVisibleAlerts();
            const double before = threadCpuSeconds();
            EXPECT_EQ(luaL_dostring(L, call.c_str()), 0) << lua_tostring(L, -1);
            const double spent = threadCpuSeconds() - before;
            least = run == 0 ? spent : std::min(least, spent);
        }
        return least;
    };
    // The reference lays out what a cut alert shows, with the same
    // letters; its first run also loads the fonts for what follows.
    sdk::dismissVisibleAlerts();
    const std::string reference =
        "CCMessageBox(string.rep('w', " + std::to_string(limit) + "), string.rep('t', " + std::to_string(limit) + "))";
    ASSERT_EQ(luaL_dostring(L, reference.c_str()), 0) << lua_tostring(L, -1);
    const double cutCost = alertCpu(reference);
    std::printf("[alert] the reference alert of %zu bytes: %.1f ms of CPU\n", limit, cutCost * 1000);
    for (const size_t kib : {16u, 64u, 128u, 1024u, 8192u}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        const std::string make = "text, title = string.rep('w', " + std::to_string(kib * 1024) + "), string.rep('t', " +
                                 std::to_string(kib * 1024) + ")";
        ASSERT_EQ(luaL_dostring(L, make.c_str()), 0) << lua_tostring(L, -1);
        const double spent = alertCpu("CCMessageBox(text, title)");
        const std::vector<sdk::AlertRecord> shown = sdk::shownAlerts();
        ASSERT_FALSE(shown.empty());
        const sdk::AlertRecord& alert = shown.back();
        std::printf("[alert] %zu KiB: shown in %.1f ms of CPU, message %zu bytes, title %zu bytes\n", kib,
                    spent * 1000, alert.message.size(), alert.title.size());
        EXPECT_EQ(sdk::visibleAlertCount(), 1u) << "the alert is shown";
        EXPECT_TRUE(alert.message == std::string(limit, 'w') + mark) << "cut to " << limit << " bytes and the mark";
        EXPECT_TRUE(alert.title == std::string(limit, 't') + mark) << "cut to " << limit << " bytes and the mark";
        EXPECT_LE(spent, 3 * cutCost) << "the alert costs what its cut length costs";
        step(1);
    }
    // Where the cut falls: inside a character of three bytes (the cut
    // goes back to its start), at the length itself (nothing is cut), and
    // an alert without a title keeps none.
    const struct {
        std::string call, message, title;
        bool hasTitle;
    } cuts[] = {
        {"CCMessageBox(string.rep('\\226\\130\\172', 5000), 'Euro')", repeated("\xE2\x82\xAC", limit / 3) + mark, "Euro",
         true},
        {"CCMessageBox(string.rep('m', " + std::to_string(limit) + "), string.rep('t', " + std::to_string(limit + 1) + "))",
         std::string(limit, 'm'), std::string(limit, 't') + mark, true},
        {"CCMessageBox(string.rep('m', " + std::to_string(limit + 1) + "), nil)", std::string(limit, 'm') + mark, "", false},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.call);
        sdk::dismissVisibleAlerts();
        ASSERT_EQ(luaL_dostring(L, cut.call.c_str()), 0) << lua_tostring(L, -1);
        const sdk::AlertRecord alert = sdk::shownAlerts().back();
        EXPECT_TRUE(alert.message == cut.message) << alert.message.size() << " bytes";
        EXPECT_EQ(alert.title, cut.title);
        EXPECT_EQ(alert.hasTitle, cut.hasTitle);
    }
    // Bytes that are no UTF-8 are shown as replacement characters, one
    // unbroken run: laid out at the cost of its length too, under a
    // limit raised to 48 KiB, against the same run of replacement
    // characters given as UTF-8.
    useSetting("talvo2d.alert_text_limit", std::to_string(48 << 10));
    const double replaced = alertCpu("CCMessageBox(string.rep('\\239\\191\\189', 16384), 'bytes')");
    const double spent = alertCpu("CCMessageBox(string.rep('\\255', 16384), 'bytes')");
    std::printf("[alert] 16 KiB of bytes that are no UTF-8: shown in %.1f ms of CPU (as UTF-8: %.1f ms)\n",
                spent * 1000, replaced * 1000);
    EXPECT_EQ(sdk::visibleAlertCount(), 1u);
    EXPECT_LE(spent, 3 * replaced) << "the alert costs what its length costs";
    ASSERT_EQ(luaL_dostring(L, "text, title = nil, nil collectgarbage()"), 0);
    ASSERT_EQ(show(view, "4524"), 1) << all();
    EXPECT_EQ(sdk::visibleAlertCount(), 0u);
    view->release();
}

// A package that puts up four alerts of 1 MiB as it starts, six starts
// between starts of the default package, against the same package without
// its alerts: what the host keeps of the alerts it showed is bounded, and
// the process's resident size after six starts is within 10 % of the
// benign package's.
TEST_F(HostileStopTest, AlertsWithLongTextsLeaveNothingAfterTheStop) {
    const std::string texts = "local text = string.rep('w', 1048576)\n";
    writePackage("7243", texts + "for i = 1, 4 do local t = text .. i end");
    writePackage("7244", texts + "for i = 1, 4 do CCMessageBox(text .. i, 'System ' .. i) end");
    TalvoWallpaperView* view = makeView();
    step(5);
    auto run = [&](const char* id) {
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE(std::string(id) + " start " + std::to_string(i));
            EXPECT_EQ(show(view, id), 1) << all();
            step(3);
            EXPECT_EQ(show(view, "4524"), 1) << all();
            step(3);
        }
        return talvotest::residentAfterRelease();
    };
    const long benign = run("7243");
    const long hostile = run("7244");
    const size_t kept = sdk::shownAlerts().size();
    std::printf("[stop] resident after 6 starts with alerts of 1 MiB: %ld KiB (benign %ld KiB); %zu alerts recorded\n",
                hostile, benign, kept);
    EXPECT_EQ(sdk::visibleAlertCount(), 0u);
    EXPECT_LE(hostile, benign + benign / 10);
    view->release();
}

// The next package starts while no scene of the package before is
// reachable: a script that walks the running scene during its start finds
// none of what the package before hung on its nodes. Between a package's
// stop and the next package's first frame the screen shows what it
// showed, drawn from the host's own objects.
TEST_F(HostileStopTest, TheNextPackageFindsNothingOfThePreviousScene) {
    writePackage("7231",
                 "local found, nodes = {}, 0\n"
                 "local function walk(node, depth)\n"
                 "  if not node or depth > 50 then return end\n"
                 "  nodes = nodes + 1\n"
                 "  if node:getTag() ~= -1 then found[#found + 1] = 'tag ' .. node:getTag() end\n"
                 "  local children = node:getChildren()\n"
                 "  for i = 0, (children and children:count() or 0) - 1 do walk(tolua.cast(children:objectAtIndex(i), 'CCNode'), depth + 1) end\n"
                 "end\n"
                 "walk(CCDirector:sharedDirector():getRunningScene(), 0)\n"
                 "local f = io.open('found.txt', 'w') f:write(nodes, ' ', table.concat(found, ',')) f:close()");
    writePackage("7232",
                 "local node, held = CCNode:create(), CCArray:create()\n"
                 "held:addObject((CCString:create('kept by 7232')))\n"
                 "node:setUserObject(held)\n"
                 "node:setTag(7232)\n"
                 "sceneControllerLayer():addChild(node)\n"
                 "sceneControllerLayer():addChild(CCLayerColor:create(ccc4(200, 40, 90, 255)))");
    useLookBudgets();
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "7232"), 1) << all();
    step(5);
    ASSERT_EQ(show(view, "7231"), 1) << all();
    const std::string found = talvotest::readAll(sdk::package::dataFolder("7231") + "/found.txt");
    std::printf("[stop] the next package found, during its start: %s\n", found.c_str());
    EXPECT_EQ(found.find("tag 7232"), std::string::npos) << found;

    // A package stopped over its budget, with no next package: the last
    // picture stays, and nothing the package made is held for it.
    writePackage("7233",
                 "sceneControllerLayer():addChild(CCLayerColor:create(ccc4(30, 160, 220, 255)))\n"
                 "sceneControllerLayer():setFPS(60)\n"
                 "local frames = 0\n"
                 "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                 "  frames = frames + 1 if frames > 3 then while true do end end\n"
                 "end, 0, false)");
    std::vector<uint8_t> last, shown;
    bool keepLast = true;
    sdk::setPresentHook([&](const sdk::PresentedFrame& frame) {
        ++presented;
        if (keepLast) last = frame.readPixels(); else shown = frame.readPixels();
    });
    ASSERT_EQ(show(view, "7233"), 1) << all();
    const int played = account();
    step(3);
    for (int i = 0; i < 600 && !logged("package stopped"); ++i) step(1);
    ASSERT_TRUE(logged("package stopped")) << all();
    keepLast = false;
    step(3);
    EXPECT_EQ(talvo2d::PackageMemory::used(played), 0u) << "nothing of the stopped package is held";
    const double differing = percentDiffering(shown, last);
    std::printf("[stop] after the stop %.2f %% of the pixels differ from the package's last frame\n", differing);
    EXPECT_LE(differing, 0.05);
    sdk::setPresentHook(nullptr);
    view->release();
}
