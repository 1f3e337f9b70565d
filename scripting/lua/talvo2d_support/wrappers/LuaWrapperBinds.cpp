/*
 * Resolves any Lua thread to its interpreter's main thread through the LuaBudget, whose closing
 * flag turns a bind into a refusal.
 */
#include "wrappers/LuaWrapperBinds.h"

#include "LuaBudget.h"
#include "LuaDoor.h"
#include "platform/CCCommon.h"

namespace talvo_lua_wrap {

namespace {

const char kClosing[] = "the package is closing: nothing is bound to its interpreter any more";

}  // namespace

lua_State* interpreterOf(lua_State* L)
{
    const talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(L);
    return budget && budget->mainThread() ? budget->mainThread() : L;
}

lua_State* bindingInterpreter(lua_State* L)
{
    const talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(L);
    // Without a budget there is no closing state to read, so such an interpreter is never refused.
    if (!budget || !budget->closing()) return interpreterOf(L);
    // A false answer means the refusal was not raised, so the log carries it instead.
    if (!talvo_lua::LuaDoor::refuse(kClosing)) talvo2d::CCLog("%s", kClosing);
    return nullptr;
}

}  // namespace talvo_lua_wrap
