#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEFLOWER_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEFLOWER_H
// The Flower preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleFlower, CCParticleFlower)

NS_CC_END

#endif
