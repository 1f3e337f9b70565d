/*
 * Sets up eleven ready-made particle emitters by filling in the fields of CCParticleSystemQuad. A
 * macro generates the factories; each one leads to its class's initWithTotalParticles, which runs
 * the base init, writes motion, look, texture and blend mode, and returns true. Fire and Fireworks
 * assign their fields one by one, while the other nine describe their motion in a Motion row and
 * share two macros that apply motion and look. All of them use one small texture, decoded from
 * bytes embedded here and kept in the shared texture cache. The base init has to come first,
 * because the emission rates are worked out from totalParticles.
 */
#include "particle_nodes/CCParticleExamples.h"

#include "CCDirector.h"
#include "platform/CCImage.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

NS_CC_BEGIN

namespace {

// A 32 x 32 RGBA PNG: white, alpha 255 at the centre falling off to 0
// about 15 pixels out.
const unsigned char __firePngData[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0x73, 0x7a, 0x7a,
    0xf4, 0x00, 0x00, 0x02, 0x6f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xcd, 0x57, 0x69, 0x73, 0xda,
    0x30, 0x14, 0x5c, 0x81, 0x7c, 0x70, 0x24, 0x24, 0xfd, 0xff, 0xbf, 0x31, 0x69, 0x08, 0xd8, 0xc6,
    0x07, 0xee, 0x97, 0x7d, 0x99, 0x9d, 0x87, 0xec, 0x42, 0x03, 0x6d, 0x99, 0x79, 0x23, 0x7c, 0xc8,
    0xbb, 0x5a, 0xbd, 0x4b, 0x61, 0x1c, 0x47, 0xfc, 0xcb, 0x5f, 0xfc, 0xc6, 0xdc, 0xe0, 0xae, 0xc7,
    0x47, 0x13, 0x08, 0xb4, 0x85, 0xfc, 0x0f, 0x02, 0x6e, 0x76, 0x96, 0xff, 0x77, 0x21, 0x60, 0xa0,
    0x4b, 0x5a, 0xe4, 0xb8, 0x70, 0x04, 0xce, 0x00, 0x06, 0x00, 0x3d, 0xc7, 0x41, 0xc8, 0xfc, 0x31,
    0x01, 0x03, 0xce, 0x00, 0xe4, 0x1c, 0x33, 0x47, 0x02, 0x0e, 0xbc, 0xa3, 0xb5, 0x1c, 0x8d, 0xc8,
    0xcd, 0x04, 0x16, 0x04, 0x2b, 0x68, 0x25, 0x2d, 0xa7, 0x45, 0x47, 0xa0, 0x27, 0x68, 0x0b, 0xa0,
    0xa1, 0x9d, 0x68, 0xdd, 0x14, 0x89, 0x38, 0x03, 0x9e, 0x13, 0x70, 0x05, 0x60, 0x2d, 0x56, 0x92,
    0x50, 0xe6, 0x08, 0x74, 0x04, 0x6b, 0x00, 0x54, 0x62, 0xb6, 0x55, 0x6d, 0x8a, 0x44, 0x9c, 0x59,
    0x79, 0x49, 0xc0, 0x2d, 0x80, 0x27, 0x8e, 0x5b, 0x21, 0x91, 0x73, 0x1b, 0x40, 0x99, 0x5b, 0x01,
    0x3f, 0xc8, 0x73, 0xf5, 0x93, 0x0b, 0x25, 0x62, 0xc2, 0xe1, 0x96, 0x5c, 0xe1, 0x8a, 0x80, 0x3b,
    0xda, 0x33, 0x6d, 0xcb, 0x67, 0x85, 0x23, 0x70, 0x02, 0x50, 0x13, 0xdc, 0x2b, 0x64, 0x4e, 0x7a,
    0x11, 0x21, 0x71, 0x66, 0xdf, 0xd7, 0x5c, 0xf9, 0x0e, 0xc0, 0x2b, 0x6d, 0xc7, 0x7b, 0x1b, 0xaa,
    0xa0, 0x04, 0x1a, 0x00, 0x47, 0x92, 0x53, 0x75, 0xd4, 0x41, 0x7b, 0xb9, 0xbe, 0x20, 0x60, 0xab,
    0xcf, 0x9d, 0xfc, 0xcf, 0x04, 0xff, 0x41, 0x33, 0x15, 0x4a, 0x92, 0x05, 0xa5, 0x6d, 0xb8, 0x7a,
    0x4f, 0xac, 0x13, 0xe7, 0xec, 0x84, 0xc4, 0x38, 0x45, 0x20, 0x4b, 0x10, 0xd8, 0x09, 0x81, 0x17,
    0xde, 0x5b, 0xc9, 0xfc, 0x9e, 0xf2, 0x97, 0x72, 0xcf, 0xfc, 0xe2, 0x24, 0x51, 0xd1, 0x10, 0xa3,
    0x4f, 0x11, 0x58, 0xf0, 0x3a, 0x4b, 0xa8, 0xf0, 0x44, 0xd0, 0x17, 0x51, 0x61, 0xed, 0x14, 0xa8,
    0x1c, 0xa1, 0x86, 0xa4, 0x8e, 0xe2, 0xb4, 0x96, 0x43, 0xbe, 0x9c, 0x31, 0xa5, 0x40, 0xe4, 0xcb,
    0x85, 0x84, 0xe1, 0x46, 0xd4, 0x30, 0x45, 0x36, 0x8e, 0x40, 0xe6, 0xc0, 0xcd, 0x1f, 0x2c, 0x6c,
    0x73, 0x49, 0x60, 0xc1, 0xfb, 0x40, 0x70, 0x29, 0x57, 0x95, 0xd0, 0x24, 0x64, 0x39, 0x61, 0x43,
    0xcb, 0x39, 0xbf, 0x15, 0x22, 0xb5, 0xbc, 0x5f, 0xb8, 0x95, 0x2f, 0x5d, 0x2d, 0x19, 0xe3, 0x44,
    0xb1, 0x59, 0xb8, 0xfc, 0xbf, 0x94, 0x8f, 0x64, 0x42, 0x2e, 0x97, 0xf9, 0xad, 0x7b, 0x47, 0xe7,
    0xea, 0x37, 0xb5, 0x88, 0x7d, 0xc5, 0xe9, 0x7f, 0xd1, 0x0f, 0x8c, 0x2e, 0x61, 0x9c, 0xa5, 0xaa,
    0x0d, 0x12, 0x42, 0x5a, 0x6c, 0x74, 0xf5, 0x9d, 0x7b, 0x67, 0x70, 0x55, 0x71, 0x36, 0x11, 0x8d,
    0x89, 0x92, 0xda, 0x25, 0xc2, 0xa8, 0xa6, 0xb7, 0x67, 0x89, 0xbd, 0x3f, 0xf2, 0x59, 0xed, 0x8a,
    0x91, 0xc6, 0xff, 0xe0, 0x49, 0x78, 0x05, 0x06, 0xa9, 0x6a, 0x27, 0x17, 0x4a, 0x07, 0x17, 0xe7,
    0x5d, 0x22, 0x0c, 0xf7, 0xb4, 0x03, 0xe7, 0xd4, 0x8e, 0x88, 0x91, 0x48, 0xa6, 0xe2, 0xb3, 0x5b,
    0xb9, 0x16, 0x96, 0x95, 0x03, 0xb7, 0xc4, 0xe3, 0xaf, 0xf7, 0x00, 0x7e, 0x72, 0xfc, 0xe4, 0xdc,
    0x8a, 0xdf, 0xf2, 0x99, 0x10, 0x53, 0x0a, 0x74, 0x0e, 0xbc, 0x70, 0xb9, 0xdd, 0xe2, 0x7c, 0x2a,
    0x15, 0xef, 0x01, 0xbc, 0x01, 0xf8, 0x10, 0x35, 0x8c, 0x44, 0x37, 0xa7, 0xc0, 0x98, 0x28, 0xab,
    0xb9, 0x84, 0x94, 0x2f, 0x3a, 0x53, 0xc5, 0xe8, 0x93, 0xe0, 0xef, 0x09, 0x02, 0xed, 0x1c, 0x01,
    0xdf, 0x58, 0x54, 0xae, 0xed, 0x32, 0x72, 0xf5, 0x15, 0xe5, 0xd8, 0x7c, 0xe1, 0x83, 0x84, 0xaa,
    0xa9, 0xce, 0x28, 0x26, 0x5a, 0x6b, 0xfb, 0x98, 0x36, 0x9d, 0x4a, 0xec, 0x78, 0x65, 0x43, 0x72,
    0x10, 0x3f, 0xa8, 0x39, 0x77, 0xf0, 0x4d, 0x6a, 0xaa, 0x23, 0x32, 0xb0, 0x30, 0xb1, 0x35, 0xb7,
    0xb6, 0x64, 0xb5, 0xec, 0xff, 0x55, 0x2d, 0x99, 0x7d, 0xb0, 0x95, 0xdc, 0xd0, 0x0b, 0x81, 0xbb,
    0x36, 0xa5, 0xe1, 0x37, 0x47, 0xb3, 0x87, 0xb7, 0xe5, 0xe1, 0x8a, 0xb3, 0xe1, 0x43, 0x0f, 0x26,
    0xe1, 0x86, 0xc3, 0xe9, 0x43, 0x8e, 0x66, 0xe1, 0x1b, 0xa7, 0xe3, 0xbf, 0x7e, 0x38, 0xc5, 0x3d,
    0x00, 0xfd, 0xef, 0x17, 0xe6, 0x0e, 0x66, 0x58, 0xb6, 0xb6, 0x17, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

// The default particle texture: decoded once per texture cache from the
// image above and cached under "__firePngData".
CCTexture2D* getDefaultTexture()
{
    const char* key = "__firePngData";
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* texture = cache->textureForKey(key);
    // A cache hit skips the decoding, so only the first emitter pays for it. On a miss texture is
    // null, and it stays null if decoding fails below, which is what the caller tests for.
    if (texture) return texture;
    CCImage* image = new CCImage();
    // The cast only fits the parameter type: the array is const, so the decoder must never write
    // through this pointer.
    if (image->initWithImageData(const_cast<unsigned char*>(__firePngData), int(sizeof(__firePngData)),
                                 CCImage::kFmtPng, 0, 0, 8)) {
        texture = cache->addUIImage(image, key);
    }
    // Balances the new above on both paths, whether or not the decoding worked.
    image->release();
    return texture;
}

}  // namespace

// Generates init and the two static factories for one preset. The default count is used only by
// init and create; createWithTotalParticles passes the caller's count instead. Both routes end in
// the same initWithTotalParticles, so a preset's settings live in one place.
#define CC_PARTICLE_PRESET_FACTORIES(ClassName, defaultCount) \
    bool ClassName::init() { return initWithTotalParticles(defaultCount); } \
    ClassName* ClassName::create() \
    { \
        return createInitialised<ClassName>([](ClassName* s) { return s->init(); }); \
    } \
    ClassName* ClassName::createWithTotalParticles(unsigned int numberOfParticles) \
    { \
        return createInitialised<ClassName>( \
            [&](ClassName* s) { return s->initWithTotalParticles(numberOfParticles); }); \
    }

// The second argument is the default particle count. For eight of the presets it also sets the
// emission rate through count / life: 250 for Fire with a life of 3 seconds gives about 83
// particles per second. Explosion divides by its duration, and Snow and Rain use fixed rates.
CC_PARTICLE_PRESET_FACTORIES(CCParticleFire, 250)
CC_PARTICLE_PRESET_FACTORIES(CCParticleFireworks, 1500)
CC_PARTICLE_PRESET_FACTORIES(CCParticleSun, 350)
CC_PARTICLE_PRESET_FACTORIES(CCParticleGalaxy, 200)
CC_PARTICLE_PRESET_FACTORIES(CCParticleFlower, 250)
CC_PARTICLE_PRESET_FACTORIES(CCParticleMeteor, 150)
CC_PARTICLE_PRESET_FACTORIES(CCParticleSpiral, 500)
CC_PARTICLE_PRESET_FACTORIES(CCParticleExplosion, 700)
CC_PARTICLE_PRESET_FACTORIES(CCParticleSmoke, 200)
CC_PARTICLE_PRESET_FACTORIES(CCParticleSnow, 700)
CC_PARTICLE_PRESET_FACTORIES(CCParticleRain, 1000)

#undef CC_PARTICLE_PRESET_FACTORIES

namespace {

// Read once during init, so an emitter's position is fixed from the window size at that moment.
// Nothing here moves it if the size changes later.
CCSize winSize() { return CCDirector::sharedDirector()->getWinSize(); }

// Without a texture the setter is skipped and the preset's init still returns true, so success
// from init does not prove that a texture is set.
void useDefaultTexture(CCParticleSystem* system)
{
    CCTexture2D* texture = getDefaultTexture();
    if (texture) system->setTexture(texture);
}

}  // namespace

bool CCParticleFire::initWithTotalParticles(unsigned int numberOfParticles)
{
    // Must run before anything else: totalParticles is read further down, and a failure here
    // leaves before any preset value is written.
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    duration = kCCParticleDurationInfinity;
    m_nEmitterMode = kCCParticleModeGravity;
    modeA.gravity = CCPoint(0, 0);
    modeA.radialAccel = 0;
    modeA.radialAccelVar = 0;
    modeA.speed = 60;
    modeA.speedVar = 20;
    // Angles are in degrees and 90 points up. The variance applies both ways, so flames leave
    // between 80 and 100 degrees.
    angle = 90;
    angleVar = 10;
    CCSize size = winSize();
    setPosition(CCPoint(size.width / 2, 60));
    // Spawn points spread 40 to either side of the centre and 20 up or down, so from y = 40 to y =
    // 80.
    posVar = CCPoint(40, 20);
    life = 3;
    lifeVar = 0.25f;
    startSize = 54.0f;
    startSizeVar = 10.0f;
    // This marker value keeps each particle at the size it was born with, instead of shrinking or
    // growing over its life.
    endSize = kCCParticleStartSizeEqualToEndSize;
    // Needs life to be set already. Emitting count / life per second replaces particles about as
    // fast as they expire, which keeps the pool close to full.
    emissionRate = float(totalParticles) / life;
    startColor = ccc4f(0.76f, 0.25f, 0.12f, 1.0f);
    startColorVar = ccc4f(0, 0, 0, 0);
    // The end colour is black with full alpha. Under additive blending black adds nothing, so the
    // flame fades out although its alpha never drops.
    endColor = ccc4f(0, 0, 0, 1);
    endColorVar = ccc4f(0, 0, 0, 0);
    useDefaultTexture(this);
    setBlendAdditive(true);
    return true;
}

bool CCParticleFireworks::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    duration = kCCParticleDurationInfinity;
    m_nEmitterMode = kCCParticleModeGravity;
    // Gravity works against the upward launch. At the mean speed of 180 a spark fired straight up
    // stops after 180 / 90 = 2 seconds, 180 points up, and falls for the rest of its 3.5 seconds.
    modeA.gravity = CCPoint(0, -90);
    modeA.radialAccel = 0;
    modeA.radialAccelVar = 0;
    modeA.speed = 180;
    modeA.speedVar = 50;
    angle = 90;
    angleVar = 20;
    CCSize size = winSize();
    setPosition(CCPoint(size.width / 2, size.height / 2));
    life = 3.5f;
    lifeVar = 1;
    startSize = 8.0f;
    startSizeVar = 2.0f;
    endSize = kCCParticleStartSizeEqualToEndSize;
    emissionRate = float(totalParticles) / life;
    startColor = ccc4f(0.5f, 0.5f, 0.5f, 1.0f);
    // A variance of 0.5 around 0.5 lets red, green and blue each range from 0 to 1, so sparks come
    // in any colour.
    startColorVar = ccc4f(0.5f, 0.5f, 0.5f, 0.1f);
    endColor = ccc4f(0.1f, 0.1f, 0.1f, 0.2f);
    endColorVar = ccc4f(0.1f, 0.1f, 0.1f, 0.2f);
    useDefaultTexture(this);
    setBlendAdditive(false);
    return true;
}

namespace {

// What the nine presets that go through the virtual setters have in
// common; a value of "base" in the preset tables is left out.
struct Motion {
    // The presets fill this struct by position, so the field order must match every row below.
    // Swapping two float fields would still compile and quietly change all nine effects.
    float duration;
    CCPoint gravity;
    float speed, speedVar;
    float angle, angleVar;
    float radialAccel, radialAccelVar;
    // When false, the tangential setters are not called and the two values after it are ignored,
    // leaving what the base init set. When true, even zeros are written, as for Meteor and
    // Explosion.
    bool setsTangential;
    float tangentialAccel, tangentialAccelVar;
};

}  // namespace

// Fields set directly, setters through the virtual interface, in the order
// the presets apply them.
#define CC_PARTICLE_APPLY_MOTION(m, POSITION, POS_VAR) \
    do { \
        duration = (m).duration; \
        setEmitterMode(kCCParticleModeGravity); \
        setGravity((m).gravity); \
        setSpeed((m).speed); \
        setSpeedVar((m).speedVar); \
        setRadialAccel((m).radialAccel); \
        setRadialAccelVar((m).radialAccelVar); \
        if ((m).setsTangential) { \
            setTangentialAccel((m).tangentialAccel); \
            setTangentialAccelVar((m).tangentialAccelVar); \
        } \
        angle = (m).angle; \
        angleVar = (m).angleVar; \
        setPosition(POSITION); \
        setPosVar(POS_VAR); \
    } while (0)

// Assigns straight to the members of the class it is expanded in. The parameters are in capitals
// because one named life would also replace the member name on the left of the assignment. RATE is
// evaluated in place, after life is written, so it may read members set earlier.
#define CC_PARTICLE_APPLY_LOOK(LIFE, LIFE_VAR, START_SIZE, START_SIZE_VAR, RATE, C0, C1, C2, C3) \
    do { \
        life = (LIFE); \
        lifeVar = (LIFE_VAR); \
        startSize = (START_SIZE); \
        startSizeVar = (START_SIZE_VAR); \
        endSize = kCCParticleStartSizeEqualToEndSize; \
        emissionRate = (RATE); \
        startColor = (C0); \
        startColorVar = (C1); \
        endColor = (C2); \
        endColorVar = (C3); \
    } while (0)

bool CCParticleSun::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    // Sun sets its blend mode before the texture, while the other ten presets do it last. A change
    // that makes setTexture affect blending would therefore reach Sun differently.
    setBlendAdditive(true);
    // An angle variance of 360 sends particles in every direction. At most they travel 25 * 1.5 =
    // 37.5 points, which keeps the glow compact.
    const Motion m = {-1, CCPoint(0, 0), 20, 5, 90, 360, 0, 0, false, 0, 0};
    CCSize size = winSize();
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, size.height / 2), CCPointZero);
    // The divisor in the rate repeats the life given as first argument, here and in the other
    // presets that derive their rate from life. Change both together, or the pool will run dry or
    // fill up.
    CC_PARTICLE_APPLY_LOOK(1, 0.5f, 30.0f, 10.0f, float(totalParticles) / 1.0f, ccc4f(0.76f, 0.25f, 0.12f, 1.0f),
                           ccc4f(0, 0, 0, 0), ccc4f(0, 0, 0, 1), ccc4f(0, 0, 0, 0));
    useDefaultTexture(this);
    return true;
}

bool CCParticleGalaxy::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    // Negative radial acceleration pulls particles back towards the emitter while the equal
    // tangential value pushes them sideways, which bends the paths into a swirl.
    const Motion m = {-1, CCPoint(0, 0), 60, 10, 90, 360, -80, 0, true, 80, 0};
    CCSize size = winSize();
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, size.height / 2), CCPointZero);
    CC_PARTICLE_APPLY_LOOK(4, 1, 37.0f, 10.0f, float(totalParticles) / 4.0f, ccc4f(0.12f, 0.25f, 0.76f, 1.0f),
                           ccc4f(0, 0, 0, 0), ccc4f(0, 0, 0, 1), ccc4f(0, 0, 0, 0));
    useDefaultTexture(this);
    setBlendAdditive(true);
    return true;
}

bool CCParticleFlower::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    // The sideways push is only 15 against an inward pull of 60, so particles mostly go out and
    // fall back, with a slight curve.
    const Motion m = {-1, CCPoint(0, 0), 80, 10, 90, 360, -60, 0, true, 15, 0};
    CCSize size = winSize();
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, size.height / 2), CCPointZero);
    CC_PARTICLE_APPLY_LOOK(4, 1, 30.0f, 10.0f, float(totalParticles) / 4.0f, ccc4f(0.5f, 0.5f, 0.5f, 1.0f),
                           ccc4f(0.5f, 0.5f, 0.5f, 0.5f), ccc4f(0, 0, 0, 1), ccc4f(0, 0, 0, 0));
    useDefaultTexture(this);
    setBlendAdditive(true);
    return true;
}

bool CCParticleMeteor::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    // The launch speed is small, so gravity shapes the tail: over a 2 second life it carries a
    // particle 0.5 * 200 * 4 = 400 points left and as far up.
    const Motion m = {-1, CCPoint(-200, 200), 15, 5, 90, 360, 0, 0, true, 0, 0};
    CCSize size = winSize();
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, size.height / 2), CCPointZero);
    CC_PARTICLE_APPLY_LOOK(2, 1, 60.0f, 10.0f, float(totalParticles) / 2.0f, ccc4f(0.2f, 0.4f, 0.7f, 1.0f),
                           ccc4f(0, 0, 0.2f, 0.1f), ccc4f(0, 0, 0, 1), ccc4f(0, 0, 0, 0));
    useDefaultTexture(this);
    setBlendAdditive(true);
    return true;
}

bool CCParticleSpiral::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    // Speed and angle have no variance and the spawn point is fixed, so particles follow one
    // another along the same curve. Any variance added here would blur the spiral.
    const Motion m = {-1, CCPoint(0, 0), 150, 0, 90, 0, -380, 0, true, 45, 0};
    CCSize size = winSize();
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, size.height / 2), CCPointZero);
    // Start and end colours both vary by 0.5 around 0.5, so colours stay mixed for the whole life.
    // The rate is 500 / 12, about 42 per second.
    CC_PARTICLE_APPLY_LOOK(12, 0, 20.0f, 0.0f, float(totalParticles) / 12.0f, ccc4f(0.5f, 0.5f, 0.5f, 1.0f),
                           ccc4f(0.5f, 0.5f, 0.5f, 0), ccc4f(0.5f, 0.5f, 0.5f, 1.0f), ccc4f(0.5f, 0.5f, 0.5f, 0));
    useDefaultTexture(this);
    setBlendAdditive(false);
    return true;
}

bool CCParticleExplosion::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    // The only preset with a finite duration. Its 0.1 seconds also feeds the rate below, 700 / 0.1
    // = 7000 per second, so the motion must be applied before the look. Particles live 5 seconds
    // give or take 2, long after emission has ended.
    const Motion m = {0.1f, CCPoint(0, 0), 70, 40, 90, 360, 0, 0, true, 0, 0};
    CCSize size = winSize();
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, size.height / 2), CCPointZero);
    // The whole count leaves in one burst over the duration.
    CC_PARTICLE_APPLY_LOOK(5.0f, 2, 15.0f, 10.0f, float(totalParticles) / duration,
                           ccc4f(0.7f, 0.1f, 0.2f, 1.0f), ccc4f(0.5f, 0.5f, 0.5f, 0), ccc4f(0.5f, 0.5f, 0.5f, 0),
                           ccc4f(0.5f, 0.5f, 0.5f, 0));
    useDefaultTexture(this);
    setBlendAdditive(false);
    return true;
}

bool CCParticleSmoke::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Motion m = {-1, CCPoint(0, 0), 25, 10, 90, 5, 0, 0, false, 0, 0};
    CCSize size = winSize();
    // Starts on the bottom edge of the window, spread 20 points to either side and not at all
    // vertically.
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, 0), CCPoint(20, 0));
    // With additive blending off, fading to opaque black darkens the smoke instead of making it
    // transparent.
    CC_PARTICLE_APPLY_LOOK(4, 1, 60.0f, 10.0f, float(totalParticles) / 4.0f, ccc4f(0.8f, 0.8f, 0.8f, 1.0f),
                           ccc4f(0.02f, 0.02f, 0.02f, 0), ccc4f(0, 0, 0, 1), ccc4f(0, 0, 0, 0));
    useDefaultTexture(this);
    setBlendAdditive(false);
    return true;
}

bool CCParticleSnow::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Motion m = {-1, CCPoint(0, -1), 5, 1, -90, 5, 0, 1, true, 0, 1};
    CCSize size = winSize();
    // Centred 10 points above the top edge, so flakes appear out of view. A spread of half the
    // width covers all of it: on a window 480 wide, 240 plus or minus 240 gives 0 to 480.
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, size.height + 10), CCPoint(size.width / 2, 0));
    // The rate is a fixed 10 per second, whatever the count. With a mean life of 45 seconds about
    // 450 flakes are alive at once, so a count well below that limits the snowfall, while a larger
    // one does not thicken it.
    CC_PARTICLE_APPLY_LOOK(45, 15, 10.0f, 5.0f, 10, ccc4f(1.0f, 1.0f, 1.0f, 1.0f), ccc4f(0, 0, 0, 0),
                           ccc4f(1.0f, 1.0f, 1.0f, 0), ccc4f(0, 0, 0, 0));
    useDefaultTexture(this);
    setBlendAdditive(false);
    return true;
}

bool CCParticleRain::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    // Drops start straight down, give or take 5 degrees, and the sideways gravity of 10 slants
    // them to the right, by 0.5 * 10 * 4.5 * 4.5, or about 101 points, over a full life.
    const Motion m = {-1, CCPoint(10, -10), 130, 30, -90, 5, 0, 1, true, 0, 1};
    CCSize size = winSize();
    CC_PARTICLE_APPLY_MOTION(m, CCPoint(size.width / 2, size.height), CCPoint(size.width / 2, 0));
    // As with Snow the rate is fixed: 20 per second for 4.5 seconds keeps about 90 drops alive,
    // far below the default count of 1000. Heavier rain needs a higher rate, not a higher count.
    CC_PARTICLE_APPLY_LOOK(4.5f, 0, 4.0f, 2.0f, 20, ccc4f(0.7f, 0.8f, 1.0f, 1.0f), ccc4f(0, 0, 0, 0),
                           ccc4f(0.7f, 0.8f, 1.0f, 0.5f), ccc4f(0, 0, 0, 0));
    useDefaultTexture(this);
    setBlendAdditive(false);
    return true;
}

NS_CC_END
