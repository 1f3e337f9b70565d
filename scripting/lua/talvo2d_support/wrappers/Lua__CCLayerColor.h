#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERCOLOR_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERCOLOR_H
// The solid colour layer that scripts can subclass. Its blend function stays the engine's.
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableLayer.h"

NS_CC_BEGIN

class Lua__CCLayerColor : public CCLayerColor, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCLayerColor, CCLayerColor)
    TALVO_WRAPPER_NODE_OVERLOADS(CCLayerColor)
    Lua__CCLayerColor() = default;
};

NS_CC_END

#endif
