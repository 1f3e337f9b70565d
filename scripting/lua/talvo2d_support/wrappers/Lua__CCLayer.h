#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCLAYER_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCLAYER_H
// The input layer that scripts can subclass. Touches, slides and gestures stay the engine's (they reach scripts through the registered handlers); accelerometer and keypad calls reach the script by name.
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCLayer : public CCLayer, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCLayer, CCLayer)
    TALVO_WRAPPER_NODE_OVERLOADS(CCLayer)
    Lua__CCLayer() = default;

    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCLayer, CCLayer)
    TALVO_OPS_NODE_FIRST(TALVO_WRAP_FORWARD, Lua__CCLayer, CCLayer)
    TALVO_OPS_LAYER(TALVO_WRAP_FORWARD, Lua__CCLayer, CCLayer)

    // Base calls: the operations the layer implements itself.
    TALVO_BASECALLS_Lua__CCLayer(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
