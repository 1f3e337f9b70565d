/*
 * Calls CCLuaObjcBridge from Lua chunks and checks its error codes, the conversion of arguments
 * and results, and the ids under which it keeps Lua functions. Each test gets a new Lua state and
 * a class of lambdas registered as TestBridgeClass. Chunks call its methods by name and run gives
 * their result as text, while echo also leaves its arguments in lastArgs for checks from C++.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "LuaHarness.h"
#include "LuaTestLog.h"
#include "ObjCRuntime/ObjCClassRegistry.h"
#include "lua.hpp"
#include "objc/CCLuaObjcBridge.h"

using namespace talvo2d;

// Exposes the protected entry for the tests.
class TestBridge : public CCLuaObjcBridge {
public:
    using CCLuaObjcBridge::s_luaState;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        CCLuaObjcBridge::luaopen_luaoc(L);
        // The third argument is the return type as an Objective-C type code: i for int, @ for an
        // object, B for bool, v for void.
        ObjCClassRegistry::registerClassMethod("TestBridgeClass", "answer", "i",
            [](const ObjCValue*) { return ObjCValue::integer(42); });
        // Registered with a colon because it takes an argument; scripts call it as 'echo' and pass
        // a table.
        ObjCClassRegistry::registerClassMethod("TestBridgeClass", "echo:", "@",
            [this](const ObjCValue* args) { lastArgs = *args; return *args; });
        ObjCClassRegistry::registerClassMethod("TestBridgeClass", "flag", "B",
            [](const ObjCValue*) { return ObjCValue::boolean(true); });
        ObjCClassRegistry::registerClassMethod("TestBridgeClass", "boom", "v",
            [](const ObjCValue*) -> ObjCValue { throw std::runtime_error("boom"); });
        ObjCClassRegistry::registerClassMethod("TestBridgeClass", "nested", "@",
            [](const ObjCValue*) {
                ObjCValue inner = ObjCValue::dict();
                inner.set("n", ObjCValue::integer(3));
                ObjCValue outer = ObjCValue::dict();
                outer.set("inner", inner);
                outer.set("list", ObjCValue::other("(\n    1,\n    2\n)"));
                return outer;
            });
    }
    void TearDown() override
    {
        // The echo lambda holds this, so the class must leave the registry before the fixture is
        // destroyed.
        ObjCClassRegistry::unregisterClass("TestBridgeClass");
        lua_close(L);
    }
    std::string run(const std::string& code) { return talvotest::chunkResult(L, code); }
    lua_State* L = nullptr;
    ObjCValue lastArgs;
};

TEST_F(BridgeTest, ErrorCodes)
{
    // The first and last rows differ only in the explicit nil: without a third argument the call
    // gives -1, with it 42. A table passed to answer, which is registered without a colon, gives
    // -5.
    const struct { const char* call; const char* result; } cases[] = {
        {"CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'answer')", "false -1"},
        {"CCLuaObjcBridge.callStaticMethod({}, 'answer', nil)", "false -1"},
        {"CCLuaObjcBridge.callStaticMethod('NoSuchClass', 'answer', nil)", "false -2"},
        {"CCLuaObjcBridge.callStaticMethod('TestBridgeClass', '', nil)", "false -3"},
        {"CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'answer', {})", "false -5"},
        {"CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'boom', nil)", "false -4"},
        {"CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'answer', nil)", "true 42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, run(std::string("local a, b = ") + c.call + " return tostring(a) .. ' ' .. tostring(b)"))
            << c.call;
}

TEST_F(BridgeTest, UnsupportedReturnTypeGivesNil)
{
    LuaTestLog log;
    // The call itself still counts as a success: only the value is lost, and the log names the
    // type.
    EXPECT_EQ("true nil", run("local a, b = CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'flag', nil) "
                              "return tostring(a) .. ' ' .. tostring(b)"));
    EXPECT_TRUE(log.contains("not support return type = B"));
}

TEST_F(BridgeTest, ArgumentsAndResultsConvert)
{
    EXPECT_EQ("true 1.5 hi true", run(
        "local ok, r = CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'echo', {n = 1.5, s = 'hi', b = true, t = {}}) "
        "return tostring(ok) .. ' ' .. r.n .. ' ' .. r.s .. ' ' .. tostring(r.b) .. (r.t == nil and '' or ' t')"));
    // Shows that the nested table was dropped on the way in, not on the way back.
    EXPECT_EQ(nullptr, lastArgs.find("t"));
    EXPECT_EQ("3 (\n    1,\n    2\n)", run(
        "local ok, r = CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'nested', nil) return r.inner.n .. ' ' .. r.list"));
}

TEST_F(BridgeTest, NumberKeysStopTheWalkWithALuaError)
{
    // lua_tostring turns a number key into a string in place, and lua_next then can't find that
    // key in the table.
    std::string r = run("return CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'echo', {[1] = 'a', [2] = 'b'})");
    EXPECT_NE(std::string::npos, r.find("invalid key to 'next'")) << r;
}

TEST_F(BridgeTest, FunctionsAreRetainedById)
{
    LuaTestLog log;
    run("f = function() return 'called' end "
        "CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'echo', {cb = f}) ");
    const int first = lastArgs.find("cb")->i;
    // f is a global, so both chunks pass the same function; it keeps its id and gains a second
    // reference.
    run("CCLuaObjcBridge.callStaticMethod('TestBridgeClass', 'echo', {cb = f})");
    EXPECT_EQ(first, lastArgs.find("cb")->i);

    EXPECT_EQ(-1, CCLuaBridge::pushLuaFunctionById(first));
    lua_call(L, 0, 1);
    EXPECT_STREQ("called", lua_tostring(L, -1));
    // Empties the stack so that the lua_gettop check below shows whether a failed push left
    // anything.
    lua_settop(L, 0);

    // The result is the number of references left: 1 of 2, then 0. An unknown id gives 0 too, so
    // the log lines tell the two apart.
    EXPECT_EQ(1, CCLuaBridge::releaseLuaFunctionById(first));
    EXPECT_EQ(0, CCLuaBridge::releaseLuaFunctionById(first));
    EXPECT_TRUE(log.contains("function id " + std::to_string(first) + " released"));
    EXPECT_EQ(0, CCLuaBridge::pushLuaFunctionById(first));
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_EQ(0, CCLuaBridge::releaseLuaFunctionById(first));
    EXPECT_TRUE(log.contains("function id " + std::to_string(first) + " not found"));
    EXPECT_EQ(0, CCLuaBridge::retainLuaFunctionById(first));
}
