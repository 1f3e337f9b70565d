/*
 * Implements the base action, its finite-time form, an action that scales the time of an inner
 * action, and one that moves its target to keep a followed node on screen. The target slots are
 * plain pointers mirrored in a node-to-action table, so the setters change both together.
 * Initialisers hand inner actions to takeParts, which checks before it stores; re-initialisers ask
 * refusesNewParts first. A run goes from startWithTarget, which fills both slots, through step
 * calls until isDone, to stop, which clears only the current target.
 */
#include "actions/CCAction.h"
#include "actions/ActionTargets.h"

#include "CCDirector.h"
#include "actions/ActionCopy.h"
#include "actions/ActionLoops.h"
#include "actions/ActionSteps.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCString.h"
#include "cocoa/CCZone.h"
#include "platform/CCCommon.h"
#include "support/CCPointExtension.h"
#include "support/InputCheck.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

NS_CC_BEGIN

CCAction::CCAction()
    : m_pOriginalTarget(nullptr)
    , m_pTarget(nullptr)
    , m_nTag(kCCActionTagInvalid)
{
}

CCAction::~CCAction()
{
    // Clearing both slots takes this action out of the node table. An entry left behind would make
    // actionTargetDied call forgetNode on a freed action.
    setTarget(nullptr);
    setOriginalTarget(nullptr);
}

bool CCAction::takeParts(CCAction* one, CCAction* two, const char* who, bool checkLoops)
{
    // The loop check comes before nestingRefused because that one, when it accepts, records the
    // new depth and marks the parts as held. A loop found afterwards would leave those records for
    // parts that were never stored.
    if (checkLoops && (closesActionLoop(one, this, who) || closesActionLoop(two, this, who))) return false;
    if (nestingRefused(this, one, two, who)) return false;
    CCAction** parts = partSlots();
    if (!parts) return false;
    // The new parts first: one of them may be a part held now, and this
    // its last reference.
    CC_SAFE_RETAIN(one);
    CC_SAFE_RETAIN(two);
    CCAction* held[2] = {parts[0], parts[1]};
    parts[0] = one;
    parts[1] = two;
    for (CCAction* gone : held) {
        if (gone) gone->autorelease();
    }
    return true;
}

// Asks both records of running steps, since either alone can miss one: the marks and composite
// list, then the action managers. The error text is only built once one of them says yes.
bool CCAction::refusesNewParts(const char* method) {
    if (!actionBeingStepped(this) && !CCActionManager::isStepping(this)) return false;
    int status = 0;
    // The demangled name is a malloc'd buffer the caller must free, so it is copied into a string
    // first; freeing null after a failure is harmless. The namespace is then cut off: in
    // "ns::CCSpeed" the last "::" is at 2, so 4 characters go and "CCSpeed" stays.
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : "CCAction";
    std::free(demangled);
    const size_t scope = name.rfind("::");
    if (scope != std::string::npos) name.erase(0, scope + 2);
    refuseInputFormat("%s:%s: the action is being stepped (a callback of its own step gave it new parts); refused",
                      name.c_str(), method);
    return true;
}

void CCAction::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    if (CCAction** parts = partSlots()) {
        held.member(parts[0]);
        held.member(parts[1]);
    }
}

void CCAction::setTarget(CCNode* pTarget)
{
    // The table is told before the slot is overwritten, because it needs the old node to count
    // down. With both slots on one node the count is 2, so clearing one leaves the action
    // registered for the other.
    actionTargetChanged(this, m_pTarget, pTarget);
    m_pTarget = pTarget;
}

void CCAction::setOriginalTarget(CCNode* pOriginalTarget)
{
    actionTargetChanged(this, m_pOriginalTarget, pOriginalTarget);
    m_pOriginalTarget = pOriginalTarget;
}

// Writes the slots directly: actionTargetDied has already erased the node's entry and calls once
// per action, even when both slots point at the node.
void CCAction::forgetNode(CCNode* node)
{
    if (m_pTarget == node) m_pTarget = nullptr;
    if (m_pOriginalTarget == node) m_pOriginalTarget = nullptr;
}

CCAction* CCAction::create()
{
    CCAction* pRet = new CCAction();
    pRet->autorelease();
    return pRet;
}

const char* CCAction::description()
{
    return CCString::createWithFormat("<CCAction | Tag = %d>", m_nTag)->getCString();
}

CCObject* CCAction::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCAction* pRet = copyTargetOf<CCAction>(pZone, pNewZone);
    pRet->m_nTag = m_nTag;
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

CCObject* CCFiniteTimeAction::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCFiniteTimeAction* pRet = copyTargetOf<CCFiniteTimeAction>(pZone, pNewZone);
    CCAction::copyWithZone(pZone);
    pRet->m_fDuration = m_fDuration;
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCAction::startWithTarget(CCNode* aTarget)
{
    setOriginalTarget(aTarget);
    setTarget(aTarget);
}

void CCAction::stop()
{
    setTarget(nullptr);
}

bool CCAction::isDone()
{
    return true;
}

void CCAction::step(float dt)
{
    CC_UNUSED_PARAM(dt);
    CCLog("[Action step]. override me");
}

void CCAction::update(float time)
{
    CC_UNUSED_PARAM(time);
    CCLog("[Action update]. override me");
}

CCFiniteTimeAction* CCFiniteTimeAction::reverse()
{
    CCLog("talvo2d: FiniteTimeAction#reverse: Implement me");
    return nullptr;
}

// CCSpeed

CCSpeed::~CCSpeed() {}

CCActionInterval* CCSpeed::getInnerAction()
{
    return static_cast<CCActionInterval*>(heldPart(0));
}

CCSpeed* CCSpeed::create(CCActionInterval* pAction, float fSpeed)
{
    CCSpeed* pRet = new CCSpeed();
    if (pRet->initWithAction(pAction, fSpeed)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCSpeed::initWithAction(CCActionInterval* pAction, float fSpeed)
{
    if (refusesNewParts("initWithAction")) return false;
    if (!pAction) {
        refuseInput("CCSpeed: the inner action must not be null");
        return false;
    }
    if (!takeParts(pAction, nullptr, "CCSpeed")) return false;
    // Set only after the parts are accepted, so a refused call leaves the old speed with the old
    // inner action.
    m_fSpeed = fSpeed;
    return true;
}

CCObject* CCSpeed::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCSpeed* pRet = copyTargetOf<CCSpeed>(pZone, pNewZone);
    CCAction::copyWithZone(pZone);
    // The copy gets its own copy of the inner action, so the two do not share running state. The
    // speed travels through the same initWithAction call.
    if (getInnerAction()) {
        pRet->initWithAction(autoreleasedCopyOf<CCActionInterval>(getInnerAction()), m_fSpeed);
    }
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

// A speed made without its initialiser has no inner action: it refuses
// to run and reports done, so the manager drops it.
static bool speedHasInner(CCActionInterval* inner)
{
    if (inner) return true;
    refuseInput("CCSpeed: used before initWithAction");
    return false;
}

void CCSpeed::startWithTarget(CCNode* pTarget)
{
    CCAction::startWithTarget(pTarget);
    if (speedHasInner(getInnerAction())) getInnerAction()->startWithTarget(pTarget);
}

void CCSpeed::stop()
{
    if (getInnerAction()) getInnerAction()->stop();
    CCAction::stop();
}

void CCSpeed::step(float dt)
{
    if (!speedHasInner(getInnerAction())) return;
    // Keeps this action on the record while the inner step runs, so a callback from inside it
    // cannot replace the inner action. The inner action sees scaled time: dt 0.5 at speed 2 steps
    // it by 1.0.
    ActionStepMark stepping(this);
    getInnerAction()->step(dt * m_fSpeed);
}

bool CCSpeed::isDone()
{
    return getInnerAction() ? getInnerAction()->isDone() : true;
}

// Only the inner action is turned round; the speed keeps its value and sign. An inner action
// without a reversal gives null here too.
CCSpeed* CCSpeed::reverse()
{
    if (!speedHasInner(getInnerAction())) return nullptr;
    CCActionInterval* inner = static_cast<CCActionInterval*>(getInnerAction()->reverse());
    return inner ? CCSpeed::create(inner, m_fSpeed) : nullptr;
}

void CCSpeed::setInnerAction(CCActionInterval* pAction)
{
    if (refusesNewParts("setInnerAction")) return;
    // Giving the present inner action again changes nothing, so the checks are skipped. The speed
    // stays as it was.
    if (getInnerAction() != pAction) takeParts(pAction, nullptr, "CCSpeed");
}

// CCFollow

CCFollow::CCFollow()
    : m_pobFollowedNode(nullptr)
    , m_bBoundarySet(false)
    , m_bBoundaryFullyCovered(false)
    , m_fLeftBoundary(0)
    , m_fRightBoundary(0)
    , m_fTopBoundary(0)
    , m_fBottomBoundary(0)
{
}

CCFollow::~CCFollow()
{
    CC_SAFE_RELEASE(m_pobFollowedNode);
}

CCFollow* CCFollow::create(CCNode* pFollowedNode, const CCRect& rect)
{
    CCFollow* pRet = new CCFollow();
    if (pRet->initWithTarget(pFollowedNode, rect)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCFollow::initWithTarget(CCNode* pFollowedNode, const CCRect& rect)
{
    if (!pFollowedNode) {
        refuseInput("CCFollow: the followed node must not be null");
        return false;
    }
    // Retained before the old one is released, as both may be the same node with this as its last
    // reference.
    pFollowedNode->retain();
    CC_SAFE_RELEASE(m_pobFollowedNode);
    m_pobFollowedNode = pFollowedNode;
    m_bBoundarySet = !rect.equals(CCRectZero);
    m_bBoundaryFullyCovered = false;

    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    m_obFullScreenSize = CCPointMake(winSize.width, winSize.height);
    m_obHalfScreenSize = m_obFullScreenSize * 0.5f;

    if (m_bBoundarySet) {
        // The limits are target positions, not world ones. For a 480x320 screen and a rectangle at
        // (0,0) of 1000x600, x runs from -520 to 0 and y from -280 to 0. A node at x 900 asks for
        // 240 - 900 = -660 and gets -520, so the view stops at the right edge.
        m_fLeftBoundary = -((rect.origin.x + rect.size.width) - m_obFullScreenSize.x);
        m_fRightBoundary = -rect.origin.x;
        m_fTopBoundary = -rect.origin.y;
        m_fBottomBoundary = -((rect.origin.y + rect.size.height) - m_obFullScreenSize.y);
        // A rectangle narrower than the screen turns the limits round. Width 300 at x 0 on a 480
        // screen gives left 180 and right 0; both become 90, which centres it and keeps the range
        // valid for the clamp.
        if (m_fRightBoundary < m_fLeftBoundary) {
            m_fRightBoundary = m_fLeftBoundary = (m_fLeftBoundary + m_fRightBoundary) / 2;
        }
        if (m_fTopBoundary < m_fBottomBoundary) {
            m_fTopBoundary = m_fBottomBoundary = (m_fTopBoundary + m_fBottomBoundary) / 2;
        }
        // With both axes down to a single position there is nothing to scroll, and step leaves the
        // target where it is.
        if (m_fTopBoundary == m_fBottomBoundary && m_fLeftBoundary == m_fRightBoundary) {
            m_bBoundaryFullyCovered = true;
        }
    }
    return true;
}

CCObject* CCFollow::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCFollow* pRet = copyTargetOf<CCFollow>(pZone, pNewZone);
    CCAction::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCFollow::step(float dt)
{
    CC_UNUSED_PARAM(dt);
    if (!m_pobFollowedNode || !m_pTarget) {
        // A copy carries no followed node until initWithTarget gives it one.
        refuseInput("CCFollow: no followed node (a copy needs initWithTarget)");
        return;
    }
    if (m_bBoundarySet) {
        if (m_bBoundaryFullyCovered) return;
        CCPoint p = m_obHalfScreenSize - m_pobFollowedNode->getPosition();
        m_pTarget->setPosition(CCPointMake(clampf(p.x, m_fLeftBoundary, m_fRightBoundary),
                                           clampf(p.y, m_fBottomBoundary, m_fTopBoundary)));
    } else {
        m_pTarget->setPosition(m_obHalfScreenSize - m_pobFollowedNode->getPosition());
    }
}

bool CCFollow::isDone()
{
    // The followed node is retained, so it can still be asked after it has left the scene; that
    // ends the action.
    return !m_pobFollowedNode || !m_pobFollowedNode->isRunning();
}

void CCFollow::stop()
{
    setTarget(nullptr);
    CCAction::stop();
}

void CCFollow::heldObjects(CCHeldObjects& held)
{
    CCAction::heldObjects(held);
    held.member(m_pobFollowedNode);
}

NS_CC_END
