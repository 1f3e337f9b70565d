/*
 * Registers the coloured node's script class under CCNodeRGBA, so that scripts can create it, bind
 * to it and reach the engine's versions of its operations.
 */
#include "wrappers/Lua__CCNodeRGBA.h"

NS_CC_BEGIN

void Lua__CCNodeRGBA::registerScriptClass(lua_State* L)
{
    // Names init and the colour operations only, built once on the first call.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_SIG_init(TALVO_WRAP_ENTRY, Lua__CCNodeRGBA, CCNodeRGBA)
        TALVO_OPS_COLOR(TALVO_WRAP_ENTRY, Lua__CCNodeRGBA, CCNodeRGBA)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCNodeRGBA", &talvo_lua_wrap::collectWrapper<Lua__CCNodeRGBA>,
                                         &talvo_lua_wrap::setInstance<Lua__CCNodeRGBA>, baseCalls,
                                         &talvo_lua_wrap::createWrapper<Lua__CCNodeRGBA>, &talvo_lua_wrap::createLocalWrapper<Lua__CCNodeRGBA>);
}

NS_CC_END
