/*
 * Opens the wrapper package in one interpreter by having each wrapper class register its own
 * script table. Every call receives the same lua_State, and the classes are named one by one, so a
 * new wrapper in this group needs both its include and its call here.
 */
#include "wrappers/LuaWrappers.h"

#include "wrappers/Lua__CCLayer.h"
#include "wrappers/Lua__CCLayerColor.h"
#include "wrappers/Lua__CCLayerGradient.h"
#include "wrappers/Lua__CCLayerRGBA.h"
#include "wrappers/Lua__CCNode.h"
#include "wrappers/Lua__CCNodeRGBA.h"
#include "wrappers/Lua__CCObject.h"
#include "wrappers/Lua__CCSprite.h"
#include "wrappers/Lua__CCSpriteBatchNode.h"
#include "wrappers/Lua__CCString.h"

int tolua_Talvo2dWrappers_open(lua_State* L)
{
    using namespace talvo2d;
    Lua__CCObject::registerScriptClass(L);
    Lua__CCString::registerScriptClass(L);
    Lua__CCNode::registerScriptClass(L);
    Lua__CCNodeRGBA::registerScriptClass(L);
    Lua__CCSprite::registerScriptClass(L);
    Lua__CCSpriteBatchNode::registerScriptClass(L);
    Lua__CCLayer::registerScriptClass(L);
    Lua__CCLayerRGBA::registerScriptClass(L);
    Lua__CCLayerColor::registerScriptClass(L);
    Lua__CCLayerGradient::registerScriptClass(L);
    return 0;
}
