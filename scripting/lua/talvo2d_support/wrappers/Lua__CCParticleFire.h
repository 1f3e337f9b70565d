#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEFIRE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEFIRE_H
// The Fire preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleFire, CCParticleFire)

NS_CC_END

#endif
