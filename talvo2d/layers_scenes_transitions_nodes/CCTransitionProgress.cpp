/*
 * Wipes from one scene to another by sweeping a progress timer across a snapshot of one of the
 * two. onEnter drives it: setupTransition picks the scene to capture and the percentage range, the
 * scene is drawn once into a texture, and progressTimerNodeWithRenderTexture wraps that texture in
 * the timer which an action then animates. The subclasses differ through these hooks and build
 * their timers with the radial and bar helpers. onExit finds the timer again by the tag under
 * which onEnter added it.
 */
#include "layers_scenes_transitions_nodes/CCTransitionProgress.h"

#include "CCDirector.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionProgressTimer.h"
#include "layers_scenes_transitions_nodes/TransitionCreate.h"
#include "misc_nodes/CCProgressTimer.h"
#include "misc_nodes/CCRenderTexture.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"

NS_CC_BEGIN

CCTransitionProgress::CCTransitionProgress()
    : m_fToPercentage(0.0f)
    , m_fFromPercentage(0.0f)
    , m_pCapturedScene(nullptr)
{
}

CCTransitionProgress* CCTransitionProgress::create(float t, CCScene* scene)
{
    (void)t;
    (void)scene;
    // The plain class shows no timer: it could only run with touch
    // delivery off and nothing to end it.
    refuseInput("override me - abstract class");
    return nullptr;
}

void CCTransitionProgress::sceneOrder()
{
    m_bInSceneOnTop = false;
}

// The default range fits a snapshot of the outgoing scene that vanishes: its timer runs from full
// (100) to nothing (0) and uncovers the incoming scene.
void CCTransitionProgress::setupTransition()
{
    m_pCapturedScene = m_pOutScene;
    m_fFromPercentage = 100;
    m_fToPercentage = 0;
}

CCProgressTimer* CCTransitionProgress::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    (void)texture;
    // Null makes onEnter end the transition at once, as there is no node to animate.
    return nullptr;
}

void CCTransitionProgress::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    // Must come before the capture, which reads m_pCapturedScene, and before the action is built
    // from the two percentages.
    setupTransition();

    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    // The window size is in floats and the texture takes whole numbers; a plain cast of a float
    // outside the int range would be undefined, hence the saturating conversion.
    CCRenderTexture* texture =
        CCRenderTexture::create(saturateToInt32(size.width), saturateToInt32(size.height));
    if (!texture) {
        finishAtOnce("CCTransitionProgress: no render texture");
        return;
    }
    texture->getSprite()->setAnchorPoint(ccp(0.5f, 0.5f));
    texture->setPosition(ccp(size.width / 2, size.height / 2));
    texture->setAnchorPoint(ccp(0.5f, 0.5f));

    // The snapshot is taken once, here.
    texture->clear(0, 0, 0, 1);
    // Between begin and end drawing goes into the texture instead of the screen, so visit records
    // the scene with its whole subtree.
    texture->begin();
    m_pCapturedScene->visit();
    texture->end();

    // From now on only the snapshot stands for the outgoing scene.
    if (m_pCapturedScene == m_pOutScene) hideOutShowIn();

    CCProgressTimer* node = progressTimerNodeWithRenderTexture(texture);
    if (!node) {
        finishAtOnce("override me - abstract class");
        return;
    }
    // The percentage runs over the full duration and only then does finishAction follow. With the
    // default range a 2 second wipe stands at 50 after 1 second.
    node->runAction(CCSequence::create(CCProgressFromTo::create(m_fDuration, m_fFromPercentage, m_fToPercentage), finishAction(), nullptr));
    addChild(node, 2, kSceneProgressTag);
}

void CCTransitionProgress::onExit()
{
    // A progress transition that ended at once added no node.
    if (getChildByTag(kSceneProgressTag)) removeChildByTag(kSceneProgressTag, true);
    CCTransitionScene::onExit();
}

namespace {

// The timer shows the render texture's own sprite, flipped because the
// texture's rows are upside down, centred in the window.
CCProgressTimer* timerOver(CCRenderTexture* texture, CCProgressTimerType type)
{
    CCProgressTimer* node = CCProgressTimer::create(texture->getSprite());
    // Null travels up through radial or bar to onEnter, which handles it.
    if (!node) return nullptr;
    node->getSprite()->setFlipY(true);
    node->setType(type);
    return node;
}

// The percentage passed in has to equal the m_fFromPercentage of the class that asks, so that the
// timer already shows the action's starting picture.
CCProgressTimer* placed(CCProgressTimer* node, float percentage)
{
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    node->setPercentage(percentage);
    node->setPosition(ccp(size.width / 2, size.height / 2));
    node->setAnchorPoint(ccp(0.5f, 0.5f));
    return node;
}

CCProgressTimer* radial(CCRenderTexture* texture, bool reverse)
{
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeRadial);
    if (!node) return nullptr;
    node->setReverseDirection(reverse);
    return placed(node, 100);
}

// The midpoint, in fractions of the picture, is where the bar shrinks to or grows from. The rate
// names the axes that change: (1, 0) the width, (0, 1) the height, (1, 1) both.
CCProgressTimer* bar(CCRenderTexture* texture, const CCPoint& midpoint, const CCPoint& rate, float percentage)
{
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar);
    if (!node) return nullptr;
    node->setMidpoint(midpoint);
    node->setBarChangeRate(rate);
    return placed(node, percentage);
}

}  // namespace

CCTransitionProgressRadialCCW* CCTransitionProgressRadialCCW::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressRadialCCW>(t, scene);
}

CCProgressTimer* CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    return radial(texture, false);
}

CCTransitionProgressRadialCW* CCTransitionProgressRadialCW::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressRadialCW>(t, scene);
}

CCProgressTimer* CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    return radial(texture, true);
}

CCTransitionProgressHorizontal* CCTransitionProgressHorizontal::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressHorizontal>(t, scene);
}

CCProgressTimer* CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    // Held at the right edge, so the outgoing picture recedes from left to right.
    return bar(texture, ccp(1, 0), ccp(1, 0), 100);
}

CCTransitionProgressVertical* CCTransitionProgressVertical::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressVertical>(t, scene);
}

CCProgressTimer* CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    return bar(texture, ccp(0, 0), ccp(0, 1), 100);
}

CCTransitionProgressInOut* CCTransitionProgressInOut::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressInOut>(t, scene);
}

void CCTransitionProgressInOut::sceneOrder()
{
    m_bInSceneOnTop = false;
}

// Swaps the base's choice. Because the captured scene is not the outgoing one, onEnter skips
// hideOutShowIn.
void CCTransitionProgressInOut::setupTransition()
{
    m_pCapturedScene = m_pInScene;
    m_fFromPercentage = 0;
    m_fToPercentage = 100;
}

CCProgressTimer* CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    // Starts at 0; at 100 the incoming scene could show in full before the action's first step.
    return bar(texture, ccp(0.5f, 0.5f), ccp(1, 1), 0);
}

CCTransitionProgressOutIn* CCTransitionProgressOutIn::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressOutIn>(t, scene);
}

CCProgressTimer* CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    // With the inherited range the outgoing picture shrinks into the centre: at 50 it is half as
    // wide and half as high as the window.
    return bar(texture, ccp(0.5f, 0.5f), ccp(1, 1), 100);
}

NS_CC_END
