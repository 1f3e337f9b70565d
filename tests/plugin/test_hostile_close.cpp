#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "LuaBudget.h"
#include "OpenAL/AudioOutput.h"
#include "HostilePackageFixture.h"
#include "PluginTestBase.h"
#include "ResidentMemory.h"
#include "ScriptPackage.h"
#include "SimpleAudioEngine.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"
#include "ios/CDAudioManager.h"
#include "lua.hpp"
#include "platform/CCPlatformMacros.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "support/PackageMemory.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

// The close of a hostile package, played by the engine's wallpaper view
// in this process: whatever the package does in its finalizers, in the
// last events its scene gets, with its files and its sounds, the switch
// to the next package is answered within the close's budget, everything
// the package made or opened goes with it, and the packages after it
// play normally.
class HostileCloseTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLookBudgets();  // kCallLimit a call
        useSetting("lua.memory_limit", std::to_string(24 << 20));
        // The sound device is open before any package runs: the
        // descriptors counted are the packages'.
        sdk::AudioOutput::setDeviceKind("loopback");
        TalvoAudio::SimpleAudioEngine::sharedEngine()->stopAllEffects();
        s_reports.clear();
        s_meter = meter.get();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        s_meter = nullptr;
        TalvoAudio::SimpleAudioEngine::end();
        sdk::AudioOutput::setDeviceKind("");
        sdk::Settings::shared().removeKey("lua.engine_memory_limit");
        HostilePackageFixture::TearDown();
    }
    static lua_State* packageState() {
        return talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    }
    // The running package's scripts may call report(n) (the test keeps
    // the last n of each package) and longEngineCall() (a stand-in for an
    // engine call that spends 300 ms of CPU inside C; it returns once the
    // watchdog has fired, or after ten seconds when nothing watches).
    void giveTestFunctions(const std::string& id) {
        lua_State* L = packageState();
        lua_pushstring(L, id.c_str());
        lua_pushcclosure(L, [](lua_State* S) -> int {
            s_reports[lua_tostring(S, lua_upvalueindex(1))] = int(luaL_checknumber(S, 1));
            return 0;
        }, 1);
        lua_setglobal(L, "report");
        lua_pushcfunction(L, [](lua_State* S) -> int {
            s_meter->advance(kLongEngineCall);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(S);
            while (budget && !budget->watchdogHasFired() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        });
        lua_setglobal(L, "longEngineCall");
        // The engine memory the package's account holds now.
        lua_pushcfunction(L, [](lua_State* S) -> int {
            talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(S);
            lua_pushnumber(S, budget ? double(talvo2d::PackageMemory::used(budget->engineAccount())) : 0.0);
            return 1;
        });
        lua_setglobal(L, "engineMemory");
    }
    // Descriptors the process holds.
    static int openDescriptors() {
        int n = 0;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            ++n;
        return n;
    }
    // Effects the sound engine holds decoded.
    static int loadedSounds() {
        CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
        int n = 0;
        for (int i = 0; engine && i < engine->bufferTotalCount(); ++i)
            if (engine->validateBufferId(i)) ++n;
        return n;
    }
    static std::map<std::string, int> s_reports;
    static talvotest::ScriptCpuMeter* s_meter;
    // A call's budget (useLookBudgets) and what longEngineCall spends at once.
    static constexpr double kCallLimit = 0.100;
    static constexpr double kLongEngineCall = 0.300;
};

std::map<std::string, int> HostileCloseTest::s_reports;
talvotest::ScriptCpuMeter* HostileCloseTest::s_meter = nullptr;

// One row per way a package's close could hang the switch, keep memory,
// descriptors or sound, or lose what the package saves as it leaves. The
// package is shown, runs a few frames, and the next package (4525)
// replaces it; each row says what the package reports through report(n)
// (how far its hostile loop got), the log line the stop or the close
// writes, and the file its last events save in its data folder. For
// every row, the switch is answered, the next package plays, the package's
// engine memory is all given back, no sound it loaded stays decoded and
// no descriptor it opened stays open.
TEST_F(HostileCloseTest, TheCloseIsBoundedAndTakesEverythingWithIt) {
    const char* const finalizer = "keep = newproxy(true) getmetatable(keep).__gc = function()\n";
    const char* const timer = "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n";
    // A table to sort: sorting it compares inside C, out of the hook's sight.
    const char* const numbers = "local t = {} for i = 1, 3000 do t[i] = (i * 7919) % 3001 end\n";
    // The rows that count what a package made before its engine memory
    // stopped it take their bounds from how the stop comes: the allocation
    // that takes the account past its limit is seen within a thread's step
    // of the count (64 KiB), and the call that made it ends at its next
    // instruction, so no more is made than the limit and a step hold, and
    // the one that passed it reports nothing. Each frame is drawn before
    // the next is made, as a screen takes them: the drawing in flight is
    // one frame's, whatever the machine's speed.
    takeEachFrameAsAScreenDoes();
    const size_t limit = 1 << 20, countStep = 64 << 10;
    const size_t stringBytes = 262144;
    const int mostStrings = int((limit + countStep) / stringBytes);
    sdk::Settings& settings = sdk::Settings::shared();
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    // What a sound's preload holds, as 7105 makes them: ten preloads in one
    // call of a package with room for them.
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7100",
                                     std::string("local audio, done = SimpleAudioEngine:sharedEngine(), false\n") +
                                         timer +
                                         "  if done then return end done = true\n"
                                         "  local before = engineMemory()\n"
                                         "  for n = 1, 10 do audio:preloadEffect(sceneControllerPackageFile(entry, "
                                         "'tone' .. n .. '.flac')) end\n"
                                         "  report((engineMemory() - before) / 10)\n"
                                         "end, 0, false)",
                                     "7100/bg.png.png"));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "7100/bg.png.png",
                                         talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4524/bg.qjb"))));
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "7100/tone" + std::to_string(i) + ".flac",
                                             talvotest::readAll(talvotest::joined(TALVO_AUDIO_DIR, "/tone1k.flac"))));
    ASSERT_EQ(show(view, "7100"), 1) << all();
    giveTestFunctions("7100");
    // Its first frame (the package's scene may ask for a low frame rate).
    for (int i = 0; i < 240 && !s_reports.count("7100"); ++i) step(1);
    ASSERT_GT(s_reports["7100"], 0) << all();
    const size_t preloadBytes = size_t(s_reports["7100"]);
    const int mostPreloads = int((limit + countStep) / preloadBytes);
    std::printf("[close] a preload holds %zu bytes: at most %d of them under the limit and a step, and %d strings of "
                "%zu bytes\n",
                preloadBytes, mostPreloads, mostStrings, stringBytes);

    const struct {
        const char* id;
        std::string setup;
        const char* logged;  // a line of the stop or of the close
        int least, most;     // what the package reported last
        const char* saved;   // a file its last events write ("" none)
    } rows[] = {
        {"7101", std::string(numbers) + finalizer + "  for i = 1, 200 do table.sort(t) report(i) end\nend",
         "finalizers of a closing package went over its time budget", 1, 40, ""},
        {"7102", std::string(numbers) + "local done = false\n" + timer +
             "  if done then return end done = true\n  for i = 1, 200 do table.sort(t) report(i) end\nend, 0, false)",
         "package stopped: a script call ran over its time budget", 1, 40, ""},
        {"7103", std::string(finalizer) + "  for i = 1, 3 do longEngineCall() report(i) end\nend",
         "inside one C function", 0, 0, ""},
        {"7104",
         std::string(finalizer) + "  for i = 1, 64 do CCString:create(('r'):rep(262144)):retain() report(i) end\nend",
         "finalizers of a closing package went over its engine memory budget", 1, mostStrings, ""},
        {"7105",
         std::string("local audio, n = SimpleAudioEngine:sharedEngine(), 0\n") + timer +
             "  for k = 1, 10 do if n < 60 then n = n + 1\n"
             "    audio:preloadEffect(sceneControllerPackageFile(entry, 'tone' .. n .. '.flac')) report(n) end end\n"
             "end, 0, false)",
         "package stopped: engine memory over", 2, mostPreloads, ""},
        {"7106",
         "sceneControllerLayer():registerScriptHandler(function(event)\n"
         "  if event ~= 'exit' and event ~= 'cleanup' then return end\n"
         "  local f = io.open('state-' .. event .. '.txt', 'w') f:write('saved') f:close()\n"
         "  count = (count or 0) + 1 report(count)\nend)",
         "", 2, 2, "state-cleanup.txt"},
        {"7107",
         std::string("local mt = getmetatable(io.stdout) mt.__gc = nil\n"
                     "if type(mt.__index) == 'table' then mt.__index.__gc = nil end\n"
                     "local n = 0 held = {}\n"
                     "for i = 1, 40 do held[i] = io.open('kept' .. i .. '.txt', 'w') n = n + 1 end\n"
                     "for i = 1, 20 do io.open('dropped' .. i .. '.txt', 'w') n = n + 1 end\n"
                     "collectgarbage()\n") +
             finalizer + "  late = {} for i = 1, 10 do late[i] = io.open('late' .. i .. '.txt', 'w') n = n + 1 end\n"
                         "  report(n)\nend",
         "", 70, 70, ""},
    };
    // The rows' pictures and sounds, in their own folders.
    for (const auto& row : rows) {
        for (int i = 1; i <= 60; ++i)
            ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + row.id + "/tone" + std::to_string(i) + ".flac",
                                                 talvotest::readAll(talvotest::joined(TALVO_AUDIO_DIR, "/tone1k.flac"))));
        ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + row.id + "/bg.png.png",
                                             talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4524/bg.qjb"))));
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup, std::string(row.id) + "/bg.png.png")) << row.id;
    }
    ASSERT_EQ(show(view, "4525"), 1) << all();
    step(5);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const int descriptors = openDescriptors();
        const size_t before = log.all().size();
        // The small engine budget is the hostile package's alone.
        useSetting("lua.engine_memory_limit", std::to_string(limit));
        ASSERT_EQ(show(view, row.id), 1) << all();
        settings.removeKey("lua.engine_memory_limit");
        ASSERT_EQ(scenePackage(), row.id);
        giveTestFunctions(row.id);
        const int account = talvo_lua::LuaBudget::of(packageState())->engineAccount();
        // The meter when the close is over: after every finalizer, before
        // the interpreter's memory goes.
        double closeEnded = -1;
        talvo_lua::LuaBudget::atClose(packageState(), [&closeEnded](lua_State*) { closeEnded = s_meter->peek(); });
        step(90);

        // The switch: the close of the package runs inside it.
        const double spentBefore = s_meter->peek();
        EXPECT_EQ(show(view, "4525"), 1) << all();
        const double spent = s_meter->peek() - spentBefore;
        // The close's time as its budget counts it (the meter's looks and
        // what the test's C function adds, never the machine's clock):
        // one call's time for the last events and the finalizers together,
        // past which nothing more of the package runs, plus what one C
        // function the hook cannot cut short spends before the watchdog
        // stops the package on its return; a call's worth of looks to spare.
        ASSERT_GE(closeEnded, 0) << "the package's interpreter was closed in the switch";
        const double closeSpent = closeEnded - spentBefore;
        EXPECT_LE(closeSpent, 2 * kCallLimit + kLongEngineCall) << "the close went on past its budget";
        EXPECT_EQ(scenePackage(), "4525") << all();
        const int frames = presented;
        step(5);
        EXPECT_GT(presented, frames) << "frames go on after the switch";
        const std::string written = log.all().substr(before);
        if (*row.logged) { EXPECT_NE(written.find(row.logged), std::string::npos) << written; }
        const int reported = s_reports.count(row.id) ? s_reports[row.id] : 0;
        EXPECT_GE(reported, row.least);
        EXPECT_LE(reported, row.most);
        EXPECT_EQ(talvo2d::PackageMemory::used(account), 0u) << "what the package made is given back";
        EXPECT_EQ(loadedSounds(), 0) << "no sound of the package stays decoded";
        EXPECT_LE(openDescriptors(), descriptors) << "every file the package opened is closed";
        if (*row.saved) {
            const std::string file = sdk::package::dataFolder(row.id) + "/" + row.saved;
            EXPECT_EQ(talvotest::readAll(file), "saved") << file;
        }
        std::printf("[close] %s: reported %d, the close took %.3f s and the switch %.3f s of script time\n", row.id,
                    reported, closeSpent, spent);
    }
    // The default package plays after them all.
    EXPECT_EQ(show(view, "4524"), 1) << all();
    EXPECT_EQ(scenePackage(), "4524") << all();
    const int frames = presented;
    step(10);
    EXPECT_GE(presented, frames + 4);
    view->release();
}

// A package whose scene holds 24 MiB and whose layer pushes a scene of its
// own as it leaves, started six times: each stop gives the scene stack
// back as the host had it, so nothing of the package stays below the
// next one. Against the same package without the push, in the same
// process: the default package draws the same pixels after it, and the
// process's resident size after six starts is within 10 %.
TEST_F(HostileCloseTest, ASceneLeftInTheStackGoesWithItsPackage) {
    const std::string holds =
        "local layer = sceneControllerLayer()\n"
        "for i = 1, 3 do\n"
        "  local node = CCNode:create()\n"
        "  local held = CCString:create(string.rep(string.char(65 + i), 8 * 1048576))\n"
        "  node:setUserObject(held)\n"
        "  layer:addChild(node)\n"
        "  held = nil collectgarbage()\n"
        "end\n";
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7111",
                                     holds + "layer:registerScriptHandler(function(event) end)"));
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7112",
                                     holds + "layer:registerScriptHandler(function(event)\n"
                                             "  if event == 'exit' then CCDirector:sharedDirector():pushScene(CCScene:create()) end\n"
                                             "end)"));
    std::vector<uint8_t> pixels;
    bool keep = false;
    sdk::setPresentHook([&](const sdk::PresentedFrame& frame) {
        ++presented;
        if (keep) pixels = frame.readPixels();
    });
    TalvoWallpaperView* view = makeView();
    step(5);
    struct Run {
        long resident = 0;
        std::vector<uint8_t> pixels;
        unsigned int scenes = 0;
    };
    // Six starts of the package, then the default one for 10 frames.
    auto run = [&](const char* id) {
        Run r;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(show(view, id), 1) << all();
            step(5);
        }
        EXPECT_EQ(show(view, "4524"), 1) << all();
        step(9);
        // The next frame presented (the default package may ask for a
        // lower frame rate than the steps'), within a second of the clock.
        pixels.clear();
        keep = true;
        for (int i = 0; i < 60 && pixels.empty(); ++i) step(1);
        keep = false;
        r.pixels = pixels;
        EXPECT_FALSE(r.pixels.empty()) << "a frame of the default package after " << id;
        r.scenes = talvo2d::CCDirector::sharedDirector()->getScenesStack()->count();
        r.resident = talvotest::residentAfterRelease();
        return r;
    };
    // The benign run comes first: what any first start loads is on its
    // side of the comparison.
    const Run benign = run("7111");
    const Run hostile = run("7112");
    const double differing = percentDiffering(hostile.pixels, benign.pixels);
    std::printf("[figures] after six starts: resident %ld KiB (benign %ld KiB, %+.1f %%), %u scene(s) stacked "
                "(benign %u), %.2f %% of pixels differ\n",
                hostile.resident, benign.resident, 100.0 * (hostile.resident - benign.resident) / benign.resident,
                hostile.scenes, benign.scenes, differing);
    EXPECT_EQ(hostile.scenes, benign.scenes);
    EXPECT_LE(differing, 0.05);
    EXPECT_LE(hostile.resident, benign.resident + benign.resident / 10);
    sdk::setPresentHook(nullptr);
    view->release();
}
