#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCSPRITEBATCHNODE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCSPRITEBATCHNODE_H
// The sprite batch that scripts can subclass; its texture and blend
// function calls reach the script through the texture interface too.
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCSpriteBatchNode : public CCSpriteBatchNode, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCSpriteBatchNode, CCSpriteBatchNode)
    TALVO_WRAPPER_NODE_OVERLOADS(CCSpriteBatchNode)
    Lua__CCSpriteBatchNode() = default;

    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCSpriteBatchNode, CCSpriteBatchNode)
    TALVO_OPS_NODE_SPRITE(TALVO_WRAP_FORWARD, Lua__CCSpriteBatchNode, CCSpriteBatchNode)
    TALVO_OPS_BATCH_TEXTURE(TALVO_WRAP_FORWARD, Lua__CCSpriteBatchNode, CCSpriteBatchNode)

    // Base calls: the operations the batch implements itself (init has
    // none).
    TALVO_BASECALLS_Lua__CCSpriteBatchNode(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
