#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLERAIN_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLERAIN_H
// The Rain preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleRain, CCParticleRain)

NS_CC_END

#endif
