#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEMETEOR_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLEMETEOR_H
// The Meteor preset that scripts can subclass, its initialisation included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleMeteor, CCParticleMeteor)

NS_CC_END

#endif
