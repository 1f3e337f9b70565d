/*
 * Registers the node wrapper's script class under CCNode, with every base call drawn from one
 * table list.
 */
#include "wrappers/Lua__CCNode.h"

NS_CC_BEGIN

void Lua__CCNode::registerScriptClass(lua_State* L)
{
    // Rows sharing a name become one script function, tried in this order.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_OPS_NODE_ALL(TALVO_WRAP_ENTRY, Lua__CCNode, CCNode)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCNode", &talvo_lua_wrap::collectWrapper<Lua__CCNode>,
                                         &talvo_lua_wrap::setInstance<Lua__CCNode>, baseCalls,
                                         &talvo_lua_wrap::createWrapper<Lua__CCNode>, &talvo_lua_wrap::createLocalWrapper<Lua__CCNode>);
}

NS_CC_END
