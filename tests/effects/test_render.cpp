// What the effects look like: a checkered picture drawn through each
// effect at half time, progress timers and a motion streak, compared with
// the pictures in golden/.
//
// Tolerance: llvmpipe rasterises the same way in both builds; a channel
// may differ by 3 and 0.5 % of the pixels (82 of 16,384) may differ more,
// for edge pixels of triangles that a different float rounding of the
// mesh could move by one. The grid is drawn with the flat projection whose
// depth runs from -1 to 1: the depth effects show where their mesh leaves
// that range and is clipped.

#include "EffectsTestSupport.h"

#include "actions/CCActionGrid3D.h"
#include "actions/CCActionPageTurn3D.h"
#include "actions/CCActionTiledGrid.h"
#include "misc_nodes/CCMotionStreak.h"
#include "misc_nodes/CCProgressTimer.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace talvo2d;
using namespace effectstest;

namespace {

const talvotest::Tolerance kTolerance{3, 82, true};

class Render : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        picture = newTestTexture(128);
    }
    void TearDown() override
    {
        picture->release();
        EffectsTest::TearDown();
    }
    CCSprite* pictureSprite()
    {
        CCSprite* s = CCSprite::createWithTexture(picture);
        s->setPosition(ccp(64, 64));
        stage()->addChild(s);
        return s;
    }
    CCTexture2D* picture = nullptr;
};

TEST_F(Render, EffectsAtHalfTime)
{
    struct Case {
        const char* golden;
        std::function<CCGridAction*()> make;
    };
    const Case cases[] = {
        {"waves3d.png", [] { return CCWaves3D::create(1, CCSize(8, 8), 1, 2); }},
        {"ripple3d.png", [] { return CCRipple3D::create(1, CCSize(16, 16), ccp(64, 64), 60, 2, 3); }},
        {"twirl.png", [] { return CCTwirl::create(1, CCSize(12, 12), ccp(64, 64), 1, 2); }},
        {"lens3d.png", [] { return CCLens3D::create(1, CCSize(16, 16), ccp(64, 64), 40); }},
        {"liquid.png", [] { return CCLiquid::create(1, CCSize(8, 8), 1, 10); }},
        {"waves.png", [] { return CCWaves::create(1, CCSize(8, 8), 1, 6, true, true); }},
        {"pageturn.png", [] { return CCPageTurn3D::create(1, CCSize(16, 16)); }},
        {"shuffletiles.png", [] { return CCShuffleTiles::create(1, CCSize(4, 4), 7); }},
        {"turnofftiles.png", [] { return CCTurnOffTiles::create(1, CCSize(8, 8), 3); }},
        {"splitrows.png", [] { return CCSplitRows::create(1, 6); }},
        {"fadeouttrtiles.png", [] { return CCFadeOutTRTiles::create(1, CCSize(8, 8)); }},
    };
    for (const Case& c : cases) {
        std::srand(1);
        CCSprite* sprite = pictureSprite();
        CCGridAction* action = c.make();
        ASSERT_NE(nullptr, action) << c.golden;
        action->startWithTarget(sprite);
        action->update(0.5f);
        clearTo(Rgba{0, 0, 0, 255});
        talvotest::drawNode(sprite);
        EXPECT_TRUE(talvotest::matchesGolden(readFrame(), talvotest::goldenPath(c.golden), kTolerance)) << c.golden;
        sprite->removeFromParentAndCleanup(true);
    }
}

TEST_F(Render, ProgressTimersAtQuarters)
{
    struct Case {
        CCProgressTimerType type;
        bool reverse;
        float percentage;
        CCPoint at;
    };
    const Case cases[] = {
        {kCCProgressTimerTypeRadial, false, 25, ccp(34, 96)},
        {kCCProgressTimerTypeBar, false, 50, ccp(96, 96)},
        {kCCProgressTimerTypeRadial, true, 75, ccp(34, 32)},
        {kCCProgressTimerTypeBar, true, 75, ccp(96, 32)},
    };
    clearTo(Rgba{0, 0, 0, 255});
    for (const Case& c : cases) {
        CCSprite* source = CCSprite::createWithTexture(picture);
        source->setScale(0.4f);
        CCProgressTimer* timer = CCProgressTimer::create(source);
        timer->setScale(0.4f);
        timer->setType(c.type);
        timer->setReverseDirection(c.reverse);
        timer->setMidpoint(c.type == kCCProgressTimerTypeBar ? ccp(0, 0.5f) : ccp(0.5f, 0.5f));
        timer->setBarChangeRate(ccp(1, 0));
        timer->setPercentage(c.percentage);
        timer->setPosition(c.at);
        talvotest::drawNode(timer);
    }
    EXPECT_TRUE(talvotest::matchesGolden(readFrame(), talvotest::goldenPath("progress.png"), kTolerance));
}

TEST_F(Render, MotionStreakCirclesASprite)
{
    CCTexture2D* white = newPlainTexture(8, 8, Rgba{255, 255, 255, 255});
    CCMotionStreak* streak = CCMotionStreak::create(0.5f, 2, 10, ccc3(255, 200, 0), white);
    white->release();
    stage()->addChild(streak);
    for (int frame = 0; frame < 30; ++frame) {
        const float a = frame * 0.2f;
        streak->setPosition(ccp(64 + 40 * cosf(a), 64 + 40 * sinf(a)));
        step(1 / 60.0f);
    }
    clearTo(Rgba{0, 0, 0, 255});
    CCSprite* centre = CCSprite::createWithTexture(picture);
    centre->setScale(0.25f);
    centre->setPosition(ccp(64, 64));
    talvotest::drawNode(centre);
    talvotest::drawNode(streak);
    EXPECT_TRUE(talvotest::matchesGolden(readFrame(), talvotest::goldenPath("streak.png"), kTolerance));
}

}  // namespace
