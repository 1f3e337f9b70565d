#include "LuaOwnership.h"

#include <cxxabi.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "LuaBudget.h"
#include "LuaErrorLog.h"
#include "LuaTypeCache.h"
#include "cocoa/CCArray.h"
#include "tolua++.h"
#include "tolua_fix.h"

using talvo2d::CCObject;

namespace talvo_lua_own {

namespace {

// Registry tables of one interpreter: object id -> references the script
// holds; class name -> its EngineClass row.
const char* const kHeld = "talvo_script_references";
// The objects of those references, by the same ids: what is given back
// when the package's interpreter closes.
const char* const kHeldObjects = "talvo_script_reference_objects";
const char* const kClasses = "talvo_engine_classes";
// Values the script holds on the heap and no collector owns: made with
// new, or taken back with releaseownership (pointer -> true). Only these
// may be handed to the collector; anything else a handle points to (a
// field inside another value, an engine's own block) is not the
// collector's to free.
const char* const kScriptMade = "talvo_script_made_values";
// Set once the closer of the script-made values is registered.
const char* const kScriptMadeCloser = "talvo_script_made_closer";
// Value class name -> its ValueClass row.
const char* const kValueClasses = "talvo_value_classes";

const ValueClass* valueClass(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kValueClasses);  // door: the registry, which no script reaches
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return nullptr;
    }
    lua_getfield(L, -1, name);  // door: a registry table the engine made
    const ValueClass* row = static_cast<const ValueClass*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return row;
}

// A closer of the interpreter: destroys the values the script still holds
// on the heap with no collector owning them.
void freeScriptMade(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kScriptMade);  // door: the registry, which no script reaches
    if (lua_istable(L, -1)) {
        const int made = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, made) != 0) {
            const ValueClass* row = lua_type(L, -1) == LUA_TSTRING ? valueClass(L, lua_tostring(L, -1)) : nullptr;
            void* value = lua_touserdata(L, -2);
            if (row && value) row->destroy(value);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    // Nothing may find them any more.
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kScriptMade);  // door: the registry, which no script reaches
}

void pushTable(lua_State* L, const char* key)
{
    lua_getfield(L, LUA_REGISTRYINDEX, key);  // door: the registry, which no script reaches
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, key);  // door: the registry, which no script reaches
}

void setHeld(lua_State* L, CCObject* object, int count)
{
    const unsigned int id = object->m_uID;
    pushTable(L, kHeld);
    lua_pushnumber(L, id);
    if (count > 0) {
        lua_pushinteger(L, count);
    } else {
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
    pushTable(L, kHeldObjects);
    lua_pushnumber(L, id);
    if (count > 0) {
        lua_pushlightuserdata(L, object);
    } else {
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

const EngineClass* engineClass(lua_State* L, const char* name)
{
    if (!name) return nullptr;
    pushTable(L, kClasses);
    lua_getfield(L, -1, name);  // door: a registry table the engine made
    const EngineClass* row = static_cast<const EngineClass*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return row;
}

// The class an engine object really is, for error texts.
std::string realClass(const CCObject* object)
{
    const char* mangled = typeid(*object).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    const std::string space = "talvo2d::";
    if (name.compare(0, space.size(), space) == 0) name.erase(0, space.size());
    return name;
}

// The handle's type, or "" for a value that is no handle.
std::string handleType(lua_State* L, int index)
{
    const char* name = tolua_typename(L, index);
    std::string type = name ? name : "";
    lua_pop(L, 1);
    return type;
}

// tolua.cast(value, "Type"): an engine object becomes a handle of Type
// only when it is one; any other value only takes the name of its own
// type or of a base. The runtime's own cast would hand out any pointer
// under any type, and the next call would read memory as the wrong class.
int checkedCast(lua_State* L)
{
    if (lua_isnoneornil(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    const char* target = luaL_checkstring(L, 2);
    if (!talvo_lua_own::isHandle(L, 1)) {
        return luaL_error(L, "tolua.cast: a %s cannot become a %s", luaL_typename(L, 1), target);  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    }
    void* pointer = tolua_tousertype(L, 1, nullptr);  // door: tolua.cast, inside the script's call
    if (!pointer) {  // a handle whose object is gone
        lua_pushnil(L);
        return 1;
    }
    const std::string from = handleType(L, 1);
    const EngineClass* source = engineClass(L, from.c_str());
    if (source) {
        const EngineClass* wanted = engineClass(L, target);
        CCObject* object = source->toObject(pointer);
        if (!object) {
            return luaL_error(L, "tolua.cast: a %s cannot become a %s", from.c_str(), target);  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
        }
        if (!wanted) {
            return luaL_error(L, "tolua.cast: %s is no class of engine objects; a %s cannot become one", target,
                              realClass(object).c_str());  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
        }
        void* cast = wanted->fromObject(object);
        if (!cast) {
            return luaL_error(L, "tolua.cast: the object is a %s, not a %s", realClass(object).c_str(), target);  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
        }
        // One object has one handle address; a class that would move the
        // pointer would give the object a second, unregistered handle.
        if (cast != pointer) {
            return luaL_error(L, "tolua.cast: a %s cannot be handled as a %s", realClass(object).c_str(), target);  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
        }
        // Through the registry, so that this handle too is cut loose when
        // the object dies.
        toluafix_pushusertype_ccobject(L, static_cast<int>(object->m_uID), &object->m_nLuaID, cast, target);
        return 1;
    }
    // A name with no class behind it has no metatable, and the runtime's
    // push would read one anyway.
    luaL_getmetatable(L, target);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    tolua_Error err;
    if (!known || engineClass(L, target) || !tolua_isusertype(L, 1, target, 0, &err)) {  // door: tolua.cast, inside the script's call
        return luaL_error(L, "tolua.cast: a %s cannot be read as a %s", from.empty() ? "value" : from.c_str(),
                          target);  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    }
    // A value kept inside its handle is found by the runtime's box table
    // like any other handle: the cast gives that handle, never a second
    // one pointing into its memory.
    if (talvo_lua_fast::isValueBox(L, 1)) {
        luaL_getmetatable(L, target);
        if (!talvo_lua_fast::pushHandleTable(L)) {
            return luaL_error(L, "tolua.cast: a %s cannot be read as a %s", from.c_str(), target);  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
        }
        lua_pushlightuserdata(L, pointer);
        lua_pushvalue(L, 1);
        lua_rawset(L, -3);
        lua_pop(L, 2);
    }
    talvo_tolua_pushusertype(L, pointer, target);
    return 1;
}

// Pushes the collector's entry for the value (the metatable it was
// registered with) and answers true, or pushes nothing and answers false.
bool collectorEntry(lua_State* L, void* value)
{
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushlightuserdata(L, value);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// tolua.takeownership(handle): the collector of an engine object would
// free or release it behind the engine's back while a parent, an action
// or a cache still uses it. Other values go to the collector only when the
// script made them (scriptMade).
int checkedTakeOwnership(lua_State* L)
{
    tolua_Error err;
    if (lua_type(L, 1) == LUA_TUSERDATA && tolua_isusertype(L, 1, "CCObject", 0, &err)) {  // door: a userdata (no table's __index runs), inside the script's call
        return luaL_error(L, "tolua.takeownership: engine objects are counted, not collected; "
                             "use retain and release");  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    }
    if (!talvo_lua_own::isHandle(L, 1)) return luaL_error(L, "tolua.takeownership: a %s is not a handle", luaL_typename(L, 1));  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    // A value kept inside its handle is Lua's already, as a value the
    // runtime collects is: the runtime answers false for those.
    if (talvo_lua_fast::isValueBox(L, 1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // Without a collector of its class the runtime would free() the
    // value: right for nothing the package makes with new, wrong for a
    // singleton.
    bool collected = false;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        lua_pushstring(L, ".collector");
        lua_rawget(L, -2);
        collected = lua_isfunction(L, -1);
        lua_pop(L, 2);
    }
    if (!collected) {
        return luaL_error(L, "tolua.takeownership: a %s has no collector of its own; refused",
                          luaL_typename(L, 1));  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    }
    // As the runtime's own, without its full collection (which would run
    // outside the budget's, and refuse its collectors): a value the
    // collector owns already answers false.
    lua_settop(L, 1);
    void* value = *static_cast<void**>(lua_touserdata(L, 1));
    if (collectorEntry(L, value)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 0);
        return 1;
    }
    if (!talvo_lua_own::forgetScriptMade(L, 1)) {
        return luaL_error(L, "tolua.takeownership: only a value the script made with new (or took back) can be "
                             "handed to the collector; refused");  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    }
    lua_pushboolean(L, tolua_register_gc(L, 1));
    return 1;
}

// tolua.releaseownership(handle): a value copy a binding returned is
// Lua's, and taking it back answers true and leaves the script owning it
// (it frees it with delete), as for a copy on the heap. A value kept
// inside its handle is first moved to a block of its own, under its
// class's own metatable, so that from then on its handle is exactly such
// a copy; anything else goes to the runtime's own.
struct MovedValue {
    void* from;
    void* to;
};

int rekeyMovedValue(lua_State* L)
{
    const MovedValue* move = static_cast<const MovedValue*>(lua_touserdata(L, 1));
    lua_pushvalue(L, 2);  // the class metatable
    if (talvo_lua_fast::pushHandleTable(L)) {
        lua_pushlightuserdata(L, move->from);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pushlightuserdata(L, move->to);
        lua_pushvalue(L, 3);  // the handle
        lua_rawset(L, -3);
    }
    return 0;
}

int checkedReleaseOwnership(lua_State* L)
{
    if (!lua_isnoneornil(L, 1) && !talvo_lua_own::isHandle(L, 1)) {
        return luaL_error(L, "tolua.releaseownership: a %s is not a handle", luaL_typename(L, 1));  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    }
    if (!talvo_lua_fast::isValueBox(L, 1)) {
        // As the runtime's own, without its full collection: the collector
        // lets go of a value of the handle's own type.
        lua_settop(L, 1);
        bool done = false;
        if (!lua_isnil(L, 1)) {
            void* value = *static_cast<void**>(lua_touserdata(L, 1));
            if (collectorEntry(L, value) && lua_getmetatable(L, 1)) {
                done = lua_rawequal(L, -1, -2) != 0;
                lua_pop(L, 1);
            }
            lua_settop(L, 1);
            if (done) {
                toluafix_forget_collector(L, value);
                talvo_lua_own::scriptMade(L, 1);
            }
        }
        lua_pushboolean(L, done);
        return 1;
    }
    lua_settop(L, 1);
    void** box = static_cast<void**>(lua_touserdata(L, 1));
    const size_t size = lua_objlen(L, 1) - sizeof(void*);
    // The handle's metatable is its class metatable's twin without a
    // collector; the class metatable is the twin's own.
    if (!lua_getmetatable(L, 1) || !lua_getmetatable(L, -1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // The handle table finds the handle by its value's address: the new
    // address replaces the old one. Everything Lua allocates for that is
    // in the protected call: a refusal frees the block and goes on as the
    // script's error.
    MovedValue move{box + 1, nullptr};
    lua_pushcfunction(L, rekeyMovedValue);
    lua_pushlightuserdata(L, &move);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 1);
    move.to = ::operator new(size);
    std::memcpy(move.to, move.from, size);
    if (lua_pcall(L, 3, 0, 0) != 0) {  // door: a handle's value moved, protected inside the bound call that moves it (no script runs)
        ::operator delete(move.to);
        return lua_error(L);  // door: that move refused, raised on the script's call
    }
    lua_pushvalue(L, 3);
    lua_setmetatable(L, 1);
    box[0] = move.to;
    talvo_lua_own::scriptMade(L, 1);
    lua_pushboolean(L, 1);
    return 1;
}

// tolua.setpeer(handle, table or nil) and tolua.getpeer(handle): the
// runtime's own reads its arguments from the top of the stack and gives
// whatever it finds there an environment; a number or an extra argument
// crashed it. Exactly a handle and a table (or nil) go through.
int checkedSetPeer(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || !(lua_istable(L, 2) || lua_isnil(L, 2))) {
        return luaL_error(L, "tolua.setpeer: a handle and a table (or nil) expected");  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    }
    return toluafix_call_wrapped(L, 2, 0);
}

int checkedGetPeer(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA) return luaL_error(L, "tolua.getpeer: a handle expected");  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    return toluafix_call_wrapped(L, 1, 1);
}

// tolua.inherit(table, handle): the runtime's own stores the handle into
// whatever stands three below the top of the stack; anything but a table
// there crashed it.
int checkedInherit(lua_State* L)
{
    if (!lua_istable(L, 1) || lua_type(L, 2) != LUA_TUSERDATA) {
        return luaL_error(L, "tolua.inherit: a table and a handle expected");  // door: tolua's functions (cast, takeownership, setpeer, getpeer, inherit) refusing, on the script's call
    }
    return toluafix_call_wrapped(L, 2, 0);
}

void replaceModuleFunction(lua_State* L, const char* name, lua_CFunction function)
{
    lua_getglobal(L, "tolua");  // door: the interpreter's set-up, before any script runs
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, name);  // door: the interpreter's set-up, before any script runs
    lua_pushcclosure(L, function, 1);
    lua_setfield(L, -2, name);  // door: the interpreter's set-up, before any script runs
    lua_pop(L, 1);
}

int heldCount(lua_State* L, unsigned int id)
{
    pushTable(L, kHeld);
    lua_pushnumber(L, id);
    lua_rawget(L, -2);
    const int count = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 2);
    return count;
}

}  // namespace

void open(lua_State* L, const EngineClass* classes)
{
    pushTable(L, kClasses);
    for (const EngineClass* row = classes; row && row->name; ++row) {
        lua_pushlightuserdata(L, const_cast<EngineClass*>(row));
        lua_setfield(L, -2, row->name);  // door: the interpreter's set-up, before any script runs
    }
    lua_pop(L, 1);
    pushTable(L, kHeld);
    lua_pop(L, 1);
    replaceModuleFunction(L, "cast", checkedCast);
    replaceModuleFunction(L, "takeownership", checkedTakeOwnership);
    replaceModuleFunction(L, "releaseownership", checkedReleaseOwnership);
    replaceModuleFunction(L, "setpeer", checkedSetPeer);
    replaceModuleFunction(L, "getpeer", checkedGetPeer);
    replaceModuleFunction(L, "inherit", checkedInherit);
}

void openValues(lua_State* L, const ValueClass* values)
{
    pushTable(L, kValueClasses);
    for (const ValueClass* row = values; row && row->name; ++row) {
        lua_pushlightuserdata(L, const_cast<ValueClass*>(row));
        lua_setfield(L, -2, row->name);  // door: the interpreter's set-up, before any script runs
    }
    lua_pop(L, 1);
    // Once per interpreter, whichever packages of bindings it opens.
    lua_getfield(L, LUA_REGISTRYINDEX, kScriptMadeCloser);  // door: the registry, which no script reaches
    const bool open = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (open) return;
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kScriptMadeCloser);  // door: the registry, which no script reaches
    talvo_lua::LuaBudget::atClose(L, freeScriptMade);
}

void adopt(lua_State* L, CCObject* object)
{
    if (!object) return;
    // The handle just pushed (a script subclass's object is pushed
    // plainly) is registered, so that it is cut loose when the object
    // dies, whoever gives back its last reference.
    if (object->m_nLuaID == 0 && lua_type(L, -1) == LUA_TUSERDATA) {
        void* pointer = *static_cast<void**>(lua_touserdata(L, -1));
        const std::string type = handleType(L, lua_gettop(L));
        if (pointer && !type.empty()) {
            toluafix_pushusertype_ccobject(L, static_cast<int>(object->m_uID), &object->m_nLuaID, pointer,
                                           type.c_str());
            lua_pop(L, 1);
        }
    }
    setHeld(L, object, heldCount(L, object->m_uID) + 1);
}

void retain(lua_State* L, CCObject* object)
{
    // At zero the object is being destroyed (its handle is cut once its
    // destructor runs): no reference can be taken on it any more.
    if (object->retainCount() == 0) {
        luaL_error(L, "retain: this %s is being freed; it cannot be retained", realClass(object).c_str());  // door: retain refused, on the script's call
        return;
    }
    object->retain();
    setHeld(L, object, heldCount(L, object->m_uID) + 1);
}

void release(lua_State* L, CCObject* object)
{
    const int held = heldCount(L, object->m_uID);
    if (held <= 0) {
        luaL_error(L, "release: the script holds no reference to this %s (only its own new, copy and retain "
                      "can be given back)", realClass(object).c_str());  // door: release refused, on the script's call
        return;
    }
    setHeld(L, object, held - 1);
    object->release();
}

CCObject* autorelease(lua_State* L, CCObject* object)
{
    const int held = heldCount(L, object->m_uID);
    if (held <= 0) {
        luaL_error(L, "autorelease: the script holds no reference to this %s (only its own new, copy and retain "
                      "can be given back)", realClass(object).c_str());  // door: autorelease refused, on the script's call
        return object;
    }
    setHeld(L, object, held - 1);
    return object->autorelease();
}

int heldReferences(lua_State* L, unsigned int id)
{
    return heldCount(L, id);
}

void forget(lua_State* L, unsigned int id)
{
    for (const char* key : {kHeld, kHeldObjects}) {
        lua_getfield(L, LUA_REGISTRYINDEX, key);  // door: the registry, which no script reaches
        if (lua_istable(L, -1)) {
            lua_pushnumber(L, id);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
}

std::vector<std::pair<CCObject*, int>> heldObjects(lua_State* L)
{
    std::vector<std::pair<CCObject*, int>> out;
    lua_getfield(L, LUA_REGISTRYINDEX, kHeld);  // door: the registry, which no script reaches
    lua_getfield(L, LUA_REGISTRYINDEX, kHeldObjects);  // door: the registry, which no script reaches
    if (lua_istable(L, -2) && lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -3) != 0) {
            const int count = static_cast<int>(lua_tointeger(L, -1));
            lua_pushvalue(L, -2);
            lua_rawget(L, -4);
            CCObject* object = static_cast<CCObject*>(lua_touserdata(L, -1));
            if (object && count > 0) out.emplace_back(object, count);
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 2);
    return out;
}

talvo2d::CCArray* listCopy(talvo2d::CCArray* list)
{
    return list ? talvo2d::CCArray::createWithArray(list) : nullptr;
}

int isValueNil(lua_State* L, int lo, tolua_Error* err)
{
    if (tolua_isvaluenil(L, lo, err)) return 1;
    // A userdata smaller than a pointer (a script's own) has no slot to read.
    if (lua_type(L, lo) == LUA_TUSERDATA && lua_objlen(L, lo) >= sizeof(void*)) {
        void** slot = static_cast<void**>(lua_touserdata(L, lo));
        if (slot && !*slot) {
            err->index = lo;
            err->array = 0;
            err->type = "[dead object]";
            return 1;
        }
    }
    return 0;
}

void invalidateHandles(lua_State* L, const char* type)
{
    const int top = lua_gettop(L);
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1) || !talvo_lua_fast::pushHandleTable(L)) {
        lua_settop(L, top);
        return;
    }
    const int box = lua_gettop(L);
    std::vector<void*> cut;
    lua_pushnil(L);
    while (lua_next(L, box) != 0) {
        const int value = lua_gettop(L);
        tolua_Error err;
        if (lua_type(L, value) == LUA_TUSERDATA && tolua_isusertype(L, value, type, 0, &err)) {  // door: a userdata: its class is read raw, no table's __index runs
            void** slot = static_cast<void**>(lua_touserdata(L, value));
            cut.push_back(lua_touserdata(L, value - 1));
            *slot = nullptr;
        }
        lua_settop(L, value - 1);
    }
    for (void* key : cut) {
        lua_pushlightuserdata(L, key);
        lua_pushnil(L);
        lua_rawset(L, box);
        toluafix_forget_collector(L, key);
    }
    lua_settop(L, top);
}

namespace {

// The name of the class whose handle the value at the index is: its
// metatable's name in the registry, or, for a value kept in its handle,
// the name of the class metatable behind its twin. Null for anything else.
const char* handleClassName(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index)) return nullptr;
    const char* name = nullptr;
    for (int level = 0; level < 2; ++level) {
        lua_pushvalue(L, -1);
        lua_rawget(L, LUA_REGISTRYINDEX);
        // The registry keeps the string: the pointer outlives the pop.
        if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
        lua_pop(L, 1);
        if (name || level == 1 || !lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return name;
}

// The class a handle's value was made as, without "const ": a handle of a
// field at the start of a value has the value's address but another class.
std::string madeAs(lua_State* L, int handle)
{
    const char* name = handleClassName(L, handle);
    if (!name) return std::string();
    static const char kConst[] = "const ";
    if (std::strncmp(name, kConst, sizeof kConst - 1) == 0) name += sizeof kConst - 1;
    return name;
}

}  // namespace

bool isHandle(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*)) return false;
    return handleClassName(L, index) != nullptr;
}

namespace {

}  // namespace

void scriptMade(lua_State* L, int handle)
{
    handle = handle < 0 ? lua_gettop(L) + handle + 1 : handle;
    void* value = *static_cast<void**>(lua_touserdata(L, handle));
    const std::string type = madeAs(L, handle);
    pushTable(L, kScriptMade);
    lua_pushlightuserdata(L, value);
    lua_pushlstring(L, type.data(), type.size());
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool forgetScriptMade(lua_State* L, int handle)
{
    handle = handle < 0 ? lua_gettop(L) + handle + 1 : handle;
    void* value = *static_cast<void**>(lua_touserdata(L, handle));
    const std::string type = madeAs(L, handle);
    pushTable(L, kScriptMade);
    lua_pushlightuserdata(L, value);
    lua_rawget(L, -2);
    const bool made = lua_type(L, -1) == LUA_TSTRING && !type.empty() && type == lua_tostring(L, -1);
    lua_pop(L, 1);
    if (made) {
        lua_pushlightuserdata(L, value);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return made;
}

bool collectorMayFree(lua_State* L, const char* type)
{
    // The class's const twin shares its collector: a handle of either (or
    // of a class derived from it) is one of the class's, and the const
    // name's test accepts all of them.
    tolua_Error err;
    char constType[128];
    if (talvo_lua::LuaBudget::collectorCall(L) == talvo_lua::LuaBudget::CollectorCall::Free &&
        lua_type(L, 1) == LUA_TUSERDATA && lua_objlen(L, 1) >= sizeof(void*) &&
        std::snprintf(constType, sizeof constType, "const %s", type) < int(sizeof constType) &&
        tolua_isusertype(L, 1, constType, 0, &err)) {  // door: a userdata: its class is read raw, no table's __index runs
        return true;
    }
    talvo_lua::LuaErrorLog::errorf("a %s collector was called by a script on a value it may not free; refused", type);
    return false;
}

bool isSelf(lua_State* L, const char* constType)
{
    tolua_Error err;
    return talvo_literal_tolua_isusertype(L, 1, constType, 0, &err) != 0;
}

}  // namespace talvo_lua_own
