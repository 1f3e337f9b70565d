#ifndef TALVO2D_SPRITE_NODES_CCANIMATIONFRAME_H
#define TALVO2D_SPRITE_NODES_CCANIMATIONFRAME_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCSpriteFrame;
class CCDictionary;

// One step of an animation: a sprite frame shown for a number of delay
// units, with an optional dictionary carried along (an animation file's
// "notification" entry).
class CC_DLL CCAnimationFrame : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCAnimationFrame();
    virtual ~CCAnimationFrame();

    virtual CCObject* copyWithZone(CCZone* pZone);

    bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo);

    virtual CCSpriteFrame* getSpriteFrame() { return m_pSpriteFrame; }
    virtual void setSpriteFrame(CCSpriteFrame* pSpriteFrame);
    virtual float getDelayUnits() { return m_fDelayUnits; }
    virtual void setDelayUnits(float fDelayUnits) { m_fDelayUnits = fDelayUnits; }
    virtual CCDictionary* getUserInfo() { return m_pUserInfo; }
    virtual void setUserInfo(CCDictionary* pUserInfo);

protected:
    CCSpriteFrame* m_pSpriteFrame;
    float m_fDelayUnits;
    CCDictionary* m_pUserInfo;
};

NS_CC_END

#endif
