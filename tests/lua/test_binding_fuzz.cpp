// The binding fuzzer: every function of the engine's Lua package that the
// manifest lists is called again and again with hostile arguments (nil,
// wrong classes, NaN, huge numbers, released and purged handles, casts,
// nodes of other parents and sprites of other batch nodes) while the frame
// loop draws the scene those calls change. The run is bounded (see
// below). The host must survive and keep drawing; the sanitizers report
// what the calls corrupt.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "CCDirector.h"
#include "CCDisplayLinkDirector.h"
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "EngineHost.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKClock.h"
#include "LuaTestDirs.h"
#include "ScriptCpuMeter.h"
#include "UIKit/UIAlertView.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "lua.hpp"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCApplication.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "platform/ios/EAGLView.h"
#include "script_support/CCScriptSupport.h"

using namespace talvo2d;

namespace {

class FuzzApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double envNumber(const char* name, double fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

// Calls a global function of the fuzz script; the fuzz script catches the
// errors of the calls it makes, so an error here is the script's own.
bool callScript(lua_State* L, const char* name, int nargs, int nresults, std::string* error)
{
    lua_getglobal(L, name);
    lua_insert(L, -1 - nargs);
    if (lua_pcall(L, nargs, nresults, 0) != 0) {
        *error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return false;
    }
    return true;
}

}  // namespace

TEST(BindingFuzz, EveryRegisteredFunctionSurvivesHostileArguments)
{
    // The bounded run is the same run every time (seed 1, 100,000 calls),
    // however fast the machine, so that it passes or fails for a reason;
    // a longer or different run: TALVO_FUZZ_CALLS, TALVO_FUZZ_SECONDS (a
    // bound in wall-clock seconds, none by default), TALVO_FUZZ_SEED (0:
    // the clock), TALVO_FUZZ_TRACE.
    const double seconds = envNumber("TALVO_FUZZ_SECONDS", 0);
    const double maxCalls = envNumber("TALVO_FUZZ_CALLS", 100000);
    double seed = envNumber("TALVO_FUZZ_SEED", 1);
    if (seed == 0) seed = static_cast<double>(std::time(nullptr));
    const std::string root = luaTestDir("binding-fuzz");
    const std::string writable = root + "/Documents";
    luaTestWrite(writable + "/.keep", "");

    // Refusals are logged by the thousand: counted, not printed.
    static long logLines = 0;
    sdk::setLogSink([](const std::string& line) {
        ++logLines;
        // An assertion that fires stops the run: say which.
        if (line.find("Assert failed") != std::string::npos) std::fprintf(stderr, "%s\n", line.c_str());
        // While tracing, the script's own errors are shown too.
        if (std::getenv("TALVO_FUZZ_TRACE") && line.find("LUA ERROR") != std::string::npos) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    });
    setPluginFlavour(true);
    sdk::Clock::useSteppedClock();
    FuzzApplication app;
    std::string reason;
    EAGLView* eagl = nullptr;
    CCDirector* director = CCDirector::sharedDirector();
    // A 16-bit depth buffer: the fuzz draws no SWF masks.
    if (sdk::glAvailable(&reason)) eagl = EngineHost::makeGLView(0x81A5);
    if (eagl) {
        EngineHost::connectHeadless(eagl);
    } else {
        std::printf("binding fuzzer: no headless GL (%s); calls run without drawing\n", reason.c_str());
    }
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    CCFileUtilsIOS::setApplicationRoots(files->getBundleRoot(), writable);
    files->addSearchPath(talvotest::joined(TALVO_TEST_DIR, "/bindings/data"));

    // A frame of calls is never stopped for its CPU time (the meter stands
    // still): how many calls the run makes must not depend on how slow
    // this build's calls are on a busy machine.
    talvotest::ScriptCpuMeter meter;
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    // The frame loop puts this scene back whenever the fuzz replaced it, so
    // the test keeps its own reference: the director lets go of a scene it
    // replaces.
    CCScene* scene = CCScene::create();
    scene->retain();
    director->runWithScene(scene);

    lua_pushstring(L, talvotest::joined(TALVO_TEST_DIR, "/bindings/data"));
    lua_setglobal(L, "FUZZ_DATA");
    // TALVO_FUZZ_TRACE=1 writes every call to stderr before it is made.
    lua_pushboolean(L, envNumber("TALVO_FUZZ_TRACE", 0) != 0);
    lua_setglobal(L, "FUZZ_TRACE");
    // TALVO_FUZZ_GC_FROM=N collects all garbage after every call from call N on.
    if (envNumber("TALVO_FUZZ_GC_FROM", 0) > 0) {
        lua_pushnumber(L, envNumber("TALVO_FUZZ_GC_FROM", 0));
        lua_setglobal(L, "FUZZ_GC_FROM");
    }
    const std::string script = talvotest::joined(TALVO_TEST_DIR, "/fuzz/binding_fuzz.lua");
    ASSERT_EQ(0, luaL_loadfile(L, script.c_str())) << lua_tostring(L, -1);
    ASSERT_EQ(0, lua_pcall(L, 0, 0, 0)) << lua_tostring(L, -1);
    std::string error;
    lua_pushstring(L, readFile(talvotest::joined(TALVO_TEST_DIR, "/manifest/classes.txt")).c_str());
    lua_pushstring(L, readFile(talvotest::joined(TALVO_TEST_DIR, "/manifest/globals.txt")).c_str());
    lua_pushnumber(L, seed);
    ASSERT_TRUE(callScript(L, "fuzz_start", 3, 0, &error)) << error;

    // Calls per frame: enough that a frame is mostly calls, few enough
    // that what they break is drawn soon after.
    const int callsPerFrame = 200;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    int frames = 0;
    while ((seconds <= 0 || std::chrono::steady_clock::now() < deadline) && frames * callsPerFrame < maxCalls) {
        // Through the engine's own call, as package code runs: refusals
        // in the engine then raise Lua errors through the engine's frames.
        lua_getglobal(L, "fuzz_frame");
        lua_pushinteger(L, callsPerFrame);
        engine->getLuaStack()->executeFunction(1);
        lua_getglobal(L, "fuzz_frames_done");
        const int done = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        ASSERT_EQ(frames + 1, done) << "the fuzz script failed in frame " << frames + 1;
        // The fuzz may have replaced or stopped the running scene; the
        // frame loop always has one to draw.
        CCScene* running = director->getRunningScene();
        if (running && running != scene) director->replaceScene(scene);
        sdk::Clock::advanceBy(1.0 / 60);
        CCDisplayLinkDirector::mainLoopOfSharedDirector();
        ++frames;
    }
    ASSERT_TRUE(callScript(L, "fuzz_finish", 0, 3, &error)) << error;
    const double calls = lua_tonumber(L, -3);
    const double raised = lua_tonumber(L, -2);
    const std::string summary = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 3);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("binding fuzzer: %.0f calls (%.0f raised a Lua error) in %d frames over %.0f s, seed %.0f, "
                "%ld log lines\n%s\n",
                calls, raised, frames, elapsed, seed, logLines, summary.c_str());
    EXPECT_GT(calls, 0);
    EXPECT_GT(frames, 0);

    // The host goes on: a few more frames of a fresh scene.
    director->replaceScene(CCScene::create());
    scene->release();
    for (int i = 0; i < 3; ++i) {
        sdk::Clock::advanceBy(1.0 / 60);
        CCDisplayLinkDirector::mainLoopOfSharedDirector();
    }
    // Message boxes the calls put up stay until someone answers them.
    sdk::dismissVisibleAlerts();
    EngineHost::end();
    EngineHost::releaseGLView(eagl);
}
