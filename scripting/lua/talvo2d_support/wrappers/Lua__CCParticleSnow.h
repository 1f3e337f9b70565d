#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESNOW_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESNOW_H
// The Snow preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleSnow, CCParticleSnow)

NS_CC_END

#endif
