#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCLAYER_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCLAYER_H
// The input layer that scripts can subclass. Touches, slides and gestures stay the engine's (they reach scripts through the registered handlers); accelerometer and keypad calls reach the script by name.
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableLayer.h"

NS_CC_BEGIN

class Lua__CCLayer : public CCLayer, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCLayer, CCLayer)
    TALVO_WRAPPER_NODE_OVERLOADS(CCLayer)
    Lua__CCLayer() = default;
};

NS_CC_END

#endif
