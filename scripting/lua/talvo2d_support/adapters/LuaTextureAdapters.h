#ifndef SCRIPTING_LUA_ADAPTERS_LUATEXTUREADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUATEXTUREADAPTERS_H

// Texture and atlas calls whose engine form takes raw memory from the
// caller: each checks what a script can hand over before the engine
// touches memory, and raises a Lua error (or refuses with a log line).
#include <cstdio>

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

// Pixels come from a script as a byte string of exactly the texture's
// size. A handle is no pixel data: its bytes are the engine object's
// address, which a script could draw and read back. The engine reads
// width x height pixels of the format, rows packed (three bytes a pixel
// for RGB888, which the format table counts as four).
inline bool initWithData(talvo2d::CCTexture2D* self, const char* data, talvo2d::CCTexture2DPixelFormat format,
                         unsigned int wide, unsigned int high, const talvo2d::CCSize& contentSize, lua_State* L)
{
    const int index = 2;
    if (!data || lua_type(L, index) != LUA_TSTRING) {
        luaL_error(L, "initWithData: %s", "the pixel data must be a string of bytes");  // door: a texture's data refused, on the script's call
        return false;
    }
    const unsigned int bits =
        format == talvo2d::kCCTexture2DPixelFormat_RGB888 ? 24 : self->bitsPerPixelForFormat(format);
    if (bits == 0) {
        luaL_error(L, "initWithData: unknown pixel format %d", int(format));  // door: a texture's data refused, on the script's call
        return false;
    }
    const unsigned long long need = (unsigned long long)wide * high * bits / 8;
    const size_t given = lua_objlen(L, index);
    if (need != given) {
        char why[160];
        std::snprintf(why, sizeof why, "%u x %u pixels of format %d take %llu bytes, not %llu", wide, high,
                      int(format), need, (unsigned long long)given);
        luaL_error(L, "initWithData: %s", why);  // door: a texture's data refused, on the script's call
        return false;
    }
    return self->initWithData(data, format, wide, high, contentSize);
}

// One quad from a script is one quad: the atlas must not read more.
inline void insertQuads(talvo2d::CCTextureAtlas* self, talvo2d::ccV3F_C4B_T2F_Quad* quads,
                             unsigned int index, unsigned int amount, lua_State* L)
{
    if (!quads) {
        luaL_error(L, "insertQuads: %s", "no quad given");  // door: an atlas's quads refused, on the script's call
        return;
    }
    if (amount > 1) {
        luaL_error(L, "insertQuads: %s", "a script passes one quad at a time");  // door: an atlas's quads refused, on the script's call
        return;
    }
    if (index > self->getTotalQuads() || self->getTotalQuads() + amount > self->getCapacity()) {
        luaL_error(L, "insertQuads: %s", "index or amount out of range");  // door: an atlas's quads refused, on the script's call
        return;
    }
    self->insertQuads(quads, index, amount);
}

}  // namespace talvo_lua_adapters

#endif
