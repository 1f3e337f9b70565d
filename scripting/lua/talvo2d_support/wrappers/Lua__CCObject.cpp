/*
 * Registers Lua__CCObject with an interpreter as a wrapper over CCObject, handing over its
 * base-call entries, collector, instance setter and two creators.
 */
#include "wrappers/Lua__CCObject.h"

NS_CC_BEGIN

void Lua__CCObject::registerScriptClass(lua_State* L)
{
    // Built on the first registration and shared by later ones, whichever interpreter they are
    // for.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_SIG_update(TALVO_WRAP_ENTRY, Lua__CCObject, CCObject)
        TALVO_SIG_isEqual(TALVO_WRAP_ENTRY, Lua__CCObject, CCObject)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCObject", &talvo_lua_wrap::collectWrapper<Lua__CCObject>,
                                         &talvo_lua_wrap::setInstance<Lua__CCObject>, baseCalls,
                                         &talvo_lua_wrap::createWrapper<Lua__CCObject>, &talvo_lua_wrap::createLocalWrapper<Lua__CCObject>);
}

NS_CC_END
