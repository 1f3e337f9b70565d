/*
 * Builds the frame list from sprite frames, which are wrapped one unit each, or from ready
 * animation frames, which are copied with their own units. Both initialisers add the units to a
 * running total as frames go in, and the duration is that total times the length of one unit. One
 * of the initialisers has to run before single frames can be appended, because the constructor
 * leaves the list null. Copying an animation goes through the animation-frame initialiser, so the
 * copy gets its own frames.
 */
#include "sprite_nodes/CCAnimation.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCZone.h"
#include "platform/CCCommon.h"
#include "support/InputCheck.h"
#include "sprite_nodes/CCAnimationFrame.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

NS_CC_BEGIN

CCAnimation::CCAnimation()
    : m_fTotalDelayUnits(0.0f), m_fDelayPerUnit(0.0f), m_pFrames(nullptr),
      m_bRestoreOriginalFrame(false), m_uLoops(0)
{
}

CCAnimation::~CCAnimation()
{
    CC_SAFE_RELEASE(m_pFrames);
}

// Like the other factories here, this autoreleases the reference that new gave, so a caller that
// keeps the animation must retain it.
CCAnimation* CCAnimation::create()
{
    CCAnimation* pAnimation = new CCAnimation();
    pAnimation->init();
    pAnimation->autorelease();
    return pAnimation;
}

CCAnimation* CCAnimation::createWithSpriteFrames(CCArray* frames, float delay)
{
    CCAnimation* pAnimation = new CCAnimation();
    pAnimation->initWithSpriteFrames(frames, delay);
    pAnimation->autorelease();
    return pAnimation;
}

CCAnimation* CCAnimation::create(CCArray* arrayOfAnimationFrames, float delayPerUnit, unsigned int loops)
{
    CCAnimation* pAnimation = new CCAnimation();
    pAnimation->initWithAnimationFrames(arrayOfAnimationFrames, delayPerUnit, loops);
    pAnimation->autorelease();
    return pAnimation;
}

CCAnimation* CCAnimation::create(CCArray* arrayOfAnimationFrames, float delayPerUnit)
{
    return create(arrayOfAnimationFrames, delayPerUnit, 1);
}

// Passing null still installs a list, an empty one, which is what addSpriteFrame needs; the delay
// per unit stays 0 until it is set.
bool CCAnimation::init()
{
    return initWithSpriteFrames(nullptr, 0.0f);
}

bool CCAnimation::initWithSpriteFrames(CCArray* pFrames, float delay)
{
    m_uLoops = 1;
    m_fDelayPerUnit = delay;
    // The list must be in place before the loop, which adds straight into m_pFrames.
    setFrames(CCArray::create());

    if (pFrames) {
        CCObject* pObj = nullptr;
        CCARRAY_FOREACH(pFrames, pObj) {
            CCSpriteFrame* frame = dynamic_cast<CCSpriteFrame*>(pObj);
            if (!frame) {
                // Arrays can come from scripts: refused with a log line.
                CCLog("%s", "element type is wrong!");
                continue;
            }
            CCAnimationFrame* animFrame = new CCAnimationFrame();
            animFrame->initWithSpriteFrame(frame, 1, nullptr);
            m_pFrames->addObject(animFrame);
            // Drops the reference from new, leaving the array as the frame's holder.
            animFrame->release();
            // Only accepted entries count: four sprite frames and one wrong element at a delay of
            // 0.25 give 4 units and a duration of 1.0.
            m_fTotalDelayUnits++;
        }
    }
    return true;
}

bool CCAnimation::initWithAnimationFrames(CCArray* arrayOfAnimationFrames, float delayPerUnit, unsigned int loops)
{
    m_fDelayPerUnit = delayPerUnit;
    m_uLoops = loops;

    // Each frame is copied so that the animation owns its frames alone.
    CCArray* frames = CCArray::create();
    if (arrayOfAnimationFrames) {
        CCObject* pObj = nullptr;
        CCARRAY_FOREACH(arrayOfAnimationFrames, pObj) {
            CCAnimationFrame* animFrame = dynamic_cast<CCAnimationFrame*>(pObj);
            if (!animFrame) {
                // Arrays can come from scripts: refused with a log line.
                CCLog("%s", "element type is wrong!");
                continue;
            }
            CCObject* copied = animFrame->copy();
            frames->addObject(copied);
            copied->release();
            // Units may be fractional: frames of 1, 2 and 0.5 units add 3.5, which at 0.2 per unit
            // lasts 0.7.
            m_fTotalDelayUnits += animFrame->getDelayUnits();
        }
    }
    // The old list stays in place until copying is done, so it can itself be the source.
    setFrames(frames);
    return true;
}

void CCAnimation::addSpriteFrame(CCSpriteFrame* pFrame)
{
    // An animation a script made with new and never initialised, or whose
    // frame list it set to nil, has no list to add to.
    if (!m_pFrames) {
        refuseInput("CCAnimation: no frame list (init first); addSpriteFrame refused");
        return;
    }
    CCAnimationFrame* animFrame = new CCAnimationFrame();
    // A null sprite frame is accepted too and becomes a frame without a picture that still takes
    // up one unit.
    animFrame->initWithSpriteFrame(pFrame, 1.0f, nullptr);
    m_pFrames->addObject(animFrame);
    animFrame->release();
    m_fTotalDelayUnits++;
}

void CCAnimation::addSpriteFrameWithFileName(const char* pszFileName)
{
    CCTexture2D* pTexture = pszFileName ? CCTextureCache::sharedTextureCache()->addImage(pszFileName) : nullptr;
    if (!pTexture) {
        // No picture, no frame: the total stays as it was.
        return;
    }
    // The frame covers the whole texture, from the origin to its content size.
    CCRect rect = CCRectZero;
    rect.size = pTexture->getContentSize();
    addSpriteFrame(CCSpriteFrame::createWithTexture(pTexture, rect));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* pobTexture, const CCRect& rect)
{
    addSpriteFrame(CCSpriteFrame::createWithTexture(pobTexture, rect));
}

float CCAnimation::getDuration()
{
    return m_fTotalDelayUnits * m_fDelayPerUnit;
}

void CCAnimation::setFrames(CCArray* pFrames)
{
    if (m_pFrames != pFrames) {
        // Retaining first matters when the old array holds the last reference to the new one.
        CC_SAFE_RETAIN(pFrames);
        CC_SAFE_RELEASE(m_pFrames);
        m_pFrames = pFrames;
    }
}

// The result is not autoreleased, so the caller owns a freshly made copy. A zone that already
// carries an object, as when a subclass copies itself, has that object filled instead. A null
// frame list copies to an empty one.
CCObject* CCAnimation::copyWithZone(CCZone* pZone)
{
    CCAnimation* pCopy = nullptr;
    if (pZone && pZone->m_pCopyObject) {
        pCopy = static_cast<CCAnimation*>(pZone->m_pCopyObject);
    } else {
        pCopy = new CCAnimation();
    }
    pCopy->initWithAnimationFrames(m_pFrames, m_fDelayPerUnit, m_uLoops);
    pCopy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return pCopy;
}

void CCAnimation::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.member(m_pFrames);
}

NS_CC_END
