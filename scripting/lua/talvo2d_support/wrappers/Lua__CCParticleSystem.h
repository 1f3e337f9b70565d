#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESYSTEM_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESYSTEM_H
// The particle emitter that scripts can subclass.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleSystem, CCParticleSystem)

NS_CC_END

#endif
