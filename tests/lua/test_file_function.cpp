#include "Foundation/PathPolicy.h"
#include <gtest/gtest.h>

#include <cstring>

#include "CCLuaEngine.h"
#include "LuaTestLog.h"
#include "lua.hpp"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptSupport.h"
#include "script_support/CCScriptValue.h"

using namespace talvo2d;

// The host's entry into a package: the file runs again on every call and
// its global receives the array's elements as separate arguments.
TEST(FileFunction, ScenecontrollerReceivesTwoTables)
{
    const std::string dir = talvotest::joined(TALVO_TEST_DIR, "/packages/javacall/script");
    sdk::setReadRoots({dir});
    CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);

    CCScriptValue* resources = CCScriptValue::createArray();
    resources->addArrayValue(CCScriptValue::createString("bg.png"));
    resources->addArrayValue(CCScriptValue::createString("fg.png"));
    CCScriptValue* header = CCScriptValue::createObject();
    header->addObjectValue("title", CCScriptValue::createString("Snow"));
    header->addObjectValue("version", CCScriptValue::createNumber(3));
    CCScriptValue* args = CCScriptValue::createArray();
    args->addArrayValue(resources);
    args->addArrayValue(header);

    LuaTestLog log;
    testing::internal::CaptureStdout();
    const int first = engine->executeFileFunction("scenecontroller.qjm", "javaCallLua", args);
    // The file runs again, so its globals are made afresh: calls restarts.
    const int second = engine->executeFileFunction("scenecontroller.qjm", "javaCallLua", args);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);
    EXPECT_NE(std::string::npos, out.find("[LUA-print] resources\ttable\theader\ttable\n"));
    EXPECT_NE(std::string::npos, out.find("[LUA-print] resource\t1\tbg.png\n[LUA-print] resource\t2\tfg.png\n"));
    EXPECT_NE(std::string::npos, out.find("[LUA-print] title\tSnow\tversion\t3\n"));
    EXPECT_TRUE(log.contains("[CCLuaEngine] argument 0"));
    EXPECT_TRUE(log.contains("[CCLuaEngine] argument 1"));

    // Without arguments the function is called with none.
    testing::internal::CaptureStdout();
    const int none = engine->executeFileFunction("scenecontroller.qjm", "javaCallLua", static_cast<CCScriptValue*>(nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, none);
    EXPECT_TRUE(log.contains("[LUA ERROR]"));

    EXPECT_EQ(0, engine->executeFileFunction("scenecontroller.qjm", "noSuchGlobal", args));
    EXPECT_TRUE(log.contains("value at stack [-3] is not function"));
    EXPECT_EQ(0, lua_gettop(engine->getLuaStack()->getLuaState()));

    CCPoolManager::sharedPoolManager()->pop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    sdk::setReadRoots({});
}

TEST(FileFunction, ValueTreesRoundTrip)
{
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    CCLuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    luaL_dostring(L, "return {10, 20}");
    CCScriptValue* v = stack->popCCScriptValue(-1);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(5, v->getType());
    EXPECT_EQ(2u, v->count());
    EXPECT_EQ(20.0, v->getValueOfKey("2")->toNumber());
    // A cyclic table stops at the depth limit instead of recursing forever.
    luaL_dostring(L, "local t = {} t.self = t return t");
    CCScriptValue* cyclic = stack->popCCScriptValue(-1);
    EXPECT_NE(nullptr, cyclic);
    stack->clean();

    CCScriptValue* arr = CCScriptValue::createArray();
    for (int i = 0; i < 3; ++i) arr->addArrayValue(CCScriptValue::createNumber(i));
    LuaTestLog log;
    stack->pushCCScriptValue(arr);
    EXPECT_EQ(3u, lua_objlen(L, -1));
    EXPECT_TRUE(log.contains("pushCCScriptValue[SCRIPT_ARRAY] index: 4"));
    stack->clean();
    CCPoolManager::sharedPoolManager()->pop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

namespace {

// Depth of a chain of one-member objects ("next" → "next" → … → a number).
int chainDepth(CCScriptValue* v)
{
    int depth = 0;
    while (v && v->getType() == SCRIPT_OBJECT) {
        v = v->getValueOfKey("next");
        ++depth;
    }
    return depth;
}

}  // namespace

// Each table level takes interpreter stack slots; deep trees must grow the
// stack instead of writing past it, in both directions of the conversion.
TEST(FileFunction, DeepTablesGoThroughAFunctionBothWays)
{
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    CCLuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    const struct {
        int depth;
        int expected;  // levels that come back as objects
        bool refused;
    } cases[] = {
        {100, 100, false},
        {CCLuaStack::kMaxTableDepth, CCLuaStack::kMaxTableDepth, false},
        {CCLuaStack::kMaxTableDepth + 50, CCLuaStack::kMaxTableDepth, true},
    };
    luaL_dostring(L, "function deepEcho(v) return v end");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        CCScriptValue* tree = CCScriptValue::createNumber(7);
        for (int i = 0; i < c.depth; ++i) {
            CCScriptValue* level = CCScriptValue::createObject();
            level->addObjectValue("next", tree);
            tree = level;
        }
        LuaTestLog log;
        stack->clean();
        stack->getGlobal("deepEcho");
        stack->pushCCScriptValue(tree);
        CCScriptValue* back = stack->executeFunctionWithReturn(1);
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(c.expected, chainDepth(back));
        EXPECT_EQ(c.refused, log.contains("tables nested deeper than"));
        EXPECT_EQ(0, lua_gettop(L));
    }

    // Built by the script itself, 100 deep, read back.
    luaL_dostring(L, "function deepTable(n) local t = 7 for i = 1, n do t = {next = t} end return t end");
    stack->getGlobal("deepTable");
    stack->pushInt(100);
    EXPECT_EQ(100, chainDepth(stack->executeFunctionWithReturn(1)));
    stack->clean();
    CCPoolManager::sharedPoolManager()->pop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

// Members shared many times over would be copied once per path: a table
// of 40 levels, each holding the level below twice, stops at the table
// budget instead of running for ever.
TEST(FileFunction, SharedMembersStopAtTheTableBudget)
{
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    CCLuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    for (const char* code : {"local t = {} for i = 1, 40 do t = {a = t, b = t} end return t",
                             "local t = {} t.a = t t.b = t return t"}) {
        SCOPED_TRACE(code);
        LuaTestLog log;
        luaL_dostring(L, code);
        EXPECT_NE(nullptr, stack->popCCScriptValue(-1));
        EXPECT_TRUE(log.contains("tables in one value, rest left undefined"));
        stack->clean();
        CCPoolManager::sharedPoolManager()->pop();
    }
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

// A function's answer is taken inside its call's door, every value it
// makes counted: a graph of tables that each hold the one before twice
// (22 levels, 23 tables) is refused at the function's line instead of
// being copied, outside the call, until a table budget runs out; a good
// answer of the same shape arrives whole, each path its own copy.
TEST(FileFunction, AFunctionsAnswerIsCountedInsideItsCall)
{
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    CCLuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    const char* code = "\nfunction graph(n)\n  local t = {1} for i = 1, n do t = {t, t} end return t\nend\n";
    ASSERT_EQ(0, luaL_loadbuffer(L, code, std::strlen(code), "@graph.qjm"));
    ASSERT_EQ(0, lua_pcall(L, 0, 0, 0));
    const struct {
        int levels;
        bool refused;
    } rows[] = {{8, false}, {22, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.levels);
        LuaTestLog log;
        stack->getGlobal("graph");
        stack->pushInt(row.levels);
        CCScriptValue* back = stack->executeFunctionWithReturn(1);
        EXPECT_EQ(0, lua_gettop(L));
        EXPECT_EQ(row.refused, log.contains("graph.qjm:2: the function's answer: the value makes more than 10000 values"));
        EXPECT_FALSE(log.contains("rest left undefined"));
        if (row.refused) {
            EXPECT_EQ(nullptr, back);
            continue;
        }
        // Both members of every level are copies of their own, down to the
        // number at the bottom.
        ASSERT_NE(nullptr, back);
        CCScriptValue* v = back;
        for (int i = 0; i < row.levels; ++i) {
            ASSERT_EQ(SCRIPT_OBJECT, v->getType());
            EXPECT_NE(v->getValueOfKey("1"), v->getValueOfKey("2"));
            v = v->getValueOfKey("2");
        }
        EXPECT_EQ(1.0, v->getValueOfKey("1")->toNumber());
    }
    stack->clean();
    CCPoolManager::sharedPoolManager()->pop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}
