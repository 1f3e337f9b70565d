/*
 * Drives a named float on the target from one value to another over the action's duration.
 * Starting the action fixes the difference between the two ends. Each update then turns the
 * elapsed fraction into a value and passes it, with the key, to the target's CCActionTweenDelegate
 * side, so a start must come before the first update.
 */
#include "actions/CCActionTween.h"

#include "actions/ActionCopy.h"
#include "base_nodes/CCNode.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

CCActionTween* CCActionTween::create(float aDuration, const char* key, float from, float to)
{
    CCActionTween* pRet = new CCActionTween();
    if (pRet->initWithDuration(aDuration, key, from, to)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCActionTween::initWithDuration(float aDuration, const char* key, float from, float to)
{
    if (!key) {
        refuseInput("CCActionTween: the key is null");
        return false;
    }
    if (!CCActionInterval::initWithDuration(aDuration)) return false;
    m_strKey = key;
    m_fTo = to;
    m_fFrom = from;
    return true;
}

CCObject* CCActionTween::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCActionTween* pRet = copyTargetOf<CCActionTween>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pRet->initWithDuration(m_fDuration, m_strKey.c_str(), m_fFrom, m_fTo);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCActionTween::startWithTarget(CCNode* pTarget)
{
    if (!dynamic_cast<CCActionTweenDelegate*>(pTarget)) {
        refuseInput("target must implement CCActionTweenDelegate");
    }
    CCActionInterval::startWithTarget(pTarget);
    m_fDelta = m_fTo - m_fFrom;
}

void CCActionTween::update(float dt)
{
    // Checked on every update: the target is whatever the action was
    // last started on.
    CCActionTweenDelegate* delegate = dynamic_cast<CCActionTweenDelegate*>(m_pTarget);
    if (!delegate) return;
    // Counting back from m_fTo makes a fraction of 1 land exactly on it, free of rounding from the
    // subtraction. From 10 to 30, a fraction of 0.25 gives 30 - 20 * 0.75 = 15.
    delegate->applyTweenValue(m_fTo - m_fDelta * (1 - dt), m_strKey.c_str());
}

CCActionInterval* CCActionTween::reverse()
{
    return CCActionTween::create(m_fDuration, m_strKey.c_str(), m_fTo, m_fFrom);
}

NS_CC_END
