// The eleven presets: their values, counts and rates, the one default
// texture they share, and a grid of all of them drawn after 1 s and 3 s.

#include "ParticleTestSupport.h"

#include "particle_nodes/CCParticleExamples.h"
#include "textures/CCTextureCache.h"

#include <cstdlib>
#include <functional>
#include <string>

using namespace talvo2d;
using namespace particletest;

namespace {

struct Preset {
    const char* name;
    std::function<CCParticleSystemQuad*()> create;
    std::function<CCParticleSystemQuad*(unsigned int)> createWith;
    unsigned int count;
    float duration;
    float life;
    // Emission rate of a system of 100 particles.
    float rateOf100;
    bool additive;
};

#define PRESET(Class, count, duration, life, rate, additive) \
    Preset{#Class, [] { return static_cast<CCParticleSystemQuad*>(Class::create()); }, \
           [](unsigned int n) { return static_cast<CCParticleSystemQuad*>(Class::createWithTotalParticles(n)); }, \
           count, duration, life, rate, additive}

const Preset kPresets[] = {
    PRESET(CCParticleFire, 250, -1, 3, 100.0f / 3, true),
    PRESET(CCParticleFireworks, 1500, -1, 3.5f, 100.0f / 3.5f, false),
    PRESET(CCParticleSun, 350, -1, 1, 100, true),
    PRESET(CCParticleGalaxy, 200, -1, 4, 25, true),
    PRESET(CCParticleFlower, 250, -1, 4, 25, true),
    PRESET(CCParticleMeteor, 150, -1, 2, 50, true),
    PRESET(CCParticleSpiral, 500, -1, 12, 100.0f / 12, false),
    // The whole count leaves in one burst over the 0.1 s duration.
    PRESET(CCParticleExplosion, 700, 0.1f, 5, 1000, false),
    PRESET(CCParticleSmoke, 200, -1, 4, 25, false),
    // Snow and rain emit at a fixed rate whatever the count.
    PRESET(CCParticleSnow, 700, -1, 45, 10, false),
    PRESET(CCParticleRain, 1000, -1, 4.5f, 20, false),
};

#undef PRESET

class Presets : public StageTest {};

}  // namespace

TEST_F(Presets, ValuesCountsAndRates)
{
    for (const Preset& p : kPresets) {
        SCOPED_TRACE(p.name);
        CCParticleSystemQuad* a = p.create();
        ASSERT_NE(a, nullptr);
        stage()->addChild(a);
        EXPECT_EQ(a->getTotalParticles(), p.count);
        EXPECT_FLOAT_EQ(a->getDuration(), p.duration);
        EXPECT_FLOAT_EQ(a->getLife(), p.life);
        EXPECT_EQ(a->isBlendAdditive(), p.additive);
        EXPECT_EQ(a->getEmitterMode(), kCCParticleModeGravity);
        EXPECT_FLOAT_EQ(a->getEndSize(), -1.0f);

        CCParticleSystemQuad* b = p.createWith(100);
        ASSERT_NE(b, nullptr);
        stage()->addChild(b);
        EXPECT_EQ(b->getTotalParticles(), 100u);
        EXPECT_FLOAT_EQ(b->getEmissionRate(), p.rateOf100);
        // One texture from the cache for all of them.
        EXPECT_EQ(b->getTexture(), CCTextureCache::sharedTextureCache()->textureForKey("__firePngData"));
        EXPECT_NE(b->getTexture(), nullptr);

        EXPECT_EQ(p.createWith(0), nullptr);
        EXPECT_EQ(p.createWith(16385), nullptr);
    }
}

TEST_F(Presets, GridAfterOneAndThreeSeconds)
{
    ASSERT_TRUE(startGL(256, 192));
    std::srand(1);
    // Each preset in a 64 x 64 cell, grouped with its emitter and shrunk.
    for (size_t i = 0; i < sizeof kPresets / sizeof kPresets[0]; ++i) {
        CCParticleSystemQuad* s = kPresets[i].create();
        s->setPositionType(kCCPositionTypeGrouped);
        s->setPosition(CCPoint(32 + 64 * float(i % 4), 160 - 64 * float(i / 4)));
        s->setScale(0.2f);
        stage()->addChild(s);
    }
    const struct {
        int frames;
        const char* golden;
    } shots[] = {{30, "presets-1s.png"}, {60, "presets-3s.png"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.golden);
        step(1.0f / 30, shot.frames);
        clearTo(Rgba{0, 0, 0, 255});
        talvotest::drawNode(stage());
        // Thousands of small blended quads: rounding of the blending may
        // differ by a few levels, and a few edge pixels by more.
        talvotest::Tolerance t;
        t.channel = 6;
        t.pixels = 200;
        EXPECT_TRUE(talvotest::matchesGolden(readFrame(), talvotest::goldenPath(shot.golden), t));
    }
    ASSERT_TRUE(startGL(128, 128));
}
