#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESYSTEMQUAD_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCPARTICLESYSTEMQUAD_H
// The quad emitter that scripts can subclass, drawing and texture included.
#include "wrappers/LuaWrapperParticle.h"

NS_CC_BEGIN

TALVO_PARTICLE_WRAPPER(Lua__CCParticleSystemQuad, CCParticleSystemQuad)

NS_CC_END

#endif
