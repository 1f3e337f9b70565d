#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCSPRITEBATCHNODE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCSPRITEBATCHNODE_H
// The sprite batch that scripts can subclass; its texture and blend
// function calls reach the script through the texture interface too.
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableSprite.h"

NS_CC_BEGIN

class Lua__CCSpriteBatchNode : public CCSpriteBatchNode, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCSpriteBatchNode, CCSpriteBatchNode)
    TALVO_WRAPPER_NODE_OVERLOADS(CCSpriteBatchNode)
    Lua__CCSpriteBatchNode() = default;
};

NS_CC_END

#endif
