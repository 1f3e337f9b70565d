#include "platform/ios/CCDirectorCaller.h"

#include <cmath>

#include "CCDisplayLinkDirector.h"
#include "QuartzCore/CADisplayLink.h"
#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"

namespace talvo2d {

static CCDirectorCaller* s_sharedDirectorCaller = nullptr;
static void (*s_passHook)() = nullptr;
static void (*s_passEndHook)() = nullptr;

void CCDirectorCaller::setPassHook(void (*hook)())
{
    s_passHook = hook;
}

void CCDirectorCaller::setPassEndHook(void (*hook)())
{
    s_passEndHook = hook;
}

CCDirectorCaller* CCDirectorCaller::sharedDirectorCaller()
{
    if (s_sharedDirectorCaller == nullptr) {
        s_sharedDirectorCaller = new CCDirectorCaller();
    }
    return s_sharedDirectorCaller;
}

void CCDirectorCaller::destroy()
{
    TALVO_TRACE("CCDirectorCaller::destroy");
    if (s_sharedDirectorCaller) {
        CCDirectorCaller* caller = s_sharedDirectorCaller;
        s_sharedDirectorCaller = nullptr;
        caller->invalidate();
        caller->release();
    }
}

CCDirectorCaller::CCDirectorCaller()
    : m_pDisplayLink(nullptr)
    , m_nInterval(1)
{
}

CCDirectorCaller::~CCDirectorCaller()
{
    TALVO_TRACE("CCDirectorCaller dealloc");
}

int CCDirectorCaller::frameIntervalForSeconds(double seconds)
{
    double refreshes = std::trunc(60.0 * seconds);
    // Rates above 60 (or a non-finite interval) would give a frame interval
    // of 0 or a value no link can take: stay within one to sixty refreshes.
    if (!(refreshes >= 1.0)) {
        return 1;
    }
    if (refreshes > 60.0) {
        return 60;
    }
    return (int)refreshes;
}

void CCDirectorCaller::invalidate()
{
    if (m_pDisplayLink) {
        m_pDisplayLink->invalidate();
        m_pDisplayLink->release();
    }
    m_pDisplayLink = nullptr;
}

void CCDirectorCaller::makeDisplayLink()
{
    invalidate();
    // Held by the caller as well as by the run loop: a loop that ends with
    // its thread must not leave the caller pointing at a freed link.
    m_pDisplayLink = CADisplayLink::displayLinkWithTargetSelector(this, &CCDirectorCaller::doCaller);
    m_pDisplayLink->retain();
    m_pDisplayLink->setFrameInterval(m_nInterval);
    m_pDisplayLink->addToRunLoopForMode(NSRunLoop::currentRunLoop(), NSDefaultRunLoopMode);
}

void CCDirectorCaller::startMainLoop()
{
    makeDisplayLink();
}

void CCDirectorCaller::setAnimationInterval(double interval)
{
    m_nInterval = frameIntervalForSeconds(interval);
    makeDisplayLink();
}

void CCDirectorCaller::doCaller(CADisplayLink* sender)
{
    CC_UNUSED_PARAM(sender);
    if (s_passHook) s_passHook();
    CCDisplayLinkDirector::mainLoopOfSharedDirector();
    if (s_passEndHook) s_passEndHook();
}

}  // namespace talvo2d
