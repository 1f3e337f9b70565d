#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCNODERGBA_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCNODERGBA_H
// The coloured node that scripts can subclass; colour calls made through the colour interface reach the script too.
#include "base_nodes/CCNodeRGBA.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableNode.h"

NS_CC_BEGIN

class Lua__CCNodeRGBA : public CCNodeRGBA, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCNodeRGBA, CCNodeRGBA)
    TALVO_WRAPPER_NODE_OVERLOADS(CCNodeRGBA)
    Lua__CCNodeRGBA() = default;
};

NS_CC_END

#endif
