#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERCOLOR_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERCOLOR_H
// The solid colour layer that scripts can subclass. Its blend function stays the engine's.
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCLayerColor : public CCLayerColor, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCLayerColor, CCLayerColor)
    TALVO_WRAPPER_NODE_OVERLOADS(CCLayerColor)
    Lua__CCLayerColor() = default;

    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCLayerColor, CCLayerColor)
    TALVO_OPS_NODE_FIRST(TALVO_WRAP_FORWARD, Lua__CCLayerColor, CCLayerColor)
    TALVO_OPS_LAYER(TALVO_WRAP_FORWARD, Lua__CCLayerColor, CCLayerColor)
    TALVO_OPS_COLOR(TALVO_WRAP_FORWARD, Lua__CCLayerColor, CCLayerColor)
    TALVO_SIG_initWithColor_sized(TALVO_WRAP_FORWARD, Lua__CCLayerColor, CCLayerColor)
    TALVO_SIG_initWithColor_1(TALVO_WRAP_FORWARD, Lua__CCLayerColor, CCLayerColor)

    // Base calls: the operations the colour layer implements itself.
    TALVO_BASECALLS_Lua__CCLayerColor(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
