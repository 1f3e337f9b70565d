/*
 * Checks what interval actions leave on their target at chosen moments. Tests either start an
 * action and call update() with an absolute progress from 0 to 1, or use run() with time steps
 * that add up, so {0, 0.5, 0.5} visits 0, 0.5 and 1. A table covers the plain property tweens; the
 * tests after it cover what a single tween can't show, such as stacking, restarting, reversing and
 * copying. Two small target classes record the calls they receive, so frame and key-value actions
 * can be checked without drawing.
 */
#include "ActionTestSupport.h"

#include <cmath>

#include "actions/CCActionInterval.h"
#include "actions/CCActionTween.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationFrame.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

class TweenTest : public ActionTest {};

// The node goes to the autorelease pool, so callers don't release it and must not keep it beyond
// the pool's life.
CCNodeRGBA* rgbaNode()
{
    CCNodeRGBA* n = new CCNodeRGBA();
    n->init();
    n->autorelease();
    return n;
}

// A sprite that writes down the frames it is told to show.
class FrameSprite : public CCSprite {
public:
    static FrameSprite* make()
    {
        // Not initialised: no texture and no GL needed.
        FrameSprite* s = new FrameSprite();
        s->autorelease();
        return s;
    }
    // Only the raw pointer is stored and no reference is taken, so a frame must be kept alive
    // elsewhere for as long as shown is read.
    void setDisplayFrame(CCSpriteFrame* f) override { shown = f; }
    CCSpriteFrame* displayFrame() override { return original; }
    CCSpriteFrame* shown = nullptr;
    // Handed out as the frame on display, so this is what an animation that restores its original
    // frame must put back.
    CCSpriteFrame* original = nullptr;
};

// One property tween: where the node starts, what runs, and what a probe
// reads at the given normalised times.
struct TweenCase {
    const char* name;
    std::function<void(CCNodeRGBA*)> prepare;
    std::function<CCActionInterval*()> make;
    std::function<float(CCNodeRGBA*)> read;
    // Applied in this order to one running action, so a later entry also sees what the earlier
    // updates did to the node.
    std::vector<std::pair<float, float>> expected;  // (t, value)
};

TEST_F(TweenTest, TweensAtFixedTimes)
{
    auto x = [](CCNodeRGBA* n) { return n->getPosition().x; };
    auto y = [](CCNodeRGBA* n) { return n->getPosition().y; };
    auto none = [](CCNodeRGBA*) {};
    // Rotations take the shorter way by one correction of 360: from 350 to 10 the difference -340
    // becomes +20 and ends at 370, not 10. For 720 the correction leaves 360, a full turn. The
    // start angle is reduced first, so 370 reads as 10 at t = 0. Skew x wraps at 180, so 200
    // starts at 20, while skew y wraps at 360 and keeps 200. Scaling by 2 from 3 covers a
    // difference of 3, hence 4.5 at half time.
    const TweenCase cases[] = {
        {"rotate to the shorter way up", [](CCNodeRGBA* n) { n->setRotation(350); },
         [] { return CCRotateTo::create(1, 10); }, [](CCNodeRGBA* n) { return n->getRotationX(); },
         {{0, 350}, {1, 370}}},
        {"rotate to the shorter way down", [](CCNodeRGBA* n) { n->setRotation(10); },
         [] { return CCRotateTo::create(1, 350); }, [](CCNodeRGBA* n) { return n->getRotationX(); },
         {{0, 10}, {1, -10}}},
        {"rotate to 720 turns one round", none, [] { return CCRotateTo::create(1, 720); },
         [](CCNodeRGBA* n) { return n->getRotationX(); }, {{0.5f, 180}, {1, 360}}},
        {"rotate to from 370 starts at 10", [](CCNodeRGBA* n) { n->setRotation(370); },
         [] { return CCRotateTo::create(1, 20); }, [](CCNodeRGBA* n) { return n->getRotationX(); },
         {{0, 10}, {1, 20}}},
        {"rotate by", [](CCNodeRGBA* n) { n->setRotation(30); }, [] { return CCRotateBy::create(1, 90); },
         [](CCNodeRGBA* n) { return n->getRotationY(); }, {{0.5f, 75}, {1, 120}}},
        {"skew x reduced modulo 180", [](CCNodeRGBA* n) { n->setSkewX(200); },
         [] { return CCSkewTo::create(1, 20, 0); }, [](CCNodeRGBA* n) { return n->getSkewX(); }, {{0, 20}, {1, 20}}},
        {"skew y reduced modulo 360", [](CCNodeRGBA* n) { n->setSkewY(200); },
         [] { return CCSkewTo::create(1, 0, 200); }, [](CCNodeRGBA* n) { return n->getSkewY(); }, {{0, 200}}},
        {"skew by", [](CCNodeRGBA* n) { n->setSkewX(10); }, [] { return CCSkewBy::create(1, 30, 0); },
         [](CCNodeRGBA* n) { return n->getSkewX(); }, {{1, 40}}},
        {"scale by from 3", [](CCNodeRGBA* n) { n->setScale(3); }, [] { return CCScaleBy::create(1, 2); },
         [](CCNodeRGBA* n) { return n->getScaleX(); }, {{0.5f, 4.5f}, {1, 6}}},
        {"scale to", [](CCNodeRGBA* n) { n->setScale(3); }, [] { return CCScaleTo::create(1, 1, 5); },
         [](CCNodeRGBA* n) { return n->getScaleY(); }, {{0.5f, 4}, {1, 5}}},
        {"move to", [](CCNodeRGBA* n) { n->setPosition(CCPointMake(10, 0)); },
         [] { return CCMoveTo::create(1, CCPointMake(50, 0)); }, x, {{0.5f, 30}, {1, 50}}},
        {"jump by: top of the first jump", none, [] { return CCJumpBy::create(1, CCPointMake(100, 0), 50, 2); }, y,
         {{0.25f, 50}, {0.5f, 0}, {0.75f, 50}, {1, 0}}},
        {"jump to", [](CCNodeRGBA* n) { n->setPosition(CCPointMake(10, 10)); },
         [] { return CCJumpTo::create(1, CCPointMake(110, 10), 20, 1); }, x, {{0.5f, 60}, {1, 110}}},
        {"bezier by at half time", none,
         [] {
             ccBezierConfig c;
             c.endPosition = CCPointMake(100, 0);
             // With both control points at height 100 and both ends at 0, the cubic at t = 0.5
             // weighs each control point by 3/8: 37.5 + 37.5 = 75.
             c.controlPoint_1 = c.controlPoint_2 = CCPointMake(50, 100);
             return CCBezierBy::create(1, c);
         },
         y, {{0.5f, 75}, {1, 0}}},
        {"bezier to", [](CCNodeRGBA* n) { n->setPosition(CCPointMake(100, 100)); },
         [] {
             ccBezierConfig c;
             c.endPosition = CCPointMake(200, 100);
             // These points are absolute, unlike those of the by-action: 100 above the start's
             // height of 100, so half time gives 100 + 75 = 175.
             c.controlPoint_1 = c.controlPoint_2 = CCPointMake(150, 200);
             return CCBezierTo::create(1, c);
         },
         y, {{0.5f, 175}, {1, 100}}},
        {"fade in from any opacity", [](CCNodeRGBA* n) { n->setOpacity(200); }, [] { return CCFadeIn::create(1); },
         [](CCNodeRGBA* n) { return float(n->getOpacity()); }, {{0, 0}, {0.5f, 127}, {1, 255}}},
        {"fade out", none, [] { return CCFadeOut::create(1); },
         [](CCNodeRGBA* n) { return float(n->getOpacity()); }, {{0, 255}, {1, 0}}},
        {"fade to from the captured opacity", [](CCNodeRGBA* n) { n->setOpacity(100); },
         [] { return CCFadeTo::create(1, 200); }, [](CCNodeRGBA* n) { return float(n->getOpacity()); },
         {{0, 100}, {0.5f, 150}, {1, 200}}},
        {"tint to", [](CCNodeRGBA* n) { n->setColor(ccc3(0, 100, 200)); },
         [] { return CCTintTo::create(1, 100, 0, 0); }, [](CCNodeRGBA* n) { return float(n->getColor().g); },
         {{0.5f, 50}, {1, 0}}},
        // Tinting wraps: 50 - 100 keeps the low eight bits of -50.
        {"tint by wraps", [](CCNodeRGBA* n) { n->setColor(ccc3(50, 0, 0)); },
         [] { return CCTintBy::create(1, -100, 0, 0); }, [](CCNodeRGBA* n) { return float(n->getColor().r); },
         {{1, 206}}},
    };
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCNodeRGBA* node = rgbaNode();
        c.prepare(node);
        CCActionInterval* a = c.make();
        a->startWithTarget(node);
        for (const auto& tv : c.expected) {
            a->update(tv.first);
            // The tolerance absorbs float rounding but not a whole colour or opacity level: fading
            // in must read 127 at half time, 127.5 with its fraction cut off.
            EXPECT_NEAR(tv.second, c.read(node), 1e-3) << "at t = " << tv.first;
        }
    }
}

TEST_F(TweenTest, PositionTweensStack)
{
    CCNode* node = CCNode::create();
    CCActionInterval* right = CCMoveBy::create(1, CCPointMake(100, 0));
    CCActionInterval* up = CCMoveBy::create(1, CCPointMake(0, 100));
    // Both moves start from the same place before either has run. If each wrote its start plus its
    // own share, the later update would erase the other's; the sum (100, 100) shows that they add
    // up.
    right->startWithTarget(node);
    up->startWithTarget(node);
    for (float t : {0.25f, 0.5f, 1.0f}) {
        right->update(t);
        up->update(t);
    }
    EXPECT_TRUE(node->getPosition().equals(CCPointMake(100, 100)));

    // A script moving the node meanwhile keeps its share.
    CCActionInterval* move = CCMoveBy::create(1, CCPointMake(100, 0));
    node->setPosition(CCPointZero);
    move->startWithTarget(node);
    move->update(0.5f);
    node->setPosition(node->getPosition() + CCPointMake(10, 0));
    move->update(1);
    EXPECT_FLOAT_EQ(110, node->getPosition().x);
}

TEST_F(TweenTest, BlinkHidesInTheFirstHalfOfEachSliceAndRestores)
{
    CCNode* node = CCNode::create();
    CCBlink* blink = CCBlink::create(1, 3);
    blink->startWithTarget(node);
    // Three blinks in one second make slices of 1/3, hidden for their first 1/6. So 0.1 is hidden
    // and 0.2 shown; 0.4 is 0.067 into the second slice and hidden, 0.6 is 0.267 into it and
    // shown.
    const std::pair<float, bool> at[] = {{0.1f, false}, {0.2f, true}, {0.4f, false}, {0.6f, true}};
    for (const auto& p : at) {
        blink->update(p.first);
        EXPECT_EQ(p.second, node->isVisible()) << "t = " << p.first;
    }
    blink->stop();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(TweenTest, JumpToTurnsItsDestinationRelativeAtEachStart)
{
    CCNode* node = CCNode::create();
    node->setPosition(CCPointMake(10, 0));
    CCJumpTo* jump = CCJumpTo::create(1, CCPointMake(100, 0), 0, 1);
    // Starting turns the destination 100 into the delta 100 - 10 = 90 and stores it in the action.
    // The second start computes 90 - 100 = -10 from that, so the node ends at 90.
    run(jump, node, {0, 1});
    EXPECT_FLOAT_EQ(100, node->getPosition().x);
    // Started again, the already relative delta (90) loses the new start.
    run(jump, node, {0, 1});
    EXPECT_FLOAT_EQ(100 + (90 - 100), node->getPosition().x);
}

// A node that takes tween values.
class Tweened : public CCNode, public CCActionTweenDelegate {
public:
    // Appending to one string lets a single comparison check the order, the key and the value of
    // the calls, and also that there were no extra ones.
    void applyTweenValue(float value, const char* key) override { seen += std::string(key) + "=" + num(value) + " "; }
    std::string seen;
};

TEST_F(TweenTest, ActionTweenAndItsReverse)
{
    // Not autoreleased: the test holds this reference until the release() at its end, after the
    // last read of seen.
    Tweened* node = new Tweened();
    CCActionTween* tween = CCActionTween::create(1, "width", 10, 20);
    run(tween, node, {0, 0.5f, 0.5f});
    EXPECT_EQ("width=10 width=15 width=20 ", node->seen);
    node->seen.clear();
    run(tween->reverse(), node, {0, 1});
    EXPECT_EQ("width=20 width=10 ", node->seen);
    node->seen.clear();
    CCActionTween* copy = static_cast<CCActionTween*>(tween->copy()->autorelease());
    run(copy, node, {0, 1});
    EXPECT_EQ("width=10 width=20 ", node->seen);
    node->release();
}

TEST_F(TweenTest, AnimateShowsFramesAtTheirSplitTimes)
{
    CCArray* frames = CCArray::create();
    // Frames told apart by their widths 1, 2 and 3.
    const float units[] = {1, 1, 2};
    float width = 0;
    for (float u : units) {
        CCSpriteFrame* f = CCSpriteFrame::createWithTexture(nullptr, CCRectMake(0, 0, ++width, 1));
        CCAnimationFrame* af = new CCAnimationFrame();
        af->initWithSpriteFrame(f, u, nullptr);
        af->autorelease();
        frames->addObject(af);
    }
    // The units add up to 4, at 0.1 seconds each, so a loop lasts 0.4 seconds and two last 0.8.
    // Within a loop the frames begin at 0, 0.25 and 0.5.
    CCAnimation* anim = CCAnimation::create(frames, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    FrameSprite* sprite = FrameSprite::make();
    sprite->original = CCSpriteFrame::createWithTexture(nullptr, CCRectMake(0, 0, 9, 9));
    CCAnimate* animate = CCAnimate::create(anim);
    EXPECT_FLOAT_EQ(0.8f, animate->getDuration());
    animate->startWithTarget(sprite);
    auto shownWidth = [&] { return sprite->shown ? sprite->shown->getRect().size.width : 0; };
    animate->update(0.3f);  // t x loops = 0.6: frames 0, 1 and 2 in turn, 2 stays
    EXPECT_EQ(3, shownWidth());
    animate->update(0.5f);  // the second loop begins
    EXPECT_EQ(1, shownWidth());
    // The end needs its own treatment: 1 x 2 loops has a fraction of 0, which would pick the first
    // frame again, but the last one must stay.
    animate->update(1);
    EXPECT_EQ(3, shownWidth());
    animate->stop();
    EXPECT_EQ(sprite->original, sprite->shown);

    CCAnimate* back = static_cast<CCAnimate*>(animate->reverse());
    back->startWithTarget(sprite);
    // stop() left the original frame showing, so width 3 can only come from this update, with the
    // last frame now first.
    back->update(0);
    EXPECT_EQ(3, shownWidth());
}

// Copies behave like the actions they were made from.
TEST_F(TweenTest, CopiesBehaveLikeTheirOriginals)
{
    ccBezierConfig c;
    c.endPosition = CCPointMake(100, 50);
    c.controlPoint_1 = CCPointMake(20, 80);
    c.controlPoint_2 = CCPointMake(70, -30);
    std::vector<CCActionInterval*> originals = {
        CCBezierTo::create(1, c), CCSkewBy::create(1, 15, -25), CCTintBy::create(1, -30, 60, -90),
        CCJumpBy::create(1, CCPointMake(40, 0), 10, 3), CCScaleBy::create(1, 2, 0.5f), CCRotateTo::create(1, 45, 90)};
    for (CCActionInterval* original : originals) {
        CCActionInterval* copy = static_cast<CCActionInterval*>(original->copy()->autorelease());
        // typeid of the dereferenced pointers compares the dynamic types, so a copy that came out
        // as a base class fails here.
        EXPECT_EQ(typeid(*original), typeid(*copy));
        CCNodeRGBA* a = rgbaNode();
        CCNodeRGBA* b = rgbaNode();
        original->startWithTarget(a);
        copy->startWithTarget(b);
        for (float t : {0.3f, 0.7f, 1.0f}) {
            original->update(t);
            copy->update(t);
            // Exact comparison is intended: both actions do the same arithmetic from equal starts
            // on separate nodes.
            EXPECT_TRUE(a->getPosition().equals(b->getPosition()));
            EXPECT_EQ(a->getSkewX(), b->getSkewX());
            EXPECT_EQ(a->getColor().g, b->getColor().g);
            EXPECT_EQ(a->getScaleY(), b->getScaleY());
            EXPECT_EQ(a->getRotationY(), b->getRotationY());
        }
    }
    // Reverses of a move to that never ran, and of a scale by.
    CCNode* node = CCNode::create();
    // The delta is only known once the action has started, so this reverse moves by nothing and
    // the node stays at the origin.
    run(CCMoveTo::create(1, CCPointMake(5, 5))->reverse(), node, {0, 1});
    EXPECT_TRUE(node->getPosition().equals(CCPointZero));
    node->setScale(2);
    // The reverse scales by 1/4, and 2 x 1/4 = 0.5.
    run(CCScaleBy::create(1, 4)->reverse(), node, {0, 1});
    EXPECT_FLOAT_EQ(0.5f, node->getScale());
}

}  // namespace
