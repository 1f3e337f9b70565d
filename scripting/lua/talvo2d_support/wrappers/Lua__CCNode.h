/*
 * Declares a CCNode that passes its forwarded operations through ToluaBase and can be
 * default-constructed.
 */
#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCNODE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCNODE_H
// The node that scripts can subclass.
#include "base_nodes/CCNode.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableNode.h"

NS_CC_BEGIN

class Lua__CCNode : public CCNode, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCNode, CCNode)
    TALVO_WRAPPER_NODE_OVERLOADS(CCNode)
    Lua__CCNode() = default;
};

NS_CC_END

#endif
