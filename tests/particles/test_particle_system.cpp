// The emitter's simulation: emission accounting, both modes' motion, how
// records die and move, reset, invisibility, auto-removal and the checks
// that scripts and files reach.

#include "ParticleTestSupport.h"

#include "particle_nodes/CCParticleSystem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "textures/CCTexture2D.h"

#include <cmath>
#include <vector>

using namespace talvo2d;
using namespace particletest;

namespace {

// Checks the base emitter's arithmetic by setting a few values, calling update with a chosen time
// and reading the records directly. Most tests start from quietSystem, which emits nothing by
// itself, so each particle comes either from addParticle or from a rate the test sets. An update
// emits first and then ages and moves the live records, which is why new particles have already
// moved when they are read. The later tests cover removal from the stage, refused values, which
// are logged and leave the old ones standing, and the blending a texture brings with it.
class ParticleSystem : public StageTest {
protected:
    // A base emitter on the stage without any variance, in grouped mode so
    // positions are the records' own.
    CCParticleSystem* quietSystem(unsigned int total)
    {
        // The stage takes the system at the end, so tests do not release it. Equal start and end
        // values for colour and size keep both constant over a particle's life.
        CCParticleSystem* s = CCParticleSystem::createWithTotalParticles(total);
        s->setPositionType(kCCPositionTypeGrouped);
        s->setLife(10);
        s->setDuration(kCCParticleDurationInfinity);
        s->setEmissionRate(0);
        s->setStartColor(ccc4f(1, 1, 1, 1));
        s->setEndColor(ccc4f(1, 1, 1, 1));
        s->setStartSize(4);
        s->setEndSize(kCCParticleStartSizeEqualToEndSize);
        stage()->addChild(s);
        return s;
    }
};

}  // namespace

TEST_F(ParticleSystem, GravityModeAcceleratesAndMovesInOneStep)
{
    CCParticleSystem* s = quietSystem(4);
    s->setSpeed(100);
    s->setAngle(0);
    s->setGravity(CCPoint(0, -10));
    s->setEmissionRate(1);
    // 1.5 s owes one emission (strictly more than one period), and the new
    // particle ages in the same update.
    s->update(1.5f);
    ASSERT_EQ(s->getParticleCount(), 1u);
    const sCCParticle& p = s->getParticles()[0];
    EXPECT_FLOAT_EQ(p.remainingLife, 8.5f);
    EXPECT_FLOAT_EQ(p.initialLife, 10.0f);
    // Gravity changes the velocity before the move: -10 * 1.5 = -15, and then y = -15 * 1.5 =
    // -22.5. Moving first would leave y at 0. Along x it is 100 * 1.5 = 150.
    EXPECT_NEAR(p.velocity.x, 100.0f, 1e-4);
    EXPECT_NEAR(p.velocity.y, -15.0f, 1e-4);
    EXPECT_NEAR(p.position.x, 150.0f, 1e-3);
    EXPECT_NEAR(p.position.y, -22.5f, 1e-3);
    EXPECT_FLOAT_EQ(s->getElapsed(), 1.5f);
}

TEST_F(ParticleSystem, RadiusModeOrbitsTheEmitter)
{
    CCParticleSystem* s = quietSystem(4);
    // The mode comes first, since the radius setters are refused while the system is in gravity
    // mode.
    s->setEmitterMode(kCCParticleModeRadius);
    s->setStartRadius(10);
    s->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
    s->setRotatePerSecond(90);
    s->addParticle();
    s->update(1.0f);
    const sCCParticle& p = s->getParticles()[0];
    const float angle = 0.017453292f * 90;
    EXPECT_NEAR(p.orbitAngle, angle, 1e-5);
    EXPECT_FLOAT_EQ(p.orbitRadius, 10.0f);
    EXPECT_FLOAT_EQ(p.orbitRadiusDelta, 0.0f);
    // The orbit is measured from the opposite side, hence the minus signs: after a quarter turn at
    // radius 10 the particle is at about (0, -10).
    EXPECT_NEAR(p.position.x, -std::cos(angle) * 10, 1e-4);
    EXPECT_NEAR(p.position.y, -std::sin(angle) * 10, 1e-4);
}

TEST_F(ParticleSystem, EmissionFollowsRateCapacityAndDuration)
{
    struct Case {
        const char* what;
        float rate;
        float duration;
        unsigned int total;
        float dt;
        int steps;
        unsigned int live;
        float elapsed;
        bool active;
    };
    // A particle is owed only when the saved time exceeds the period. At rate 4 the period is 0.25
    // s: the first 0.5 s step emits one and keeps 0.25, and the next three emit two each, so 7 are
    // live. At rate 8 with 0.25 s steps the same pattern gives 1 + 4 * 2 = 9. These times are
    // exact in binary, so rounding does not disturb the comparison.
    const Case cases[] = {
        // A rate of 0 emits nothing and the clock stands, so a finite
        // duration never ends.
        {"rate 0", 0, 1, 4, 0.5f, 4, 0, 0, true},
        {"full system", 10, -1, 2, 0.5f, 4, 2, 2, true},
        {"finite duration", 8, 1, 100, 0.25f, 5, 9, 1, false},
        {"for ever", 4, -1, 100, 0.5f, 4, 7, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCParticleSystem* s = quietSystem(c.total);
        s->setEmissionRate(c.rate);
        s->setDuration(c.duration);
        for (int i = 0; i < c.steps; ++i) s->update(c.dt);
        EXPECT_EQ(s->getParticleCount(), c.live);
        // The finite case reaches 1 s in its fourth step and is still active, as the end needs
        // more than the duration. The fifth step emits, passes the end and stops the system, and
        // the clock then reads the duration, 1, not 1.25.
        EXPECT_FLOAT_EQ(s->getElapsed(), c.elapsed);
        EXPECT_EQ(s->isActive(), c.active);
    }
}

TEST_F(ParticleSystem, DeadRecordTakesTheLastLiveOne)
{
    CCParticleSystem* s = quietSystem(3);
    const float lives[] = {1, 5, 3};
    // Life is read when a particle is added, so changing it between calls gives each record its
    // own.
    for (float life : lives) {
        s->setLife(life);
        ASSERT_TRUE(s->addParticle());
    }
    s->update(2);
    // The first died; the last moved into its place and aged there.
    ASSERT_EQ(s->getParticleCount(), 2u);
    // Record 0 held life 1 and died; the record with 3 moved in and aged to 1. If the loop went on
    // without ageing it, 3 would be read here. Record 1 went from 5 to 3. Records therefore do not
    // keep their order of emission.
    EXPECT_FLOAT_EQ(s->getParticles()[0].remainingLife, 1.0f);
    EXPECT_FLOAT_EQ(s->getParticles()[1].remainingLife, 3.0f);
    EXPECT_EQ(s->getUpdatedParticleCount(), 2u);

    s->resetSystem();
    // A reset leaves the count alone; the next update drops the records, even one of zero length.
    EXPECT_EQ(s->getParticleCount(), 2u);
    s->update(0);
    EXPECT_EQ(s->getParticleCount(), 0u);
}

TEST_F(ParticleSystem, InvisibleSystemEmitsButItsParticlesStandStill)
{
    CCParticleSystem* s = quietSystem(10);
    s->setSpeed(50);
    s->setEmissionRate(10);
    s->setVisible(false);
    s->update(0.35f);
    // At a period of 0.1 s, 0.35 s owes three particles. They count as live but not as updated,
    // and keep their full life and starting place.
    ASSERT_EQ(s->getParticleCount(), 3u);
    EXPECT_EQ(s->getUpdatedParticleCount(), 0u);
    EXPECT_FLOAT_EQ(s->getParticles()[0].remainingLife, 10.0f);
    EXPECT_FLOAT_EQ(s->getParticles()[0].position.x, 0.0f);
}

TEST_F(ParticleSystem, AutoRemoveLeavesTheParentInItsOwnUpdate)
{
    // The stage holds the only reference: removal inside the update must
    // not free the system before the update has finished with it.
    CCParticleSystem* s = CCParticleSystem::createWithTotalParticles(2);
    // Shorter than the 0.2 s step below, so that one step kills the only particle.
    s->setLife(0.1f);
    s->setAutoRemoveOnFinish(true);
    stage()->addChild(s);
    ASSERT_TRUE(s->addParticle());
    ASSERT_EQ(stage()->getChildrenCount(), 1u);
    step(0.2f);
    // Only the stage is asked: s may no longer exist after the step.
    EXPECT_EQ(stage()->getChildrenCount(), 0u);
}

TEST_F(ParticleSystem, RefusalsLeaveTheSystemAsItWas)
{
    LogCapture log;
    CCParticleSystem* s = quietSystem(4);
    s->setEmitterMode(2);
    EXPECT_EQ(s->getEmitterMode(), kCCParticleModeGravity);
    EXPECT_TRUE(log.contains("unknown emitter mode 2"));

    s->setStartRadius(3);
    EXPECT_TRUE(log.contains("Particle Mode should be Radius"));
    s->setEmitterMode(kCCParticleModeRadius);
    // Reading 0 shows that the 3 refused in gravity mode was not kept for later.
    EXPECT_FLOAT_EQ(s->getStartRadius(), 0.0f);
    s->setSpeed(3);
    EXPECT_TRUE(log.contains("Particle Mode should be Gravity"));

    // The base emitter cannot grow its records.
    s->setTotalParticles(5);
    EXPECT_EQ(s->getTotalParticles(), 4u);
    EXPECT_TRUE(log.contains("Particle: resizing particle array only supported for quads"));
    // Shrinking is allowed, as the smaller total fits the records already there.
    s->setTotalParticles(2);
    EXPECT_EQ(s->getTotalParticles(), 2u);
}

TEST_F(ParticleSystem, TotalsOutsideTheIndexRangeAreRefused)
{
    struct Case {
        unsigned int total;
        bool made;
    };
    // Both ends of the range are tried with their neighbours outside. At four corners a quad,
    // 16384 quads have 65536 corners, as many as a 16-bit index can number.
    const Case cases[] = {{0, false}, {1, true}, {16384, true}, {16385, false}, {2000000000u, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        LogCapture log;
        CCParticleSystemQuad* q = CCParticleSystemQuad::createWithTotalParticles(c.total);
        EXPECT_EQ(q != nullptr, c.made);
        // Has to be checked before the growth below, which logs the same text for systems that
        // were made. The capture is new for each case for the same reason.
        EXPECT_EQ(log.contains("refused (1 to 16384)"), !c.made);
        if (q) {
            stage()->addChild(q);
            // Growing past the range is refused the same way.
            q->setTotalParticles(16385);
            EXPECT_EQ(q->getTotalParticles(), c.total);
        }
    }
}

TEST_F(ParticleSystem, TextureDecidesBlendingOnlyWhenItChanges)
{
    std::vector<unsigned char> white(4 * 4 * 4, 255);
    CCTexture2D* tex = new CCTexture2D();
    tex->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4));
    CCParticleSystem* s = quietSystem(2);
    // The texture is asked, so the test holds whichever way it treats its alpha.
    const bool premultiplied = tex->hasPremultipliedAlpha();
    s->setTexture(tex);
    ccBlendFunc b = s->getBlendFunc();
    if (premultiplied) {
        EXPECT_EQ(b.src, GLenum(GL_ONE));
        EXPECT_TRUE(s->getOpacityModifyRGB());
    } else {
        EXPECT_EQ(b.src, GLenum(GL_SRC_ALPHA));
        EXPECT_FALSE(s->getOpacityModifyRGB());
    }
    EXPECT_EQ(b.dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));

    // Differs from what the texture chose, so a second application of the texture's blending would
    // show.
    s->setBlendAdditive(true);
    EXPECT_TRUE(s->isBlendAdditive());
    // The same texture again changes nothing, not even the blending.
    s->setTexture(tex);
    EXPECT_TRUE(s->isBlendAdditive());
    s->setBlendAdditive(false);
    EXPECT_FALSE(s->isBlendAdditive());
    // Gives back the test's own reference from new, after its last use of tex.
    tex->release();
}
