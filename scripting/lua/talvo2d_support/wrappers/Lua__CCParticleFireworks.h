#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEFIREWORKS_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEFIREWORKS_H
// The Fireworks preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleFireworks, CCParticleFireworks)

NS_CC_END

#endif
