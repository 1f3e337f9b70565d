#ifndef TALVO2D_SPRITE_NODES_CCANIMATIONCACHE_H
#define TALVO2D_SPRITE_NODES_CCANIMATIONCACHE_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCAnimation;
class CCDictionary;

// The process-wide store of animations by name, filled by hand or from
// animation files (formats 1 and 2) that name their pictures by sprite-frame
// name. Animation files are package data: a file that cannot be read or
// whose format is unknown is logged and refused in both flavours.
class CC_DLL CCAnimationCache : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCAnimationCache();
    virtual ~CCAnimationCache();

    static CCAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    bool init();

    void addAnimation(CCAnimation* animation, const char* name);
    void removeAnimationByName(const char* name);
    CCAnimation* animationByName(const char* name);

    void addAnimationsWithDictionary(CCDictionary* dictionary);
    void addAnimationsWithFile(const char* plist);

private:
    void parseVersion1(CCDictionary* animations);
    void parseVersion2(CCDictionary* animations);

    CCDictionary* m_pAnimations;
};

NS_CC_END

#endif
