#ifndef SCRIPTING_LUA_ADAPTERS_LUADRAWINGADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUADRAWINGADAPTERS_H

// Drawing primitives that read a run of points: a script passes one
// point object, so no more than one is read.
#include "lua.hpp"
#include "tolua++.h"

#include "actions/CCPointArray.h"
#include "draw_nodes/CCDrawingPrimitives.h"

#include <cstdio>

namespace talvo_lua_adapters {

// A script hands over one point object where the engine reads a run of
// points: more than one would be read past it, and none at all (nil)
// cannot be drawn.
inline bool drawPointsOk(lua_State* L, const talvo2d::CCPoint* points, unsigned int count, const char* function)
{
    if (count > 1) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: a script passes one point; count %u refused", function, count);
        luaL_error(L, "%s", text);  // door: a drawing call's points refused, on the script's call
        return false;
    }
    if (count == 1 && !points) {
        luaL_error(L, "%s: no point given", function);  // door: a drawing call's points refused, on the script's call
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
        luaL_error(L, "ccDrawCardinalSpline: no point list given");  // door: a drawing call's points refused, on the script's call
        return;
    }
    talvo2d::ccDrawCardinalSpline(config, tension, segments);
}

inline void drawCatmullRom(talvo2d::CCPointArray* points, unsigned int segments, lua_State* L)
{
    if (!points) {
        luaL_error(L, "ccDrawCatmullRom: no point list given");  // door: a drawing call's points refused, on the script's call
        return;
    }
    talvo2d::ccDrawCatmullRom(points, segments);
}

}  // namespace talvo_lua_adapters

#endif
