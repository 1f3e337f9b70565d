// The shortcuts of the bound calls (type tests by metatable address, a
// handle's lookups answered without tolua++'s event, pushes that find the
// existing handle) give exactly tolua++'s answers: each is compared with
// the runtime's own function over a table of values and names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

#include "LuaTalvo2d.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "LuaOwnership.h"
#include "LuaTypeCache.h"
#include "lua.hpp"
#include "tolua_fix.h"
#include "wrappers/ToluaBase.h"

namespace {

// An interpreter with the engine's bindings; watched as a package's is
// (class tables' assignments seen), or not.
lua_State* openBindings(bool watched)
{
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    tolua_Talvo2d_open(state);
    toluafix_open(state);
    if (watched) ToluaBase::watchAssignments(state);
    return state;
}

class TypeCacheTest : public ::testing::Test {
protected:
    void SetUp() override { L = openBindings(false); }
    void TearDown() override { lua_close(L); }

    void run(const char* code)
    {
        ASSERT_EQ(0, luaL_dostring(L, code)) << lua_tostring(L, -1);
    }

    lua_State* L = nullptr;
};

// Values a script can hand to a binding, made by the script.
const char* const kValues = R"lua(
values = {
  {'node', CCNode:create()},
  {'scene', CCScene:create()},
  {'wrapper', Lua__CCNode:new_local()},
  {'point', ccp(1, 2)},
  {'const point', CCNode:create():getPosition()},
  {'size', CCSizeMake(3, 4)},
  {'rect', CCRectMake(1, 2, 3, 4)},
  {'array', CCArray:create()},
  {'number', 5},
  {'string', 'CCNode'},
  {'table', {}},
  {'class table', CCNode},
  {'sprite class table', CCSprite},
  {'nil', nil},
  {'bare userdata', newproxy(true)},
}
)lua";

const char* const kTypes[] = {
    "CCNode", "const CCNode", "CCObject", "const CCObject", "CCLayer", "CCScene", "CCSprite",
    "Lua__CCNode", "CCPoint", "const CCPoint", "CCSize", "const CCSize", "CCRect", "CCArray",
    "no such type",
};

TEST_F(TypeCacheTest, TypeTestsAnswerAsTheRuntime)
{
    run(kValues);
    lua_getglobal(L, "values");
    const int count = static_cast<int>(lua_objlen(L, -1));
    int compared = 0;
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        lua_rawgeti(L, -1, 1);
        const std::string name = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 2);
        const int value = lua_gettop(L);
        for (const char* type : kTypes) {
            // A copy of the name: another address than the cached literal.
            const std::string copy = type;
            for (const char* asked : {type, copy.c_str()}) {
                // The runtime leaves values on the stack for a userdata of
                // no bound type: the stack is reset after each test.
                tolua_Error a{}, b{};
                const int want = tolua_isusertype(L, value, asked, 0, &a);
                lua_settop(L, value);
                const int got = talvo_tolua_isusertype(L, value, asked, 0, &b);
                lua_settop(L, value);
                EXPECT_EQ(want, got) << name << " as " << type;
                const int wantTable = tolua_isusertable(L, value, asked, 0, &a);
                lua_settop(L, value);
                const int gotTable = talvo_tolua_isusertable(L, value, asked, 0, &b);
                lua_settop(L, value);
                EXPECT_EQ(wantTable, gotTable) << name << " as table of " << type;
                ++compared;
            }
        }
        lua_pop(L, 2);
    }
    EXPECT_EQ(count * 2 * static_cast<int>(sizeof kTypes / sizeof kTypes[0]), compared);
}

// A value or reference argument's one-call test and the read of a
// handle's pointer give the answers of the runtime's calls the generator
// writes for them, refusals with the same report; also for a handle whose
// object is gone, a light userdata and a missing argument.
TEST_F(TypeCacheTest, ArgumentTestsAndReadsAnswerAsTheRuntime)
{
    run(kValues);
    lua_getglobal(L, "values");
    const int list = lua_gettop(L);
    const int count = static_cast<int>(lua_objlen(L, list));
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, i);
        lua_rawgeti(L, -1, 1);
        names.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 2);
        lua_replace(L, -2);
    }
    // A handle cut loose from its object.
    void** dead = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
    *dead = nullptr;
    luaL_getmetatable(L, "CCNode");
    lua_setmetatable(L, -2);
    names.push_back("dead node");
    static void* marker = nullptr;
    lua_pushlightuserdata(L, &marker);
    names.push_back("light userdata");
    const int first = list + 1;
    const int last = lua_gettop(L);
    names.push_back("missing argument");
    int compared = 0;
    for (int at = first; at <= last + 1; ++at) {
        const std::string& name = names[at - first];
        for (const char* type : kTypes) {
            tolua_Error a{}, b{};
            const int want = !(talvo_lua_own::isValueNil(L, at, &a) || !tolua_isusertype(L, at, type, 0, &a));
            lua_settop(L, last);
            const int got = talvo_literal_tolua_isvaluearg(L, at, type, &b);
            lua_settop(L, last);
            EXPECT_EQ(want, got) << name << " as " << type;
            if (!want && !got) {
                EXPECT_EQ(a.index, b.index) << name << " as " << type;
                EXPECT_STREQ(a.type, b.type) << name << " as " << type;
            }
            ++compared;
        }
        // The runtime may raise for a table; it reads a pointer slot from
        // any userdata, also one smaller than a pointer (generated code
        // reads only handles that passed their type test).
        if (at <= last && lua_type(L, at) == LUA_TTABLE) continue;
        if (at <= last && lua_type(L, at) == LUA_TUSERDATA && lua_objlen(L, at) < sizeof(void*)) continue;
        EXPECT_EQ(tolua_tousertype(L, at, &marker), talvo_tolua_tousertype(L, at, &marker)) << name;
        lua_settop(L, last);
    }
    EXPECT_EQ(static_cast<int>(names.size() * (sizeof kTypes / sizeof kTypes[0])), compared);
}

// A handle's lookups against tolua++'s own index event (the first upvalue
// of the class's __index): methods of the class and of its bases, C++
// variables, peer tables, keys Lua reads as numbers, missing names.
// The first upvalue of a C closure (Lua's debug library cannot read those).
int runtimeIndex(lua_State* L)
{
    if (!lua_iscfunction(L, 1) || !lua_getupvalue(L, 1, 1)) lua_pushnil(L);
    return 1;
}

TEST_F(TypeCacheTest, HandleLookupsAnswerAsTheRuntime)
{
    lua_register(L, "runtimeIndex", runtimeIndex);
    run(kValues);
    run(R"lua(
      local peered = Lua__CCNode:new_local()
      tolua.setpeer(peered, {setPosition = 'from the peer', extra = 7})
      table.insert(values, {'peered wrapper', peered})
      local keys = {'setPosition', 'getPosition', 'retain', 'x', 'y', 'width', 'origin', 'size', 'extra',
                    'new', 'create', 'tolua_ubox', '.get', '10', '1', ' 2', '0x1', 'inf', 'nan', 'Infinity',
                    'nothing here', '_hidden', '', 'count', 'objectAtIndex'}
      mismatches = {}
      compared = 0
      for _, entry in ipairs(values) do
        local name, v = entry[1], entry[2]
        if type(v) == 'userdata' and getmetatable(v) and type(getmetatable(v).__index) == 'function' then
          local runtime = runtimeIndex(getmetatable(v).__index)
          if type(runtime) == 'function' then
            for _, k in ipairs(keys) do
              local ok1, want = pcall(runtime, v, k)
              local ok2, got = pcall(function() return v[k] end)
              compared = compared + 1
              if ok1 ~= ok2 or (want ~= got and not (type(want) == 'userdata' and tolua.type(want) == tolua.type(got))) then
                table.insert(mismatches, name .. '[' .. k .. ']: ' .. tostring(want) .. ' / ' .. tostring(got))
              end
            end
          end
        end
      end
    )lua");
    lua_getglobal(L, "compared");
    EXPECT_GT(lua_tointeger(L, -1), 200);
    lua_getglobal(L, "mismatches");
    std::vector<std::string> mismatches;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        mismatches.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
}

// A push of an object that already has a handle of that exact type gives
// that handle; of a base type, the runtime's answer (the same handle, its
// metatable kept); of a derived type, the same handle retyped.
TEST_F(TypeCacheTest, PushesFindTheExistingHandle)
{
    run("node = CCScene:create()");
    lua_getglobal(L, "node");
    auto* node = static_cast<talvo2d::CCScene*>(*static_cast<void**>(lua_touserdata(L, -1)));
    for (const char* type : {"CCScene", "CCNode", "CCObject", "CCScene"}) {
        EXPECT_EQ(0, toluafix_push_ccobject(L, node, type));
        tolua_pushusertype(L, node, type);
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << type;
        EXPECT_TRUE(lua_rawequal(L, -1, 1)) << type;
        EXPECT_STREQ("CCScene", tolua_typename(L, -1)) << type;
        lua_pop(L, 3);
    }
    // Only a handle of exactly that type is taken from the box table.
    EXPECT_TRUE(talvo_lua_fast::pushExistingHandle(L, node, "CCScene"));
    EXPECT_TRUE(lua_rawequal(L, -1, 1));
    lua_pop(L, 1);
    EXPECT_FALSE(talvo_lua_fast::pushExistingHandle(L, node, "CCNode"));
    EXPECT_FALSE(talvo_lua_fast::pushExistingHandle(L, node, "no such type"));
    int other = 0;
    EXPECT_FALSE(talvo_lua_fast::pushExistingHandle(L, &other, "CCScene"));
    EXPECT_EQ(1, lua_gettop(L));
    // A node pushed first as its base gets one handle, retyped when the
    // derived type is pushed.
    auto* fresh = talvo2d::CCScene::create();
    EXPECT_EQ(0, toluafix_push_ccobject(L, static_cast<talvo2d::CCNode*>(fresh), "CCNode"));
    EXPECT_EQ(0, toluafix_push_ccobject(L, fresh, "CCScene"));
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_STREQ("CCScene", tolua_typename(L, -1));
    lua_pop(L, 3);
}


// An object pushed again and again is pushed from a cache: every push
// gives what the full push through the registry gives, also after what
// could make the cached handle wrong. Each case pushes the object until
// the cache holds it, changes something, and pushes again.
struct KnownObject {
    unsigned int m_uID;
    int m_nLuaID = 0;
};

TEST_F(TypeCacheTest, RepeatedPushesGiveWhatTheRegistryGives)
{
    KnownObject object{4242};
    auto pushed = [&](const char* type) {
        EXPECT_EQ(0, toluafix_push_ccobject(L, &object, type));
        return lua_gettop(L);
    };
    auto fill = [&](const char* type) {
        for (int i = 0; i < 3; ++i) pushed(type);
        for (int i = 1; i < 3; ++i) EXPECT_TRUE(lua_rawequal(L, -1, -1 - i)) << type;
        lua_settop(L, lua_gettop(L) - 2);  // the first handle stays
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* type;
        bool sameHandle;   // the handle from before the change
        const char* typeName;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, "CCNode", true, "CCNode"},
        {"a peer set", [&] {
             // What tolua.setpeer does.
             lua_pushvalue(L, 1);
             lua_newtable(L);
             lua_setfenv(L, -2);
             lua_pop(L, 1);
         }, "CCNode", true, "CCNode"},
        {"retyped to a derived class", [&] { pushed("CCScene"); lua_pop(L, 1); }, "CCNode", true, "CCScene"},
        {"cut loose and registered again", [&] { toluafix_remove_ccobject_by_refid(L, 4242); }, "CCNode", false,
         "CCNode"},
        {"its id changed (another object at the address)", [&] { object.m_uID = 4343; object.m_nLuaID = 0; },
         "CCNode", true, "CCNode"},
        {"collected", [&] { lua_settop(L, 0); lua_gc(L, LUA_GCCOLLECT, 0); lua_pushnil(L); }, "CCNode", false,
         "CCNode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lua_settop(L, 0);
        object = KnownObject{4242};
        lua_pushstring(L, TOLUA_REFID_PTR_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_pushinteger(L, 4242);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        fill("CCNode");
        ASSERT_EQ(1, lua_gettop(L));
        c.change();
        const int at = pushed(c.type);
        EXPECT_EQ(&object, tolua_tousertype(L, at, nullptr));
        EXPECT_STREQ(c.typeName, tolua_typename(L, at));
        lua_pop(L, 1);
        EXPECT_EQ(c.sameHandle, lua_rawequal(L, 1, at) != 0);
        // The object is registered under its id as the full push leaves it.
        lua_pushstring(L, TOLUA_REFID_PTR_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_rawgeti(L, -1, static_cast<int>(object.m_uID));
        EXPECT_EQ(&object, lua_touserdata(L, -1));
        EXPECT_EQ(static_cast<int>(object.m_uID), object.m_nLuaID);
        lua_pop(L, 2);
        // The registry's own answer for the object as it is now.
        tolua_pushusertype(L, &object, c.type);
        EXPECT_TRUE(lua_rawequal(L, -1, at));
        toluafix_remove_ccobject_by_refid(L, static_cast<int>(object.m_uID));
    }
    lua_settop(L, 0);
}

// The same from a script's side: the director asked for again and again,
// with a peer set after the first asks, from two interpreters in turn.
TEST_F(TypeCacheTest, TheDirectorAskedAgainIsTheSameHandle)
{
    run(R"lua(
      local D = CCDirector
      local first = D:sharedDirector()
      for i = 1, 5 do assert(rawequal(D:sharedDirector(), first)) end
      tolua.setpeer(first, {extra = 7})
      for i = 1, 5 do
        local d = D:sharedDirector()
        assert(rawequal(d, first) and d.extra == 7 and tolua.type(d) == 'CCDirector')
      end
    )lua");
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    tolua_Talvo2d_open(other);
    toluafix_open(other);
    for (int round = 0; round < 3; ++round) {
        for (lua_State* state : {L, other}) {
            ASSERT_EQ(0, luaL_dostring(state, "local d = CCDirector:sharedDirector() "
                                              "return tolua.type(d), tolua.type(d:getScheduler()), "
                                              "rawequal(d, CCDirector:sharedDirector())"))
                << lua_tostring(state, -1);
            EXPECT_STREQ("CCDirector", lua_tostring(state, 1));
            EXPECT_STREQ("CCScheduler", lua_tostring(state, 2));
            EXPECT_TRUE(lua_toboolean(state, 3));
            lua_settop(state, 0);
        }
    }
    lua_close(other);
}

// Calls with every shape of arguments reach the overload they reached
// before, or the same refusal; a peer or a method set after a first call
// is seen by the next one.
TEST_F(TypeCacheTest, OverloadsAndLookupsAnswerForEveryShape)
{
    run(R"lua(
      local node = CCNode:create()
      local function try(f) local ok, a, b = pcall(f) return ok, a, b end
      local cases = {
        {'setPosition(x, y)', function() node:setPosition(3, 4) return node:getPositionX(), node:getPositionY() end, true, 3, 4},
        {'setPosition(point)', function() node:setPosition(ccp(5, 6)) return node:getPositionX(), node:getPositionY() end, true, 5, 6},
        {'setPosition of strings', function() node:setPosition('7', '8') return node:getPositionX(), node:getPositionY() end, true, 7, 8},
        {'getPosition()', function() local p = node:getPosition() return tolua.type(p), p.x end, true, 'const CCPoint', 7},
        {'getPosition(x, y)', function() return node:getPosition(0, 0) end, true, 7, 8},
        {'setPosition()', function() node:setPosition() end, false, "error in function 'setPosition'"},
        {'setPosition(x)', function() node:setPosition(1) end, false, "error in function 'setPosition'"},
        {'setPosition(x, y, z)', function() node:setPosition(1, 2, 3) end, false, "error in function 'setPosition'"},
        {'setPosition(x, nil)', function() node:setPosition(1, nil) end, false, "error in function 'setPosition'"},
        {'getPosition(x)', function() return node:getPosition(1) end, false, "error in function 'getPosition'"},
        {'getPositionX(x)', function() return node:getPositionX(1) end, false, "error in function 'getPositionX'"},
        {'ccp(x)', function() return ccp(1) end, false, "error in function 'ccp'"},
      }
      for _, c in ipairs(cases) do
        local ok, a, b = try(c[2])
        assert(ok == c[3], c[1] .. ': ' .. tostring(a))
        if ok then
          assert(a == c[4] and b == c[5], c[1] .. ': ' .. tostring(a) .. ', ' .. tostring(b))
        else
          assert(tostring(a):find(c[4], 1, true), c[1] .. ': ' .. tostring(a))
        end
      end
      -- A peer or a class method set after the first call.
      local other = CCNode:create()
      other:setPosition(1, 2)
      assert(other:getPositionX() == 1)
      tolua.setpeer(other, {getPositionX = function() return 'peer' end})
      assert(other:getPositionX() == 'peer')
      local saved = CCNode.getPositionY
      CCNode.getPositionY = function() return 'class' end
      assert(other:getPositionY() == 'class' and node:getPositionY() == 'class')
      CCNode.getPositionY = saved
      assert(other:getPositionY() == 2)
      local sprite = CCSprite:create()
      sprite:setPosition(ccp(1, 2))
      assert(sprite:getPositionX() == 1)
      CCNode.getPositionX = function() return 'base' end
      assert(sprite:getPositionX() == 'base')
    )lua");
}

// Values returned by value live inside their handles. What a script sees
// of them is what it saw of values on the heap (CCPoint(x, y) still makes
// one there): type names, fields, equality, casts, ownership; and no cast
// or collection leaves a handle pointing into a freed one.
TEST_F(TypeCacheTest, ValuesInsideTheirHandlesBehaveAsValuesOnTheHeap)
{
    lua_pushcfunction(L, [](lua_State* S) -> int {
        lua_pushboolean(S, talvo_lua_fast::isValueBox(S, 1));
        return 1;
    });
    lua_setglobal(L, "isValueBox");
    run(R"lua(
      local checks = {}
      local function check(name, got, want)
        if got ~= want then table.insert(checks, name .. ': ' .. tostring(got) .. ' ~= ' .. tostring(want)) end
      end
      local p, heap = ccp(1, 2), CCPoint(1, 2)
      check('box', isValueBox(p), true)
      check('heap value', isValueBox(heap), false)
      check('type', tolua.type(p), tolua.type(heap))
      check('fields', p.x + p.y, heap.x + heap.y)
      p.x = 5
      check('field set', p.x, 5)
      check('equal values', ccp(1, 2) == ccp(1, 2), CCPoint(1, 2) == CCPoint(1, 2))
      check('equal to heap', ccp(1, 2) == CCPoint(1, 2), CCPoint(1, 2) == CCPoint(1, 2))
      check('unequal', ccp(1, 2) == ccp(2, 1), CCPoint(1, 2) == CCPoint(2, 1))
      local node = CCNode:create()
      node:setPosition(ccp(3, 4))
      local at = node:getPosition()
      check('const type', tolua.type(at), 'const CCPoint')
      check('const box', isValueBox(at), true)
      check('read back', at.x * 10 + at.y, 34)
      check('refused const', (pcall(function() CCRectMake(0, 0, 1, 1).origin = at end)), false)
      check('taken non-const', (pcall(function() CCRectMake(0, 0, 1, 1).origin = ccp(1, 1) end)), true)
      check('size', tolua.type(CCSizeMake(1, 2)), 'CCSize')
      check('rect', CCRectMake(1, 2, 3, 4).size.height, 4)
      check('colour', tolua.type(ccc3(1, 2, 3)), 'ccColor3B')
      -- Casts give the same handle, never a second one into its memory.
      local q = ccp(7, 8)
      check('cast to const', rawequal(tolua.cast(q, 'const CCPoint'), q), true)
      check('cast to own', rawequal(tolua.cast(q, 'CCPoint'), q), true)
      check('cast refused', select(2, pcall(tolua.cast, ccp(1, 2), 'CCRect')),
            'tolua.cast: a CCPoint cannot be read as a CCRect')
      local kept = tolua.cast(ccp(9, 10), 'const CCPoint')
      collectgarbage() collectgarbage()
      check('cast survives', kept.x + kept.y, 19)
      -- Lua owns the value already.
      check('takeownership', tolua.takeownership(ccp(1, 2)), tolua.takeownership(CCPoint(1, 2)))
      -- Taking a value back leaves the script owning it, as a copy on the
      -- heap: true once, then false; the value keeps its fields and can be
      -- handed to the collector again.
      local released, heapCopy = ccp(1, 2), CCPoint(1, 2)
      check('releaseownership', tolua.releaseownership(released), tolua.releaseownership(heapCopy))
      check('released once', tolua.releaseownership(released), false)
      check('released fields', released.x * 10 + released.y, 12)
      check('released type', tolua.type(released), 'CCPoint')
      check('released is a heap copy', isValueBox(released), false)
      check('released cast', rawequal(tolua.cast(released, 'const CCPoint'), released), true)
      check('given back', tolua.takeownership(released), tolua.takeownership(heapCopy))
      local again = node:getPosition()
      check('const released', tolua.releaseownership(again), true)
      check('taken again', tolua.takeownership(again), true)
      check('taken keeps its fields', again.x * 10 + again.y, 34)
      collectgarbage() collectgarbage()
      check('peer', tolua.getpeer(ccp(1, 2)), nil)
      result = table.concat(checks, '\n')
    )lua");
    lua_getglobal(L, "result");
    EXPECT_STREQ("", lua_tostring(L, -1));
}

// Values returned by value, made, copied, compared, cast, passed back and
// dropped in bulk, leave nothing behind once collected: no memory beyond
// what the first round left, no collector entry, no handle.
TEST_F(TypeCacheTest, ValuesLeaveNothingBehind)
{
    lua_pushcfunction(L, [](lua_State* S) -> int {
        int entries = 0;
        for (const char* table : {"tolua_gc", "tolua_ubox"}) {
            lua_getfield(S, LUA_REGISTRYINDEX, table);
            if (lua_istable(S, -1)) {
                lua_pushnil(S);
                while (lua_next(S, -2) != 0) {
                    lua_pop(S, 1);
                    ++entries;
                }
            }
            lua_pop(S, 1);
        }
        lua_pushinteger(S, entries);
        return 1;
    });
    lua_setglobal(L, "runtimeEntries");
    // What the C++ side holds (values copied onto the heap), in KB. The
    // sanitizer's allocator may answer 0: the check then holds trivially.
    lua_pushcfunction(L, [](lua_State* S) -> int {
        const struct mallinfo2 info = mallinfo2();
        lua_pushnumber(S, static_cast<double>(info.uordblks + info.hblkhd) / 1024.0);
        return 1;
    });
    lua_setglobal(L, "heapKB");
    run(R"lua(
      local node = CCNode:create()
      node:retain()
      local a, b = ccp(1, 2), ccp(3, 4)
      local makers = {
        {'make', function(i) return ccp(i, 2) end},
        {'returned', function(i) return node:getPosition() end},
        {'computed', function(i) return ccpAdd(a, b) end},
        {'copied', function(i) local p = ccp(i, 2) local q = ccp(p.x, p.y) return q end},
        {'compared', function(i) return ccp(i, 2) == ccp(i, 2) end},
        {'cast', function(i) return tolua.cast(ccp(i, 2), 'const CCPoint') end},
        {'passed back', function(i) node:setPosition(ccp(i, 2)) end},
        {'size', function(i) return CCSizeMake(i, 2) end},
        {'rect', function(i) return CCRectMake(i, 2, 3, 4) end},
        {'colour', function(i) return ccc3(1, 2, 3) end},
      }
      local problems = {}
      local function round(make)
        local kept = {}
        for i = 1, 20000 do kept[i % 100] = make(i) end
        kept = nil
        collectgarbage() collectgarbage()
      end
      for _, m in ipairs(makers) do
        -- The first round may grow the runtime's tables (a cast enters
        -- the value in its class's table of handles, whose entries go
        -- with the value but whose room stays); the second may not.
        round(m[2])
        local memory, heap, entries = collectgarbage('count'), heapKB(), runtimeEntries()
        round(m[2])
        local grown = collectgarbage('count') - memory
        if grown > 16 then table.insert(problems, m[1] .. ': ' .. grown .. ' KB kept') end
        if heapKB() - heap > 64 then table.insert(problems, m[1] .. ': ' .. (heapKB() - heap) .. ' KB kept on the heap') end
        if runtimeEntries() ~= entries then
          table.insert(problems, m[1] .. ': ' .. (runtimeEntries() - entries) .. ' runtime entries kept')
        end
      end
      node:release()
      result = table.concat(problems, '\n')
    )lua");
    lua_getglobal(L, "result");
    EXPECT_STREQ("", lua_tostring(L, -1));
}

// The answers belong to the interpreter asked: two open at once, asked in
// turn, and one opened after another was closed (its tables may take the
// closed one's memory), each find their own types; so does a name whose
// characters change at the same address.
TEST_F(TypeCacheTest, AnswersBelongToTheInterpreterAndTheNameAsked)
{
    auto open = [] { return openBindings(false); };
    auto isNode = [](lua_State* state, const char* type) {
        EXPECT_EQ(0, luaL_dostring(state, "return CCNode:create()"));
        tolua_Error err{};
        const int got = talvo_tolua_isusertype(state, lua_gettop(state), type, 0, &err);
        lua_settop(state, 0);
        return got;
    };
    for (int round = 0; round < 3; ++round) {
        lua_State* other = open();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(1, isNode(L, "CCNode")) << round;
            EXPECT_EQ(1, isNode(other, "CCNode")) << round;
            EXPECT_EQ(0, isNode(other, "CCArray")) << round;
        }
        lua_close(other);
    }
    char name[16] = "CCNode";
    EXPECT_EQ(1, isNode(L, name));
    std::snprintf(name, sizeof name, "%s", "CCArray");
    EXPECT_EQ(0, isNode(L, name));
    std::snprintf(name, sizeof name, "%s", "CCObject");
    EXPECT_EQ(1, isNode(L, name));
}

// A script's type names live in memory the collector reuses: the address
// of a name asked before can come back holding a name that is no type,
// asked again and again. The registry's references must stay one owner
// each: two new references are then two slots, and the types asked before
// still answer.
TEST_F(TypeCacheTest, ANameReusingAnAddressLeavesTheRegistryIntact)
{
    auto isNode = [this](const char* type) {
        EXPECT_EQ(0, luaL_dostring(L, "return CCNode:create()"));
        tolua_Error err{};
        const int got = talvo_tolua_isusertype(L, lua_gettop(L), type, 0, &err);
        lua_settop(L, 0);
        return got;
    };
    char name[32] = "CCNode";
    EXPECT_EQ(1, isNode(name));
    std::snprintf(name, sizeof name, "%s", "no such type");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, isNode(name));
    std::vector<int> refs;
    for (int i = 0; i < 8; ++i) {
        lua_newtable(L);
        refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(refs.end(), std::adjacent_find(refs.begin(), refs.end())) << "a registry slot was handed out twice";
    EXPECT_EQ(1, isNode("CCNode"));
    EXPECT_EQ(1, isNode("CCObject"));
    EXPECT_EQ(0, isNode("CCArray"));
}

// Every bound type name keeps a slot of its own, wherever the names lie:
// the names the interpreter registers (each class and its const twin),
// copied into memory laid out three ways (packed, 16 KiB apart, where an
// address's low bits and the bits above them repeat, and at the 128-byte
// steps of the old table's size), are each asked once, and then every one
// is answered by its slot with no question to the registry; asked in turn
// as a bound call would ("const CCPoint" then "CCPoint"), they go on being
// answered there. Names of static storage, as the generated code's are:
// the copies live as long as the program.
TEST_F(TypeCacheTest, EveryTypeNameKeepsASlotOfItsOwn)
{
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        // tolua++ keeps registry[name] = metatable and registry[metatable] = name.
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            lua_pushvalue(L, -1);
            lua_rawget(L, LUA_REGISTRYINDEX);
            if (lua_type(L, -1) == LUA_TSTRING && std::string(lua_tostring(L, -1)) == lua_tostring(L, -3))
                names.push_back(lua_tostring(L, -3));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    ASSERT_GT(names.size(), 400u) << "the registered names";
    ASSERT_NE(std::find(names.begin(), names.end(), "const CCPoint"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "CCPoint"), names.end());
    for (const size_t stride : {size_t(64), size_t(16384), size_t(128)}) {
        SCOPED_TRACE("names " + std::to_string(stride) + " bytes apart");
        static std::vector<char*>* const kept = new std::vector<char*>;  // the names are static from here on
        char* memory = new char[names.size() * stride + 64];
        kept->push_back(memory);
        char* base = memory + (64 - reinterpret_cast<uintptr_t>(memory) % 64);
        std::vector<const char*> copies;
        for (size_t i = 0; i < names.size(); ++i) {
            char* at = base + i * stride;
            std::memcpy(at, names[i].c_str(), std::min(names[i].size() + 1, stride));
            at[std::min(names[i].size(), stride - 1)] = '\0';
            if (names[i].size() < stride) copies.push_back(at);
        }
        const size_t keptBefore = talvo_lua_fast::typeSlotsKept();
        for (const char* name : copies) ASSERT_NE(nullptr, talvo_lua_fast::literalTypeEntry(L, name)) << name;
        EXPECT_EQ(keptBefore + copies.size(), talvo_lua_fast::typeSlotsKept());
        size_t answered = 0;
        for (const char* name : copies) {
            EXPECT_TRUE(talvo_lua_fast::slotAnswers(L, name)) << name;
            answered += talvo_lua_fast::slotAnswers(L, name);
        }
        EXPECT_EQ(copies.size(), answered);
        const char* constPoint = copies[std::find(names.begin(), names.end(), "const CCPoint") - names.begin()];
        const char* point = copies[std::find(names.begin(), names.end(), "CCPoint") - names.begin()];
        for (int i = 0; i < 100; ++i) {
            talvo_lua_fast::literalTypeEntry(L, constPoint);
            talvo_lua_fast::literalTypeEntry(L, point);
        }
        EXPECT_TRUE(talvo_lua_fast::slotAnswers(L, constPoint));
        EXPECT_TRUE(talvo_lua_fast::slotAnswers(L, point));
        EXPECT_EQ(keptBefore + copies.size(), talvo_lua_fast::typeSlotsKept()) << "no address took a second slot";
    }
}

// Pushing a pointer a second time, while its first handle lives, where
// the handle's class has no base-class entry (a bound container type):
// the class's metatable must come out as it went in, and both pushes give
// the one handle. A type with no class pushes nil.
TEST_F(TypeCacheTest, ASecondPushOfAPointerLeavesItsClassIntact)
{
    const char* const kVector = "const std::vector<CCPoint*>";
    luaL_getmetatable(L, kVector);
    ASSERT_TRUE(lua_istable(L, -1));
    const bool hadMetatable = lua_getmetatable(L, -1) != 0;
    const void* before = hadMetatable ? lua_topointer(L, -1) : nullptr;
    lua_settop(L, 0);

    run(R"lua(
        points = CCPointArray:create(4)
        points:retain()
        points:addControlPoint(ccp(1, 2))
        first = points:getControlPoints()
        second = points:getControlPoints()
        same = rawequal(first, second)
    )lua");
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
    luaL_getmetatable(L, kVector);
    const bool hasMetatable = lua_getmetatable(L, -1) != 0;
    EXPECT_EQ(hadMetatable, hasMetatable);
    if (hasMetatable) { EXPECT_EQ(before, lua_topointer(L, -1)); }
    lua_settop(L, 0);
    // Lookups on the handle still work after the second push.
    run("assert(first.release == nil or type(first.release) == 'function') points:release()");

    int object = 0;
    talvo_tolua_pushusertype(L, &object, "no such class");
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_EQ(1, lua_gettop(L));
    lua_settop(L, 0);
}

// An interpreter whose allocator refuses every request to grow once told
// to, as the package's memory cap does inside a script call.
class RefusingStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua_newstate(allocate, this);
        luaL_openlibs(L);
        tolua_Talvo2d_open(L);
        toluafix_open(L);
        tolua_usertype(L, "Counted");
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_cclass(L, "Counted", "Counted", "", collect);
        tolua_endmodule(L);
    }
    void TearDown() override { lua_close(L); }

    // A value with a destructor: kept on the heap, counted while alive.
    struct Counted {
        static int live;
        Counted() { ++live; }
        Counted(const Counted&) { ++live; }
        ~Counted() { --live; }
        double payload[3] = {1, 2, 3};
    };

    // Runs the push inside a protected call with every allocation refused;
    // the call's result code.
    int refusedDuring(const std::function<void(lua_State*)>& push)
    {
        lua_pushcfunction(L, [](lua_State* S) -> int {
            (*static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(S, 1)))(S);
            return 1;
        });
        lua_pushlightuserdata(L, const_cast<std::function<void(lua_State*)>*>(&push));
        refuse = true;
        const int rc = lua_pcall(L, 1, 1, 0);
        refuse = false;
        lua_settop(L, 0);
        return rc;
    }

    lua_State* L = nullptr;
    bool refuse = false;

private:
    static void* allocate(void* self, void* block, size_t oldSize, size_t newSize)
    {
        if (newSize == 0) {
            std::free(block);
            return nullptr;
        }
        if (static_cast<RefusingStateTest*>(self)->refuse && newSize > oldSize) return nullptr;
        return std::realloc(block, newSize);
    }
    static int collect(lua_State* S)
    {
        delete static_cast<Counted*>(tolua_tousertype(S, 1, 0));
        return 0;
    }
};

int RefusingStateTest::Counted::live = 0;

// A heap object made for the script is the script's only once its handle
// exists: when Lua refuses an allocation on the way, the object is
// destroyed and the refusal goes on as the script's error; a name with no
// class gets nil and no object is left either.
TEST_F(RefusingStateTest, AnObjectWhosePushIsRefusedIsNotLost)
{
    struct Case {
        const char* name;
        std::function<void(lua_State*)> push;
    };
    const Counted original;
    const Case cases[] = {
        {"value copy", [&original](lua_State* S) { talvo_lua_push_value(S, original, "Counted"); }},
        {"new, collected", [](lua_State* S) { talvo_lua_push_new(S, new Counted(), "Counted", true); }},
        {"new, the script's to delete", [](lua_State* S) { talvo_lua_push_new(S, new Counted(), "Counted", false); }},
    };
    for (const Case& c : cases) {
        const int before = Counted::live;
        EXPECT_NE(0, refusedDuring(c.push)) << c.name;
        EXPECT_EQ(before, Counted::live) << c.name;
    }
    // Without a refusal the handle owns the copy until it is collected.
    const int before = Counted::live;
    talvo_lua_push_value(L, original, "Counted");
    EXPECT_EQ(before + 1, Counted::live);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(before, Counted::live);
    talvo_lua_push_new(L, new Counted(), "no such class", true);
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_EQ(before, Counted::live);
    lua_settop(L, 0);
}

// The same for the values and facades scripts make with new (the leak
// checker of the sanitizer build sees any object lost on the way).
TEST_F(RefusingStateTest, ValuesMadeByAScriptUnderARefusalAreNotLost)
{
    for (const char* code : {"return CCPoint(1, 2)", "local c = ccColor3B:new() tolua.takeownership(c) return c", "return CCRect:new_local(1, 2, 3, 4)",
                             "return CCSize(3, 4)"}) {
        ASSERT_EQ(0, luaL_loadstring(L, code)) << code;
        refuse = true;
        const int rc = lua_pcall(L, 0, 1, 0);
        refuse = false;
        EXPECT_NE(0, rc) << code;
        lua_settop(L, 0);
        ASSERT_EQ(0, luaL_dostring(L, code)) << code << ": " << lua_tostring(L, -1);
        EXPECT_TRUE(lua_isuserdata(L, -1)) << code;
        lua_settop(L, 0);
    }
}

// A variable's getter and setter are fields of its class (".get" and
// ".set"), which scripts reach: handed a value of another type (another
// class's handle, a script's own userdata, a number) they refuse with the
// runtime's error instead of reading or writing that value's memory; the
// class, its const twin and derived classes still go through.
TEST_F(TypeCacheTest, VariableAccessorsReadOnlyHandlesOfTheirClass)
{
    run(R"lua(
      refused, passed = {}, {}
      local function refuse(name, f)
        local ok, err = pcall(f)
        if ok or not tostring(err):find("invalid 'self' in accessing variable", 1, true) then
          table.insert(refused, name .. ': ' .. tostring(err))
        end
      end
      local sprite = CCSprite:create()
      refuse('get on a proxy', function() return CCPoint['.get'].x(newproxy()) end)
      refuse('set on a proxy', function() CCPoint['.set'].x(newproxy(), 3) end)
      refuse('get on another class', function() return CCRect['.get'].origin(sprite) end)
      refuse('set on another class', function() CCSize['.set'].width(sprite, 12345) end)
      refuse('get on a value of another type', function() return CCSize['.get'].width(ccp(1, 2)) end)
      refuse('get on a number', function() return CCPoint['.get'].y(42) end)
      refuse('get on nothing', function() return CCPoint['.get'].y() end)
      local function pass(name, got, want)
        if got ~= want then table.insert(passed, name .. ': ' .. tostring(got) .. ' ~= ' .. tostring(want)) end
      end
      local p = ccp(1, 2)
      p.x = 7
      pass('value', p.x + p.y, 9)
      pass('direct get', CCPoint['.get'].x(p), 7)
      pass('const value', CCPoint['.get'].x(tolua.cast(ccp(3, 4), 'const CCPoint')), 3)
      pass('heap value', CCPoint['.get'].y(CCPoint(5, 6)), 6)
      pass('record field', CCRectMake(1, 2, 3, 4).origin.y, 2)
      pass('sprite still whole', sprite:getContentSize().width, 0)
    )lua");
    for (const char* list : {"refused", "passed"}) {
        lua_getglobal(L, list);
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            ADD_FAILURE() << list << ": " << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

}  // namespace

// A handle's method lookup is remembered per class and name; every change
// a script can make to what the lookup finds must be seen by the next one:
// a method replaced or removed where it was found, one added lower down
// the bases (by assignment or rawset), another base given with
// setmetatable, a peer's field, and another interpreter's own classes.
// Each scenario looks twice before the change (the second look answers
// from memory) and then checks what the lookup gives.
TEST(RememberedLookups, EveryChangeToTheClassesIsSeen)
{
    auto open = [] { return openBindings(true); };
    lua_State* L = open();
    // The stack is read where Lua 5.1 lays it out: on this interpreter the
    // layout must be the known one, or nothing below is remembered.
    EXPECT_EQ(1, talvo_lua_fast::g_stackLayout.load());
    const char* const kScenarios[][2] = {
        {"replaced where found",
         "local f = function() return 'new' end CCNode.getPositionX = f "
         "return node.getPositionX == f and sprite.getPositionX == f"},
        {"removed where found (the base's answers again)",
         "CCNode.retain = function() end "
         "local _ = node.retain, node.retain CCNode.retain = nil "
         "return node.retain == rawget(CCObject, 'retain')"},
        {"added lower down by assignment",
         "local f = function() end CCNode.release = f return sprite.release == f and node.release == f"},
        {"added lower down by rawset",
         "local f = function() end rawset(CCSprite, 'autorelease', f) "
         "return sprite.autorelease == f and node.autorelease ~= f"},
        {"another base given with setmetatable",
         "local base = getmetatable(CCSprite) local f = function() end "
         "setmetatable(CCSprite, setmetatable({getTag = f}, base)) local seen = sprite.getTag == f "
         "setmetatable(CCSprite, base) return seen and sprite.getTag == rawget(CCNode, 'getTag')"},
        {"a peer's field, on that handle only",
         "node.getPositionY = 'peer' return node.getPositionY == 'peer' and other.getPositionY ~= 'peer'"},
        {"a peer given and taken back",
         "tolua.setpeer(other, {getScale = 'peer'}) local given = other.getScale == 'peer' "
         "tolua.setpeer(other, nil) return given and other.getScale == rawget(CCNode, 'getScale')"},
    };
    const char* const kWarm =
        "node, other, sprite = node or CCNode:create(), other or CCNode:create(), sprite or CCSprite:create() "
        "for _ = 1, 2 do for _, h in ipairs({node, other, sprite}) do "
        "  local _ = h.getPositionX, h.getPositionY, h.retain, h.release, h.autorelease, h.getTag, h.getScale "
        "end end";
    for (const auto& scenario : kScenarios) {
        ASSERT_EQ(0, luaL_dostring(L, kWarm)) << lua_tostring(L, -1);
        ASSERT_EQ(0, luaL_dostring(L, scenario[1])) << scenario[0] << ": " << lua_tostring(L, -1);
        EXPECT_TRUE(lua_toboolean(L, -1)) << scenario[0];
        lua_settop(L, 0);
    }
    // Another interpreter: the same class and name, its own answer. After
    // the first is closed, a new one (whose tables may take the old
    // addresses) still finds its own.
    lua_State* other = open();
    ASSERT_EQ(0, luaL_dostring(other, "CCNode.getPositionX = function() return 'other' end "
                                      "local n = CCNode:create() local _ = n.getPositionX "
                                      "return n:getPositionX()"));
    EXPECT_STREQ("other", lua_tostring(other, -1));
    ASSERT_EQ(0, luaL_dostring(L, "local n = CCNode:create() n:setPositionX(3) return n:getPositionX()"));
    EXPECT_TRUE(lua_isstring(L, -1));  // this interpreter's replacement (scenario one)
    lua_close(other);
    lua_close(L);
    for (int round = 0; round < 3; ++round) {
        lua_State* fresh = open();
        ASSERT_EQ(0, luaL_dostring(fresh, "local n = CCNode:create() n:setPositionX(5) "
                                          "local a = n:getPositionX() return a + n:getPositionX()"));
        EXPECT_EQ(10, lua_tointeger(fresh, -1)) << round;
        lua_close(fresh);
    }
}
