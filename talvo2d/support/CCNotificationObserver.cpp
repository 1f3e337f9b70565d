/*
 * Keeps one notification registration: it takes its own copy of the name, frees it at the end, and
 * calls the stored method on the stored target.
 */
#include "support/CCNotificationObserver.h"

#include "support/CheckedAllocation.h"

#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

CCNotificationObserver::CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                               CCObject* obj)
    : m_target(target), m_selector(selector), m_name(nullptr), m_object(obj), m_nHandler(0), m_bRemoved(false) {
    if (!name) name = "";
    // Null when the allocator refused the copy: the centre then refuses
    // the observer.
    m_name = ccStrdup(name);
}

CCNotificationObserver::~CCNotificationObserver() { std::free(m_name); }

// A non-null obj goes to the method in place of the registered one; without a target or a method
// nothing is called.
void CCNotificationObserver::performSelector(CCObject* obj) {
    if (m_target && m_selector) (m_target->*m_selector)(obj ? obj : m_object);
}

NS_CC_END
