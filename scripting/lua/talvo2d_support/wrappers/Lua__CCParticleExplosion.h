#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEEXPLOSION_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEEXPLOSION_H
// The Explosion preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleExplosion, CCParticleExplosion)

NS_CC_END

#endif
