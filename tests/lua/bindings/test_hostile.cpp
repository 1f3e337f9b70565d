#include <gtest/gtest.h>

#include <string>

#include "CCLuaEngine.h"
#include "TestGL.h"
#include "Foundation/PathPolicy.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "lua.hpp"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptSupport.h"
#include "tolua++.h"

using namespace talvo2d;
using namespace talvotest;

// Each memory case of a hostile package is refused with a Lua error while
// the script goes on, and the scene it worked on still draws afterwards.
// The script runs as the engine runs package scripts, so that refusals in
// the engine become Lua errors.
TEST(HostileScripts, MemoryCasesAreRefusedAndTheHostGoesOn)
{
    OffscreenTarget target;
    std::string why;
    if (!openEngineTarget(target, 128, 96, &why)) GTEST_SKIP() << "no headless GL: " << why;
    // The fixtures are read roots, as a package's folder is.
    sdk::setReadRoots({talvotest::joined(TALVO_TEST_DIR, "/data/")});
    CCFileUtils::sharedFileUtils()->addSearchPath(talvotest::joined(TALVO_TEST_DIR, "/data/"));
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    lua_pushstring(L, (std::string(TALVO_TEST_DIR) + "/data/").c_str());
    lua_setglobal(L, "HOSTILE_DATA");

    const std::string script = std::string(TALVO_TEST_DIR) + "/hostile.lua";
    ASSERT_EQ(0, luaL_loadfile(L, script.c_str())) << lua_tostring(L, -1);
    engine->getLuaStack()->executeFunction(0);
    lua_getglobal(L, "hostileFailures");
    const std::string failures = lua_isstring(L, -1) ? lua_tostring(L, -1) : "the script did not finish";
    lua_pop(L, 1);
    EXPECT_EQ("", failures);

    lua_getglobal(L, "hostileScene");
    CCScene* scene = static_cast<CCScene*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, scene);
    for (int frame = 0; frame < 3; ++frame) {
        target.clear({0, 0, 0, 255});
        drawNode(scene);
        CCPoolManager::sharedPoolManager()->pop();
    }
    EXPECT_GT(scene->getChildrenCount(), 0u);
    scene->release();
    lua_pushnil(L);
    lua_setglobal(L, "hostileScene");
    lua_gc(L, LUA_GCCOLLECT, 0);
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    purgeEngineGL();
    sdk::setReadRoots({});
}
