#ifndef SCRIPTING_LUA_ADAPTERS_LUANODEADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUANODEADAPTERS_H

// A node's position and a colour as a script gives them. Each adapter has
// the name the script calls, which the binding's own errors name. A
// position that is not a number (0/0, or inf - inf, somewhere in its sum)
// hides the node: it is kept as given and said here, where the script's
// value comes in, so that the engine's own moves (every action's step)
// pay nothing for the check.

#include <cmath>
#include <cstdio>
#include <string>

#include "base_nodes/CCNode.h"
#include "ccTypes.h"
#include "support/InputCheck.h"
#include "LuaWholeNumber.h"

namespace talvo_lua_nodes {

using namespace talvo2d;

// Out of line and cold: a script's position that is a number pays only
// the two compares.
[[gnu::cold, gnu::noinline]] inline void warnPositionNotANumber(float x, float y)
{
    // "nan" whatever its sign bit, as the script printed it.
    char xs[32], ys[32];
    std::snprintf(xs, sizeof xs, "%g", std::isnan(x) ? 0.0 : double(x));
    std::snprintf(ys, sizeof ys, "%g", std::isnan(y) ? 0.0 : double(y));
    warnAuthorFormat("setPosition(%s, %s): a position that is not a number (0/0, or inf - inf, in its sum) "
                     "hides the node",
                     std::isnan(x) ? "nan" : xs, std::isnan(y) ? "nan" : ys);
}

inline void checkPosition(float x, float y)
{
    if (__builtin_expect(std::isnan(x) || std::isnan(y), 0)) warnPositionNotANumber(x, y);
}

inline void setPosition(CCNode* self, const CCPoint& position)
{
    checkPosition(position.x, position.y);
    self->setPosition(position);
}

inline void setPosition(CCNode* self, float x, float y)
{
    checkPosition(x, y);
    self->setPosition(x, y);
}

inline void setPositionX(CCNode* self, float x)
{
    // The coordinate kept is the node's own: a script's getPositionY is
    // not asked for a move that sets x only.
    checkPosition(x, self->CCNode::getPositionY());
    self->setPositionX(x);
}

inline void setPositionY(CCNode* self, float y)
{
    checkPosition(self->CCNode::getPositionX(), y);
    self->setPositionY(y);
}

// A colour's part past 0 to 255 is taken as the nearest that is (300 as
// 255, -20 as 0), not wrapped as a byte (300 as 44), a fraction as the
// whole number below it (0.5, a part written 0 to 1, as 0), and said with
// what was taken; the parts go through the one conversion of a script's
// whole numbers (LuaWholeNumber.h), the line names the whole colour. A
// part within range is taken as it is.
[[gnu::cold, gnu::noinline]] inline void warnColourTaken(const char* call, const double* given,
                                                         const int* taken, int parts, bool pastRange)
{
    std::string gave, took;
    char buf[32];
    for (int i = 0; i < parts; ++i) {
        std::snprintf(buf, sizeof buf, "%s%g", i ? ", " : "", given[i]);
        gave += buf;
        std::snprintf(buf, sizeof buf, "%s%d", i ? ", " : "", taken[i]);
        took += buf;
    }
    warnAuthorFormat("%s(%s): a colour's parts %s; %s(%s) is taken", call, gave.c_str(),
                     pastRange ? "run from 0 to 255" : "are whole numbers from 0 to 255", call, took.c_str());
}

inline int colourPart(double v, bool& changed, bool& pastRange)
{
    const int part = talvo_lua::nearestWhole<GLubyte>(v, changed);
    if (__builtin_expect(changed, 0) && !(v >= 0 && v < 256)) pastRange = true;
    return part;
}

inline ccColor3B ccc3(double r, double g, double b)
{
    bool changed = false, pastRange = false;
    const int tr = colourPart(r, changed, pastRange), tg = colourPart(g, changed, pastRange),
              tb = colourPart(b, changed, pastRange);
    if (__builtin_expect(changed, 0)) {
        const double given[] = {r, g, b};
        const int taken[] = {tr, tg, tb};
        warnColourTaken("ccc3", given, taken, 3, pastRange);
    }
    return talvo2d::ccc3(static_cast<GLubyte>(tr), static_cast<GLubyte>(tg), static_cast<GLubyte>(tb));
}

inline ccColor4B ccc4(double r, double g, double b, double o)
{
    bool changed = false, pastRange = false;
    const int tr = colourPart(r, changed, pastRange), tg = colourPart(g, changed, pastRange),
              tb = colourPart(b, changed, pastRange), to = colourPart(o, changed, pastRange);
    if (__builtin_expect(changed, 0)) {
        const double given[] = {r, g, b, o};
        const int taken[] = {tr, tg, tb, to};
        warnColourTaken("ccc4", given, taken, 4, pastRange);
    }
    return talvo2d::ccc4(static_cast<GLubyte>(tr), static_cast<GLubyte>(tg), static_cast<GLubyte>(tb),
                         static_cast<GLubyte>(to));
}

// The colours of 0 to 1 (a particle's, a drawing's): a part past them
// (255 where 1 is meant) is taken as the nearest, 1 or 0, as a particle
// file's own keys are, and said; NaN as 0.
[[gnu::cold, gnu::noinline]] inline void warnColour4FTaken(double r, double g, double b, double a, float tr,
                                                           float tg, float tb, float ta)
{
    warnAuthorFormat("ccc4f(%g, %g, %g, %g): a colour's parts run from 0 to 1; ccc4f(%g, %g, %g, %g) is taken", r,
                     g, b, a, double(tr), double(tg), double(tb), double(ta));
}

inline float unitPart(double v, bool& changed)
{
    if (v >= 0 && v <= 1) return static_cast<float>(v);
    changed = true;
    return v > 1 ? 1.0f : 0.0f;
}

inline ccColor4F ccc4f(double r, double g, double b, double a)
{
    bool changed = false;
    const float tr = unitPart(r, changed), tg = unitPart(g, changed), tb = unitPart(b, changed),
                ta = unitPart(a, changed);
    if (__builtin_expect(changed, 0)) warnColour4FTaken(r, g, b, a, tr, tg, tb, ta);
    return talvo2d::ccc4f(tr, tg, tb, ta);
}

}  // namespace talvo_lua_nodes

#endif
