/*
 * Implements the shared behaviour of controls: the enabled, selected and highlighted flags, the
 * visible state, hit testing and event delivery. Each event bit has its own list of target-action
 * pairs, kept in m_pDispatchTable under the bit's value and created on first use; script handler
 * ids sit in a separate map. The flag setters end in needsLayout, an empty hook that a subclass
 * overrides to redraw itself. init has to run before use, since the constructor leaves the control
 * disabled and without a table.
 */
#include "GUI/CCControlExtension/CCControl.h"

#include "CCDirector.h"
#include "base_nodes/CCRGBAProtocol.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "script_support/CCScriptEngineManager.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace talvo2d {
namespace extension {

CCControl::CCControl()
    : m_bIsOpacityModifyRGB(false)
    , m_eState(CCControlStateNormal)
    , m_bEnabled(false)
    , m_bSelected(false)
    , m_bHighlighted(false)
    , m_pDispatchTable(nullptr)
{
}

CCControl::~CCControl()
{
    CC_SAFE_RELEASE(m_pDispatchTable);
    // The map holds plain integers, so its own destruction would not tell the script engine that
    // the handlers are finished with.
    for (const auto& entry : m_mapHandleOfControlEvent) releaseHandler(entry.second);
}

CCControl* CCControl::create()
{
    CCControl* p = new CCControl();
    if (p->init()) {
        p->autorelease();
        return p;
    }
    // A control that failed init was never autoreleased, so it is deleted directly.
    delete p;
    return nullptr;
}

bool CCControl::init()
{
    if (!CCLayer::init()) return false;
    m_eState = CCControlStateNormal;
    // These setters are virtual, so a subclass's overrides run here, before its own setup is done.
    // CCControlButton copes by making needsLayout return until m_bParentInited is set.
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    setTouchPriority(1);
    // Releasing the old table and handlers lets init run a second time without leaking what the
    // first run left.
    CC_SAFE_RELEASE(m_pDispatchTable);
    m_pDispatchTable = new CCDictionary();
    for (const auto& entry : m_mapHandleOfControlEvent) releaseHandler(entry.second);
    m_mapHandleOfControlEvent.clear();
    return true;
}

void CCControl::onEnter()
{
    CCLayer::onEnter();
}

void CCControl::onExit()
{
    CCLayer::onExit();
}

void CCControl::registerWithTouchDispatcher()
{
    // The control joins as a targeted delegate, which gets touches one by one; the last argument
    // asks the dispatcher to swallow those it claims.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void CCControl::sendActionsForControlEvents(CCControlEvent controlEvents)
{
    for (int i = 0; i < kControlEventTotalNumber; i++) {
        // Bits are served from low to high: the mask 0x21, touch down plus touch up inside, acts
        // at i = 0 and i = 5 and skips the rest.
        if ((controlEvents & (1u << i)) == 0) continue;
        // A list of copies: a handler may change the control's lists.
        CCArray* invocations = dispatchListforControlEvent(1u << i);
        invocations->retain();
        CCObject* item = nullptr;
        CCARRAY_FOREACH(invocations, item) {
            static_cast<CCInvocation*>(item)->invoke(this);
        }
        invocations->release();
        if (m_eScriptType != kScriptTypeNone) {
            const int handler = getHandleOfControlEvent(controlEvents);
            CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
            if (handler != -1 && engine) engine->executeEvent(handler, "", this);
        }
    }
}

void CCControl::addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                    CCControlEvent controlEvents)
{
    for (int i = 0; i < kControlEventTotalNumber; i++) {
        if (controlEvents & (1u << i)) addTargetWithActionForControlEvent(target, action, 1u << i);
    }
}

void CCControl::addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                                   CCControlEvent controlEvent)
{
    // The event must be a single bit, because its value is the list's key. Registering the mask
    // 0x21 here would open a list under 33, which delivery, looking up one bit at a time, never
    // reads; the plural form splits the mask first.
    dispatchListforControlEvent(controlEvent)->addObject(CCInvocation::create(target, action, controlEvent));
}

void CCControl::removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                       CCControlEvent controlEvents)
{
    for (int i = 0; i < kControlEventTotalNumber; i++) {
        if (controlEvents & (1u << i)) removeTargetWithActionForControlEvent(target, action, 1u << i);
    }
}

void CCControl::removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                                      CCControlEvent controlEvent)
{
    CCArray* list = dispatchListforControlEvent(controlEvent);
    // With neither target nor action given, the event's whole list is emptied.
    if (!target && !action) {
        list->removeAllObjects();
        return;
    }
    // Walked backwards, so that neighbours that both match both go.
    for (int i = static_cast<int>(list->count()) - 1; i >= 0; --i) {
        CCInvocation* invocation = static_cast<CCInvocation*>(list->objectAtIndex(i));
        // A null target or action acts as a wildcard, so a target alone removes its pairs whatever
        // their action.
        const bool targetMatches = !target || invocation->getTarget() == target;
        const bool actionMatches = !action || invocation->getAction() == action;
        if (targetMatches && actionMatches) list->removeObjectAtIndex(i);
    }
}

CCArray* CCControl::dispatchListforControlEvent(CCControlEvent controlEvent)
{
    if (!m_pDispatchTable) m_pDispatchTable = new CCDictionary();
    CCArray* list = static_cast<CCArray*>(m_pDispatchTable->objectForKey(static_cast<intptr_t>(controlEvent)));
    if (!list) {
        // The table's reference keeps the new list alive, so callers get it without owning it.
        list = CCArray::createWithCapacity(1);
        m_pDispatchTable->setObject(list, static_cast<intptr_t>(controlEvent));
    }
    return list;
}

void CCControl::setOpacityModifyRGB(bool bOpacityModifyRGB)
{
    m_bIsOpacityModifyRGB = bOpacityModifyRGB;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child) {
        // Children without colour support are passed over; only direct children are visited.
        CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(child);
        if (rgba) rgba->setOpacityModifyRGB(bOpacityModifyRGB);
    }
}

bool CCControl::isOpacityModifyRGB()
{
    return m_bIsOpacityModifyRGB;
}

CCPoint CCControl::getTouchLocation(CCTouch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

bool CCControl::isTouchInside(CCTouch* touch)
{
    CCNode* parent = getParent();
    if (!parent) return false;
    // boundingBox is in the parent's coordinates, so the touch is converted to the parent's space
    // and not to the control's own. Without a parent there is no such space and the answer is no.
    const CCPoint p = parent->convertToNodeSpace(touch->getLocation());
    return boundingBox().containsPoint(p);
}

void CCControl::setEnabled(bool bEnabled)
{
    m_bEnabled = bEnabled;
    // The state is overwritten outright, so enabling a highlighted control also puts it back to
    // normal.
    m_eState = bEnabled ? CCControlStateNormal : CCControlStateDisabled;
    needsLayout();
}

bool CCControl::isEnabled()
{
    return m_bEnabled;
}

void CCControl::setSelected(bool bSelected)
{
    m_bSelected = bSelected;
    needsLayout();
}

bool CCControl::isSelected()
{
    return m_bSelected;
}

void CCControl::setHighlighted(bool bHighlighted)
{
    m_bHighlighted = bHighlighted;
    needsLayout();
}

bool CCControl::isHighlighted()
{
    return m_bHighlighted;
}

void CCControl::needsLayout()
{
}

bool CCControl::hasVisibleParents()
{
    // The ancestors are the engine's own links, never a script's answer.
    for (CCNode* p = ownParent(); p; p = p->ownParent()) {
        if (!p->isVisible()) return false;
    }
    return true;
}

void CCControl::releaseHandler(int handler)
{
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    // Ids of zero or below are taken as no handler and not reported to the engine.
    if (engine && handler > 0) engine->removeScriptHandler(handler);
}

void CCControl::addHandleOfControlEvent(int nFunID, CCControlEvent controlEvent)
{
    auto it = m_mapHandleOfControlEvent.find(static_cast<int>(controlEvent));
    if (it != m_mapHandleOfControlEvent.end()) {
        // Storing the same id again must not release it, or the map would keep an id the engine
        // has dropped.
        if (it->second != nFunID) releaseHandler(it->second);
        it->second = nFunID;
        return;
    }
    m_mapHandleOfControlEvent[static_cast<int>(controlEvent)] = nFunID;
}

void CCControl::removeHandleOfControlEvent(CCControlEvent controlEvent)
{
    auto it = m_mapHandleOfControlEvent.find(static_cast<int>(controlEvent));
    if (it == m_mapHandleOfControlEvent.end()) return;
    // The id is read before erase, which invalidates the iterator.
    releaseHandler(it->second);
    m_mapHandleOfControlEvent.erase(it);
}

int CCControl::getHandleOfControlEvent(CCControlEvent controlEvent)
{
    auto it = m_mapHandleOfControlEvent.find(static_cast<int>(controlEvent));
    return it == m_mapHandleOfControlEvent.end() ? -1 : it->second;
}

void CCControl::heldObjects(CCHeldObjects& held)
{
    CCLayerRGBA::heldObjects(held);
    held.member(m_pDispatchTable);
}

}  // namespace extension
}  // namespace talvo2d
