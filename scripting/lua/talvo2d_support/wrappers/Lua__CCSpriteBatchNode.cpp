/*
 * Registers Lua__CCSpriteBatchNode with an interpreter as a wrapper over CCSpriteBatchNode, using
 * the shared creator templates.
 */
#include "wrappers/Lua__CCSpriteBatchNode.h"

NS_CC_BEGIN

void Lua__CCSpriteBatchNode::registerScriptClass(lua_State* L)
{
    // Filled once from the batch operation list; a second interpreter's registration reuses the
    // same entries.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_OPS_BATCH_BASE(TALVO_WRAP_ENTRY, Lua__CCSpriteBatchNode, CCSpriteBatchNode)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCSpriteBatchNode", &talvo_lua_wrap::collectWrapper<Lua__CCSpriteBatchNode>,
                                         &talvo_lua_wrap::setInstance<Lua__CCSpriteBatchNode>, baseCalls,
                                         &talvo_lua_wrap::createWrapper<Lua__CCSpriteBatchNode>, &talvo_lua_wrap::createLocalWrapper<Lua__CCSpriteBatchNode>);
}

NS_CC_END
