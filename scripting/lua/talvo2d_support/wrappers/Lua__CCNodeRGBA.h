#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCNODERGBA_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCNODERGBA_H
// The coloured node that scripts can subclass; colour calls made through the colour interface reach the script too.
#include "base_nodes/CCNodeRGBA.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCNodeRGBA : public CCNodeRGBA, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCNodeRGBA, CCNodeRGBA)
    TALVO_WRAPPER_NODE_OVERLOADS(CCNodeRGBA)
    Lua__CCNodeRGBA() = default;

    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCNodeRGBA, CCNodeRGBA)
    TALVO_OPS_NODE_FIRST(TALVO_WRAP_FORWARD, Lua__CCNodeRGBA, CCNodeRGBA)
    TALVO_OPS_COLOR(TALVO_WRAP_FORWARD, Lua__CCNodeRGBA, CCNodeRGBA)

    // Base calls: the operations the coloured node implements itself.
    TALVO_BASECALLS_Lua__CCNodeRGBA(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
