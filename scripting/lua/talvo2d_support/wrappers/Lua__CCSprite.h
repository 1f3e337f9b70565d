#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCSPRITE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCSPRITE_H
// The sprite that scripts can subclass. Colour calls made through the
// colour interface and texture calls through the texture interface reach
// the script; the blend function stays the engine's.
#include "sprite_nodes/CCSprite.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCSprite : public CCSprite, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCSprite, CCSprite)
    TALVO_WRAPPER_NODE_OVERLOADS(CCSprite)
    Lua__CCSprite() = default;

    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCSprite, CCSprite)
    TALVO_OPS_NODE_SPRITE(TALVO_WRAP_FORWARD, Lua__CCSprite, CCSprite)
    TALVO_OPS_COLOR(TALVO_WRAP_FORWARD, Lua__CCSprite, CCSprite)
    TALVO_OPS_SPRITE(TALVO_WRAP_FORWARD, Lua__CCSprite, CCSprite)

    // Base calls: the operations the sprite implements itself.
    TALVO_BASECALLS_Lua__CCSprite(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
