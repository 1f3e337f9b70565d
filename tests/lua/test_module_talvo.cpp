/*
 * Runs scripts against the Talvo Lua module in a fresh interpreter for each test, checking the
 * string a chunk returns and the lines it logs.
 */
#include <gtest/gtest.h>

#include "LuaHarness.h"
#include "LuaTestLog.h"
#include "lua.hpp"
#include "talvo/Lua_talvo.h"

class ModuleTalvoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        tolua_talvo_open(L);
    }
    void TearDown() override { lua_close(L); }
    std::string run(const std::string& code) { return talvotest::chunkResult(L, code); }
    lua_State* L = nullptr;
};

TEST_F(ModuleTalvoTest, LazyloadReturnsItsLastArgument)
{
    LuaTestLog log;
    EXPECT_EQ("5", run("return Talvo:lazyload('scene', 5)"));
    // Stops the test on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ("Talvo2d: tolua_talvo_lazyLoad[begin]", log.lines[0]);
    EXPECT_EQ("Talvo2d: tolua_talvo_lazyLoad[end]", log.lines[1]);
}

TEST_F(ModuleTalvoTest, LazyloadRefusesBadCalls)
{
    // In turn: a dot call puts 'scene' in the self slot, a table stands where the string goes, and
    // the last argument is missing.
    const char* cases[] = {"return Talvo.lazyload('scene', 5)", "return Talvo:lazyload({}, 5)",
                           "return Talvo:lazyload('scene')"};
    for (const char* c : cases)
        EXPECT_NE(std::string::npos, run(c).find("error in function 'talvo_lazyLoad'.")) << c;
}

TEST_F(ModuleTalvoTest, CallbacksAcceptAnythingAndChangeNothing)
{
    EXPECT_EQ("function", run("local f = function() end return type(Talvo:registerCallback(f))"));
    EXPECT_EQ("true", run("local f = function() end return tostring(Talvo:unregisterCallback(f) == f)"));
    // Lua's type raises an error when given no value, so this passes only if the call returns an
    // actual nil.
    EXPECT_EQ("nil", run("return type(Talvo.registerCallback())"));
}
