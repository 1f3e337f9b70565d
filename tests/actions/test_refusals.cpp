#include "ActionTestSupport.h"

#include "actions/ActionLoops.h"
#include "actions/CCActionCamera.h"
#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "actions/CCActionTween.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCContainerWalk.h"
#include "sprite_nodes/CCAnimation.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

// Input that scripts, files or the frame loop can reach is refused with a
// log line, in both engine flavours; the process goes on. Each case runs
// with assertions on (the plug-in's flavour), so a case that asserted
// would end the run.
struct Refusal {
    const char* name;
    std::function<bool()> attempt;  // true when the refusal left things sound
    const char* logged;
};

class RefusalTest : public ActionTest, public ::testing::WithParamInterface<bool> {};

const Refusal kRefusals[] = {
    {"repeat count below 1", [] { return CCRepeat::create(CCDelayTime::create(1), 0) == nullptr; },
     "CCRepeat: a repeat count of 0 is below 1"},
    {"repeat of an instant below 1", [] { return CCRepeat::create(CCShow::create(), 0) == nullptr; },
     "CCRepeat: a repeat count of 0 is below 1"},
    {"null repeated action", [] { return CCRepeat::create(nullptr, 2) == nullptr; }, "CCRepeat: the repeated action is null"},
    {"null repeat-forever action", [] { return CCRepeatForever::create(nullptr) == nullptr; },
     "CCRepeatForever: the repeated action is null"},
    {"null sequence part", [] { return CCSequence::createWithTwoActions(CCDelayTime::create(1), nullptr) == nullptr; },
     "CCSequence: an action of the sequence is null"},
    {"null spawn part", [] { return CCSpawn::createWithTwoActions(nullptr, CCDelayTime::create(1)) == nullptr; },
     "CCSpawn: an action of the spawn is null"},
    {"array holding a non-action", [] { return CCSequence::create(CCArray::create(CCDelayTime::create(1), CCNode::create(), nullptr)) == nullptr; },
     "CCSequence: an action of the sequence is null"},
    {"null reversed action", [] { return CCReverseTime::create(nullptr) == nullptr; }, "CCReverseTime: the action is null"},
    {"null targeted action", [] { return CCTargetedAction::create(CCNode::create(), nullptr) == nullptr; },
     "CCTargetedAction: the action is null"},
    {"null speed inner", [] { return CCSpeed::create(nullptr, 2) == nullptr; }, "CCSpeed: the inner action must not be null"},
    {"null ease inner", [] { return CCEaseIn::create(nullptr, 2) == nullptr; }, "CCActionEase: the inner action is null"},
    {"null followed node", [] { return CCFollow::create(nullptr) == nullptr; }, "CCFollow: the followed node must not be null"},
    {"rate 0 ease", [] { return CCEaseOut::create(CCDelayTime::create(1), 0) == nullptr; }, "CCEaseRateAction: a rate of 0 is refused"},
    {"rate set to 0",
     [] {
         CCEaseIn* e = CCEaseIn::create(CCDelayTime::create(1), 2);
         e->setRate(0);
         return e->getRate() == 2;
     },
     "CCEaseRateAction: a rate of 0 is refused"},
    {"flip on a node that is not a sprite",
     [] {
         run(CCFlipX::create(true), CCNode::create(), {0});
         return true;
     },
     "CCFlipX: the target is not a sprite"},
    {"animate on a node that is not a sprite",
     [] {
         CCAnimate* a = CCAnimate::create(CCAnimation::create());
         run(a, CCNode::create(), {0, 1});
         return a != nullptr;
     },
     "CCAnimate: the target is not a sprite"},
    {"null animation", [] { return CCAnimate::create(nullptr) == nullptr; }, "Animate: argument Animation must be non-NULL"},
    {"animation frames of the wrong kind",
     [] {
         CCAnimation* anim = CCAnimation::create();
         anim->getFrames()->addObject(CCNode::create());
         return CCAnimate::create(anim) == nullptr;
     },
     "element type is wrong!"},
    {"skew without a target",
     [] {
         CCSkewTo* s = CCSkewTo::create(1, 10, 10);
         s->startWithTarget(nullptr);
         s->update(0.5f);
         return true;
     },
     "CCSkewTo: updated without a target"},
    {"tween on a node that takes no tween values",
     [] {
         CCNode* n = CCNode::create();
         run(CCActionTween::create(1, "k", 0, 1), n, {0, 1});
         return true;
     },
     "target must implement CCActionTweenDelegate"},
    {"sequence used before its initialiser",
     [] {
         CCSequence* s = new CCSequence();
         run(s, CCNode::create(), {0, 1});
         bool sound = s->reverse() == nullptr;
         s->release();
         return sound;
     },
     "CCSequence: used before its initialiser"},
    {"repeat used before its initialiser",
     [] {
         CCRepeat* r = new CCRepeat();
         run(r, CCNode::create(), {0});
         r->release();
         return true;
     },
     "CCRepeat: used before its initialiser"},
    {"ease used before its initialiser",
     [] {
         CCEaseBounceOut* e = new CCEaseBounceOut();
         run(e, CCNode::create(), {0});
         e->release();
         return true;
     },
     "CCActionEase: used before initWithAction"},
    {"speed used before its initialiser",
     [] {
         CCSpeed* s = new CCSpeed();
         run(s, CCNode::create(), {0});
         bool sound = s->isDone();
         s->release();
         return sound;
     },
     "CCSpeed: used before initWithAction"},
    {"copied follow without its followed node",
     [] {
         CCNode* followed = CCNode::create();
         CCFollow* f = static_cast<CCFollow*>(CCFollow::create(followed)->copy()->autorelease());
         run(f, CCNode::create(), {0});
         return f->isDone();
     },
     "CCFollow: no followed node (a copy needs initWithTarget)"},
    {"interval action without a reverse", [] { return CCRotateTo::create(1, 5)->reverse() == nullptr; },
     "CCIntervalAction: reverse not implemented."},
    {"reverse of a sequence whose part has none",
     [] { return CCSequence::create(CCDelayTime::create(1), CCFadeTo::create(1, 5), nullptr)->reverse() == nullptr; },
     "CCIntervalAction: reverse not implemented."},
    {"elastic base reverse", [] { return CCEaseElastic::create(CCDelayTime::create(1))->reverse() == nullptr; },
     "Override me"},
    {"amplitude of the interval base",
     [] {
         CCDelayTime::create(1)->setAmplitudeRate(2);
         return true;
     },
     "CCActionInterval: this action has no amplitude"},
    {"empty spline", [] { return CCCatmullRomTo::create(1, CCPointArray::create(0)) == nullptr; },
     "Invalid configuration. It must at least have one control point"},
    {"spline whose points were emptied while running",
     [] {
         CCPointArray* p = CCPointArray::create(2);
         p->addControlPoint(CCPointMake(1, 1));
         p->addControlPoint(CCPointMake(2, 2));
         CCCatmullRomTo* s = CCCatmullRomTo::create(1, p);
         CCNode* n = CCNode::create();
         s->startWithTarget(n);
         p->removeControlPointAtIndex(1);
         p->removeControlPointAtIndex(0);
         s->update(0.5f);
         return n->getPosition().equals(CCPointZero);
     },
     "CCCardinalSplineTo: the control points are gone"},
    {"point inserted beyond the end",
     [] {
         CCPointArray* p = CCPointArray::create(0);
         CCPoint pt = CCPointMake(1, 1);
         p->insertControlPoint(pt, 3);
         return p->count() == 0;
     },
     "CCPointArray: insert at 3 beyond the 0 points"},
    {"point replaced beyond the end",
     [] {
         CCPointArray* p = CCPointArray::create(0);
         CCPoint pt = CCPointMake(1, 1);
         p->replaceControlPoint(pt, 0);
         return p->count() == 0;
     },
     "CCPointArray: no point 0 to replace (0 points)"},
    {"point removed beyond the end",
     [] {
         CCPointArray* p = CCPointArray::create(0);
         p->addControlPoint(CCPointMake(1, 1));
         p->removeControlPointAtIndex(1);
         return p->count() == 1;
     },
     "CCPointArray: no point 1 to remove (1 points)"},
    {"null control point list",
     [] {
         CCPointArray* p = CCPointArray::create(0);
         p->setControlPoints(nullptr);
         return p->getControlPoints() != nullptr;
     },
     "control points should not be NULL"},
    {"orbit camera without a target",
     [] {
         float r = 1, zenith = 1, azimuth = 1;
         CCOrbitCamera::create(1, 1, 0, 0, 90, 0, 0)->sphericalRadius(&r, &zenith, &azimuth);
         return r == 0 && zenith == 0 && azimuth == 0;
     },
     "CCOrbitCamera: sphericalRadius needs a target"},
};

TEST_P(RefusalTest, IsLoggedAndRefused)
{
    talvo2d::setPluginFlavour(GetParam());
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        talvotest::LogCapture log;
        EXPECT_TRUE(r.attempt());
        EXPECT_TRUE(log.contains(r.logged)) << log.all();
        CCPoolManager::sharedPoolManager()->pop();
    }
}

// An action can outlive the nodes it points at (a script keeps it, or it
// is a part of a composite that moved on): when such a node dies, the
// action forgets it instead of keeping a pointer to freed memory.
TEST_F(ActionTest, ActionsForgetNodesThatDie)
{
    CCMoveBy* kept = CCMoveBy::create(1, CCPointMake(10, 0));
    kept->retain();
    CCSequence* sequence = CCSequence::createWithTwoActions(kept, CCDelayTime::create(1));
    sequence->retain();
    CCNode* node = new CCNode();
    CCNode* other = new CCNode();
    sequence->startWithTarget(node);
    sequence->update(0.25f);  // starts the move on the node
    kept->setOriginalTarget(other);
    EXPECT_EQ(node, kept->getTarget());
    node->release();
    EXPECT_EQ(nullptr, kept->getTarget());
    EXPECT_EQ(nullptr, sequence->getTarget());
    EXPECT_EQ(other, kept->getOriginalTarget());
    kept->update(0.5f);  // no target: changes nothing
    other->release();
    EXPECT_EQ(nullptr, kept->getOriginalTarget());
    // A node started again after the first one died is kept track of too.
    CCNode* again = new CCNode();
    kept->startWithTarget(again);
    kept->release();
    sequence->release();
    again->release();
}

// A sequence or spawn built from a list chains its parts from the left:
// the chain is looked at a bounded number of times, not once at every
// link (which made a thousand parts cost half a million looks), while a
// script giving an existing sequence a part that runs it is still refused.
TEST_F(ActionTest, LongChainsAreBuiltWithoutWalkingThemAtEveryLink)
{
    const int kParts = 1000;
    CCArray* parts = CCArray::createWithCapacity(kParts);
    for (int i = 0; i < kParts; ++i) parts->addObject(CCDelayTime::create(0.001f * float(i % 3 + 1)));
    const unsigned long long before = actionLoopVisits();
    CCSequence* sequence = CCSequence::create(parts);
    CCSpawn* spawn = CCSpawn::create(parts);
    ASSERT_NE(nullptr, sequence);
    ASSERT_NE(nullptr, spawn);
    EXPECT_LE(actionLoopVisits() - before, static_cast<unsigned long long>(2 * kParts));
    EXPECT_NEAR(2.0, sequence->getDuration(), 0.01);
    EXPECT_NEAR(0.003, spawn->getDuration(), 1e-5);

    talvotest::LogCapture log;
    CCSequence* first = CCSequence::createWithTwoActions(CCDelayTime::create(1), CCDelayTime::create(1));
    EXPECT_FALSE(first->initWithTwoActions(CCRepeat::create(first, 2), CCDelayTime::create(1)));
    EXPECT_TRUE(log.contains("CCSequence: the action given already runs this one; refused")) << log.all();
    CCPoolManager::sharedPoolManager()->pop();
}

// A part that runs the action it is given to closes a loop, however long
// the chain it closes it through: a sequence given, again, a chain of
// 80,000 sequences built on top of it is refused, where the look used to
// give up before it reached it and answer that there was none. An action
// nothing holds cannot be reached from any part, so its parts are not
// looked through at all; and a look that reaches its bound answers that
// it did not see the end, which the check refuses.
TEST_F(ActionTest, ALoopClosedThroughALongChainIsRefused)
{
    talvotest::LogCapture log;
    CCDelayTime* d = CCDelayTime::create(0.01f);
    CCSequence* self = CCSequence::createWithTwoActions(d, d);
    CCFiniteTimeAction* chain = self;
    for (int i = 0; i < 80000; ++i) chain = CCSequence::createWithTwoActions(chain, d);
    ASSERT_NE(chain, nullptr);
    EXPECT_FALSE(self->initWithTwoActions(chain, d));
    EXPECT_TRUE(log.contains("CCSequence: the action given already runs this one; refused")) << log.all();
    EXPECT_EQ(self->getFirstAction(), d) << "the refused parts were taken";

    // The top of the chain, which nothing holds, takes new parts, long as
    // they are, without a look.
    const unsigned long long before = actionLoopVisits();
    CCSequence* top = static_cast<CCSequence*>(chain);
    EXPECT_TRUE(top->initWithTwoActions(top->getFirstAction(), CCDelayTime::create(1)));
    EXPECT_EQ(actionLoopVisits(), before);

    // The look's bound: a chain longer than it is not looked through to
    // its end.
    CCLook look;
    look.partsOf = [](const CCObject* o, std::vector<const CCObject*>& out) {
        out.clear();
        const CCAction* a = static_cast<const CCAction*>(o);
        for (int i = 0; i < 2; ++i)
            if (a->part(i)) out.push_back(a->part(i));
        return !out.empty();
    };
    look.wanted = self;
    EXPECT_EQ(CCLookBelow(top, look), CCLookResult::kFound);
    look.openedLimit = 1000;
    EXPECT_EQ(CCLookBelow(top, look), CCLookResult::kTooLong);
    CCPoolManager::sharedPoolManager()->pop();
}

INSTANTIATE_TEST_SUITE_P(BothFlavours, RefusalTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "plugin" : "app"; });

}  // namespace
