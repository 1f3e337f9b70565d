/*
 * Checks the bookkeeping that ties native objects and Lua functions to integer ids. Pushing an
 * object gives a handle and records its pointer and type name under its id in two registry tables;
 * removal by id clears those entries and nulls the pointer in a live handle. Functions use a
 * separate counter that outlives any one interpreter. Each test runs in a new interpreter with two
 * small classes, and reads the registry tables directly to see what a call really stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lua.hpp"
#include "tolua_fix.h"

// A stand-in with the two registry fields of an engine object.
struct FakeObject {
    unsigned int m_uID;
    // Zero until a push registers the object; afterwards it equals m_uID.
    int m_nLuaID = 0;
};

class ToluaFixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        tolua_open(L);
        tolua_usertype(L, "CCNode");
        tolua_usertype(L, "CCSprite");
        // A null module name means the global table, so both classes become globals. The class
        // calls have to stand between beginmodule and endmodule, which push and pop that table.
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_cclass(L, "CCNode", "CCNode", "", nullptr);
        tolua_cclass(L, "CCSprite", "CCSprite", "CCNode", nullptr);
        tolua_endmodule(L);
        toluafix_open(L);
    }
    void TearDown() override { lua_close(L); }

    int tableEntryCount(const char* key)
    {
        lua_pushstring(L, key);
        lua_rawget(L, LUA_REGISTRYINDEX);
        int n = 0;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            ++n;
            // Only the value is popped: lua_next needs the key to find the next entry, and removes
            // it itself at the end.
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return n;
    }
    std::string typeOf(int id)
    {
        lua_pushstring(L, TOLUA_REFID_TYPE_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_rawgeti(L, -1, id);
        // The text is copied before the pop, after which Lua may collect the string. A missing
        // entry gives an empty string.
        std::string t = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 2);
        return t;
    }
    lua_State* L = nullptr;
};

TEST_F(ToluaFixTest, OneHandlePerObjectAndFirstTypeKept)
{
    FakeObject obj{7};
    EXPECT_EQ(0, toluafix_push_ccobject(L, &obj, "CCNode"));
    EXPECT_EQ(7, obj.m_nLuaID);
    // The derived name changes neither the handle nor the recorded type, which stays as the first
    // push wrote it.
    EXPECT_EQ(0, toluafix_push_ccobject(L, &obj, "CCSprite"));
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ("CCNode", typeOf(7));
    EXPECT_EQ(1, tableEntryCount(TOLUA_REFID_PTR_MAPPING));
    lua_settop(L, 0);
}

TEST_F(ToluaFixTest, AlreadyRegisteredObjectWritesNothing)
{
    FakeObject obj{9};
    toluafix_push_ccobject(L, &obj, "CCNode");
    // Drop the type entry: a second push must not write it again.
    lua_pushstring(L, TOLUA_REFID_TYPE_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushnil(L);
    lua_rawseti(L, -2, 9);
    lua_settop(L, 0);
    toluafix_push_ccobject(L, &obj, "CCSprite");
    EXPECT_EQ("", typeOf(9));
    EXPECT_EQ(9, obj.m_nLuaID);
    lua_settop(L, 0);
}

// A nonzero m_nLuaID does not prove that this interpreter knows the object, as its registry tables
// start out empty. The push has to fill them in spite of the field.
TEST_F(ToluaFixTest, ObjectFromAnEarlierInterpreterIsRegisteredAfresh)
{
    FakeObject obj{21};
    obj.m_nLuaID = 21;  // registered in an interpreter that is gone
    toluafix_push_ccobject(L, &obj, "CCNode");
    EXPECT_EQ("CCNode", typeOf(21));
    // The global keeps the handle alive. Without it the handle could be collected, and removal
    // would then report -3 instead of 0.
    lua_setglobal(L, "h");
    EXPECT_EQ(0, toluafix_remove_ccobject_by_refid(L, 21));
    lua_getglobal(L, "h");
    EXPECT_EQ(nullptr, tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
}

TEST_F(ToluaFixTest, NullObjectPushesNil)
{
    EXPECT_EQ(-1, toluafix_push_ccobject(L, static_cast<FakeObject*>(nullptr), "CCNode"));
    // Even the failing push leaves exactly one value, so a caller can count on a result being
    // there.
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_EQ(1, lua_gettop(L));
    EXPECT_EQ(0, tableEntryCount(TOLUA_REFID_PTR_MAPPING));
    lua_settop(L, 0);
}

TEST_F(ToluaFixTest, RemovalCutsTheHandleLoose)
{
    FakeObject obj{11};
    toluafix_push_ccobject(L, &obj, "CCNode");
    lua_setglobal(L, "h");
    EXPECT_EQ(0, toluafix_remove_ccobject_by_refid(L, 11));
    EXPECT_EQ(0, lua_gettop(L));
    lua_getglobal(L, "h");
    tolua_Error err;
    EXPECT_TRUE(tolua_isusertype(L, -1, "CCNode", 0, &err));
    // The handle keeps its class after removal but holds a null pointer, so a type test alone does
    // not show that the object still exists.
    EXPECT_EQ(nullptr, tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    // A new object at the same address gets a fresh handle.
    FakeObject again{12};
    // Passing the old address with a new id imitates an allocator reusing memory. Had removal left
    // the address mapped to the old handle, h would come back here.
    toluafix_pushusertype_ccobject(L, 12, &again.m_nLuaID, &obj, "CCNode");
    lua_getglobal(L, "h");
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
}

TEST_F(ToluaFixTest, RemovalResults)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, toluafix_remove_ccobject_by_refid(L, 0));
    // The negative results tell the cases apart: -1 for id 0, -2 for an id with no entry, and -3
    // for an entry whose handle is gone. The last still clears both tables.
    EXPECT_EQ(-2, toluafix_remove_ccobject_by_refid(L, 99));
    // The handle was collected before the object died.
    FakeObject obj{13};
    toluafix_push_ccobject(L, &obj, "CCNode");
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(-3, toluafix_remove_ccobject_by_refid(L, 13));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, tableEntryCount(TOLUA_REFID_PTR_MAPPING));
    EXPECT_EQ(0, tableEntryCount(TOLUA_REFID_TYPE_MAPPING));
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(ToluaFixTest, HandlerIdsCountOnAcrossInterpreters)
{
    lua_pushnumber(L, 5);
    // Read before the refused call, so that before + 1 below also shows a non-function uses up no
    // id.
    const int before = toluafix_last_function_ref_id();
    EXPECT_EQ(0, toluafix_ref_function(L, 1, 0));
    lua_settop(L, 0);
    luaL_dostring(L, "return function() return 42 end");
    const int id = toluafix_ref_function(L, 1, 0);
    EXPECT_EQ(before + 1, id);
    lua_settop(L, 0);

    toluafix_get_function_by_refid(L, id);
    ASSERT_TRUE(lua_isfunction(L, -1));
    lua_call(L, 0, 1);
    EXPECT_EQ(42, lua_tointeger(L, -1));
    lua_settop(L, 0);

    toluafix_remove_function_by_refid(L, id);
    toluafix_get_function_by_refid(L, id);
    EXPECT_EQ(1, lua_gettop(L));
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);

    lua_State* other = luaL_newstate();
    toluafix_open(other);
    luaL_dostring(other, "return function() end");
    // The count goes on in a second interpreter, so an id kept from the first cannot match a
    // function registered later.
    EXPECT_EQ(id + 1, toluafix_ref_function(other, 1, 0));
    lua_close(other);
}

TEST_F(ToluaFixTest, IsFunctionRecordsTheError)
{
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    tolua_Error err{};
    // Index 3 lies past the two pushed values, which makes it a missing argument; with a default
    // flag of 0 it is refused.
    EXPECT_EQ(0, toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err));
    EXPECT_EQ(3, err.index);
    EXPECT_STREQ("[not function]", err.type);
    lua_settop(L, 0);
}

TEST_F(ToluaFixTest, StackDump)
{
    testing::internal::CaptureStdout();
    toluafix_stack_dump(L, nullptr);
    EXPECT_EQ("Total [0] in lua stack: \n\n", testing::internal::GetCapturedStdout());
    lua_pushstring(L, "a");
    lua_pushboolean(L, 1);
    lua_pushnumber(L, 2.5);
    lua_newtable(L);
    testing::internal::CaptureStdout();
    toluafix_stack_dump(L, "x");
    // The dump runs from the top down with negative indexes, and a table shows only its type.
    EXPECT_EQ("Total [4] in lua stack: x\n  [-1] table\n  [-2] number 2.5\n  [-3] boolean true\n"
              "  [-4] string a\n\n",
              testing::internal::GetCapturedStdout());
    lua_settop(L, 0);
}

// The walk both the base-class lookup and the assignment watch share: each
// class metatable once (its const twin is a class of its own), with the
// stack as it was around each visit, and no other table of the registry.
TEST_F(ToluaFixTest, ClassMetatableWalkVisitsEachClassOnce)
{
    // Statics can be used in the callback without a capture. They outlive the test body, so a
    // repeated run has to clear them first.
    static std::vector<std::string> seen;
    static int depth;
    seen.clear();
    depth = lua_gettop(L);
    forEachClassMetatable(L, [](lua_State* S) {
        ASSERT_TRUE(lua_istable(S, -1));
        // Below the metatable: the walk's key and nothing else of ours.
        EXPECT_EQ(depth + 2, lua_gettop(S));
        // tolua++ also stores each class name under its metatable, so looking the metatable up in
        // the registry gives the name.
        lua_pushvalue(S, -1);
        lua_rawget(S, LUA_REGISTRYINDEX);
        seen.push_back(lua_isstring(S, -1) ? lua_tostring(S, -1) : "?");
        lua_pop(S, 1);
    });
    EXPECT_EQ(depth, lua_gettop(L));
    std::sort(seen.begin(), seen.end());
    for (const char* name : {"CCNode", "CCSprite", "const CCNode", "const CCSprite"}) {
        EXPECT_EQ(1, std::count(seen.begin(), seen.end(), std::string(name))) << name;
    }
    // After sorting, equal names are neighbours, so this finds any class visited twice, including
    // ones not listed above.
    EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end()));
    EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), "?"));
}
