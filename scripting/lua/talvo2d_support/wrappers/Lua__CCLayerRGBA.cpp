/*
 * Registers the colour-and-opacity layer's script class, giving scripts creators, a collector and
 * base calls to CCLayerRGBA's implementations.
 */
#include "wrappers/Lua__CCLayerRGBA.h"

NS_CC_BEGIN

void Lua__CCLayerRGBA::registerScriptClass(lua_State* L)
{
    // Only init and the colour operations are listed; the static list outlives the call and serves
    // every interpreter.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_SIG_init(TALVO_WRAP_ENTRY, Lua__CCLayerRGBA, CCLayerRGBA)
        TALVO_OPS_COLOR(TALVO_WRAP_ENTRY, Lua__CCLayerRGBA, CCLayerRGBA)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCLayerRGBA", &talvo_lua_wrap::collectWrapper<Lua__CCLayerRGBA>,
                                         &talvo_lua_wrap::setInstance<Lua__CCLayerRGBA>, baseCalls,
                                         &talvo_lua_wrap::createWrapper<Lua__CCLayerRGBA>, &talvo_lua_wrap::createLocalWrapper<Lua__CCLayerRGBA>);
}

NS_CC_END
