/*
 * Holds one step of an animation: a picture, its length in delay units and an optional dictionary
 * of user info. The picture and the dictionary are retained by their setters and released by the
 * destructor, and either may be null. Initialising goes through the setters, so it can be repeated
 * on the same frame without leaking what was held before.
 */
#include "sprite_nodes/CCAnimationFrame.h"

#include "cocoa/CCDictionary.h"
#include "cocoa/CCZone.h"
#include "sprite_nodes/CCSpriteFrame.h"

NS_CC_BEGIN

CCAnimationFrame::CCAnimationFrame()
    : m_pSpriteFrame(nullptr), m_fDelayUnits(0.0f), m_pUserInfo(nullptr)
{
}

CCAnimationFrame::~CCAnimationFrame()
{
    CC_SAFE_RELEASE(m_pSpriteFrame);
    CC_SAFE_RELEASE(m_pUserInfo);
}

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo)
{
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* pSpriteFrame)
{
    if (m_pSpriteFrame != pSpriteFrame) {
        // The new picture is retained before the old one is released, in case the old one was
        // keeping it alive.
        CC_SAFE_RETAIN(pSpriteFrame);
        CC_SAFE_RELEASE(m_pSpriteFrame);
        m_pSpriteFrame = pSpriteFrame;
    }
}

void CCAnimationFrame::setUserInfo(CCDictionary* pUserInfo)
{
    if (m_pUserInfo != pUserInfo) {
        CC_SAFE_RETAIN(pUserInfo);
        CC_SAFE_RELEASE(m_pUserInfo);
        m_pUserInfo = pUserInfo;
    }
}

// The picture and user info are copied too, not shared. Each copy is autoreleased because the
// initialiser takes its own reference; the returned frame is not, so the caller must release it.
CCObject* CCAnimationFrame::copyWithZone(CCZone* pZone)
{
    CCAnimationFrame* pCopy = nullptr;
    if (pZone && pZone->m_pCopyObject) {
        pCopy = static_cast<CCAnimationFrame*>(pZone->m_pCopyObject);
    } else {
        pCopy = new CCAnimationFrame();
    }
    // A frame without a picture copies to a frame without one.
    CCSpriteFrame* frameCopy = nullptr;
    if (m_pSpriteFrame) {
        frameCopy = static_cast<CCSpriteFrame*>(m_pSpriteFrame->copy());
        frameCopy->autorelease();
    }
    CCDictionary* infoCopy = nullptr;
    if (m_pUserInfo) {
        infoCopy = static_cast<CCDictionary*>(m_pUserInfo->copy());
        if (infoCopy) {
            infoCopy->autorelease();
        }
    }
    pCopy->initWithSpriteFrame(frameCopy, m_fDelayUnits, infoCopy);
    return pCopy;
}

void CCAnimationFrame::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(m_pSpriteFrame);
    held.member(m_pUserInfo);
}

NS_CC_END
