/*
 * Carries the change from the director's running scene to an incoming one, as a scene that holds
 * and draws both. initWithDuration takes the pair, onEnter turns touch delivery off, and the
 * effect classes then start actions that end by calling finish. finish puts both scenes back in
 * place and schedules setNewScene, where the director replaces the transition with the incoming
 * scene; onExit turns touches on again. An effect calls the base onEnter before it uses the scenes
 * and stops if m_pInScene is null.
 */
#include "layers_scenes_transitions_nodes/CCTransition.h"

#include "CCCamera.h"
#include "CCDirector.h"
#include "actions/CCActionCamera.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionGrid.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTiledGrid.h"
#include "effects/CCGrid.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/TransitionCreate.h"
#include "misc_nodes/CCRenderTexture.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "support/DyingWork.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <memory>

NS_CC_BEGIN

// ------------------------------------------------------------------ base

CCTransitionScene::CCTransitionScene()
    : m_pInScene(nullptr)
    , m_pOutScene(nullptr)
    , m_fDuration(0.0f)
    , m_bInSceneOnTop(false)
    , m_bSendCleanupToScene(false)
    , m_bCleanupInScene(false)
    , m_bCleanupPending(true)
    , m_bSwitchScheduled(false)
{
}

CCTransitionScene::~CCTransitionScene()
{
    // The node's own cleanup holds the node while it runs, which a dying
    // node cannot; its destructor stops what ran on it. What is left of
    // the transition's cleanup is the scenes' (they live on: this held
    // them), run as a destructor's work, so that nothing it meets leaves
    // through here.
    if (m_bCleanupPending) {
        // Cleared before the work starts, so that the scenes' cleanup cannot be run a second time
        // through cleanup.
        m_bCleanupPending = false;
        dyingWork([this] { cleanScenes(); });
    }
    // The levels taken in initWithDuration are given back while the pointers are still held; after
    // the releases the scenes may be gone.
    dropLevel(m_pInScene);
    dropLevel(m_pOutScene);
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
}

CCTransitionScene* CCTransitionScene::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionScene>(t, scene);
}

bool CCTransitionScene::initWithDuration(float t, CCScene* scene)
{
    if (!scene) {
        refuseInput("Argument scene must be non-nil");
        return false;
    }
    // This fails when there is no director, which is why the director is used below without a
    // check.
    if (!CCScene::init()) return false;

    CCScene* out = CCDirector::sharedDirector()->getRunningScene();
    // With nothing running, an empty scene stands in as the outgoing one, so the effects can count
    // on having two.
    if (!out) out = CCScene::create();
    // Checked before anything is kept, so that a refused transition holds
    // nothing of the scenes it was given.
    if (scene == out) {
        refuseInput("Incoming scene must be different from the outgoing scene");
        return false;
    }
    // Drawing, entering, leaving and cleaning the transition walk both
    // scenes: they are levels below it, as children are, and one that
    // holds the transition, or nests past the limit, is refused.
    if (!holdLevel(scene, "CCTransitionScene", "the incoming scene")) return false;
    if (!holdLevel(out, "CCTransitionScene", "the running scene")) {
        // Gives back the level just taken for the incoming scene, so that a refusal leaves no half
        // of the pair behind.
        dropLevel(scene);
        return false;
    }
    m_fDuration = t;
    // A second initialisation (a script's) lets go of the first pair.
    scene->retain();
    CC_SAFE_RETAIN(out);
    // The new pair is already held when the old one is let go. A scene may be in both pairs, and
    // releasing it first could destroy it.
    dropLevel(m_pInScene);
    dropLevel(m_pOutScene);
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
    m_pInScene = scene;
    m_pOutScene = out;
    // Called from here and not from the constructor, where a virtual call would not reach a
    // subclass's override.
    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder()
{
    m_bInSceneOnTop = true;
}

void CCTransitionScene::draw()
{
    CCScene::draw();
    if (!m_pInScene || !m_pOutScene) return;
    // The scene visited last covers the other, so the outgoing one goes first when the incoming
    // one belongs on top.
    if (m_bInSceneOnTop) {
        visitScene(m_pOutScene);
        visitScene(m_pInScene);
    } else {
        visitScene(m_pInScene);
        visitScene(m_pOutScene);
    }
}

void CCTransitionScene::visitScene(CCScene* scene)
{
    // A scene drawn through a grid puts back, where its grid ends, the
    // projection it found: the other scene draws under the same one.
    scene->visit();
}

namespace {

// Undoes what an effect may have left on a scene: a slide's position, a zoom's scale, a spin's
// rotation and a flip's camera orbit. The anchor point stays as the effect set it.
void putInPlace(CCScene* scene, bool visible)
{
    scene->setVisible(visible);
    scene->setPosition(ccp(0, 0));
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->getCamera()->restore();
}

}  // namespace

void CCTransitionScene::finish()
{
    if (!m_pInScene || !m_pOutScene) {
        refuseInput("CCTransitionScene: finish on a transition that has no scenes; refused");
        return;
    }
    // A repeated call puts the scenes in place again, but the flag below keeps it from scheduling
    // a second hand-over.
    putInPlace(m_pInScene, true);
    putInPlace(m_pOutScene, false);
    // The hand-over happens once, whoever calls finish and how often.
    if (m_bSwitchScheduled) return;
    m_bSwitchScheduled = true;
    // finish is mostly called from an action still running on one of the scenes. Scheduling leaves
    // the replacement to a later scheduler call, outside that action's sequence.
    schedule(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::setNewScene(float dt)
{
    (void)dt;
    // An interval of 0 means every frame, so the callback takes itself off first and runs once.
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    // Only the running transition hands over: one that a script finished
    // elsewhere must not replace whatever the director runs.
    if (director->getRunningScene() != this || !m_pInScene) return;
    // Read before replaceScene, which is a scene change of its own and can set the director's flag
    // anew. cleanScenes uses the stored value later to decide about the outgoing scene.
    m_bSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(m_pInScene);
    // finish hid the outgoing scene. If it is kept and run again later, it must not come back
    // invisible.
    m_pOutScene->setVisible(true);
}

// Way out for an effect that could not build its layers: it takes the same road through finish, so
// the incoming scene still arrives and touches come back on.
void CCTransitionScene::finishAtOnce(const char* why)
{
    CCLog("%s; the transition ends at once", why);
    finish();
}

// Swaps which scene is visible. The fade and the split effects call it halfway, when the swap is
// covered; the cross-fade calls it at its end.
void CCTransitionScene::hideOutShowIn()
{
    if (!m_pInScene || !m_pOutScene) return;
    m_pInScene->setVisible(true);
    m_pOutScene->setVisible(false);
}

void CCTransitionScene::onEnter()
{
    CCScene::onEnter();
    if (!m_pInScene || !m_pOutScene) {
        refuseInput("CCTransitionScene: entered without its initialiser; refused");
        return;
    }
    // Touches stay off until onExit, so neither scene gets input while the effect plays. An effect
    // that never reached finish would leave them off while it runs.
    CCDirector::sharedDirector()->getTouchDispatcher()->setDispatchEvents(false);
    // The outgoing scene is told that it is leaving but stays entered, so it can run its part of
    // the effect; its onExit follows in the transition's own onExit. The incoming scene is entered
    // now for the same reason, and hears that the transition is over only at the end.
    m_pOutScene->onExitTransitionDidStart();
    m_pInScene->onEnter();
}

void CCTransitionScene::onExit()
{
    CCScene::onExit();
    // The same test as in onEnter: without scenes touches were not turned off and no scene was
    // entered, so there is nothing to undo.
    if (!m_pInScene || !m_pOutScene) return;
    CCDirector* director = CCDirector::sharedDirector();
    director->getTouchDispatcher()->setDispatchEvents(true);
    m_pOutScene->onExit();
    // The incoming scene stays only when the director goes on to it. A
    // transition that leaves otherwise (another scene replaced it, its
    // package stopped, the director ended) takes it along: entered and
    // never left, its layers would stay every dispatcher's delegates.
    if (director->getNextScene() == m_pInScene)
        m_pInScene->onEnterTransitionDidFinish();
    else if (m_pInScene->isRunning())
        m_pInScene->onExit();
}

void CCTransitionScene::cleanup()
{
    if (!m_bCleanupPending) return;
    // Set before the calls below, so that a cleanup reached again from them returns at once and
    // the destructor does not repeat the work.
    m_bCleanupPending = false;
    CCScene::cleanup();
    cleanScenes();
}

void CCTransitionScene::cleanScenes()
{
    // The flag stays false until setNewScene copies the director's answer. An outgoing scene that
    // the director means to keep is therefore not cleaned, and its actions and timers survive.
    if (m_bSendCleanupToScene && m_pOutScene) m_pOutScene->cleanup();
    if (m_bCleanupInScene && m_pInScene) m_pInScene->cleanup();
}

CCCallFunc* CCTransitionScene::finishAction()
{
    // The call goes to the transition whichever node runs the action, so an effect can put it at
    // the end of a scene's sequence.
    return CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish));
}

// -------------------------------------------------------------- oriented

CCTransitionSceneOriented::CCTransitionSceneOriented()
    : m_eOrientation(kCCTransitionOrientationLeftOver)
{
}

CCTransitionSceneOriented::~CCTransitionSceneOriented()
{
}

CCTransitionSceneOriented* CCTransitionSceneOriented::create(float t, CCScene* scene, tOrientation orientation)
{
    return createTransition<CCTransitionSceneOriented>(t, scene, orientation);
}

bool CCTransitionSceneOriented::initWithDuration(float t, CCScene* scene, tOrientation orientation)
{
    if (!CCTransitionScene::initWithDuration(t, scene)) return false;
    // Stored only after the base has accepted the scenes; a refused call leaves the orientation as
    // it was.
    m_eOrientation = orientation;
    return true;
}

// --------------------------------------------------------- whole scenes

CCTransitionRotoZoom* CCTransitionRotoZoom::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionRotoZoom>(t, scene);
}

void CCTransitionRotoZoom::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    const float d = m_fDuration;
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    m_pInScene->setAnchorPoint(ccp(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(ccp(0.5f, 0.5f));
    // For a duration of 2 the outgoing scene makes two full turns while shrinking to a thousandth
    // in the first second, then waits for one.
    CCActionInterval* rotozoom = CCSequence::create(
        CCSpawn::create(CCScaleBy::create(d / 2, 0.001f), CCRotateBy::create(d / 2, 360 * 2), nullptr),
        CCDelayTime::create(d / 2), nullptr);
    m_pOutScene->runAction(rotozoom);
    // Reversed, the sequence waits first and then turns back while growing by a factor of 1000,
    // which takes the incoming scene from 0.001 to full size. The two halves meet in the middle
    // without further timing.
    m_pInScene->runAction(CCSequence::create(rotozoom->reverse(), finishAction(), nullptr));
}

CCTransitionJumpZoom* CCTransitionJumpZoom::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionJumpZoom>(t, scene);
}

void CCTransitionJumpZoom::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    const float d = m_fDuration;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    m_pInScene->setScale(0.5f);
    m_pInScene->setPosition(ccp(s.width, 0));
    m_pInScene->setAnchorPoint(ccp(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(ccp(0.5f, 0.5f));
    // One jump for each scene: the two uses meet at d/2, and a shared
    // action would be restarted on the incoming scene while the outgoing
    // scene's sequence still ends it in the same tick.
    CCActionInterval* jumpOut = CCJumpBy::create(d / 4, ccp(-s.width, 0), s.width / 4, 2);
    CCActionInterval* jumpIn = CCJumpBy::create(d / 4, ccp(-s.width, 0), s.width / 4, 2);
    // For a duration of 4 the outgoing scene shrinks to half in second 1 and hops out to the left
    // in second 2. The incoming scene waits for those two, hops in from one window width to the
    // right in second 3 and grows to full size in second 4.
    m_pOutScene->runAction(CCSequence::create(CCScaleTo::create(d / 4, 0.5f), jumpOut, nullptr));
    m_pInScene->runAction(CCSequence::create(
        CCDelayTime::create(d / 2), CCSequence::create(jumpIn, CCScaleTo::create(d / 4, 1.0f), nullptr),
        finishAction(), nullptr));
}

// --------------------------------------------------------------- move in

CCTransitionMoveInL::CCTransitionMoveInL()
{
    // A move-in that never enters cleans its incoming scene when it goes.
    m_bCleanupInScene = true;
}

CCTransitionMoveInL* CCTransitionMoveInL::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionMoveInL>(t, scene);
}

void CCTransitionMoveInL::onEnter()
{
    // From here on the incoming scene is entered and on its way to the director, so cleaning the
    // transition must not stop what runs on it.
    m_bCleanupInScene = false;
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    // The start position has to be set before the move begins. The R, T and B variants replace
    // only this step.
    initScenes();
    CCActionInterval* a = action();
    m_pInScene->runAction(CCSequence::create(easeActionWithAction(a), finishAction(), nullptr));
}

CCActionInterval* CCTransitionMoveInL::action()
{
    // The target is absolute, so the same move serves a start from the left, right, top or bottom.
    return CCMoveTo::create(m_fDuration, ccp(0, 0));
}

CCActionInterval* CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action)
{
    // With rate 2 progress is the square root of the time: after a quarter of the duration the
    // scene is already halfway.
    return CCEaseOut::create(action, 2.0f);
}

void CCTransitionMoveInL::initScenes()
{
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(ccp(-s.width, 0));
}

CCTransitionMoveInR* CCTransitionMoveInR::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionMoveInR>(t, scene);
}

void CCTransitionMoveInR::initScenes()
{
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(ccp(s.width, 0));
}

CCTransitionMoveInT* CCTransitionMoveInT::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionMoveInT>(t, scene);
}

void CCTransitionMoveInT::initScenes()
{
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // The y axis points up, so plus one window height is just above the window.
    m_pInScene->setPosition(ccp(0, s.height));
}

CCTransitionMoveInB* CCTransitionMoveInB::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionMoveInB>(t, scene);
}

void CCTransitionMoveInB::initScenes()
{
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(ccp(0, -s.height));
}

// -------------------------------------------------------------- slide in

// Half a point less than the window, so that the two scenes' edges do not
// meet on one pixel row while they slide.
static const float kSlideAdjust = 0.5f;

CCTransitionSlideInL* CCTransitionSlideInL::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionSlideInL>(t, scene);
}

void CCTransitionSlideInL::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    initScenes();
    // Each scene gets an action of its own, because an action keeps the state of the one node it
    // runs on.
    CCActionInterval* in = action();
    CCActionInterval* out = action();
    m_pInScene->runAction(easeActionWithAction(in));
    // Both moves have the same length and easing, so finish is needed at the end of one of them
    // only.
    m_pOutScene->runAction(CCSequence::create(easeActionWithAction(out), finishAction(), nullptr));
}

void CCTransitionSlideInL::sceneOrder()
{
    // The scenes overlap by half a point while they slide; this decides which of them is seen in
    // that strip.
    m_bInSceneOnTop = false;
}

void CCTransitionSlideInL::initScenes()
{
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // With a width of 480 the incoming scene starts at -479.5 and action moves it by +479.5,
    // ending at 0, while the outgoing one goes from 0 to 479.5. Offset and move must stay equal
    // and opposite, or the scene would jump when finish puts it at the origin.
    m_pInScene->setPosition(ccp(-(s.width - kSlideAdjust), 0));
}

CCActionInterval* CCTransitionSlideInL::action()
{
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    return CCMoveBy::create(m_fDuration, ccp(s.width - kSlideAdjust, 0));
}

CCActionInterval* CCTransitionSlideInL::easeActionWithAction(CCActionInterval* action)
{
    return CCEaseOut::create(action, 2.0f);
}

CCTransitionSlideInR* CCTransitionSlideInR::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionSlideInR>(t, scene);
}

void CCTransitionSlideInR::sceneOrder()
{
    m_bInSceneOnTop = true;
}

void CCTransitionSlideInR::initScenes()
{
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(ccp(s.width - kSlideAdjust, 0));
}

CCActionInterval* CCTransitionSlideInR::action()
{
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // The opposite of the offset in initScenes, here to the left; the outgoing scene leaves on
    // that side by the same distance.
    return CCMoveBy::create(m_fDuration, ccp(-(s.width - kSlideAdjust), 0));
}

CCTransitionSlideInB* CCTransitionSlideInB::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionSlideInB>(t, scene);
}

void CCTransitionSlideInB::sceneOrder()
{
    m_bInSceneOnTop = true;
}

void CCTransitionSlideInB::initScenes()
{
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // Starts below the window, and action brings it up by the same amount.
    m_pInScene->setPosition(ccp(0, -(s.height - kSlideAdjust)));
}

CCActionInterval* CCTransitionSlideInB::action()
{
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    return CCMoveBy::create(m_fDuration, ccp(0, s.height - kSlideAdjust));
}

CCTransitionSlideInT* CCTransitionSlideInT::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionSlideInT>(t, scene);
}

void CCTransitionSlideInT::sceneOrder()
{
    m_bInSceneOnTop = false;
}

void CCTransitionSlideInT::initScenes()
{
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(ccp(0, s.height - kSlideAdjust));
}

CCActionInterval* CCTransitionSlideInT::action()
{
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // With a height of 320 the incoming scene comes down from 319.5 to 0 and the outgoing one
    // sinks to -319.5.
    return CCMoveBy::create(m_fDuration, ccp(0, -(s.height - kSlideAdjust)));
}

// ----------------------------------------------------------- shrink grow

CCTransitionShrinkGrow* CCTransitionShrinkGrow::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionShrinkGrow>(t, scene);
}

void CCTransitionShrinkGrow::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    // Scaling works about the anchor, so the incoming scene grows out of a point two thirds across
    // the window while the outgoing one shrinks to a point one third across.
    m_pInScene->setAnchorPoint(ccp(2 / 3.0f, 0.5f));
    m_pOutScene->setAnchorPoint(ccp(1 / 3.0f, 0.5f));
    CCActionInterval* scaleOut = CCScaleTo::create(m_fDuration, 0.01f);
    CCActionInterval* scaleIn = CCScaleTo::create(m_fDuration, 1.0f);
    m_pInScene->runAction(easeActionWithAction(scaleIn));
    m_pOutScene->runAction(CCSequence::create(easeActionWithAction(scaleOut), finishAction(), nullptr));
}

CCActionInterval* CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval* action)
{
    return CCEaseOut::create(action, 2.0f);
}

// ----------------------------------------------------------------- flips

void CCTransitionSceneOriented::runFlip(const FlipShape& shape)
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    const float d = m_fDuration;
    // The incoming scene stays hidden during the first half. The CCShow in its sequence brings it
    // out when the outgoing scene has turned edge-on.
    m_pInScene->setVisible(false);

    float inAngleZ, inDeltaZ, outAngleZ, outDeltaZ;
    // In the first case the outgoing scene turns from 0 to 90 degrees and the incoming one from
    // 270 to 360, so the turn goes on in one direction. Otherwise they turn from 0 to -90 and from
    // 90 to 0. Both cases swap at edge-on and end facing the viewer.
    if (m_eOrientation == shape.firstCase) {
        inAngleZ = 270;
        inDeltaZ = 90;
        outAngleZ = 0;
        outDeltaZ = 90;
    } else {
        inAngleZ = 90;
        inDeltaZ = -90;
        outAngleZ = 0;
        outDeltaZ = -90;
    }
    CCActionInterval* orbitIn = CCOrbitCamera::create(d / 2, 1, 0, inAngleZ, inDeltaZ, shape.angleXIn, 0);
    CCActionInterval* orbitOut = CCOrbitCamera::create(d / 2, 1, 0, outAngleZ, outDeltaZ, shape.angleXOut, 0);

    CCActionInterval* inA;
    CCActionInterval* outA;
    if (!shape.zoom) {
        // For a duration of 2 the incoming scene waits one second, appears, turns for one second
        // and calls finish, while the outgoing one turns, hides and waits.
        inA = CCSequence::create(CCDelayTime::create(d / 2), CCShow::create(), orbitIn, finishAction(), nullptr);
        outA = CCSequence::create(orbitOut, CCHide::create(), CCDelayTime::create(d / 2), nullptr);
    } else {
        // The three run together, so the scene is shown as its turn starts and not after it.
        CCFiniteTimeAction* grow = CCSpawn::create(orbitIn, CCScaleTo::create(d / 2, 1.0f), CCShow::create(), nullptr);
        if (shape.showAgain) {
            inA = CCSequence::create(CCDelayTime::create(d / 2), grow, CCShow::create(), finishAction(), nullptr);
        } else {
            inA = CCSequence::create(CCDelayTime::create(d / 2), grow, finishAction(), nullptr);
        }
        outA = CCSequence::create(CCSpawn::create(orbitOut, CCScaleTo::create(d / 2, 0.5f), nullptr),
                                  CCHide::create(), CCDelayTime::create(d / 2), nullptr);
        // The outgoing scene shrinks to this same 0.5, so the sizes match when one takes over from
        // the other.
        m_pInScene->setScale(0.5f);
    }
    m_pInScene->runAction(inA);
    m_pOutScene->runAction(outA);
}

// The angle pairs of the first case belong to right-over for the flips
// about the vertical axis and the angular ones, to up-over for the flips
// about the horizontal axis; angle X tilts the axis.
#define TALVO_FLIP_CLASS(Class, defaultOrientation, firstCase, angleXIn, angleXOut, zoom, showAgain)   \
    Class* Class::create(float t, CCScene* s, tOrientation o)                                       \
    {                                                                                               \
        return createTransition<Class>(t, s, o);                                                    \
    }                                                                                               \
    Class* Class::create(float t, CCScene* s)                                                       \
    {                                                                                               \
        return Class::create(t, s, defaultOrientation);                                             \
    }                                                                                               \
    void Class::onEnter()                                                                           \
    {                                                                                               \
        runFlip(FlipShape{firstCase, angleXIn, angleXOut, zoom, showAgain});                        \
    }

// Each row defines the two create functions and the onEnter of one class. The default orientation
// is also the one that selects the first set of angles, so a create without an orientation takes
// that set.
TALVO_FLIP_CLASS(CCTransitionFlipX, kCCTransitionOrientationRightOver, kCCTransitionOrientationRightOver, 0, 0, false, false)
TALVO_FLIP_CLASS(CCTransitionFlipY, kCCTransitionOrientationUpOver, kCCTransitionOrientationUpOver, 90, 90, false, false)
TALVO_FLIP_CLASS(CCTransitionFlipAngular, kCCTransitionOrientationRightOver, kCCTransitionOrientationRightOver, -45, 45, false, false)
TALVO_FLIP_CLASS(CCTransitionZoomFlipX, kCCTransitionOrientationRightOver, kCCTransitionOrientationRightOver, 0, 0, true, false)
TALVO_FLIP_CLASS(CCTransitionZoomFlipY, kCCTransitionOrientationUpOver, kCCTransitionOrientationUpOver, 90, 90, true, false)
TALVO_FLIP_CLASS(CCTransitionZoomFlipAngular, kCCTransitionOrientationRightOver, kCCTransitionOrientationRightOver, -45, 45, true, true)

#undef TALVO_FLIP_CLASS

// ------------------------------------------------------------------ fade

CCTransitionFade::CCTransitionFade()
    : m_tFadeColor(ccc4(0, 0, 0, 0))
{
}

CCTransitionFade::~CCTransitionFade()
{
}

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene, const ccColor3B& color)
{
    return createTransition<CCTransitionFade>(duration, scene, color);
}

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene)
{
    return CCTransitionFade::create(duration, scene, ccBLACK);
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene, const ccColor3B& color)
{
    if (!CCTransitionScene::initWithDuration(t, scene)) return false;
    // The layer starts fully transparent, whatever colour is given.
    m_tFadeColor = ccc4(color.r, color.g, color.b, 0);
    return true;
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene)
{
    return initWithDuration(t, scene, ccBLACK);
}

void CCTransitionFade::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    CCLayerColor* l = CCLayerColor::create(m_tFadeColor);
    if (!l) {
        finishAtOnce("CCTransitionFade: no colour layer");
        return;
    }
    // Hidden until hideOutShowIn, so that only the outgoing scene is seen under the layer in the
    // first half.
    m_pInScene->setVisible(false);
    // Children with a positive order are drawn after the transition's own draw, which visits the
    // scenes, so the layer covers both. The tag lets onExit find it again.
    addChild(l, 2, kSceneFadeTag);
    CCNode* f = getChildByTag(kSceneFadeTag);
    // For a duration of 1 the layer becomes opaque in half a second, the scenes are swapped behind
    // the full colour, and the layer clears in the other half.
    f->runAction(CCSequence::create(
        CCFadeIn::create(m_fDuration / 2),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn)),
        CCFadeOut::create(m_fDuration / 2), finishAction(), nullptr));
}

void CCTransitionFade::onExit()
{
    CCTransitionScene::onExit();
    removeChildByTag(kSceneFadeTag, false);
}

// ------------------------------------------------------------ cross fade

CCTransitionCrossFade* CCTransitionCrossFade::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionCrossFade>(t, scene);
}

void CCTransitionCrossFade::draw()
{
    // Only the snapshots show: the scenes are not visited.
}

namespace {

// A window-sized snapshot of one scene, centred in the window.
CCRenderTexture* snapshotOf(CCScene* scene, const CCSize& size)
{
    CCRenderTexture* texture =
        CCRenderTexture::create(saturateToInt32(size.width), saturateToInt32(size.height));
    if (!texture) return nullptr;
    texture->getSprite()->setAnchorPoint(ccp(0.5f, 0.5f));
    texture->setPosition(ccp(size.width / 2, size.height / 2));
    texture->setAnchorPoint(ccp(0.5f, 0.5f));
    // Between begin and end drawing goes to the texture, so visiting the scene fills the snapshot
    // and not the window.
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}

}  // namespace

void CCTransitionCrossFade::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    CCLayerColor* layer = CCLayerColor::create(ccc4(0, 0, 0, 0));
    // Each step is tried only if the one before gave something, so the single test of outTexture
    // covers the layer and both snapshots.
    CCRenderTexture* inTexture = layer ? snapshotOf(m_pInScene, size) : nullptr;
    CCRenderTexture* outTexture = inTexture ? snapshotOf(m_pOutScene, size) : nullptr;
    if (!outTexture) {
        // Without its snapshots the cross-fade cannot play; waiting would
        // leave touch delivery off for good.
        finishAtOnce("CCTransitionCrossFade: no render texture");
        return;
    }
    // The incoming snapshot is added to what lies behind it. The outgoing one is blended over it
    // by its alpha, so as its opacity falls from 255 to 0 the incoming one comes through.
    ccBlendFunc blend1 = {GL_ONE, GL_ONE};
    ccBlendFunc blend2 = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    inTexture->getSprite()->setBlendFunc(blend1);
    outTexture->getSprite()->setBlendFunc(blend2);
    // Children of equal order are drawn in the order they were added, so the outgoing snapshot
    // must come second to lie on top.
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);
    // Only the outgoing snapshot changes. Its sprite is not in the running tree yet, so the fade
    // starts when the layer is added below.
    outTexture->getSprite()->runAction(CCSequence::create(
        CCFadeTo::create(m_fDuration, 0),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn)), finishAction(), nullptr));
    addChild(layer, 2, kSceneFadeTag);
}

void CCTransitionCrossFade::onExit()
{
    // A cross-fade that ended at once added no layer.
    if (getChildByTag(kSceneFadeTag)) removeChildByTag(kSceneFadeTag, false);
    CCTransitionScene::onExit();
}

// ------------------------------------------------------------ grid based

// Twelve rows, and as many columns as keep the tiles about square.
static CCSize tileGridSize()
{
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // A window of 480 by 320 has an aspect of 1.5, which gives 18 columns by 12 rows and tiles of
    // about 26.7 points each way.
    const float aspect = s.width / s.height;
    const int x = saturateToInt32(12 * aspect);
    return CCSizeMake(static_cast<float>(x), 12.0f);
}

CCTransitionTurnOffTiles* CCTransitionTurnOffTiles::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionTurnOffTiles>(t, scene);
}

void CCTransitionTurnOffTiles::sceneOrder()
{
    // The outgoing scene is drawn on top, so the incoming one shows through wherever a tile has
    // been turned off.
    m_bInSceneOnTop = false;
}

void CCTransitionTurnOffTiles::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    CCTurnOffTiles* toff = CCTurnOffTiles::create(m_fDuration, tileGridSize());
    CCActionInterval* action = easeActionWithAction(toff);
    // finish only schedules the hand-over, so the sequence can still go on to CCStopGrid, which
    // takes the grid off the outgoing scene.
    m_pOutScene->runAction(CCSequence::create(action, finishAction(), CCStopGrid::create(), nullptr));
}

CCActionInterval* CCTransitionTurnOffTiles::easeActionWithAction(CCActionInterval* action)
{
    return action;
}

CCTransitionSplitCols* CCTransitionSplitCols::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionSplitCols>(t, scene);
}

void CCTransitionSplitCols::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    m_pInScene->setVisible(false);
    CCActionInterval* split = action();
    // The first half pulls the visible outgoing scene apart, the swap comes while it is split, and
    // the reversed action closes the columns on the incoming scene. Each half lasts half the
    // duration.
    CCActionInterval* seq = CCSequence::create(
        split, CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn)), split->reverse(),
        nullptr);
    // This runs on the transition and not on a scene, so one grid covers whichever scene is
    // visible before and after the swap.
    runAction(CCSequence::create(easeActionWithAction(seq), finishAction(), CCStopGrid::create(), nullptr));
}

CCActionInterval* CCTransitionSplitCols::action()
{
    return CCSplitCols::create(m_fDuration / 2.0f, 3);
}

CCActionInterval* CCTransitionSplitCols::easeActionWithAction(CCActionInterval* action)
{
    // The easing is symmetrical about the middle, so wrapping the whole sequence keeps the swap at
    // half the duration.
    return CCEaseInOut::create(action, 3.0f);
}

CCTransitionSplitRows* CCTransitionSplitRows::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionSplitRows>(t, scene);
}

CCActionInterval* CCTransitionSplitRows::action()
{
    // The rows variant changes only this action; order, swap and easing come from the columns
    // version.
    return CCSplitRows::create(m_fDuration / 2.0f, 3);
}

CCTransitionFadeTR* CCTransitionFadeTR::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionFadeTR>(t, scene);
}

void CCTransitionFadeTR::sceneOrder()
{
    // On top, the outgoing scene uncovers the incoming one as its tiles go.
    m_bInSceneOnTop = false;
}

void CCTransitionFadeTR::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    // The BL, Up and Down variants replace actionWithSize alone and share the rest of this method.
    CCActionInterval* action = actionWithSize(tileGridSize());
    m_pOutScene->runAction(
        CCSequence::create(easeActionWithAction(action), finishAction(), CCStopGrid::create(), nullptr));
}

CCActionInterval* CCTransitionFadeTR::actionWithSize(const CCSize& size)
{
    return CCFadeOutTRTiles::create(m_fDuration, size);
}

CCActionInterval* CCTransitionFadeTR::easeActionWithAction(CCActionInterval* action)
{
    return action;
}

CCTransitionFadeBL* CCTransitionFadeBL::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionFadeBL>(t, scene);
}

CCActionInterval* CCTransitionFadeBL::actionWithSize(const CCSize& size)
{
    return CCFadeOutBLTiles::create(m_fDuration, size);
}

CCTransitionFadeUp* CCTransitionFadeUp::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionFadeUp>(t, scene);
}

CCActionInterval* CCTransitionFadeUp::actionWithSize(const CCSize& size)
{
    return CCFadeOutUpTiles::create(m_fDuration, size);
}

CCTransitionFadeDown* CCTransitionFadeDown::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionFadeDown>(t, scene);
}

CCActionInterval* CCTransitionFadeDown::actionWithSize(const CCSize& size)
{
    return CCFadeOutDownTiles::create(m_fDuration, size);
}

void CCTransitionScene::heldObjects(CCHeldObjects& held)
{
    CCScene::heldObjects(held);
    if (held.lettingGo()) {
        // The levels are given back before the members are handed over, while both pointers still
        // name their scenes; the destructor keeps the same order.
        dropLevel(m_pInScene);
        dropLevel(m_pOutScene);
    }
    held.member(m_pInScene);
    held.member(m_pOutScene);
}

NS_CC_END
