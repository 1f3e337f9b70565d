#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESPIRAL_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESPIRAL_H
// The Spiral preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleSpiral, CCParticleSpiral)

NS_CC_END

#endif
