#include "text_input_node/CCIMEDispatcher.h"

#include "cocoa/CCObject.h"
#include "cocoa/CCWalkHold.h"

#include <algorithm>
#include <list>

NS_CC_BEGIN

namespace {

// A delegate that is an engine object whose last reference went during a
// dispatch (a receiver let go of it) is finished, kept until the walk
// ends: it is told nothing more.
bool finished(CCIMEDelegate* delegate)
{
    const CCObject* object = dynamic_cast<const CCObject*>(delegate);
    return object && object->isFinished();
}

}  // namespace

CCIMEDelegate::CCIMEDelegate()
{
    CCIMEDispatcher::sharedDispatcher()->addDelegate(this);
}

CCIMEDelegate::~CCIMEDelegate()
{
    CCIMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool CCIMEDelegate::attachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool CCIMEDelegate::detachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

class CCIMEDispatcher::Impl {
public:
    std::list<CCIMEDelegate*> m_DelegateList;
    CCIMEDelegate* m_DelegateWithIme = nullptr;

    bool has(CCIMEDelegate* d) const
    {
        return std::find(m_DelegateList.begin(), m_DelegateList.end(), d) != m_DelegateList.end();
    }
};

CCIMEDispatcher::CCIMEDispatcher()
: m_pImpl(new Impl())
{
}

CCIMEDispatcher::~CCIMEDispatcher()
{
    delete m_pImpl;
    m_pImpl = nullptr;
}

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher()
{
    static CCIMEDispatcher s_instance;
    return &s_instance;
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* pDelegate)
{
    if (!pDelegate || !m_pImpl || m_pImpl->has(pDelegate)) {
        return;
    }
    m_pImpl->m_DelegateList.push_front(pDelegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate* pDelegate)
{
    // m_pImpl is gone once the dispatcher itself was destroyed at exit;
    // a delegate that outlives it has nothing left to leave.
    if (!pDelegate || !m_pImpl || !m_pImpl->has(pDelegate)) {
        return;
    }
    if (m_pImpl->m_DelegateWithIme == pDelegate) {
        m_pImpl->m_DelegateWithIme = nullptr;
    }
    m_pImpl->m_DelegateList.remove(pDelegate);
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* pDelegate)
{
    if (!pDelegate || !m_pImpl || !m_pImpl->has(pDelegate)) {
        return false;
    }
    CCIMEDelegate* pOld = m_pImpl->m_DelegateWithIme;
    if (pOld) {
        if (!pOld->canDetachWithIME() || !pDelegate->canAttachWithIME()) {
            return false;
        }
        m_pImpl->m_DelegateWithIme = nullptr;
        pOld->didDetachWithIME();
        m_pImpl->m_DelegateWithIme = pDelegate;
        pDelegate->didAttachWithIME();
        return true;
    }
    if (!pDelegate->canAttachWithIME()) {
        return false;
    }
    m_pImpl->m_DelegateWithIme = pDelegate;
    pDelegate->didAttachWithIME();
    return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* pDelegate)
{
    if (!pDelegate || !m_pImpl || m_pImpl->m_DelegateWithIme != pDelegate) {
        return false;
    }
    if (!pDelegate->canDetachWithIME()) {
        return false;
    }
    m_pImpl->m_DelegateWithIme = nullptr;
    pDelegate->didDetachWithIME();
    return true;
}

// Each dispatch is a walk: a delegate that lets go of itself or of another
// one in its callback is freed when the outermost walk ends, not under the
// code that called it (see CCWalkHold.h).
void CCIMEDispatcher::dispatchInsertText(const char* pText, int nLen)
{
    if (!pText || nLen <= 0 || !m_pImpl || !m_pImpl->m_DelegateWithIme) {
        return;
    }
    CCWalkHold dispatching;
    if (!finished(m_pImpl->m_DelegateWithIme)) m_pImpl->m_DelegateWithIme->insertText(pText, nLen);
}

void CCIMEDispatcher::dispatchDeleteBackward()
{
    if (m_pImpl && m_pImpl->m_DelegateWithIme) {
        CCWalkHold dispatching;
        if (!finished(m_pImpl->m_DelegateWithIme)) m_pImpl->m_DelegateWithIme->deleteBackward();
    }
}

const char* CCIMEDispatcher::getContentText()
{
    const char* pText = nullptr;
    if (m_pImpl && m_pImpl->m_DelegateWithIme) {
        pText = m_pImpl->m_DelegateWithIme->getContentText();
    }
    return pText ? pText : "";
}

// Keyboard notifications go to every delegate, attached or not. The walk
// runs over a copy so that a receiver may register or leave meanwhile, and
// holds what it walks: a receiver let go of during it is told nothing more.
#define CC_IME_NOTIFY_ALL(method)                                                \
    if (!m_pImpl) {                                                              \
        return;                                                                  \
    }                                                                            \
    CCWalkHold dispatching;                                                      \
    std::list<CCIMEDelegate*> delegates = m_pImpl->m_DelegateList;               \
    for (CCIMEDelegate* d : delegates) {                                         \
        if (m_pImpl && m_pImpl->has(d) && !finished(d)) {                        \
            d->method(info);                                                     \
        }                                                                        \
    }

void CCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info)
{
    CC_IME_NOTIFY_ALL(keyboardWillShow)
}

void CCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info)
{
    CC_IME_NOTIFY_ALL(keyboardDidShow)
}

void CCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info)
{
    CC_IME_NOTIFY_ALL(keyboardWillHide)
}

void CCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info)
{
    CC_IME_NOTIFY_ALL(keyboardDidHide)
}

NS_CC_END
