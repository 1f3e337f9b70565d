// Progress timers: the vertex lists of the radial and bar kinds in alpha
// space, clamping, and the progress actions.

#include "EffectsTestSupport.h"

#include "actions/CCActionProgressTimer.h"
#include "misc_nodes/CCProgressTimer.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

#include <string>
#include <vector>

using namespace talvo2d;
using namespace effectstest;

namespace {

// Checks the vertex lists a progress timer builds for its radial and bar kinds, and the actions
// that change its percentage over time. A test sets the shape first and the percentage last,
// because a new percentage is what rebuilds the vertices and copies the sprite's colour into them.
// The lists are compared as strings of rounded positions, which read as percentages thanks to the
// 100 x 100 texture.
class ProgressTimers : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        // 100 x 100 points, so vertex positions read as percentages.
        tex = newPlainTexture(100, 100, Rgba{255, 255, 255, 255});
    }
    void TearDown() override
    {
        tex->release();
        EffectsTest::TearDown();
    }
    CCProgressTimer* timer()
    {
        CCProgressTimer* t = CCProgressTimer::create(CCSprite::createWithTexture(tex));
        stage()->addChild(t);
        return t;
    }
    // The vertex positions as "x,y" pairs rounded to whole points.
    static std::string vertices(CCProgressTimer* t)
    {
        std::string out;
        for (int i = 0; i < t->getVertexDataCount(); ++i) {
            const ccVertex2F& v = t->getVertexData()[i].vertices;
            char buf[48];
            // Adding 0.0f turns a negative zero into a plain one, which would otherwise print as
            // "-0" and fail the comparison.
            std::snprintf(buf, sizeof buf, "%s%.0f,%.0f", i ? " " : "", v.x + 0.0f, v.y + 0.0f);
            out += buf;
        }
        return out;
    }
    CCTexture2D* tex = nullptr;
};

TEST_F(ProgressTimers, VertexListsFollowTypeDirectionAndPercentage)
{
    struct Case {
        const char* name;
        CCProgressTimerType type;
        bool reverse;
        CCPoint midpoint;
        CCPoint rate;
        float percentage;
        const char* expected;
    };
    // Radial lists begin at the centre and the top middle, then pass the corners up to the end of
    // the sweep; 25 percent is a quarter turn ending at (100, 50), or at (0, 50) in reverse. A bar
    // with rate (1, 0) changes only in width. Reversed at 30, it leaves out 30 points around the
    // midpoint, 50 - 15 = 35 to 50 + 15 = 65, and so needs two strips of four vertices.
    const Case cases[] = {
        {"radial 25", kCCProgressTimerTypeRadial, false, ccp(0.5f, 0.5f), ccp(1, 1), 25, "50,50 50,100 100,100 100,50"},
        {"radial 100", kCCProgressTimerTypeRadial, false, ccp(0.5f, 0.5f), ccp(1, 1), 100,
         "50,50 50,100 100,100 100,0 0,0 0,100 50,100"},
        {"radial reverse 25", kCCProgressTimerTypeRadial, true, ccp(0.5f, 0.5f), ccp(1, 1), 25,
         "50,50 50,100 0,100 0,50"},
        {"bar left half", kCCProgressTimerTypeBar, false, ccp(0, 0.5f), ccp(1, 0), 50, "0,100 0,0 50,100 50,0"},
        {"bar reverse 30", kCCProgressTimerTypeBar, true, ccp(0.5f, 0.5f), ccp(1, 0), 30,
         "0,100 0,0 35,100 35,0 65,100 65,0 100,100 100,0"},
    };
    for (const Case& c : cases) {
        CCProgressTimer* t = timer();
        t->setType(c.type);
        t->setReverseDirection(c.reverse);
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setPercentage(c.percentage);
        EXPECT_EQ(c.expected, vertices(t)) << c.name;
    }
}

TEST_F(ProgressTimers, NewTimerDrawsNothingAndClamps)
{
    CCProgressTimer* t = timer();
    // The timer already stands at 0, so this changes nothing and no vertices are built.
    t->setPercentage(0);
    EXPECT_EQ(0, t->getVertexDataCount());
    t->setPercentage(150);
    EXPECT_FLOAT_EQ(100, t->getPercentage());
    t->setPercentage(-5);
    EXPECT_FLOAT_EQ(0, t->getPercentage());
    // Each coordinate of the midpoint is limited to the range 0 to 1 by itself.
    t->setMidpoint(ccp(2, -1));
    EXPECT_FLOAT_EQ(1, t->getMidpoint().x);
    EXPECT_FLOAT_EQ(0, t->getMidpoint().y);
    // A change of type drops the vertices until the next new percentage.
    t->setPercentage(40);
    EXPECT_GT(t->getVertexDataCount(), 0);
    t->setType(kCCProgressTimerTypeBar);
    EXPECT_EQ(0, t->getVertexDataCount());
}

TEST_F(ProgressTimers, ColourIsCopiedOnlyOnUpdates)
{
    CCProgressTimer* t = timer();
    t->setPercentage(50);
    t->getSprite()->setColor(ccc3(10, 20, 30));
    // The vertices built at 50 percent keep the sprite's earlier white until a different
    // percentage rebuilds them.
    EXPECT_EQ(255, t->getVertexData()[0].colors.r);
    t->setPercentage(60);
    EXPECT_EQ(10, t->getVertexData()[0].colors.r);
    EXPECT_EQ(30, t->getVertexData()[2].colors.b);
}

TEST_F(ProgressTimers, ProgressActionsDriveThePercentage)
{
    CCProgressTimer* t = timer();
    t->setPercentage(100);
    CCProgressTo* to = CCProgressTo::create(2, 100);
    to->startWithTarget(t);  // full: starts over from empty
    // The argument is progress from 0 to 1, not seconds: a quarter of the way from 0 to 100 is 25.
    to->update(0.25f);
    EXPECT_FLOAT_EQ(25, t->getPercentage());

    CCProgressFromTo* fromTo = CCProgressFromTo::create(2, 10, 90);
    // Reversing swaps the ends and keeps the duration, so progress 0 gives 90 and progress 1 gives
    // 10.
    CCProgressFromTo* back = dynamic_cast<CCProgressFromTo*>(fromTo->reverse());
    ASSERT_NE(nullptr, back);
    EXPECT_FLOAT_EQ(2, back->getDuration());
    back->startWithTarget(t);
    back->update(0);
    EXPECT_FLOAT_EQ(90, t->getPercentage());
    back->update(1);
    EXPECT_FLOAT_EQ(10, t->getPercentage());
    CCProgressTo* copy = dynamic_cast<CCProgressTo*>(to->copy()->autorelease());
    ASSERT_NE(nullptr, copy);
    // The timer was left at 10, so the copy starts from there and must still end on its own target
    // of 100.
    copy->startWithTarget(t);
    copy->update(1);
    EXPECT_FLOAT_EQ(100, t->getPercentage());
}

}  // namespace
