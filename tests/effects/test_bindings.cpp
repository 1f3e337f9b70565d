// The effect classes from a script: bindings/effects.lua runs in the
// engine's Lua host over the shared GL target and writes its checks into
// the global table `results`; every line must end in "ok".

#include "EffectsTestSupport.h"
#include "LuaHarness.h"

#include "CCLuaEngine.h"
#include "Foundation/PathPolicy.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptEngineManager.h"

#include <string>

using namespace talvo2d;
using namespace effectstest;

namespace {

// The engine's Lua host over the shared GL target, reading data/.
class Bindings : public EffectsTest, protected talvotest::LuaHarness {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        sdk::setReadRoots({data});
        CCFileUtils::sharedFileUtils()->addSearchPath(data.c_str());
        start();
    }
    void TearDown() override
    {
        CCPoolManager::sharedPoolManager()->pop();
        lua_gc(L, LUA_GCCOLLECT, 0);
        stop();
        sdk::setReadRoots({});
        EffectsTest::TearDown();
    }
    const std::string data = std::string(TALVO_TEST_DIR) + "/data/";
};

TEST_F(Bindings, ScriptDrivesTheEffectClasses)
{
    const std::string script = data + "effects.lua";
    // Run as the host runs a package's script: refusals inside a script
    // call become script errors.
    ASSERT_EQ(0, engine->executeScriptFile(script.c_str()));
    lua_getglobal(L, "results");
    ASSERT_TRUE(lua_istable(L, -1));
    const int n = static_cast<int>(lua_objlen(L, -1));
    EXPECT_GT(n, 15);
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, -1, i);
        const std::string line = lua_tostring(L, -1);
        lua_pop(L, 1);
        EXPECT_EQ("ok", line.substr(line.size() - 2)) << line;
    }
    lua_pop(L, 1);
}

// The binding cases of the effect actions, the action manager and the
// animation, atlas, camera and parallax classes: every row of
// data/binding_cases.lua must hold, refusals included, and the script
// host goes on after each refused call.
TEST_F(Bindings, BindingCases)
{
    ASSERT_EQ(0, luaL_dofile(L, talvotest::joined(TALVO_SOURCE_DIR, "/tests/support/lua/case_table.lua")));
    ASSERT_EQ(0, engine->executeScriptFile((data + "binding_cases.lua").c_str()));
    lua_getglobal(L, "failures");
    ASSERT_TRUE(lua_isstring(L, -1));
    EXPECT_EQ("", std::string(lua_tostring(L, -1)));
    lua_pop(L, 1);
}

}  // namespace
