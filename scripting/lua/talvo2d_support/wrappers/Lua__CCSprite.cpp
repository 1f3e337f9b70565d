/*
 * Registers Lua__CCSprite with an interpreter as a wrapper over CCSprite, using the shared creator
 * templates.
 */
#include "wrappers/Lua__CCSprite.h"

NS_CC_BEGIN

void Lua__CCSprite::registerScriptClass(lua_State* L)
{
    // The table is static, so its entries must not depend on the L of one call.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_OPS_SPRITE_BASE(TALVO_WRAP_ENTRY, Lua__CCSprite, CCSprite)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCSprite", &talvo_lua_wrap::collectWrapper<Lua__CCSprite>,
                                         &talvo_lua_wrap::setInstance<Lua__CCSprite>, baseCalls,
                                         &talvo_lua_wrap::createWrapper<Lua__CCSprite>, &talvo_lua_wrap::createLocalWrapper<Lua__CCSprite>);
}

NS_CC_END
