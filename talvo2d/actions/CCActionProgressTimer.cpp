#include "actions/CCActionProgressTimer.h"

#include "actions/ActionCopy.h"
#include "misc_nodes/CCProgressTimer.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

namespace {

// The timer a progress action drives, or null (refused) for any other node.
CCProgressTimer* progressTarget(CCNode* target, const char* who) {
    CCProgressTimer* timer = dynamic_cast<CCProgressTimer*>(target);
    if (!timer) refuseInputFormat("%s: the target is not a progress timer; refused", who);
    return timer;
}

}  // namespace

CCProgressTo* CCProgressTo::create(float duration, float fPercent) {
    return createChecked<CCProgressTo>(
        [&](CCProgressTo* action) { return action->initWithDuration(duration, fPercent); });
}

bool CCProgressTo::initWithDuration(float duration, float fPercent) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_fTo = fPercent;
    return true;
}

CCObject* CCProgressTo::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCProgressTo* pCopy = copyTargetOf<CCProgressTo>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fTo);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCProgressTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    CCProgressTimer* timer = progressTarget(pTarget, "CCProgressTo");
    if (!timer) return;
    m_fFrom = timer->getPercentage();
    // A timer that is full starts over from empty.
    if (m_fFrom == 100) m_fFrom = 0;
}

void CCProgressTo::update(float time) {
    if (CCProgressTimer* timer = dynamic_cast<CCProgressTimer*>(m_pTarget)) {
        timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
    }
}

CCProgressFromTo* CCProgressFromTo::create(float duration, float fFromPercentage, float fToPercentage) {
    return createChecked<CCProgressFromTo>(
        [&](CCProgressFromTo* action) { return action->initWithDuration(duration, fFromPercentage, fToPercentage); });
}

bool CCProgressFromTo::initWithDuration(float duration, float fFromPercentage, float fToPercentage) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_fTo = fToPercentage;
    m_fFrom = fFromPercentage;
    return true;
}

CCObject* CCProgressFromTo::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCProgressFromTo* pCopy = copyTargetOf<CCProgressFromTo>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fFrom, m_fTo);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

CCActionInterval* CCProgressFromTo::reverse(void) { return CCProgressFromTo::create(m_fDuration, m_fTo, m_fFrom); }

void CCProgressFromTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    progressTarget(pTarget, "CCProgressFromTo");
}

void CCProgressFromTo::update(float time) {
    if (CCProgressTimer* timer = dynamic_cast<CCProgressTimer*>(m_pTarget)) {
        timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
    }
}

NS_CC_END
