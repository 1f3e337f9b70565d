/*
 * Binds a target, a member function and an event, and calls the function later with the sender and
 * that event.
 */
#include "GUI/CCControlExtension/CCInvocation.h"

namespace talvo2d {
namespace extension {

CCInvocation* CCInvocation::create(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent)
{
    CCInvocation* p = new CCInvocation(target, action, controlEvent);
    p->autorelease();
    return p;
}

CCInvocation::CCInvocation(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent)
    : m_action(action)
    , m_target(target)
    , m_controlEvent(controlEvent)
{
}

void CCInvocation::invoke(CCObject* sender)
{
    // With a null target or action the call does nothing.
    if (m_target && m_action) (m_target->*m_action)(sender, m_controlEvent);
}

}  // namespace extension
}  // namespace talvo2d
