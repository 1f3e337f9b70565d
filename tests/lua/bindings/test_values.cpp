#include <gtest/gtest.h>

#include <string>

#include "LuaHarness.h"
#include "CCLuaEngine.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"

using namespace talvo2d;

// The value, node and layer cases live in one Lua table; the script returns
// the rows that failed, one per line.
class BindingValuesTest : public talvotest::LuaTest {
protected:
    std::string run(const char* file)
    {
        if (luaL_dofile(L, talvotest::joined(TALVO_SOURCE_DIR, "/tests/support/lua/case_table.lua")) != 0) return lua_tostring(L, -1);
        const std::string path = std::string(TALVO_TEST_DIR) + "/" + file;
        if (luaL_dofile(L, path.c_str()) != 0) {
            std::string err = lua_tostring(L, -1);
            lua_settop(L, 0);
            return "script failed: " + err;
        }
        std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "no result";
        lua_settop(L, 0);
        return out;
    }
};

TEST_F(BindingValuesTest, ValueNodeAndLayerCases)
{
    EXPECT_EQ("", run("values.lua"));
}
