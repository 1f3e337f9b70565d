// Motion streaks: sampling, ageing, capacity and tinting.

#include "EffectsTestSupport.h"

#include "misc_nodes/CCMotionStreak.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

using namespace talvo2d;
using namespace effectstest;

namespace {

// Moves a streak by hand and reads back its point count and colour bytes to check when a point is
// added, how it fades and when it is refused. setPosition only records where the streak should go;
// the following update ages the existing points and then decides whether to append one there. The
// fixture's texture is shared by a test's streaks and released before the base tear-down.
class Streaks : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        tex = newPlainTexture(8, 8, Rgba{255, 255, 255, 255});
    }
    void TearDown() override
    {
        tex->release();
        EffectsTest::TearDown();
    }
    CCMotionStreak* streak(float fade, float minSeg, float stroke)
    {
        CCMotionStreak* s = CCMotionStreak::create(fade, minSeg, stroke, ccc3(0, 255, 0), tex);
        stage()->addChild(s);
        return s;
    }
    CCTexture2D* tex = nullptr;
};

TEST_F(Streaks, SamplesOnlyOncePositioned)
{
    // A minimum distance of -1 selects a default, here 2 points, which is stored squared as 4.
    CCMotionStreak* s = streak(0.5f, -1, 10);
    EXPECT_EQ(32u, s->getMaxPoints());
    EXPECT_FLOAT_EQ(4, s->getMinSegmentSquared());
    step(1 / 60.0f, 3);
    EXPECT_EQ(0u, s->getPointCount());
    s->setPosition(ccp(30, 40));
    EXPECT_FLOAT_EQ(0, s->getPosition().x);  // the node stays where it is
    // Standing still keeps exactly one point, re-appended when it dies.
    step(0.2f, 6);
    EXPECT_EQ(1u, s->getPointCount());
}

TEST_F(Streaks, SamplesFadeLinearlyAndRespectDistances)
{
    CCMotionStreak* s = streak(1, 4, 4);  // min distance 4 (stored as 16)
    s->setPosition(ccp(0, 0));
    s->update(0);
    s->setPosition(ccp(10, 0));
    s->update(0);
    ASSERT_EQ(2u, s->getPointCount());
    // 3.9 from the newest: too close.
    s->setPosition(ccp(13.9f, 0));
    s->update(0);
    EXPECT_EQ(2u, s->getPointCount());
    // Far enough from both.
    s->setPosition(ccp(10, 4.5f));
    s->update(0.5f);  // everything halves
    // Half of the one-second fade has passed, so 255 * 0.5 is cut to 127. Bytes 3 and 7 are the
    // alphas of the first point's two vertices.
    EXPECT_EQ(127, s->getColorPointer()[3]);
    EXPECT_EQ(127, s->getColorPointer()[7]);
    EXPECT_EQ(3u, s->getPointCount());
    // A point takes 8 colour bytes, so this is the third one, appended after the ageing and still
    // opaque.
    EXPECT_EQ(255, s->getColorPointer()[2 * 8 + 3]);

    CCMotionStreak* t = streak(1, 4, 4);
    // (4, 1) lies 17 from the origin in squared distance, just over 16, so both points are taken.
    for (CCPoint p : {ccp(0, 0), ccp(4, 1)}) {
        t->setPosition(p);
        t->update(0);
    }
    // 5.3 from the newest but 4.5 from (0, 0), under 4 x sqrt(2) = 5.66.
    t->setPosition(ccp(0, 4.5f));
    t->update(0);
    EXPECT_EQ(2u, t->getPointCount());
}

TEST_F(Streaks, FullStreakIgnoresNewPointsAndTintKeepsAlpha)
{
    CCMotionStreak* s = streak(0.5f, 1, 4);
    // Forty updates last only 0.04 seconds of a 0.5-second fade, so no point dies and the capacity
    // alone limits the count.
    for (int i = 0; i < 40; ++i) {
        s->setPosition(ccp(static_cast<float>(i * 3), 0));
        s->update(0.001f);
    }
    EXPECT_EQ(32u, s->getPointCount());
    s->tintWithColor(ccc3(200, 100, 50));
    EXPECT_EQ(200, s->getColorPointer()[0]);
    EXPECT_EQ(50, s->getColorPointer()[6]);
    EXPECT_LT(s->getColorPointer()[3], 255);
    s->reset();
    EXPECT_EQ(0u, s->getPointCount());
}

}  // namespace
