#include "cocoa/CCSet.h"

#include "cocoa/CCDataVisitor.h"

NS_CC_BEGIN

CCSet::CCSet() : m_pSet(new std::set<CCObject*>) {}

CCSet::CCSet(const CCSet& rSetObject) : CCObject(), m_pSet(new std::set<CCObject*>(*rSetObject.m_pSet)) {
    for (CCObject* pObj : *m_pSet)
        if (pObj) pObj->retain();
}

CCSet::~CCSet() {
    removeAllObjects();
    delete m_pSet;
}

CCSet* CCSet::create() {
    CCSet* pRet = new CCSet();
    pRet->autorelease();
    return pRet;
}

CCSet* CCSet::copy() { return new CCSet(*this); }

CCSet* CCSet::mutableCopy() { return copy(); }

int CCSet::count() { return static_cast<int>(m_pSet->size()); }

void CCSet::addObject(CCObject* pObject) {
    if (!pObject) return;
    // Adding a member again changes nothing, not even its count: the set
    // gives back exactly one reference per member.
    if (m_pSet->insert(pObject).second) pObject->retain();
}

void CCSet::removeObject(CCObject* pObject) {
    if (m_pSet->erase(pObject) > 0) pObject->release();
}

void CCSet::removeAllObjects() {
    // Emptied before the releases, so a member's destructor that looks at
    // this set finds it consistent.
    std::set<CCObject*> members;
    members.swap(*m_pSet);
    for (CCObject* pObj : members)
        if (pObj) pObj->release();
}

bool CCSet::containsObject(CCObject* pObject) { return m_pSet->find(pObject) != m_pSet->end(); }

CCSetIterator CCSet::begin() { return m_pSet->begin(); }

CCSetIterator CCSet::end() { return m_pSet->end(); }

CCObject* CCSet::anyObject() {
    if (m_pSet->empty()) return nullptr;
    return *m_pSet->begin();
}

void CCSet::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

void CCSet::heldObjects(CCHeldObjects& held) {
    if (held.step() == CCHeldObjects::kEmptying) {
        removeAllObjects();
    } else if (held.listing()) {
        for (CCSetIterator it = begin(); it != end(); ++it) held.held(*it);
    }
}

NS_CC_END
