/*
 * Publishes the layer wrapper to scripts by handing registerWrapperClass its base calls,
 * collector, binding function and creators.
 */
#include "wrappers/Lua__CCLayer.h"

NS_CC_BEGIN

void Lua__CCLayer::registerScriptClass(lua_State* L)
{
    // Built on the first call and reused for later interpreters; init precedes the layer
    // operations.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_SIG_init(TALVO_WRAP_ENTRY, Lua__CCLayer, CCLayer)
        TALVO_OPS_LAYER(TALVO_WRAP_ENTRY, Lua__CCLayer, CCLayer)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCLayer", &talvo_lua_wrap::collectWrapper<Lua__CCLayer>,
                                         &talvo_lua_wrap::setInstance<Lua__CCLayer>, baseCalls,
                                         &talvo_lua_wrap::createWrapper<Lua__CCLayer>, &talvo_lua_wrap::createLocalWrapper<Lua__CCLayer>);
}

NS_CC_END
