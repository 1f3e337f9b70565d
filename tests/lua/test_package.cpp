/*
 * Checks what opening the Talvo2d bindings leaves in a Lua state: global constants and registered
 * type names. Each test gets its own state, and constants are read back by evaluating their names
 * as Lua expressions.
 */
#include <gtest/gtest.h>

#include "LuaTalvo2d.h"
#include "lua.hpp"
#include "tolua_fix.h"

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        tolua_Talvo2d_open(L);
        toluafix_open(L);
    }
    void TearDown() override { lua_close(L); }
    double number(const char* expr)
    {
        std::string code = std::string("return ") + expr;
        EXPECT_EQ(0, luaL_dostring(L, code.c_str()));
        double v = lua_tonumber(L, -1);
        // Drops the result, or the error message if the chunk failed, so the next call starts with
        // an empty stack.
        lua_settop(L, 0);
        return v;
    }
    lua_State* L = nullptr;
};

TEST_F(PackageTest, GLConstantsHaveTheirES2Values)
{
    const struct { const char* name; double value; } cases[] = {
        {"GL_ZERO", 0}, {"GL_ONE_MINUS_DST_COLOR", 775}, {"GL_FALSE", 0}, {"GL_TRUE", 1},
        {"GL_NONE", 0}, {"GL_TEXTURE31", 0x84DF}, {"GL_INVALID_FRAMEBUFFER_OPERATION", 0x0506},
        {"GL_DEPTH_BUFFER_BIT", 0x100},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, number(c.name)) << c.name;
}

TEST_F(PackageTest, OpeningTwiceChangesNothing)
{
    const double before = number("GL_ONE_MINUS_DST_COLOR");
    // SetUp has already opened the bindings on this state, so this is the second time.
    tolua_Talvo2d_open(L);
    EXPECT_EQ(before, number("GL_ONE_MINUS_DST_COLOR"));
}

TEST_F(PackageTest, EveryUsertypeNameIsDeclared)
{
    // tolua++ keeps a metatable per declared type name in the registry.
    const char* names[] = {"CCNode", "Lua__CCSprite", "std::vector<CCPoint*>", "std::set<std::string>",
                           "va_list", "Tile", "tCCParticle", "SlideScreen", "CCCopying"};
    for (const char* n : names) {
        // Pushes nil for an undeclared name, which the table check catches; the pop keeps the
        // stack level across iterations.
        luaL_getmetatable(L, n);
        EXPECT_TRUE(lua_istable(L, -1)) << n;
        lua_pop(L, 1);
    }
}
