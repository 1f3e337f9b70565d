#include "layers_scenes_transitions_nodes/CCTransitionPageTurn.h"

#include "CCDirector.h"
#include "actions/CCActionGrid.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionPageTurn3D.h"
#include "layers_scenes_transitions_nodes/TransitionCreate.h"

NS_CC_BEGIN

CCTransitionPageTurn::CCTransitionPageTurn()
    : m_bBackwards(false)
{
}

CCTransitionPageTurn::~CCTransitionPageTurn()
{
}

CCTransitionPageTurn* CCTransitionPageTurn::create(float t, CCScene* scene, bool backwards)
{
    return createTransition<CCTransitionPageTurn>(t, scene, backwards);
}

bool CCTransitionPageTurn::initWithDuration(float t, CCScene* scene, bool backwards)
{
    // The base's sceneOrder reads the flag: it is stored first.
    m_bBackwards = backwards;
    return CCTransitionScene::initWithDuration(t, scene);
}

void CCTransitionPageTurn::sceneOrder()
{
    m_bInSceneOnTop = m_bBackwards;
}

CCActionInterval* CCTransitionPageTurn::actionWithSize(const CCSize& vector)
{
    if (m_bBackwards) {
        // The page uncurls instead of curling.
        return CCReverseTime::create(CCPageTurn3D::create(m_fDuration, vector));
    }
    return CCPageTurn3D::create(m_fDuration, vector);
}

void CCTransitionPageTurn::onEnter()
{
    CCTransitionScene::onEnter();
    if (!m_pInScene) return;
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    const CCSize grid = s.width > s.height ? CCSizeMake(16, 12) : CCSizeMake(12, 16);
    CCActionInterval* action = actionWithSize(grid);
    if (!m_bBackwards) {
        m_pOutScene->runAction(CCSequence::create(action, finishAction(), CCStopGrid::create(), nullptr));
    } else {
        // The show step and the start of the reversed curl fall in one
        // tick, so the page first shows fully curled.
        m_pInScene->setVisible(false);
        m_pInScene->runAction(
            CCSequence::create(CCShow::create(), action, finishAction(), CCStopGrid::create(), nullptr));
    }
}

NS_CC_END
