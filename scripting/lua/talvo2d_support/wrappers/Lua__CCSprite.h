#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCSPRITE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCSPRITE_H
// The sprite that scripts can subclass. Colour calls made through the
// colour interface and texture calls through the texture interface reach
// the script; the blend function stays the engine's.
#include "sprite_nodes/CCSprite.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableSprite.h"

NS_CC_BEGIN

class Lua__CCSprite : public CCSprite, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCSprite, CCSprite)
    TALVO_WRAPPER_NODE_OVERLOADS(CCSprite)
    Lua__CCSprite() = default;
};

NS_CC_END

#endif
