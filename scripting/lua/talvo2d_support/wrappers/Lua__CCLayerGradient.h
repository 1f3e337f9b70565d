#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERGRADIENT_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCLAYERGRADIENT_H
// The script name of a gradient layer wrapper. No object of it is ever
// built: scripts use the gradient layer itself. Its class table carries
// the binding operation and four base calls (the table's list for this
// class); the bindings check that the object they are given really is
// what it claims, so that no call writes past a plain gradient layer that
// a script retyped: the base calls act on any gradient layer, the binding
// operation on none.
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "wrappers/ToluaBase.h"

NS_CC_BEGIN

class Lua__CCLayerGradient : public CCLayerGradient, public ToluaBase {
public:
    Lua__CCLayerGradient() = delete;
    static const char* luaTypeName() { return "Lua__CCLayerGradient"; }
};

NS_CC_END

#endif
