#include "Foundation/NSLog.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CAEmitterCell.h"
#include "QuartzCore/CAEmitterLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
constexpr double kStep = CAEmitterLayer::kStep;

// A layer with the given top-level cells, run for some steps.
struct Emitter {
    CAEmitterLayer* layer = new CAEmitterLayer();
    ~Emitter() { layer->release(); }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) layer->simulateStep(kStep);
    }
    size_t count(const CAEmitterCell* cell) const {
        size_t n = 0;
        for (const sdk::EmitterParticle& p : layer->particles()) n += p.cell == cell;
        return n;
    }
};

CAEmitterCell* cell(float rate, float lifetime) {
    CAEmitterCell* c = CAEmitterCell::emitterCell();
    c->setBirthRate(rate);
    c->setLifetime(lifetime);
    return c;
}

// A rocket that bursts, like the wallpaper's but smaller.
std::vector<CAEmitterCell*> rocket() {
    CAEmitterCell* r = cell(2, 1);
    r->setVelocity(300);
    r->setVelocityRange(100);
    r->setEmissionLongitude(-M_PI / 2);
    r->setEmissionRange(M_PI / 4);
    r->setRedRange(0.5);
    CAEmitterCell* burst = cell(2000, 1);
    burst->setVelocity(100);
    burst->setEmissionRange(2 * M_PI);
    burst->setBeginTime(0.9);
    burst->setDuration(0.1);
    burst->setScaleSpeed(-0.5);
    burst->setSpin(2);
    r->setEmitterCells({burst});
    return {r};
}

class EmitterTest : public ::testing::Test {
protected:
    void TearDown() override { NSAutoreleasePool::drain(); }
};
}  // namespace

TEST_F(EmitterTest, SameSeedGivesTheSameParticles) {
    Emitter a, b, c;
    for (Emitter* e : {&a, &b, &c}) {
        e->layer->setEmitterCells(rocket());
        e->layer->setSeed(e == &c ? 8 : 7);
        e->run(150);
    }
    ASSERT_GT(a.layer->particles().size(), 100u);
    ASSERT_EQ(a.layer->particles().size(), b.layer->particles().size());
    for (size_t i = 0; i < a.layer->particles().size(); ++i) {
        const sdk::EmitterParticle &p = a.layer->particles()[i], &q = b.layer->particles()[i];
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
        EXPECT_EQ(p.r, q.r);
        EXPECT_EQ(p.age, q.age);
        EXPECT_EQ(p.rotation, q.rotation);
    }
    bool differs = a.layer->particles().size() != c.layer->particles().size();
    for (size_t i = 0; !differs && i < a.layer->particles().size(); ++i)
        differs = a.layer->particles()[i].x != c.layer->particles()[i].x;
    EXPECT_TRUE(differs) << "another seed, other particles";
}

TEST_F(EmitterTest, TimeAdvancesInFixedStepsWhateverTheFrameTimes) {
    Emitter a, b;
    a.layer->setEmitterCells(rocket());
    b.layer->setEmitterCells(rocket());
    a.layer->advanceToTime(10.0);
    b.layer->advanceToTime(10.0);
    for (int i = 1; i <= 120; ++i) a.layer->advanceToTime(10.0 + i * kStep);
    for (int i = 1; i <= 40; ++i) b.layer->advanceToTime(10.0 + i * 3 * kStep);
    EXPECT_NEAR(a.layer->layerTime(), 2.0, 1e-9);
    EXPECT_NEAR(b.layer->layerTime(), 2.0, 1e-9);
    ASSERT_EQ(a.layer->particles().size(), b.layer->particles().size());
    for (size_t i = 0; i < a.layer->particles().size(); ++i) EXPECT_EQ(a.layer->particles()[i].y, b.layer->particles()[i].y);
}

// Births per second: the cell's rate times the layer's, for top-level
// cells and for the cells that particles emit.
TEST_F(EmitterTest, RatesMultiplyDownTheTreeByTheLayersBirthRate) {
    struct Case {
        float layerRate;
        size_t parents, children;
    };
    for (const Case& k : {Case{1, 1, 20}, Case{2, 3, 120}, Case{0, 0, 0}}) {
        Emitter e;
        // 1.5 births owed in the one step the cell emits: one parent (three
        // at layer rate 2).
        CAEmitterCell* parent = cell(90, 1);
        parent->setDuration(kStep);
        // Each parent emits while its age is within [0.5, 0.7): 100/s × 0.2 s.
        CAEmitterCell* child = cell(100, 10);
        child->setBeginTime(0.5);
        child->setDuration(0.2);
        parent->setEmitterCells({child});
        e.layer->setEmitterCells({parent});
        e.layer->setBirthRate(k.layerRate);
        e.run(30);
        EXPECT_EQ(e.count(parent), k.parents);
        e.run(60);
        const double slack = double(k.parents);  // a birth owed at the window's end
        EXPECT_NEAR(double(e.count(child)), double(k.children), slack) << "layer rate " << k.layerRate;
        const size_t children = e.count(child);
        e.run(90);  // the parents have died; their children live on
        EXPECT_EQ(e.count(parent), 0u);
        EXPECT_EQ(e.count(child), children);
        if (k.parents == 1) {
            // Born while the parent was 0.5 to 0.7 s old, the parent born
            // in the first step: now 3 s into the layer's time.
            for (const sdk::EmitterParticle& p : e.layer->particles()) {
                EXPECT_GE(p.age, 3.0 - 0.7 - kStep - 1e-4);
                EXPECT_LE(p.age, 3.0 - 0.5 + 1e-4);
            }
        }
    }
}

TEST_F(EmitterTest, LayerBirthRateZeroStopsBirthsButNotTheLiving) {
    Emitter e;
    CAEmitterCell* c = cell(30, 1);
    e.layer->setEmitterCells({c});
    e.run(30);
    const size_t alive = e.count(c);
    EXPECT_NEAR(double(alive), 15.0, 1.0);
    e.layer->setBirthRate(0);
    const float y = e.layer->particles().back().age;
    e.run(15);
    EXPECT_EQ(e.count(c), alive) << "none born, none old enough to die";
    EXPECT_GT(e.layer->particles().back().age, y);
    e.run(60);
    EXPECT_EQ(e.layer->particles().size(), 0u) << "all lived out their lifetime";
}

TEST_F(EmitterTest, ParticlesMoveInTheEmissionDirectionUnderAcceleration) {
    Emitter e;
    CAEmitterCell* c = cell(90, 10);
    c->setDuration(kStep);  // one particle
    c->setVelocity(100);
    c->setEmissionLongitude(-M_PI / 2);  // up the screen
    c->setXAcceleration(20);
    e.layer->setEmitterPosition(CGPointMake(50, 400));
    e.layer->setEmitterCells({c});
    e.run(60);
    ASSERT_EQ(e.layer->particles().size(), 1u);
    const sdk::EmitterParticle& p = e.layer->particles()[0];
    EXPECT_NEAR(p.age, 1.0, kStep);
    EXPECT_NEAR(p.y, 400 - 100 * p.age, 1.0);
    EXPECT_NEAR(p.x, 50 + 0.5 * 20 * p.age * p.age, 0.5);
}

// Directions fill the emission cone evenly by solid angle, and only the
// part in the layer's plane moves a particle. Over the whole sphere, a
// particle slower in the plane than half its speed points within 30° of
// the line of sight: 1 − cos 30° ≈ 13.4 % of directions. A cone around a
// direction in the plane keeps every particle within half the range of
// it; a narrow cone pointing at the viewer barely moves anything.
TEST_F(EmitterTest, DirectionsFillTheEmissionConeEvenly) {
    struct Case {
        const char* what;
        double longitude, latitude, range;
        double slowShare;   // expected share with in-plane speed under half the speed (-1: not checked)
        double maxOffAxis;  // largest angle in the plane from the longitude (-1: not checked)
        double maxInPlane;  // largest in-plane speed over the speed
    } cases[] = {
        {"whole sphere", 0, 0, 2 * M_PI, 1 - std::cos(M_PI / 6), -1, 1},
        {"in-plane cone, up", -M_PI / 2, 0, M_PI / 4, 0, M_PI / 8, 1},
        {"narrow cone at the viewer", 0, M_PI / 2, M_PI / 6, 1, -1, std::sin(M_PI / 12)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Emitter e;
        CAEmitterCell* c = cell(1.8e6f, 10);  // 15,000 births in half a step
        c->setVelocity(100);
        c->setEmissionLongitude(k.longitude);
        c->setEmissionLatitude(k.latitude);
        c->setEmissionRange(k.range);
        c->setDuration(kStep / 2);  // one batch of births, none moved far
        e.layer->setEmitterCells({c});
        e.run(1);
        const std::vector<sdk::EmitterParticle>& ps = e.layer->particles();
        ASSERT_GT(ps.size(), 10000u);
        size_t slow = 0;
        double offAxis = 0, inPlane = 0;
        for (const sdk::EmitterParticle& p : ps) {
            const double v = std::hypot(p.vx, p.vy) / 100;
            slow += v < 0.5;
            inPlane = std::max(inPlane, v);
            if (v > 1e-6) {
                const double d = std::remainder(std::atan2(p.vy, p.vx) - k.longitude, 2 * M_PI);
                offAxis = std::max(offAxis, std::fabs(d));
            }
        }
        if (k.slowShare >= 0) {
            EXPECT_NEAR(double(slow) / ps.size(), k.slowShare, 0.015);
        }
        if (k.maxOffAxis >= 0) {
            EXPECT_LE(offAxis, k.maxOffAxis + 1e-4);
        }
        EXPECT_LE(inPlane, k.maxInPlane + 1e-4);
    }
}

TEST_F(EmitterTest, ColourIsTheCellsWithinItsRangesTimesTheParentsAndChangesBySpeed) {
    Emitter e;
    CAEmitterCell* parent = cell(90, 2);
    parent->setDuration(kStep);
    parent->setColor(CGColorMake(1, 0.5, 0.2, 1));
    CAEmitterCell* child = cell(600, 5);
    child->setColor(CGColorMake(0.9, 1, 1, 1));
    child->setRedRange(0.5);  // 0.4 .. 1.4, clamped to 1
    child->setGreenSpeed(-0.5);
    parent->setEmitterCells({child});
    e.layer->setEmitterCells({parent});
    e.run(60);
    size_t clamped = 0, n = 0;
    for (const sdk::EmitterParticle& p : e.layer->particles()) {
        if (p.cell != child) continue;
        ++n;
        EXPECT_GE(p.r, 0.4f * 1 - 1e-5);
        EXPECT_LE(p.r, 1.0f);
        clamped += p.r == 1.0f;
        // Green started at 1 × the parent's 0.5 and falls by 0.5 per second.
        EXPECT_NEAR(p.g, std::max(0.0, 0.5 - 0.5 * p.age), 1e-3);
        EXPECT_NEAR(p.b, 0.2, 1e-6);
    }
    EXPECT_GT(n, 500u);
    EXPECT_GT(clamped, n / 5) << "about 2 in 5 come out above 1 and are clamped";
}

TEST_F(EmitterTest, LiveParticlesAreCappedAndTheCapIsLoggedOnce) {
    std::vector<std::string> lines;
    sdk::LogSink previous = sdk::setLogSink([&lines](const std::string& l) { lines.push_back(l); });
    Emitter e;
    CAEmitterCell* c = cell(1e9f, 100);
    CAEmitterCell* nan = cell(std::nanf(""), 100);
    e.layer->setEmitterCells({c, nan});
    e.run(5);
    sdk::setLogSink(previous);
    EXPECT_EQ(e.layer->particles().size(), CAEmitterLayer::kMaxParticles);
    size_t logged = 0;
    for (const std::string& l : lines) logged += l.find("further births are dropped") != std::string::npos;
    EXPECT_EQ(logged, 1u);
}

// Particles keep their cells alive: replacing the cells mid-flight
// neither frees cells in use nor stops the particles moving.
TEST_F(EmitterTest, ReplacingTheCellsKeepsLiveParticlesValid) {
    Emitter e;
    e.layer->setEmitterCells(rocket());
    e.run(70);
    ASSERT_FALSE(e.layer->particles().empty());
    e.layer->setEmitterCells({});
    NSAutoreleasePool::drain();  // the cells' only other owner
    e.run(60);
    EXPECT_FALSE(e.layer->particles().empty());
    e.run(120);
    EXPECT_TRUE(e.layer->particles().empty());
}

TEST_F(EmitterTest, CellsThatEmitThemselvesAreBoundedByTheCap) {
    Emitter e;
    CAEmitterCell* c = cell(60, 5);
    c->setEmitterCells({c});
    e.layer->setEmitterCells({c});
    e.run(120);
    EXPECT_LE(e.layer->particles().size(), CAEmitterLayer::kMaxParticles);
    c->setEmitterCells({});  // break the cycle so the cell can be freed
}
