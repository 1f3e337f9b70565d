#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERRGBA_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERRGBA_H
// The colour-and-opacity layer that scripts can subclass.
#include "layers_scenes_transitions_nodes/CCLayerRGBA.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCLayerRGBA : public CCLayerRGBA, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCLayerRGBA, CCLayerRGBA)
    TALVO_WRAPPER_NODE_OVERLOADS(CCLayerRGBA)
    Lua__CCLayerRGBA() = default;

    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCLayerRGBA, CCLayerRGBA)
    TALVO_OPS_NODE_FIRST(TALVO_WRAP_FORWARD, Lua__CCLayerRGBA, CCLayerRGBA)
    TALVO_OPS_LAYER(TALVO_WRAP_FORWARD, Lua__CCLayerRGBA, CCLayerRGBA)
    TALVO_OPS_COLOR(TALVO_WRAP_FORWARD, Lua__CCLayerRGBA, CCLayerRGBA)

    // Base calls: the operations the colour-and-opacity layer implements.
    TALVO_BASECALLS_Lua__CCLayerRGBA(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
