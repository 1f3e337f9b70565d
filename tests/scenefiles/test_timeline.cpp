// The timeline player: keyframe actions with their easings, base values,
// completion and chains, the callback and sound channels, and the checks
// that keep values from a file off nodes they do not fit.
#include "SceneTestSupport.h"

#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCBValue.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"

using namespace talvo2d;
using namespace talvo2d::extension;

namespace {

// An owner that resolves call-function selectors and counts the calls.
class Owner : public CCObject, public CCBSelectorResolver, public CCBAnimationManagerDelegate {
public:
    int halves = 0;
    std::vector<std::string> completed;
    // Menu and control selectors stay unresolved; call-function names are the one kind this owner
    // answers.
    SEL_MenuHandler resolveMenuItemSelector(CCObject*, const char*) override { return nullptr; }
    SEL_CCControlHandler resolveControlSelector(CCObject*, const char*) override { return nullptr; }
    SEL_CallFuncN resolveCallFuncSelector(CCObject*, const char* name) override {
        return std::string(name) == "onHalfOwner" ? callfuncN_selector(Owner::onHalf) : nullptr;
    }
    void onHalf(CCNode*) { ++halves; }
    // Keeps the names in the order they complete, repeats included, so the tests can count passes
    // as well as runs.
    void animationSequenceCompleted(const char* name) override { completed.push_back(name); }
};

// The manager's array keeps the sequence, so the pointer returned is borrowed. A chained id of -1
// means nothing follows, and a sequence's own id makes it loop. The id is not checked here, which
// lets a test chain to one that does not exist.
CCBSequence* sequence(CCBAnimationManager* m, const char* name, int id, float duration, int chained) {
    CCBSequence* seq = new CCBSequence();
    seq->autorelease();
    seq->setName(name);
    seq->setSequenceId(id);
    seq->setDuration(duration);
    seq->setChainedSequenceId(chained);
    m->getSequences()->addObject(seq);
    return seq;
}

// The default easing 1 is linear. The keyframe is autoreleased, so it has to be handed on before
// the pool is emptied.
CCBKeyframe* keyframe(float time, CCObject* value, int easing = 1) {
    CCBKeyframe* k = new CCBKeyframe();
    k->autorelease();
    k->setTime(time);
    k->setValue(value);
    k->setEasingType(easing);
    return k;
}

// Timelines of one node: sequence id → property → keyframes.
void animate(CCBAnimationManager* m, CCNode* node, int seqId, const char* prop, int type,
             std::vector<CCBKeyframe*> frames) {
    // Builds the two nested levels the manager expects: the outer dictionary is keyed by the
    // sequence id as a number, the inner one by the property name. One call describes one property
    // in one sequence.
    CCDictionary* seqs = CCDictionary::create();
    CCDictionary* props = CCDictionary::create();
    CCBSequenceProperty* p = new CCBSequenceProperty();
    p->autorelease();
    p->setName(prop);
    p->setType(type);
    for (CCBKeyframe* k : frames) p->getKeyframes()->addObject(k);
    props->setObject(p, prop);
    seqs->setObject(props, seqId);
    m->addNode(node, seqs);
}

}  // namespace

class SceneTimeline : public scenetest::StageTest {};

TEST_F(SceneTimeline, EasingsShapeEachSegment) {
    CCNode* root = load("easings");
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(14u, root->getChildrenCount());
    // Opacity lives on the colour protocol, not on CCNode, hence the cast. The children are tagged
    // with their easing number, and the int makes a failed check print a number rather than a
    // character.
    auto opacity = [root](int easing) {
        return int(dynamic_cast<CCRGBAProtocol*>(root->getChildByTag(easing))->getOpacity());
    };
    step(0.001f);
    EXPECT_EQ(255, opacity(0));  // instant: the end value on the first step
    // About half of the two-second fade from 0 to 255, where the curves differ most plainly.
    step(1.0f);
    EXPECT_NEAR(128, opacity(1), 2);   // linear, half way
    EXPECT_LT(opacity(2), 128);        // cubic in: slow start
    EXPECT_GT(opacity(3), 128);        // cubic out: fast start
    EXPECT_NEAR(128, opacity(4), 2);   // cubic in-out: half way at the middle
    // Past the end, each curve must land on exactly 255, whatever its path was.
    step(1.1f);
    for (int easing = 0; easing < 14; ++easing) EXPECT_EQ(255, opacity(easing)) << easing;

    scenetest::LogCapture log;
    CCBAnimationManager* m = reader->getAnimationManager();
    CCActionInterval* plain = CCFadeTo::create(1, 0);
    // An unknown easing gives back the same action unwrapped, so the property still animates,
    // evenly.
    EXPECT_EQ(plain, m->getEaseAction(plain, 20, 0));
    EXPECT_TRUE(log.contains("CCBReader: Unkown easing type 20"));
}

TEST_F(SceneTimeline, CallbackKeyframesCallResolvedHandlersAtTheirTime) {
    Owner* owner = new Owner();
    CCNode* root = load("channels", owner);
    ASSERT_NE(nullptr, root);
    CCBAnimationManager* m = reader->getAnimationManager();
    m->setDelegate(owner);
    // The document root (a plain layer) resolves nothing; the owner does.
    step(0.4f);
    // The stepped time is 0.4 here and 0.6 at the next check, so the keyframe must fire between
    // the two and only once. The last step brings it to 1.1, past the end of the sequence.
    EXPECT_EQ(0, owner->halves);
    step(0.2f);
    EXPECT_EQ(1, owner->halves);
    step(0.5f);
    ASSERT_EQ(1u, owner->completed.size());
    EXPECT_EQ("intro", owner->completed[0]);
    EXPECT_EQ("intro", m->getLastCompletedSequenceName());
    // The fixture's manager outlives this body, so it must not keep a delegate that is about to be
    // released.
    m->setDelegate(nullptr);
    owner->release();
}

TEST_F(SceneTimeline, SoundKeyframesRunOnTheRootAtTheirTime) {
    CCNode* root = load("channels");
    ASSERT_NE(nullptr, root);
    // Sounds, callbacks and completion run as separate actions on the root, each under its own
    // tag. The sound itself cannot be seen here, so its action being gone after 0.3 stands for the
    // keyframe having run.
    EXPECT_NE(nullptr, root->getActionByTag(kCCBSoundChannelTag));
    EXPECT_NE(nullptr, root->getActionByTag(kCCBCallbackChannelTag));
    EXPECT_NE(nullptr, root->getActionByTag(kCCBSequenceCompletedTag));
    step(0.3f);
    EXPECT_EQ(nullptr, root->getActionByTag(kCCBSoundChannelTag));
}

TEST_F(SceneTimeline, RunningASequenceTwiceCompletesOnceAndChainsLoop) {
    CCBAnimationManager* m = new CCBAnimationManager();
    CCNode* node = CCNode::create();
    stage()->addChild(node);
    m->setRootNode(node);
    sequence(m, "a", 1, 1.0f, -1);
    sequence(m, "loop", 2, 0.5f, 2);
    Owner* owner = new Owner();
    m->setDelegate(owner);
    m->runAnimationsForSequenceNamed("a");
    step(0);
    step(0.5f);
    m->runAnimationsForSequenceNamed("a");
    step(0);
    step(0.6f);
    // The first run would have completed by now, at 0.5 + 0.6 = 1.1 of its one second. Starting
    // again must therefore drop the pending completion; the second run is only at 0.6 and
    // completes with the next step.
    EXPECT_TRUE(owner->completed.empty());
    step(0.5f);
    EXPECT_EQ(1u, owner->completed.size());
    m->runAnimations("loop");
    // Each pass takes a frame to start: a step of 0 and one of 0.6.
    for (int pass = 0; pass < 3; ++pass) {
        step(0);
        step(0.6f);
    }
    // One completion of "a" and three passes of "loop", each 0.6 long against a duration of 0.5.
    EXPECT_EQ(4u, owner->completed.size());
    EXPECT_EQ("loop", m->getLastCompletedSequenceName());
    // Names are matched with their case, and -1 stands for no match.
    EXPECT_EQ(-1, m->getSequenceId("A"));
    // The loop would restart itself for ever through an action on this node, so it is stopped
    // before its delegate and manager are released.
    node->stopAllActions();
    m->setDelegate(nullptr);
    owner->release();
    m->release();
}

TEST_F(SceneTimeline, IdsThatNameNoSequenceAreRefusedInTheFrameLoop) {
    scenetest::LogCapture log;
    CCBAnimationManager* m = new CCBAnimationManager();
    CCNode* node = CCNode::create();
    stage()->addChild(node);
    m->setRootNode(node);
    sequence(m, "a", 1, 0.5f, 7);  // chained to an id no sequence has
    m->runAnimationsForSequenceIdTweenDuration(-1, 0);
    EXPECT_TRUE(log.contains("Sequence id couldn't be found"));
    // Without this the check after the chain would find the line left by the refused -1.
    log.clear();
    m->runAnimationsForSequenceIdTweenDuration(1, 0);
    step(0);
    // The sequence ends and its chain to 7 is tried from inside the frame. The refusal is only
    // logged, "a" still counts as completed and nothing is left running. In a script call the same
    // refusal is raised as a Lua error.
    step(0.6f);
    EXPECT_TRUE(log.contains("Sequence id couldn't be found"));
    EXPECT_EQ("a", m->getLastCompletedSequenceName());
    EXPECT_EQ(nullptr, m->getRunningSequenceName());
    m->release();
}

TEST_F(SceneTimeline, ValuesThatDoNotFitTheNodeOrPropertyAreSkipped) {
    scenetest::LogCapture log;
    CCBAnimationManager* m = new CCBAnimationManager();
    CCNode* plain = CCNode::create();
    stage()->addChild(plain);
    m->setRootNode(plain);
    m->setAnimatedProperty("opacity", plain, CCBValue::create(static_cast<unsigned char>(10)), 0);
    EXPECT_TRUE(log.contains("opacity on a node without colour; skipped"));
    // A rotation track whose keyframes hold positions.
    CCArray* pos = CCArray::create(CCBValue::create(1.0f), CCBValue::create(2.0f), nullptr);
    m->setAnimatedProperty("rotation", plain, pos, 0);
    // No action is made for a value that does not fit, so callers of getAction must expect null.
    EXPECT_EQ(nullptr, m->getAction(nullptr, keyframe(1, pos), "rotation", plain));
    EXPECT_TRUE(log.contains("the value of rotation does not fit the property; skipped"));
    EXPECT_EQ(0, plain->getRotation());
    // A number is no sprite frame and the node is no sprite; the call just has to return.
    m->setAnimatedProperty("displayFrame", plain, CCBValue::create(1), 0);
    m->setAnimatedProperty("sparkle", plain, CCBValue::create(1), 0);
    EXPECT_TRUE(log.contains("unsupported property name is sparkle"));
    EXPECT_EQ(nullptr, m->getAction(nullptr, keyframe(1, CCBValue::create(1)), "sparkle", plain));
    EXPECT_TRUE(log.contains("CCBReader: Failed to create animation for property: sparkle"));
    m->release();
}

// Kept as the format has it: rotations are not folded into -180..180.
TEST_F(SceneTimeline, RotationTurnsTheLongWayAndBaseValuesComeBack) {
    CCBAnimationManager* m = new CCBAnimationManager();
    // A layer with colour, since the base value below is an opacity and a plain node would skip
    // it.
    CCLayerColor* node = CCLayerColor::create();
    stage()->addChild(node);
    m->setRootNode(node);
    sequence(m, "turn", 0, 1.0f, -1);
    sequence(m, "still", 1, 1.0f, -1);
    animate(m, node, 0, "rotation", kCCBPropTypeDegrees,
            {keyframe(0, CCBValue::create(350.0f)), keyframe(1, CCBValue::create(10.0f))});
    m->setBaseValue(CCBValue::create(static_cast<unsigned char>(40)), node, "opacity");
    m->runAnimationsForSequenceIdTweenDuration(0, 0);
    step(0);
    step(0.5f);
    // Half way from 350 to 10 is 350 - 340 / 2 = 180. The short way round would pass through 0 at
    // this moment.
    EXPECT_NEAR(180, node->getRotation(), 0.01);
    // Moves the opacity off its base value of 40, or the return to it could not be seen. Sequence
    // 1 has no track for this node, so the base value applies: after 0.15 of the 0.3 tween it is
    // 200 - 160 / 2 = 120.
    node->setOpacity(200);
    m->runAnimationsForSequenceIdTweenDuration(1, 0.3f);
    step(0);
    step(0.15f);
    EXPECT_NEAR(120, node->getOpacity(), 3);  // tweening back to its base value
    step(0.2f);
    EXPECT_EQ(40, node->getOpacity());
    // Sequence 1 has run for 0.35 of its second, so its completion is still pending on the node
    // and must not reach a freed manager.
    node->stopAllActions();
    m->release();
}
