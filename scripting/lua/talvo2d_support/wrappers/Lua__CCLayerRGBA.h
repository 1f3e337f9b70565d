/*
 * Declares a CCLayerRGBA whose forwarded operations go through ToluaBase, with the engine's
 * implementation as fallback.
 */
#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERRGBA_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERRGBA_H
// The colour-and-opacity layer that scripts can subclass.
#include "layers_scenes_transitions_nodes/CCLayerRGBA.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableLayer.h"

NS_CC_BEGIN

class Lua__CCLayerRGBA : public CCLayerRGBA, public ToluaBase {
    // Opens with public:, which also covers the lines after it.
    TALVO_WRAPPER_COMMON(Lua__CCLayerRGBA, CCLayerRGBA)
    TALVO_WRAPPER_NODE_OVERLOADS(CCLayerRGBA)
    Lua__CCLayerRGBA() = default;
};

NS_CC_END

#endif
