#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCNODE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCNODE_H
// The node that scripts can subclass.
#include "base_nodes/CCNode.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCNode : public CCNode, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCNode, CCNode)
    TALVO_WRAPPER_NODE_OVERLOADS(CCNode)
    Lua__CCNode() = default;

    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCNode, CCNode)
    TALVO_OPS_NODE_ALL(TALVO_WRAP_FORWARD, Lua__CCNode, CCNode)

    // Base calls: every forwarded operation but isEqual.
    TALVO_BASECALLS_Lua__CCNode(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
