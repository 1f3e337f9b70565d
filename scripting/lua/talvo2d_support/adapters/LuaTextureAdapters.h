#ifndef SCRIPTING_LUA_ADAPTERS_LUATEXTUREADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUATEXTUREADAPTERS_H

// Texture and atlas calls whose engine form takes raw memory from the
// caller: each checks what a script can hand over before the engine
// touches memory, and raises a Lua error (or refuses with a log line).
#include "lua.hpp"
#include "tolua++.h"

#include "platform/CCCommon.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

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

}  // namespace talvo_lua_adapters

#endif
