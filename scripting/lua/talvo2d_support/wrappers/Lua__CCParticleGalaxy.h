#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEGALAXY_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEGALAXY_H
// The Galaxy preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleGalaxy, CCParticleGalaxy)

NS_CC_END

#endif
