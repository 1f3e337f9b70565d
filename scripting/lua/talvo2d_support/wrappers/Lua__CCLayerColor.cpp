/*
 * Registers the colour layer's script class with CCLayerColor as its script base, so methods not
 * listed here are found there.
 */
#include "wrappers/Lua__CCLayerColor.h"

NS_CC_BEGIN

void Lua__CCLayerColor::registerScriptClass(lua_State* L)
{
    // A single table list supplies all the entries, with no separate init row.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_OPS_COLOR_LAYER_BASE(TALVO_WRAP_ENTRY, Lua__CCLayerColor, CCLayerColor)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCLayerColor", &talvo_lua_wrap::collectWrapper<Lua__CCLayerColor>,
                                         &talvo_lua_wrap::setInstance<Lua__CCLayerColor>, baseCalls,
                                         &talvo_lua_wrap::createWrapper<Lua__CCLayerColor>, &talvo_lua_wrap::createLocalWrapper<Lua__CCLayerColor>);
}

NS_CC_END
