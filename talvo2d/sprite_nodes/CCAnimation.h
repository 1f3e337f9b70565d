/*
 * Declares a timed sequence of frames whose length is measured in delay units, so that one setting
 * rescales the whole sequence. Frames come in through an initialiser or the add methods, which
 * also count the units; the getters read that state back, and the duration is worked out from it
 * on request.
 */
#ifndef TALVO2D_SPRITE_NODES_CCANIMATION_H
#define TALVO2D_SPRITE_NODES_CCANIMATION_H

#include "cocoa/CCObject.h"
#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

class CCArray;
class CCSpriteFrame;
class CCTexture2D;

// An ordered list of animation frames with the length of one delay unit,
// a loop count and the flag that restores the sprite's earlier frame at
// the end. The duration is computed, never stored.
class CC_DLL CCAnimation : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCAnimation();
    virtual ~CCAnimation();

    static CCAnimation* create();
    static CCAnimation* createWithSpriteFrames(CCArray* arrayOfSpriteFrameNames, float delay = 0.0f);
    static CCAnimation* create(CCArray* arrayOfAnimationFrameNames, float delayPerUnit, unsigned int loops);
    static CCAnimation* create(CCArray* arrayOfAnimationFrameNames, float delayPerUnit);

    bool init();
    bool initWithSpriteFrames(CCArray* pFrames, float delay = 0.0f);
    // The frames passed in are copied, so later changes to the originals do not reach the
    // animation.
    bool initWithAnimationFrames(CCArray* arrayOfAnimationFrames, float delayPerUnit, unsigned int loops);

    void addSpriteFrame(CCSpriteFrame* pFrame);
    void addSpriteFrameWithFileName(const char* pszFileName);
    void addSpriteFrameWithTexture(CCTexture2D* pobTexture, const CCRect& rect);

    virtual CCObject* copyWithZone(CCZone* pZone);

    virtual float getTotalDelayUnits() { return m_fTotalDelayUnits; }
    virtual float getDelayPerUnit() { return m_fDelayPerUnit; }
    virtual void setDelayPerUnit(float v) { m_fDelayPerUnit = v; }
    virtual float getDuration();
    // Hands out the live array, not a copy, and is null before an initialiser has run.
    virtual CCArray* getFrames() { return m_pFrames; }
    virtual void setFrames(CCArray* pFrames);
    virtual bool getRestoreOriginalFrame() { return m_bRestoreOriginalFrame; }
    virtual void setRestoreOriginalFrame(bool v) { m_bRestoreOriginalFrame = v; }
    virtual unsigned int getLoops() { return m_uLoops; }
    virtual void setLoops(unsigned int v) { m_uLoops = v; }

protected:
    // Sum of the units of the frames as they were added, not a time.
    float m_fTotalDelayUnits;
    float m_fDelayPerUnit;
    // Retained; released by the destructor or when setFrames replaces it.
    CCArray* m_pFrames;
    bool m_bRestoreOriginalFrame;
    unsigned int m_uLoops;
};

NS_CC_END

#endif
