/*
 * Runs the director's passes under the frame lock: a pending purge comes first, otherwise a frame
 * is drawn unless the animation is stopped, which is just a flag the pass reads.
 */
#include "CCDisplayLinkDirector.h"

#include "cocoa/CCPoolManager.h"
#include "platform/CCTime.h"
#include "platform/ios/CCApplication.h"

NS_CC_BEGIN

void CCDisplayLinkDirector::startAnimation(void)
{
    CCLogTrace("[startAnimation]");
    CCTime::gettimeofdayTalvo2d(m_pLastUpdate, nullptr);
    m_bInvalid = false;
    CCApplication::sharedApplication()->setAnimationInterval(m_dAnimationInterval);
}

void CCDisplayLinkDirector::mainLoop(void)
{
    lockDirector();
    bool purged = false;
    if (m_bPurgeDirecotorInNextLoop) {
        m_bPurgeDirecotorInNextLoop = false;
        m_bReleaseAfterUnlock = true;
        purgeDirector();
        purged = true;
    } else if (!m_bInvalid) {
        drawScene();
        CCPoolManager::sharedPoolManager()->pop();
    }
    // Reached while stopped and after a purge too; the director still exists then, as its last
    // reference is dropped below.
    if (m_bTraverseFPS) {
        traverseFPS();
    }
    unlockDirector();
    if (purged) {
        // The purge left the director's last reference for after the
        // unlock, so the pass never runs on a freed director.
        release();
    }
}

void CCDisplayLinkDirector::mainLoopOfSharedDirector()
{
    // mainLoop takes this lock again, so it must allow nested locking by one thread.
    lockDirector();
    CCDirector::sharedDirector()->mainLoop();
    unlockDirector();
}

void CCDisplayLinkDirector::stopAnimation(void)
{
    m_bInvalid = true;
}

void CCDisplayLinkDirector::setAnimationInterval(double dValue)
{
    m_dAnimationInterval = dValue;
    // While stopped, the interval is only stored; the next startAnimation hands it to the
    // application.
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

NS_CC_END
