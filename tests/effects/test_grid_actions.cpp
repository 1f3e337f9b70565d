// Grid actions: installing, replacing and reusing the target's grid, the
// grid instants, the amplitude wrappers and copies.

#include "EffectsTestSupport.h"

#include "actions/CCActionGrid.h"
#include "actions/CCActionGrid3D.h"
#include "actions/CCActionPageTurn3D.h"
#include "actions/CCActionTiledGrid.h"
#include "base_nodes/CCNode.h"
#include "effects/CCGrid.h"
#include "support/CCPointExtension.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace talvo2d;
using namespace effectstest;

namespace {

// Checks how grid actions and a node's grid work together: starting an effect installs a new grid
// or reuses the current one, the instants change that grid's state, and the amplitude wrappers
// pass a changing rate to an inner action. What links one effect to the next is the grid on the
// node, with its active flag and a reuse count that must be raised before the next effect starts.
// Some tests run actions through step(); others call startWithTarget or update directly, so that
// no time passes between the checks. RateProbe takes the place of an effect and records the rates
// it receives.
class GridActions : public EffectsTest {
protected:
    CCNode* node()
    {
        CCNode* n = CCNode::create();
        stage()->addChild(n);
        return n;
    }
};

// An interval action that writes down the amplitude rates it is handed.
class RateProbe : public CCActionInterval {
public:
    // The duration of 1 has no bearing on the results, since the curve test calls update on the
    // wrapper with a progress value and never runs the probe by time.
    static RateProbe* create()
    {
        RateProbe* p = new RateProbe();
        p->initWithDuration(1);
        p->autorelease();
        return p;
    }
    // Keeps the whole sequence rather than the last value, so a test can also see how many times a
    // wrapper set the rate.
    void setAmplitudeRate(float rate) override { rates.push_back(rate); }
    float getAmplitudeRate() override { return rates.empty() ? 0 : rates.back(); }
    void update(float) override {}
    std::vector<float> rates;
};

TEST_F(GridActions, EffectInstallsAnActiveGridThatOutlivesIt)
{
    CCNode* n = node();
    CCWaves3D* waves = CCWaves3D::create(1, CCSize(4, 3), 1, 5);
    n->runAction(waves);
    step(0);
    CCGridBase* grid = n->getGrid();
    ASSERT_NE(nullptr, grid);
    EXPECT_TRUE(grid->isActive());
    EXPECT_FLOAT_EQ(4, grid->getGridSize().width);
    EXPECT_FLOAT_EQ(3, grid->getGridSize().height);
    // Three steps of 0.6 come to 1.8 seconds, past the effect's duration of 1, so the action has
    // finished and been removed before the checks.
    step(0.6f, 3);
    EXPECT_EQ(0u, n->numberOfRunningActions());
    // The end of an effect leaves its grid installed and active, so the node keeps its last
    // deformed shape until a stop instant or another effect changes that.
    EXPECT_EQ(grid, n->getGrid());
    EXPECT_TRUE(grid->isActive());
}

// A script may ask a grid action for a grid again and again: each call
// gives a new grid, but all of them draw into the texture of the first
// instead of making a window-sized texture each.
TEST_F(GridActions, GridsOfOneActionShareOneTexture)
{
    // One action builds shared-vertex grids and the other tiled ones, so texture sharing is
    // checked for both kinds.
    CCGridAction* actions[] = {CCWaves3D::create(1, CCSize(4, 3), 1, 5), CCShuffleTiles::create(1, CCSize(4, 3), 7)};
    for (CCGridAction* action : actions) {
        CCGridBase* first = action->getGrid();
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, first->getTexture());
        for (int i = 0; i < 20; ++i) {
            CCGridBase* again = action->getGrid();
            ASSERT_NE(nullptr, again);
            EXPECT_NE(first, again);
            EXPECT_EQ(first->getTexture(), again->getTexture());
            EXPECT_EQ(first->isTiled(), again->isTiled());
        }
    }
    // A grid from the shared texture still drives the effect.
    CCNode* n = node();
    CCWaves3D* waves = CCWaves3D::create(1, CCSize(4, 3), 1, 5);
    // Asking for a grid before the run means the one installed on the node is built on a texture
    // that already exists.
    waves->getGrid();
    n->runAction(waves);
    step(0);
    ASSERT_NE(nullptr, n->getGrid());
    EXPECT_TRUE(n->getGrid()->isActive());
}

TEST_F(GridActions, ReuseCountDecidesBetweenKeepingAndReplacing)
{
    CCNode* n = node();
    CCWaves3D* first = CCWaves3D::create(1, CCSize(2, 2), 1, 5);
    first->startWithTarget(n);
    CCGridBase* grid = n->getGrid();
    // The third effect takes this grid off the node, and the test still reads it afterwards, so it
    // needs a reference of its own until the release at the end.
    grid->retain();
    grid->setReuseGrid(2);
    // Each start that keeps the grid spends one reuse: 2 becomes 1, then 0. At 0 the third effect
    // has nothing to spend and installs its own grid.
    const int expectedCount[] = {1, 0};
    for (int round = 0; round < 2; ++round) {
        CCRipple3D* again = CCRipple3D::create(1, CCSize(2, 2), ccp(0, 0), 10, 1, 1);
        // Started by hand, the effect only goes through its grid set-up; no update deforms the
        // mesh.
        again->startWithTarget(n);
        EXPECT_EQ(grid, n->getGrid()) << round;
        EXPECT_EQ(expectedCount[round], grid->getReuseGrid()) << round;
    }
    CCTwirl* third = CCTwirl::create(1, CCSize(2, 2), ccp(0, 0), 1, 1);
    third->startWithTarget(n);
    EXPECT_NE(grid, n->getGrid());
    EXPECT_FALSE(grid->isActive());  // the old grid was turned off first
    EXPECT_TRUE(n->getGrid()->isActive());
    grid->release();
}

TEST_F(GridActions, ReusedGridCarriesTheLastMeshForward)
{
    CCNode* n = node();
    CCGrid3DAction* a = CCWaves3D::create(1, CCSize(1, 1), 0, 0);
    a->startWithTarget(n);
    // The action writes to the grid of its target, so this moves the corner away from its initial
    // (128, 128, 0).
    a->setVertex(ccp(1, 1), ccVertex3F{100, 110, 0.25f});
    // Raises the count from 0 to 1. The next start then copies the current mesh into the original
    // one, which is why the second effect sees 100 as its starting x; a fresh grid would give 128.
    CCReuseGrid::create(1)->startWithTarget(n);
    CCGrid3DAction* b = CCWaves3D::create(1, CCSize(1, 1), 0, 0);
    b->startWithTarget(n);
    EXPECT_FLOAT_EQ(100, b->originalVertex(ccp(1, 1)).x);
    EXPECT_FLOAT_EQ(0.25f, b->originalVertex(ccp(1, 1)).z);
}

TEST_F(GridActions, GridInstantsActOnlyOnAnActiveGrid)
{
    struct Case {
        const char* name;
        bool withGrid;
        bool active;
        int reuseBefore;
        int times;  // 0: stop grid
        bool activeAfter;
        int reuseAfter;
    };
    // The reuse instant adds to the count, 1 + 3 = 4, but leaves an inactive grid at 1. The stop
    // instant clears the active flag and leaves the grid on the node.
    const Case cases[] = {
        {"stop, no grid", false, false, 0, 0, false, 0},
        {"stop, inactive", true, false, 0, 0, false, 0},
        {"stop, active", true, true, 0, 0, false, 0},
        {"reuse 3 on 1", true, true, 1, 3, true, 4},
        {"reuse on inactive", true, false, 1, 3, false, 1},
    };
    for (const Case& c : cases) {
        // A new node for each row keeps a grid from one row out of the next.
        CCNode* n = node();
        if (c.withGrid) {
            CCGrid3D* grid = CCGrid3D::create(CCSize(1, 1));
            n->setGrid(grid);
            grid->setActive(c.active);
            grid->setReuseGrid(c.reuseBefore);
        }
        CCActionInstant* instant = c.times ? static_cast<CCActionInstant*>(CCReuseGrid::create(c.times))
                                           : static_cast<CCActionInstant*>(CCStopGrid::create());
        // A copy does the same as the original.
        CCActionInstant* copy = static_cast<CCActionInstant*>(instant->copy()->autorelease());
        copy->startWithTarget(n);
        CCGridBase* grid = n->getGrid();
        // On a node without a grid the instant must not create one.
        EXPECT_EQ(c.withGrid, grid != nullptr) << c.name;
        if (grid) {
            EXPECT_EQ(c.activeAfter, grid->isActive()) << c.name;
            EXPECT_EQ(c.reuseAfter, grid->getReuseGrid()) << c.name;
        }
    }
}

TEST_F(GridActions, AmplitudeWrappersFollowTheirCurves)
{
    enum Kind { AccelDeccel, Accel, Deccel };
    struct Case {
        Kind kind;
        float rate;
        float t;
        float expected;
    };
    // The expected values follow three curves. AccelDeccel rises and falls: t is doubled, mirrored
    // above 1 and raised to the rate, so 0.75 gives 1.5, then 0.5, and 0.25 at rate 2 gives 0.5 *
    // 0.5 = 0.25. Accel is t to the power of the rate, 0.5 * 0.5 = 0.25. Deccel is 1 - t to that
    // power, falling from 1 to 0.
    const Case cases[] = {
        {AccelDeccel, 1, 0, 0},      {AccelDeccel, 1, 0.25f, 0.5f}, {AccelDeccel, 1, 0.5f, 1},
        {AccelDeccel, 1, 0.75f, 0.5f}, {AccelDeccel, 1, 1, 0},      {AccelDeccel, 2, 0.25f, 0.25f},
        {Accel, 2, 0.5f, 0.25f},     {Deccel, 1, 0, 1},             {Deccel, 1, 1, 0},
    };
    for (const Case& c : cases) {
        RateProbe* probe = RateProbe::create();
        CCActionInterval* wrapper = nullptr;
        if (c.kind == AccelDeccel) {
            CCAccelDeccelAmplitude* w = CCAccelDeccelAmplitude::create(probe, 2);
            w->setRate(c.rate);
            wrapper = w;
        } else if (c.kind == Accel) {
            CCAccelAmplitude* w = CCAccelAmplitude::create(probe, 2);
            w->setRate(c.rate);
            wrapper = w;
        } else {
            CCDeccelAmplitude* w = CCDeccelAmplitude::create(probe, 2);
            w->setRate(c.rate);
            wrapper = w;
        }
        wrapper->update(c.t);
        // One update must hand over exactly one rate.
        ASSERT_EQ(1u, probe->rates.size());
        EXPECT_NEAR(c.expected, probe->rates[0], 1e-6) << c.kind << " rate " << c.rate << " t " << c.t;
    }
}

TEST_F(GridActions, WrapperReversesAndCopiesStayWrappers)
{
    CCWaves3D* waves = CCWaves3D::create(1, CCSize(2, 2), 1, 4);
    CCAccelAmplitude* wrapper = CCAccelAmplitude::create(waves, 3);
    wrapper->setRate(3);
    // The cast fails if reverse() returns the bare inner action instead of a wrapper around it.
    CCAccelAmplitude* reversed = dynamic_cast<CCAccelAmplitude*>(wrapper->reverse());
    ASSERT_NE(nullptr, reversed);
    // The reversed wrapper starts again at the default rate of 1, yet keeps the wrapper's duration
    // of 3 rather than the inner action's 1. The copy below does carry the rate of 3 over.
    EXPECT_FLOAT_EQ(1, reversed->getRate());
    EXPECT_FLOAT_EQ(3, reversed->getDuration());
    CCAccelAmplitude* copy = dynamic_cast<CCAccelAmplitude*>(wrapper->copy()->autorelease());
    ASSERT_NE(nullptr, copy);
    EXPECT_FLOAT_EQ(3, copy->getRate());
    // Both run on a node inside the frame loop without a refusal.
    LogCapture log;
    CCNode* n = node();
    n->runAction(reversed);
    n->runAction(copy);
    step(0);
    // Four steps of one second run past the wrappers' 3 seconds, so the check on the log covers
    // their whole run.
    step(1.0f, 4);
    EXPECT_FALSE(log.contains("no amplitude")) << log.all();
    EXPECT_TRUE(n->getGrid() && n->getGrid()->isActive());
}

TEST_F(GridActions, CopiesTakeTheirInitDefaults)
{
    CCLens3D* lens = CCLens3D::create(2, CCSize(3, 3), ccp(5, 6), 7);
    lens->setLensEffect(0.3f);
    CCLens3D* lensCopy = dynamic_cast<CCLens3D*>(lens->copy()->autorelease());
    ASSERT_NE(nullptr, lensCopy);
    // A copy is set up again from the creation arguments: position and grid size come across,
    // while the lens effect changed to 0.3 returns to its default of 0.7.
    EXPECT_FLOAT_EQ(0.7f, lensCopy->getLensEffect());
    EXPECT_FLOAT_EQ(5, lensCopy->getPosition().x);
    EXPECT_FLOAT_EQ(3, lensCopy->getGridSize().width);
    EXPECT_EQ(nullptr, lensCopy->getTarget());

    CCWaves3D* waves = CCWaves3D::create(2, CCSize(3, 3), 2, 9);
    waves->setAmplitudeRate(0.3f);
    CCWaves3D* wavesCopy = dynamic_cast<CCWaves3D*>(waves->copy()->autorelease());
    ASSERT_NE(nullptr, wavesCopy);
    // The rate returns to 1 in the same way, but the amplitude of 9 was a creation argument and is
    // kept.
    EXPECT_FLOAT_EQ(1, wavesCopy->getAmplitudeRate());
    EXPECT_FLOAT_EQ(9, wavesCopy->getAmplitude());

    // A page turn's copy is a page turn that can start.
    CCPageTurn3D* turn = CCPageTurn3D::create(1, CCSize(4, 4));
    CCPageTurn3D* turnCopy = dynamic_cast<CCPageTurn3D*>(turn->copy()->autorelease());
    ASSERT_NE(nullptr, turnCopy);
    CCNode* n = node();
    turnCopy->startWithTarget(n);
    ASSERT_NE(nullptr, n->getGrid());
    EXPECT_TRUE(n->getGrid()->isActive());

    CCSplitRows* rows = CCSplitRows::create(1, 3);
    CCSplitRows* rowsCopy = dynamic_cast<CCSplitRows*>(rows->copy()->autorelease());
    ASSERT_NE(nullptr, rowsCopy);
    // The row count is held as the height of the grid size, so a copy that lost it would split
    // into the wrong number of rows.
    EXPECT_FLOAT_EQ(3, rowsCopy->getGridSize().height);
}

}  // namespace
