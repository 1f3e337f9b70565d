#ifndef SCRIPTING_LUA_ADAPTERS_LUAIMAGEADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUAIMAGEADAPTERS_H

// Script faces of CCImage operations that take or give raw memory. A
// script has no way to name a buffer and its length safely, so the image
// bytes cross as Lua strings of a known length. The functions carry the
// Lua names so that the generated error texts name the Lua function.

#include <algorithm>
#include <cstring>
#include <vector>

#include "lua.hpp"
#include "tolua++.h"
#include "platform/CCCommon.h"
#include "platform/CCImage.h"

// All getDataLen bytes of the pixel buffer (never past its end), or nil
// when the image has none.
inline lua_Object getData(talvo2d::CCImage* self, lua_State* L)
{
    const unsigned char* data = self->getData();
    if (!data) {
        lua_pushnil(L);
    } else {
        const size_t available = static_cast<size_t>(self->getWidth()) * self->getHeight() * 4;
        const int len = self->getDataLen();
        lua_pushlstring(L, reinterpret_cast<const char*>(data),
                        std::min(available, static_cast<size_t>(len > 0 ? len : 0)));
    }
    return lua_gettop(L);
}

// The encoded bytes must be a Lua string; the length used is the smaller
// of the given length and the string's own.
inline bool initWithImageData(talvo2d::CCImage* self, lua_State* L, lua_Object data, int nDataLen,
                              talvo2d::CCImage::EImageFormat eFmt, int nWidth, int nHeight,
                              int nBitsPerComponent)
{
    if (lua_type(L, data) != LUA_TSTRING) {
        talvo2d::CCLog("initWithImageData: image data must be a string of bytes, got %s", luaL_typename(L, data));
        return false;
    }
    size_t size = 0;
    const char* bytes = lua_tolstring(L, data, &size);
    if (nDataLen < 0) nDataLen = 0;
    const size_t len = std::min(size, static_cast<size_t>(nDataLen));
    // The engine may keep or change the buffer: it gets its own copy.
    std::vector<unsigned char> copy(bytes, bytes + len);
    return self->initWithImageData(copy.empty() ? nullptr : copy.data(), static_cast<int>(len), eFmt, nWidth,
                                   nHeight, nBitsPerComponent);
}

#endif
