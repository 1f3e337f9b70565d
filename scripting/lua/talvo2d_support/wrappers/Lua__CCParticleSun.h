#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESUN_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESUN_H
// The Sun preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleSun, CCParticleSun)

NS_CC_END

#endif
