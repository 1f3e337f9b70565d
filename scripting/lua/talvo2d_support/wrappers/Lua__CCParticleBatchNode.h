#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEBATCHNODE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEBATCHNODE_H
// The particle batch node that scripts can subclass; its texture and blend
// function calls reach the script through the texture interface too.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleBatchNode, CCParticleBatchNode)

NS_CC_END

#endif
