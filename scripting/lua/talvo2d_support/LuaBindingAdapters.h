#ifndef SCRIPTING_LUA_LUABINDINGADAPTERS_H
#define SCRIPTING_LUA_LUABINDINGADAPTERS_H

// Calls that a script could otherwise aim at memory it does not own. Each
// checks what it can before the engine touches memory and raises a Lua
// error (or refuses with a log line) instead.

#include "lua.hpp"
#include "tolua++.h"

#include "platform/CCCommon.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "platform/CCFileUtils.h"
#include "FileIO/PathPolicy.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "actions/CCPointArray.h"
#include "cocoa/CCString.h"

#include <cstdio>
#include <string>

// The generator repeats this marker in the result type of a free function
// bound as a method; in the generated code it means nothing.
#ifndef tolua_outside
#define tolua_outside
#endif

namespace talvo_lua_adapters {

// A script holds no memory the engine allocated with malloc, so freeing a
// pointer it hands over could only free someone else's memory.
inline void releaseData(talvo2d::CCTexture2D* self, void* data)
{
    (void)self;
    if (data) talvo2d::CCLogError("releaseData: a script cannot free memory; refused");
}

// The length of a light userdata is unknown: reading pixels from it could
// read anywhere. A full userdata knows its size, so that is what is taken.
inline bool initWithData(talvo2d::CCTexture2D* self, const void* data,
                                talvo2d::CCTexture2DPixelFormat format, unsigned int wide,
                                unsigned int high, const talvo2d::CCSize& contentSize, lua_State* L)
{
    (void)data;
    const int index = 2;
    if (lua_type(L, index) != LUA_TUSERDATA) {
        talvo2d::CCLogError("initWithData: pixel data of unknown size; refused");
        return false;
    }
    unsigned int bits = self->bitsPerPixelForFormat(format);
    unsigned long long need = (unsigned long long)wide * high * bits / 8;
    if (bits == 0 || need > lua_objlen(L, index)) {
        luaL_error(L, "initWithData: %s", "the data is smaller than the texture");
        return false;
    }
    return self->initWithData(lua_touserdata(L, index), format, wide, high, contentSize);
}

// One quad from a script is one quad: the atlas must not read more.
inline void insertQuads(talvo2d::CCTextureAtlas* self, talvo2d::ccV3F_C4B_T2F_Quad* quads,
                             unsigned int index, unsigned int amount, lua_State* L)
{
    if (!quads) {
        luaL_error(L, "insertQuads: %s", "no quad given");
        return;
    }
    if (amount > 1) {
        luaL_error(L, "insertQuads: %s", "a script passes one quad at a time");
        return;
    }
    if (index > self->getTotalQuads() || self->getTotalQuads() + amount > self->getCapacity()) {
        luaL_error(L, "insertQuads: %s", "index or amount out of range");
        return;
    }
    self->insertQuads(quads, index, amount);
}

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
        luaL_error(L, "%s", text);
        return false;
    }
    return true;
}

inline talvo2d::CCObject* objectAtIndex(talvo2d::CCArray* self, unsigned int index, lua_State* L)
{
    if (!arrayIndexOk(L, self, index, self->count(), "objectAtIndex")) return nullptr;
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

// Scripts write files only inside the writable folder: a relative name is
// taken inside it, an absolute one must lie in it (links followed).
inline std::string writablePathFor(const char* path)
{
    if (!path || !*path) return std::string();
    std::string name(path);
    if (name[0] != '/') name = talvo2d::CCFileUtils::sharedFileUtils()->getWritablePath() + name;
    return sdk::writablePath(name);
}

inline bool writeToFile(talvo2d::CCDictionary* self, const char* fullPath)
{
    const std::string path = writablePathFor(fullPath);
    if (path.empty()) {
        talvo2d::CCLogError("writeToFile: scripts write only inside the writable folder; refused %s",
                            fullPath ? fullPath : "(null)");
        return false;
    }
    return self->writeToFile(path.c_str());
}

// A script hands over one point object where the engine reads a run of
// points: more than one would be read past it, and none at all (nil)
// cannot be drawn.
inline bool drawPointsOk(lua_State* L, const talvo2d::CCPoint* points, unsigned int count, const char* function)
{
    if (count > 1) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: a script passes one point; count %u refused", function, count);
        luaL_error(L, "%s", text);
        return false;
    }
    if (count == 1 && !points) {
        luaL_error(L, "%s: no point given", function);
        return false;
    }
    return true;
}

inline void drawPoints(const talvo2d::CCPoint* points, unsigned int count, lua_State* L)
{
    if (drawPointsOk(L, points, count, "ccDrawPoints") && count) talvo2d::ccDrawPoints(points, count);
}

inline void drawPoly(const talvo2d::CCPoint* points, unsigned int count, bool closed, lua_State* L)
{
    if (drawPointsOk(L, points, count, "ccDrawPoly") && count) talvo2d::ccDrawPoly(points, count, closed);
}

inline void drawSolidPoly(const talvo2d::CCPoint* points, unsigned int count, talvo2d::ccColor4F color, lua_State* L)
{
    if (drawPointsOk(L, points, count, "ccDrawSolidPoly") && count) talvo2d::ccDrawSolidPoly(points, count, color);
}

inline void drawCardinalSpline(talvo2d::CCPointArray* config, float tension, unsigned int segments, lua_State* L)
{
    if (!config) {
        luaL_error(L, "ccDrawCardinalSpline: no point list given");
        return;
    }
    talvo2d::ccDrawCardinalSpline(config, tension, segments);
}

inline void drawCatmullRom(talvo2d::CCPointArray* points, unsigned int segments, lua_State* L)
{
    if (!points) {
        luaL_error(L, "ccDrawCatmullRom: no point list given");
        return;
    }
    talvo2d::ccDrawCatmullRom(points, segments);
}


// The bytes of a Lua string given as string data: nil is no data; any
// other non-string is an argument mismatch. The count never reaches past
// the string's own end, whatever length the script claims.
inline const unsigned char* luaStringBytes(lua_State* L, int index, unsigned long wanted)
{
    (void)wanted;
    if (lua_isnil(L, index)) return nullptr;
    if (lua_type(L, index) != LUA_TSTRING) {
        tolua_Error err;
        tolua_isstring(L, index, 0, &err);
        tolua_error(L, "#ferror in function 'createWithData'.", &err);
        return nullptr;
    }
    return reinterpret_cast<const unsigned char*>(lua_tostring(L, index));
}

inline unsigned long luaStringByteCount(lua_State* L, int index, unsigned long wanted)
{
    if (lua_type(L, index) != LUA_TSTRING) return 0;
    const unsigned long have = static_cast<unsigned long>(lua_objlen(L, index));
    return wanted < have ? wanted : have;
}

}  // namespace talvo_lua_adapters

// Static members are called by the generator as Class::name(...); this
// name hands CCString::createWithData only the bytes the Lua string holds.
#define createWithDataFromLua(L, data, len) \
    createWithData(talvo_lua_adapters::luaStringBytes(L, data, len), talvo_lua_adapters::luaStringByteCount(L, data, len))

#endif
