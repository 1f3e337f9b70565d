/*
 * Gives components their default behaviour: the hooks do nothing or report success, and the
 * accessors keep the owner, the name and the enabled flag.
 */
#include "support/component/CCComponent.h"

NS_CC_BEGIN

CCComponent::CCComponent() : m_pOwner(nullptr), m_bEnabled(true) {}

CCComponent::~CCComponent() {}

bool CCComponent::init() { return true; }

void CCComponent::onEnter() {}

void CCComponent::onExit() {}

void CCComponent::update(float delta) { CC_UNUSED_PARAM(delta); }

bool CCComponent::serialize(void* r) {
    CC_UNUSED_PARAM(r);
    return true;
}

// The object comes back autoreleased, so a caller that keeps it must retain it. After a failed
// init no pool holds it yet, hence the plain delete.
CCComponent* CCComponent::create() {
    CCComponent* pRet = new CCComponent();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

const char* CCComponent::getName() const { return m_strName.c_str(); }

CCNode* CCComponent::getOwner() const { return m_pOwner; }

void CCComponent::setOwner(CCNode* pOwner) { m_pOwner = pOwner; }

bool CCComponent::isEnabled() const { return m_bEnabled; }

void CCComponent::setEnabled(bool b) { m_bEnabled = b; }

NS_CC_END
