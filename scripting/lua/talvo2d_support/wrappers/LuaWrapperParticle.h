#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPERPARTICLE_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPERPARTICLE_H
// The particle family's wrapper classes are all of one shape: the engine
// class and the binding part, with the rows the particle table lists for
// them. A texture set through the texture interface reaches the script
// where the class forwards setTexture (one override serves both).
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleExamples.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableParticle.h"

#define TALVO_PARTICLE_WRAPPER(W, X)            \
    class W : public X, public ToluaBase {      \
        TALVO_WRAPPER_COMMON(W, X)              \
        TALVO_WRAPPER_NODE_OVERLOADS(X)         \
        W() = default;                          \
    };

#endif
