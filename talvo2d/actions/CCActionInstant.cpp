/*
 * Runs actions that take effect in a single step: changing a node's visibility, flip or position,
 * removing it, or calling back into code or script. CCActionInstant::step ignores the elapsed time
 * and calls update(1), and isDone is true throughout, so an action puts its effect in update. The
 * callback classes go one level further: CCCallFunc::update calls execute, which each variant
 * supplies for its own selector shape. create hands out autoreleased objects, and a callback
 * retains its target until it is destroyed or given another.
 */
#include "actions/CCActionInstant.h"

#include "actions/ActionCopy.h"
#include "base_nodes/CCNode.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "sprite_nodes/CCSprite.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

namespace {

// The caller gets a borrowed pointer and must retain it to keep it past the autorelease pool's
// next drain. The template returns the concrete type, which autorelease's own result would lose.
template <class T>
T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}

// Calls a target's selector when one was given. Taking the member pointer
// by value keeps the call in one place for every callback shape.
template <class Selector, class... Args>
void callSelector(CCObject* target, Selector selector, Args... args)
{
    // An action made for a script handler has no selector, so for it this call does nothing.
    if (selector) (target->*selector)(args...);
}

// Callers treat a null result as no scripting and skip the script part.
CCScriptEngineProtocol* scriptEngine()
{
    return CCScriptEngineManager::sharedManager()->getScriptEngine();
}

// The sprite an instant action changes, or null (logged) when the target
// is some other node: scripts can run a flip on anything.
CCSprite* spriteTarget(CCNode* target, const char* action)
{
    // dynamic_cast gives null for a null target too, so that case is logged and skipped in the
    // same way.
    CCSprite* sprite = dynamic_cast<CCSprite*>(target);
    if (!sprite) refuseInputFormat("%s: the target is not a sprite", action);
    return sprite;
}

}  // namespace

// CCActionInstant

CCObject* CCActionInstant::copyWithZone(CCZone* pZone)
{
    // copyTargetOf has to fill this in, null included, since it goes to CC_SAFE_DELETE below
    // whichever way the copy was made.
    CCZone* pNewZone;
    CCActionInstant* pRet = copyTargetOf<CCActionInstant>(pZone, pNewZone);
    CCFiniteTimeAction::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

// True even before the action has run, so whoever drives it has to step it once before asking.
bool CCActionInstant::isDone()
{
    return true;
}

void CCActionInstant::step(float dt)
{
    CC_UNUSED_PARAM(dt);
    // 1 is the end of the normalised time; the effects below ignore the value.
    update(1);
}

void CCActionInstant::update(float time)
{
    CC_UNUSED_PARAM(time);
}

// The default opposite is another copy. That suits an effect that undoes itself: a second
// CCToggleVisibility restores the first state. Show, hide, remove and the flips supply their own.
// The autorelease gives away the reference that copy() returned.
CCFiniteTimeAction* CCActionInstant::reverse()
{
    return static_cast<CCFiniteTimeAction*>(copy()->autorelease());
}

// CCShow, CCHide, CCToggleVisibility

CCShow* CCShow::create()
{
    return autoreleased(new CCShow());
}

void CCShow::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (m_pTarget) m_pTarget->setVisible(true);
}

// The opposite effect, not a return to the earlier state: a node that was visible before CCShow
// ran ends up hidden.
CCFiniteTimeAction* CCShow::reverse()
{
    return CCHide::create();
}

CCObject* CCShow::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCShow* pRet = copyTargetOf<CCShow>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

CCHide* CCHide::create()
{
    return autoreleased(new CCHide());
}

void CCHide::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (m_pTarget) m_pTarget->setVisible(false);
}

CCFiniteTimeAction* CCHide::reverse()
{
    return CCShow::create();
}

CCObject* CCHide::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCHide* pRet = copyTargetOf<CCHide>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

CCToggleVisibility* CCToggleVisibility::create()
{
    return autoreleased(new CCToggleVisibility());
}

void CCToggleVisibility::update(float time)
{
    CC_UNUSED_PARAM(time);
    // Depends on the current state, so running it twice brings back the start, whereas repeating
    // CCShow or CCHide changes nothing more.
    if (m_pTarget) m_pTarget->setVisible(!m_pTarget->isVisible());
}

CCObject* CCToggleVisibility::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCToggleVisibility* pRet = copyTargetOf<CCToggleVisibility>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

// CCRemoveSelf

CCRemoveSelf* CCRemoveSelf::create(bool isNeedCleanUp)
{
    CCRemoveSelf* pRet = new CCRemoveSelf();
    // init returns true in all cases, so its result is not tested.
    pRet->init(isNeedCleanUp);
    return autoreleased(pRet);
}

bool CCRemoveSelf::init(bool isNeedCleanUp)
{
    m_bIsNeedCleanUp = isNeedCleanUp;
    return true;
}

void CCRemoveSelf::update(float time)
{
    CC_UNUSED_PARAM(time);
    // Keep this the last use of m_pTarget: the parent may have held the last reference to the
    // node.
    if (m_pTarget) m_pTarget->removeFromParentAndCleanup(m_bIsNeedCleanUp);
}

// The former parent is not recorded, so there is nothing to put the node back into. The reverse is
// another removal with the same cleanup choice.
CCFiniteTimeAction* CCRemoveSelf::reverse()
{
    return CCRemoveSelf::create(m_bIsNeedCleanUp);
}

CCObject* CCRemoveSelf::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCRemoveSelf* pRet = copyTargetOf<CCRemoveSelf>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    pRet->init(m_bIsNeedCleanUp);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

// CCFlipX, CCFlipY

CCFlipX* CCFlipX::create(bool x)
{
    CCFlipX* pRet = new CCFlipX();
    pRet->initWithFlipX(x);
    return autoreleased(pRet);
}

bool CCFlipX::initWithFlipX(bool x)
{
    // This is the state to set, not a toggle: running the action twice leaves the sprite as it was
    // after the first run.
    m_bFlipX = x;
    return true;
}

void CCFlipX::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (CCSprite* sprite = spriteTarget(m_pTarget, "CCFlipX")) sprite->setFlipX(m_bFlipX);
}

// Inverts the flag, not the sprite's history: after create(true), the reverse sets false even if
// the sprite was flipped to begin with.
CCFiniteTimeAction* CCFlipX::reverse()
{
    return CCFlipX::create(!m_bFlipX);
}

CCObject* CCFlipX::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCFlipX* pRet = copyTargetOf<CCFlipX>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    // The flag belongs to this class, so the base copy above cannot carry it over.
    pRet->initWithFlipX(m_bFlipX);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

CCFlipY* CCFlipY::create(bool y)
{
    CCFlipY* pRet = new CCFlipY();
    pRet->initWithFlipY(y);
    return autoreleased(pRet);
}

bool CCFlipY::initWithFlipY(bool y)
{
    m_bFlipY = y;
    return true;
}

void CCFlipY::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (CCSprite* sprite = spriteTarget(m_pTarget, "CCFlipY")) sprite->setFlipY(m_bFlipY);
}

CCFiniteTimeAction* CCFlipY::reverse()
{
    return CCFlipY::create(!m_bFlipY);
}

CCObject* CCFlipY::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCFlipY* pRet = copyTargetOf<CCFlipY>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    pRet->initWithFlipY(m_bFlipY);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

// CCPlace

CCPlace* CCPlace::create(const CCPoint& pos)
{
    CCPlace* pRet = new CCPlace();
    pRet->initWithPosition(pos);
    return autoreleased(pRet);
}

bool CCPlace::initWithPosition(const CCPoint& pos)
{
    m_tPosition = pos;
    return true;
}

void CCPlace::update(float time)
{
    CC_UNUSED_PARAM(time);
    // Sets the point outright rather than adding to the present one, so a second run moves nothing
    // further.
    if (m_pTarget) m_pTarget->setPosition(m_tPosition);
}

CCObject* CCPlace::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCPlace* pRet = copyTargetOf<CCPlace>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    pRet->initWithPosition(m_tPosition);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

// CCCallFunc family

CCCallFunc::CCCallFunc()
    : m_pSelectorTarget(nullptr)
    , m_nScriptHandler(0)
    , m_pCallFunc(nullptr)
    , m_pCallFuncN(nullptr)
    , m_pCallFuncND(nullptr)
    , m_pCallFuncO(nullptr)
{
}

// A handler of 0 means none was given. Copies hold a handler and a target reference of their own,
// so each action gives back just what it took.
CCCallFunc::~CCCallFunc()
{
    if (m_nScriptHandler) {
        if (CCScriptEngineProtocol* engine = scriptEngine()) engine->removeScriptHandler(m_nScriptHandler);
    }
    CC_SAFE_RELEASE(m_pSelectorTarget);
}

CCCallFunc* CCCallFunc::create(CCObject* pSelectorTarget, SEL_CallFunc selector)
{
    CCCallFunc* pRet = new CCCallFunc();
    pRet->initWithTarget(pSelectorTarget);
    // initWithTarget takes the target alone, so the selector is stored separately.
    pRet->m_pCallFunc = selector;
    return autoreleased(pRet);
}

// The script form has no target or selector, so execute goes straight to the engine. The action
// takes over the handler and removes it in its destructor; the caller must not remove it as well.
CCCallFunc* CCCallFunc::create(int nHandler)
{
    CCCallFunc* pRet = new CCCallFunc();
    pRet->m_nScriptHandler = nHandler;
    return autoreleased(pRet);
}

bool CCCallFunc::initWithTarget(CCObject* pSelectorTarget)
{
    // Retain comes before release in case the new target is the one already held: a count of 1
    // goes to 2 and back to 1, while the other order would pass through 0 and destroy it.
    CC_SAFE_RETAIN(pSelectorTarget);
    CC_SAFE_RELEASE(m_pSelectorTarget);
    m_pSelectorTarget = pSelectorTarget;
    return true;
}

CCObject* CCCallFunc::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCCallFunc* pRet = copyTargetOf<CCCallFunc>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    pRet->initWithTarget(m_pSelectorTarget);
    // The selector slots for all the variants live in this class, so this one copy step carries
    // over whichever is in use.
    pRet->m_pCallFunc = m_pCallFunc;
    pRet->m_pCallFuncN = m_pCallFuncN;
    pRet->m_pCallFuncND = m_pCallFuncND;
    pRet->m_pCallFuncO = m_pCallFuncO;
    // The copy owns a reference of its own to the same script function.
    if (m_nScriptHandler > 0) {
        CCScriptEngineProtocol* engine = scriptEngine();
        // Without an engine the copy gets 0, so its destructor has no handler to remove.
        pRet->m_nScriptHandler = engine ? engine->reallocateScriptHandler(m_nScriptHandler) : 0;
    }
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCCallFunc::update(float time)
{
    CC_UNUSED_PARAM(time);
    // The variants replace execute and leave update alone, which depends on execute being virtual.
    execute();
}

void CCCallFunc::execute()
{
    // The create functions set either a selector or a handler, and the unset one is skipped. If
    // both are present, the selector runs first.
    callSelector(m_pSelectorTarget, m_pCallFunc);
    if (m_nScriptHandler) {
        if (CCScriptEngineProtocol* engine = scriptEngine()) engine->executeCallFuncActionEvent(this);
    }
}

// The type ids are computed once from each class's name; nothing reads
// them but scripts comparing classes.
long CCCallFuncN::getClassTypeInfo()
{
    static const long id = getHashCodeByString("CCCallFuncN");
    return id;
}

CCCallFuncN* CCCallFuncN::create(CCObject* pSelectorTarget, SEL_CallFuncN selector)
{
    CCCallFuncN* pRet = new CCCallFuncN();
    pRet->initWithTarget(pSelectorTarget, selector);
    return autoreleased(pRet);
}

CCCallFuncN* CCCallFuncN::create(int nHandler)
{
    CCCallFuncN* pRet = new CCCallFuncN();
    pRet->m_nScriptHandler = nHandler;
    return autoreleased(pRet);
}

bool CCCallFuncN::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector)
{
    bool ok = CCCallFunc::initWithTarget(pSelectorTarget);
    m_pCallFuncN = selector;
    return ok;
}

CCObject* CCCallFuncN::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCCallFuncN* pRet = copyTargetOf<CCCallFuncN>(pZone, pNewZone);
    CCCallFunc::copyWithZone(pZone);
    // Sets the target and selector that the base copy has already passed on; the retain-first
    // order in CCCallFunc::initWithTarget allows the repeat.
    pRet->initWithTarget(m_pSelectorTarget, m_pCallFuncN);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCCallFuncN::execute()
{
    // The argument is the node the action runs on, which can be a different object from the
    // selector's target.
    callSelector(m_pSelectorTarget, m_pCallFuncN, m_pTarget);
    if (m_nScriptHandler) {
        if (CCScriptEngineProtocol* engine = scriptEngine()) engine->executeCallFuncActionEvent(this, m_pTarget);
    }
}

long CCCallFuncND::getClassTypeInfo()
{
    static const long id = getHashCodeByString("CCCallFuncND");
    return id;
}

CCCallFuncND* CCCallFuncND::create(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d)
{
    CCCallFuncND* pRet = new CCCallFuncND();
    pRet->initWithTarget(pSelectorTarget, selector, d);
    return autoreleased(pRet);
}

bool CCCallFuncND::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d)
{
    bool ok = CCCallFunc::initWithTarget(pSelectorTarget);
    // Just the pointer is stored. The memory is not owned and copies share it, so it must stay
    // valid until the last of them has run.
    m_pData = d;
    m_pCallFuncND = selector;
    return ok;
}

CCObject* CCCallFuncND::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCCallFuncND* pRet = copyTargetOf<CCCallFuncND>(pZone, pNewZone);
    CCCallFunc::copyWithZone(pZone);
    pRet->initWithTarget(m_pSelectorTarget, m_pCallFuncND, m_pData);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCCallFuncND::execute()
{
    callSelector(m_pSelectorTarget, m_pCallFuncND, m_pTarget, m_pData);
}

CCCallFuncO::CCCallFuncO()
    : m_pObject(nullptr)
{
}

CCCallFuncO::~CCCallFuncO()
{
    // The base destructor runs after this one and releases the selector's target.
    CC_SAFE_RELEASE(m_pObject);
}

long CCCallFuncO::getClassTypeInfo()
{
    static const long id = getHashCodeByString("CCCallFuncO");
    return id;
}

CCCallFuncO* CCCallFuncO::create(CCObject* pSelectorTarget, SEL_CallFuncO selector, CCObject* pObject)
{
    CCCallFuncO* pRet = new CCCallFuncO();
    pRet->initWithTarget(pSelectorTarget, selector, pObject);
    return autoreleased(pRet);
}

bool CCCallFuncO::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncO selector, CCObject* pObject)
{
    bool ok = CCCallFunc::initWithTarget(pSelectorTarget);
    // The same retain-first order as for the target, so passing the object already held does not
    // destroy it. A null object is skipped by both macros.
    CC_SAFE_RETAIN(pObject);
    CC_SAFE_RELEASE(m_pObject);
    m_pObject = pObject;
    m_pCallFuncO = selector;
    return ok;
}

CCObject* CCCallFuncO::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCCallFuncO* pRet = copyTargetOf<CCCallFuncO>(pZone, pNewZone);
    CCCallFunc::copyWithZone(pZone);
    pRet->initWithTarget(m_pSelectorTarget, m_pCallFuncO, m_pObject);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCCallFuncO::execute()
{
    // The stored object takes the place of the node as argument; if none was given, the selector
    // receives null.
    callSelector(m_pSelectorTarget, m_pCallFuncO, m_pObject);
}

// Reports the reference this class retains. A subclass that retains more has to add it in an
// override, as CCCallFuncO does with m_pObject.
void CCCallFunc::heldObjects(CCHeldObjects& held)
{
    CCActionInstant::heldObjects(held);
    held.member(m_pSelectorTarget);
}

void CCCallFuncO::heldObjects(CCHeldObjects& held)
{
    // Without the base call, the selector's target would be missing from the report.
    CCCallFunc::heldObjects(held);
    held.member(m_pObject);
}

NS_CC_END
