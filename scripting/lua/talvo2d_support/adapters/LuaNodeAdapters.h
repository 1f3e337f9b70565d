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

#include "base_nodes/CCNode.h"
#include "ccTypes.h"
#include "support/InputCheck.h"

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
// 255, -20 as 0), not wrapped as a byte (300 as 44), and said with what
// was taken. A part within range is taken as it is.
[[gnu::cold, gnu::noinline]] inline void warnColourOutOfRange(double r, double g, double b, int tr, int tg, int tb)
{
    warnAuthorFormat("ccc3(%g, %g, %g): a colour's parts run from 0 to 255; ccc3(%d, %d, %d) is taken", r, g, b, tr,
                     tg, tb);
}

inline int colourPart(double v, bool& changed)
{
    if (v >= 0 && v < 256) return static_cast<int>(v);
    changed = true;
    return v >= 256 ? 255 : 0;  // a part that is not a number as 0
}

inline ccColor3B ccc3(double r, double g, double b)
{
    bool changed = false;
    const int tr = colourPart(r, changed), tg = colourPart(g, changed), tb = colourPart(b, changed);
    if (__builtin_expect(changed, 0)) warnColourOutOfRange(r, g, b, tr, tg, tb);
    return talvo2d::ccc3(static_cast<GLubyte>(tr), static_cast<GLubyte>(tg), static_cast<GLubyte>(tb));
}

}  // namespace talvo_lua_nodes

#endif
