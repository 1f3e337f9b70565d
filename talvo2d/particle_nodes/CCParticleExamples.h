/*
 * Declares one class per particle effect by stamping out a single macro, so that here the classes
 * differ in nothing but their names. Each one redeclares both init forms and both create forms,
 * which lets it set its own values and return its own type. The macro is undefined at the end, so
 * it does not reach the files that include this header.
 */
#ifndef TALVO2D_PARTICLE_NODES_CCPARTICLEEXAMPLES_H
#define TALVO2D_PARTICLE_NODES_CCPARTICLEEXAMPLES_H

#include "particle_nodes/CCParticleSystemQuad.h"

NS_CC_BEGIN

// Eleven ready-made emitters: quad systems whose initWithTotalParticles
// applies a fixed set of values and the shared default particle texture.
#define CC_PARTICLE_PRESET(ClassName) \
    class CC_DLL ClassName : public CCParticleSystemQuad { \
    public: \
        ClassName() {} \
        virtual ~ClassName() {} \
        virtual bool init(); \
        virtual bool initWithTotalParticles(unsigned int numberOfParticles); \
        static ClassName* create(); \
        static ClassName* createWithTotalParticles(unsigned int numberOfParticles); \
    };

CC_PARTICLE_PRESET(CCParticleFire)
CC_PARTICLE_PRESET(CCParticleFireworks)
CC_PARTICLE_PRESET(CCParticleSun)
CC_PARTICLE_PRESET(CCParticleGalaxy)
CC_PARTICLE_PRESET(CCParticleFlower)
CC_PARTICLE_PRESET(CCParticleMeteor)
CC_PARTICLE_PRESET(CCParticleSpiral)
CC_PARTICLE_PRESET(CCParticleExplosion)
CC_PARTICLE_PRESET(CCParticleSmoke)
CC_PARTICLE_PRESET(CCParticleSnow)
CC_PARTICLE_PRESET(CCParticleRain)

#undef CC_PARTICLE_PRESET

NS_CC_END

#endif
