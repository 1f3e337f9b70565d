/*
 * Runs require on scripts written for each test and compares the text that comes back, covering
 * how a module name turns into a file name and what a failed load reports. The fixture points the
 * read roots, the sandbox's relative resolver and the search path at one directory before it calls
 * start(). After stop() it takes the read roots and the resolver back.
 */
#include <gtest/gtest.h>

#include "LuaHarness.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "CCLuaEngine.h"
#include "LuaSandbox.h"
#include "LuaTestDirs.h"
#include "LuaTestLog.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"

#include "platform/CCFileUtils.h"

using namespace talvo2d;

class LoaderTest : public ::testing::Test, protected talvotest::LuaHarness {
protected:
    void SetUp() override
    {
        dir = luaTestDir("loader");
        sdk::setReadRoots({dir});
        // The lambda captures this, so TearDown has to clear the resolver before the fixture is
        // destroyed; a lookup after that would read dir from a dead object.
        talvo_lua::LuaSandbox::setRelativeResolver([this](const std::string& n) { return dir + "/" + n; });
        CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
        start();
    }
    void TearDown() override
    {
        stop();
        sdk::setReadRoots({});
        talvo_lua::LuaSandbox::setRelativeResolver(nullptr);
    }
    // The result is the chunk's value or its error text, which is why the tests can search it for
    // messages.
    std::string run(const std::string& code) { return talvotest::chunkResult(L, code); }
    std::string dir;
};

TEST_F(LoaderTest, ModuleNamesBecomeFileNames)
{
    luaTestWrite(dir + "/a/b/c.lua", "return 'abc'");
    luaTestWrite(dir + "/ctrl.qjm", "return 'qjm'");
    luaTestWrite(dir + "/ctrl.lua", "return 'lua'");
    luaTestWrite(dir + "/x.lua", "return 'x'");
    // A package's scripts lie under the disguised extension.
    luaTestWrite(dir + "/util.qjm", "return 'util'");
    luaTestWrite(dir + "/lib/shapes.qjm", "return 'shapes'");
    // Bare ctrl gives 'lua' although ctrl.qjm exists as well, so .lua wins, and util is found
    // under .qjm because no util.lua was written. An ending already in the name is not turned into
    // a directory: a.b.c.lua still reads a/b/c.lua.
    const struct { const char* module; const char* result; } cases[] = {
        {"a.b.c", "abc"}, {"ctrl.qjm", "qjm"}, {"ctrl", "lua"}, {"x.luab", "x"}, {"a.b.c.lua", "abc"},
        {"util", "util"}, {"lib.shapes", "shapes"},
    };
    // Clearing package.loaded makes require search for the file again instead of answering from
    // its cache.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, run(std::string("package.loaded['") + c.module + "'] = nil return require('" +
                                c.module + "')"))
            << c.module;
}

TEST_F(LoaderTest, CompileErrorsNameModuleAndFile)
{
    luaTestWrite(dir + "/broken.lua", "return (");
    std::string r = run("return require('broken')");
    EXPECT_NE(std::string::npos, r.find("error loading module broken from file broken.lua :\n\t")) << r;
}

TEST_F(LoaderTest, MissingFilesFallThrough)
{
    LuaTestLog log;
    std::string r = run("return require('nothing.here')");
    EXPECT_TRUE(log.contains("can not get file data of nothing/here.lua"));
    EXPECT_NE(std::string::npos, r.find("module 'nothing.here' not found")) << r;
    EXPECT_NE(std::string::npos, r.find("no file 'nothing/here.lua'\n\tno file 'nothing/here.qjm'")) << r;
    EXPECT_EQ(std::string::npos, r.find("not found:nothing.here")) << "the searchers say what they tried\n" << r;
}

TEST_F(LoaderTest, PrecompiledScriptsAreRefused)
{
    ASSERT_EQ(0, luaL_loadstring(L, "return 'compiled'"));
    std::string bytes;
    // lua_dump may deliver the bytecode in several pieces, so the writer appends; returning 0 lets
    // the dump go on.
    lua_dump(L, [](lua_State*, const void* p, size_t n, void* ud) -> int {
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
    }, &bytes);
    lua_settop(L, 0);
    luaTestWrite(dir + "/pre.lua", bytes);
    EXPECT_NE(std::string::npos, run("return require('pre')").find("precompiled chunks are not allowed"));
}
