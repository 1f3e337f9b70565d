#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESMOKE_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESMOKE_H
// The Smoke preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleSmoke, CCParticleSmoke)

NS_CC_END

#endif
