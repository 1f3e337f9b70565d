// The simulated accelerometer feeding a script: datagrams sent to the
// application's port move the accelerometer handler of a layer.
#include "AccelerometerSimulation.h"
#include "Datagrams.h"

#include "CCLuaEngine.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "lua.hpp"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptSupport.h"
#include "tolua++.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace talvo2d;

using hookstest::sendDatagram;

namespace {


// Lua's tostring turns numbers and nil into text, so a missing entry reads as "nil". When the
// expression fails, the error message is on top of the stack and is returned instead. The whole
// stack is cleared, so callers must keep nothing on it.
std::string luaText(lua_State* L, const char* expr) {
    luaL_dostring(L, (std::string("return tostring(") + expr + ")").c_str());
    std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return v;
}

}  // namespace

TEST(AccelerometerSimulationScript, DatagramsMoveTheScriptsHandler) {
    // Port 0 takes any free port; boundPort() below tells the senders which.
    AccelerometerSimulation* sim = AccelerometerSimulation::createListening("127.0.0.1:0");
    ASSERT_TRUE(sim->isListening());
    UIAccelerometer::setSharedAccelerometer(sim);
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    ASSERT_EQ(luaL_dostring(L, "samples = {} "
                               "layer = CCLayer:create() layer:retain() "
                               "layer:registerScriptAccelerateHandler(function(x, y, z, t) "
                               "  samples[#samples + 1] = string.format('%.2f %.2f %.2f %d', x, y, z, t) end) "
                               "layer:setAccelerometerEnabled(true)"),
              0)
        << lua_tostring(L, -1);
    lua_getglobal(L, "layer");
    CCLayer* layer = static_cast<CCLayer*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(layer, nullptr);
    // No scene runs here, so the test enters the layer by hand and pairs it with onExit() at the
    // end.
    layer->onEnter();

    // The timestamp comes first in the datagram but last in the handler: "A,5,0.25,-0.5,1" is
    // recorded as "0.25 -0.50 1.00 5". The second datagram lacks its z field and gives no sample,
    // so three datagrams leave two entries.
    sendDatagram(sim->boundPort(), "A,5,0.25,-0.5,1");
    sendDatagram(sim->boundPort(), "A,6,1,0");
    sendDatagram(sim->boundPort(), "A,7,-1,0.5,0");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each turn waits at most 0.05 s, so the count is checked again until the deadline.
    while (luaText(L, "#samples") != "2" && std::chrono::steady_clock::now() < deadline)
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.05);
    EXPECT_EQ(luaText(L, "samples[1]"), "0.25 -0.50 1.00 5");
    EXPECT_EQ(luaText(L, "samples[2]"), "-1.00 0.50 0.00 7");

    layer->onExit();
    // Balances the script's retain() while the engine is still registered.
    luaL_dostring(L, "layer:release() layer = nil");
    CCPoolManager::sharedPoolManager()->pop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    UIAccelerometer::setSharedAccelerometer(nullptr);
    sim->release();
}
