/*
 * Keeps a node's components in a dictionary by name, created on the first add, when the node's
 * per-frame update is scheduled too. A component's owner pointer doubles as its mark of
 * membership: add sets it, removal clears it, and visit tests it before each update. Hooks may
 * change the container while it is being walked, so the loops hold their own references. Refused
 * arguments are reported through refuseInput and change nothing.
 */
#include "support/component/CCComponentContainer.h"

#include "cocoa/CCDictionary.h"
#include "support/InputCheck.h"
#include "support/component/CCComponent.h"

#include <vector>

NS_CC_BEGIN

CCComponentContainer::~CCComponentContainer() { CC_SAFE_RELEASE(m_pComponents); }

// A null name is reported, while an empty or unknown one quietly gives null.
CCComponent* CCComponentContainer::get(const char* pName) const {
    if (!pName) {
        refuseInput("Argument must be non-nil");
        return nullptr;
    }
    if (!m_pComponents || !*pName) return nullptr;
    return dynamic_cast<CCComponent*>(m_pComponents->objectForKey(std::string(pName)));
}

bool CCComponentContainer::add(CCComponent* pCom) {
    if (!pCom) {
        refuseInput("Argument must be non-nil");
        return false;
    }
    if (pCom->getOwner()) {
        refuseInput("Component already added. It can't be added again");
        return false;
    }
    // The dictionary would refuse an empty name anyway; refuse it here,
    // before the owner's update gets scheduled for nothing.
    if (!*pCom->getName()) {
        refuseInput("Invalid Argument!");
        return false;
    }
    if (!m_pComponents) {
        alloc();
        m_pfnScheduleUpdate(m_pOwner);
    }
    // Storing under a taken name would push out the earlier component without its onExit and with
    // its owner still set.
    if (m_pComponents->objectForKey(std::string(pCom->getName()))) {
        refuseInput("Component already added. It can't be added again");
        return false;
    }
    // Owner and dictionary entry are in place before onEnter, so the hook can already use the
    // owner and find its component by name.
    pCom->setOwner(m_pOwner);
    m_pComponents->setObject(pCom, std::string(pCom->getName()));
    pCom->onEnter();
    return true;
}

bool CCComponentContainer::remove(const char* pName) {
    if (!pName) {
        refuseInput("Argument must be non-nil");
        return false;
    }
    if (!m_pComponents || !*pName) return false;
    CCComponent* com = dynamic_cast<CCComponent*>(m_pComponents->objectForKey(std::string(pName)));
    if (!com) return false;
    com->retain();  // alive through its onExit
    // Here the hook runs while the component is still stored and owned.
    com->onExit();
    com->setOwner(nullptr);
    m_pComponents->removeObjectForKey(std::string(pName));
    com->release();
    return true;
}

void CCComponentContainer::removeAll() {
    if (!m_pComponents) return;
    // Always the first element: an onExit that removes other components
    // cannot leave this loop holding a freed element.
    while (CCDictElement* pElement = m_pComponents->m_pElements) {
        CCComponent* com = static_cast<CCComponent*>(pElement->getObject());
        com->retain();
        // Taken out before onExit, unlike in remove, so a hook that removes its own name finds
        // nothing and onExit does not run twice.
        m_pComponents->removeObjectForElememt(pElement);
        com->onExit();
        com->setOwner(nullptr);
        com->release();
    }
    m_pfnUnscheduleUpdate(m_pOwner);
}

void CCComponentContainer::alloc() {
    m_pComponents = CCDictionary::create();
    // create gives an autoreleased dictionary; this reference keeps it until the destructor
    // releases it.
    m_pComponents->retain();
}

void CCComponentContainer::visit(float fDelta) {
    if (!m_pComponents || !m_pComponents->m_pElements) return;
    // A component's update may add or remove components: walk a retained
    // snapshot, and skip the ones removed meanwhile.
    std::vector<CCComponent*> snapshot;
    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(m_pComponents, pElement) {
        CCComponent* com = static_cast<CCComponent*>(pElement->getObject());
        com->retain();
        snapshot.push_back(com);
    }
    for (CCComponent* com : snapshot) {
        // A component removed by an earlier update in this loop has no owner any more and is
        // skipped. One added meanwhile is not in the snapshot and waits for the next visit.
        if (com->getOwner() == m_pOwner) com->update(fDelta);
    }
    // Released only after the loop, as this may be the last reference to a component removed
    // during it.
    for (CCComponent* com : snapshot) com->release();
}

void CCComponentContainer::heldObjects(CCHeldObjects& held) {
    if (held.lettingGo()) {
        removeAll();
    } else if (held.listing()) {
        held.held(m_pComponents);
    }
}

// removeAll leaves an empty dictionary behind, so a non-null pointer alone does not mean there are
// components.
bool CCComponentContainer::isEmpty() const { return !m_pComponents || m_pComponents->count() == 0; }

NS_CC_END
