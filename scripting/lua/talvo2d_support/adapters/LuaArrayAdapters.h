#ifndef SCRIPTING_LUA_ADAPTERS_LUAARRAYADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUAARRAYADAPTERS_H

// Array calls with an index: an index the array does not have is raised
// in the script before the engine sees it.
#include "lua.hpp"
#include "tolua++.h"

#include "LuaRefusal.h"

#include "cocoa/CCArray.h"

#include <cstdio>

namespace talvo_lua_adapters {

// Array indexes from scripts: an index the array does not have is the
// script's mistake and is raised in the script, whatever the engine would
// do with it.
inline bool arrayIndexOk(lua_State* L, talvo2d::CCArray* self, unsigned int index, unsigned int limit,
                         const char* function)
{
    (void)self;
    if (index >= limit) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: index %u out of range (count %u)", function, index, limit);
        luaL_error(L, "%s", text);  // door: an array's call refused, on the script's call
        return false;
    }
    return true;
}

// The engine's own check of this index is an assertion; a script meets it
// with the assertion's text, as any engine assertion inside a script call,
// whatever the engine's flavour.
inline talvo2d::CCObject* objectAtIndex(talvo2d::CCArray* self, unsigned int index, lua_State* L)
{
    if (index >= self->count()) {
        talvo_lua::raiseRefusal(L, "index out of range in objectAtIndex()");  // door: an array's index refused, on the script's call
        return nullptr;
    }
    return self->objectAtIndex(index);
}

inline void insertObject(talvo2d::CCArray* self, talvo2d::CCObject* object, unsigned int index, lua_State* L)
{
    if (!arrayIndexOk(L, self, index, self->count() + 1, "insertObject")) return;
    self->insertObject(object, index);
}

inline void removeObjectAtIndex(talvo2d::CCArray* self, unsigned int index, bool bReleaseObj, lua_State* L)
{
    if (!arrayIndexOk(L, self, index, self->count(), "removeObjectAtIndex")) return;
    self->removeObjectAtIndex(index, bReleaseObj);
}

inline void fastRemoveObjectAtIndex(talvo2d::CCArray* self, unsigned int index, lua_State* L)
{
    if (!arrayIndexOk(L, self, index, self->count(), "fastRemoveObjectAtIndex")) return;
    self->fastRemoveObjectAtIndex(index);
}

inline void exchangeObjectAtIndex(talvo2d::CCArray* self, unsigned int index1, unsigned int index2, lua_State* L)
{
    if (!arrayIndexOk(L, self, index1, self->count(), "exchangeObjectAtIndex")) return;
    if (!arrayIndexOk(L, self, index2, self->count(), "exchangeObjectAtIndex")) return;
    self->exchangeObjectAtIndex(index1, index2);
}

inline void replaceObjectAtIndex(talvo2d::CCArray* self, unsigned int index, talvo2d::CCObject* object,
                                 bool bReleaseObject, lua_State* L)
{
    if (!arrayIndexOk(L, self, index, self->count(), "replaceObjectAtIndex")) return;
    self->replaceObjectAtIndex(index, object, bReleaseObject);
}

}  // namespace talvo_lua_adapters

#endif
