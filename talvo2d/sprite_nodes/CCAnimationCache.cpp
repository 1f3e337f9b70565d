/*
 * Keeps animations in a dictionary by name and fills it from property lists. A file is resolved to
 * a path and read into a dictionary, whose sprite sheets are loaded first; its format number then
 * picks one of two readers. Both readers look up each picture by name in the shared sprite-frame
 * cache, skip what they cannot find, and store the result through addAnimation. Bad entries are
 * logged and passed over, so one broken animation does not stop those after it.
 */
#include "sprite_nodes/CCAnimationCache.h"
#include "support/PackageMemory.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationFrame.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

NS_CC_BEGIN

static CCAnimationCache* s_pSharedAnimationCache = nullptr;

CCAnimationCache::CCAnimationCache() : m_pAnimations(nullptr)
{
}

CCAnimationCache::~CCAnimationCache()
{
    CC_SAFE_RELEASE(m_pAnimations);
}

CCAnimationCache* CCAnimationCache::sharedAnimationCache()
{
    // Created on first use, and again on the first use after a purge. The check takes no lock.
    if (!s_pSharedAnimationCache) {
        // The host's, whichever package's call asked first.
        PackageMemory::HostWork host;
        // The constructor leaves the dictionary null, so init must follow; both run while the host
        // scope above is alive.
        s_pSharedAnimationCache = new CCAnimationCache();
        s_pSharedAnimationCache->init();
    }
    return s_pSharedAnimationCache;
}

void CCAnimationCache::purgeSharedAnimationCache()
{
    // Also clears the pointer, so the next request builds a new, empty cache instead of returning
    // the released one.
    CC_SAFE_RELEASE_NULL(s_pSharedAnimationCache);
}

// Calling this again swaps in an empty dictionary and so forgets the stored names. The reference
// from new is kept as the member's own and is released in the destructor.
bool CCAnimationCache::init()
{
    CC_SAFE_RELEASE(m_pAnimations);
    m_pAnimations = new CCDictionary();
    return true;
}

// A null animation, a null or empty name, or a cache that was never initialised makes this do
// nothing, without a log line.
void CCAnimationCache::addAnimation(CCAnimation* animation, const char* name)
{
    if (!animation || !name || !*name || !m_pAnimations) {
        return;
    }
    m_pAnimations->setObject(animation, name);
}

void CCAnimationCache::removeAnimationByName(const char* name)
{
    if (!name || !*name || !m_pAnimations) {
        return;
    }
    m_pAnimations->removeObjectForKey(name);
}

// Returns null for an unusable name. The cast is unchecked and relies on addAnimation being the
// one place that puts entries in. The result is not retained here, so a caller that needs it
// beyond the entry's removal must retain it.
CCAnimation* CCAnimationCache::animationByName(const char* name)
{
    if (!name || !*name || !m_pAnimations) {
        return nullptr;
    }
    return static_cast<CCAnimation*>(m_pAnimations->objectForKey(name));
}

// The readers below fill this instance; the rest of the engine only ever
// uses the shared one, so the two are the same there.

void CCAnimationCache::parseVersion1(CCDictionary* animations)
{
    // Format 1 lists plain frame names and gives one delay per animation.
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(animations, pElement) {
        const char* name = pElement->getStrKey();
        CCDictionary* animationDict = dynamic_cast<CCDictionary*>(pElement->getObject());
        // An entry that is no dictionary and one without a frame array both end up null here and
        // share the log line below.
        CCArray* frameNames = animationDict ? dynamic_cast<CCArray*>(animationDict->objectForKey("frames")) : nullptr;
        if (!frameNames) {
            CCLog("talvo2d: CCAnimationCache: Animation '%s' found in dictionary without any frames - cannot add to animation cache.", name);
            continue;
        }
        float delay = animationDict->valueForKey("delay")->floatValue();

        CCArray* frames = CCArray::createWithCapacity(frameNames->count());
        CCObject* pObj = nullptr;
        CCARRAY_FOREACH(frameNames, pObj) {
            CCString* frameName = dynamic_cast<CCString*>(pObj);
            const char* frameNameText = frameName ? frameName->getCString() : "";
            CCSpriteFrame* spriteFrame = frameCache->spriteFrameByName(frameNameText);
            if (!spriteFrame) {
                CCLog("talvo2d: CCAnimationCache: Animation '%s' refers to frame '%s' which is not currently in the CCSpriteFrameCache. This frame will not be added to the animation.", name, frameNameText);
                continue;
            }
            CCAnimationFrame* animFrame = new CCAnimationFrame();
            // Each frame lasts one unit and carries no user info, so the animation's delay is the
            // time per frame.
            animFrame->initWithSpriteFrame(spriteFrame, 1, nullptr);
            frames->addObject(animFrame);
            animFrame->release();
        }

        // With three names listed and two found, the animation is still added, with two frames and
        // a warning; at a delay of 0.2 it lasts 0.4. With none found it is left out.
        if (frames->count() == 0) {
            CCLog("talvo2d: CCAnimationCache: None of the frames for animation '%s' were found in the CCSpriteFrameCache. Animation is not being added to the Animation Cache.", name);
            continue;
        } else if (frames->count() != frameNames->count()) {
            CCLog("talvo2d: CCAnimationCache: An animation in your dictionary refers to a frame which is not in the CCSpriteFrameCache. Some or all of the frames for the animation '%s' may be missing.", name);
        }
        // The factory copies the frames, so the array built here is only temporary. Format 1 has
        // no loop count and plays once.
        addAnimation(CCAnimation::create(frames, delay, 1), name);
    }
}

void CCAnimationCache::parseVersion2(CCDictionary* animations)
{
    // Format 2 gives each frame its own dictionary, with a picture name, a length in units and
    // optional user info. Unlike format 1, an animation whose frames were all skipped is still
    // added, with an empty list.
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(animations, pElement) {
        const char* name = pElement->getStrKey();
        CCDictionary* animationDict = dynamic_cast<CCDictionary*>(pElement->getObject());
        // Tested before the frame array because the loop and restore values are read from this
        // dictionary first.
        if (!animationDict) {
            CCLog("talvo2d: CCAnimationCache: Animation '%s' found in dictionary without any frames - cannot add to animation cache.", name);
            continue;
        }
        const CCString* loops = animationDict->valueForKey("loops");
        bool restoreOriginalFrame = animationDict->valueForKey("restoreOriginalFrame")->boolValue();
        CCArray* frameArray = dynamic_cast<CCArray*>(animationDict->objectForKey("frames"));
        if (!frameArray) {
            CCLog("talvo2d: CCAnimationCache: Animation '%s' found in dictionary without any frames - cannot add to animation cache.", name);
            continue;
        }

        CCArray* frames = CCArray::createWithCapacity(frameArray->count());
        CCObject* pObj = nullptr;
        CCARRAY_FOREACH(frameArray, pObj) {
            CCDictionary* entry = dynamic_cast<CCDictionary*>(pObj);
            if (!entry) {
                CCLog("talvo2d: CCAnimationCache: Animation '%s' refers to frame '%s' which is not currently in the CCSpriteFrameCache. This frame will not be added to the animation.", name, "");
                continue;
            }
            const char* spriteFrameName = entry->valueForKey("spriteframe")->getCString();
            CCSpriteFrame* spriteFrame = frameCache->spriteFrameByName(spriteFrameName);
            if (!spriteFrame) {
                CCLog("talvo2d: CCAnimationCache: Animation '%s' refers to frame '%s' which is not currently in the CCSpriteFrameCache. This frame will not be added to the animation.", name, spriteFrameName);
                continue;
            }
            float delayUnits = entry->valueForKey("delayUnits")->floatValue();
            // Null when the entry has no notification dictionary, which the frame accepts as no
            // user info.
            CCDictionary* userInfo = dynamic_cast<CCDictionary*>(entry->objectForKey("notification"));
            CCAnimationFrame* animFrame = new CCAnimationFrame();
            animFrame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
            frames->addObject(animFrame);
            animFrame->release();
        }

        // Scales the units of the frames: entries of 1 and 3 units at 0.1 per unit last 0.4.
        float delayPerUnit = animationDict->valueForKey("delayPerUnit")->floatValue();
        // A negative loop count has no sensible meaning; it reads as its
        // unsigned value, as the loop count is unsigned everywhere else.
        unsigned int loopCount = loops->length() != 0 ? static_cast<unsigned int>(loops->intValue()) : 1;
        CCAnimation* animation = new CCAnimation();
        animation->initWithAnimationFrames(frames, delayPerUnit, loopCount);
        animation->setRestoreOriginalFrame(restoreOriginalFrame);
        addAnimation(animation, name);
        // Balances the new above; the cache's dictionary is left as the holder.
        animation->release();
    }
}

void CCAnimationCache::addAnimationsWithDictionary(CCDictionary* dictionary)
{
    if (!dictionary) {
        return;
    }
    CCDictionary* animations = dynamic_cast<CCDictionary*>(dictionary->objectForKey("animations"));
    if (!animations) {
        CCLog("talvo2d: CCAnimationCache: No animations were found in provided dictionary.");
        return;
    }

    // A dictionary without a properties section is read as format 1.
    unsigned int version = 1;
    CCDictionary* properties = dynamic_cast<CCDictionary*>(dictionary->objectForKey("properties"));
    if (properties) {
        version = properties->valueForKey("format")->intValue();
        CCArray* spritesheets = dynamic_cast<CCArray*>(properties->objectForKey("spritesheets"));
        if (spritesheets) {
            CCObject* pObj = nullptr;
            CCARRAY_FOREACH(spritesheets, pObj) {
                CCString* name = dynamic_cast<CCString*>(pObj);
                if (name) {
                    // The sheets have to be loaded before the readers run, since those find
                    // pictures only by name in the sprite-frame cache. This happens before the
                    // format is checked, so sheets named in a refused file are loaded too.
                    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(name->getCString());
                }
            }
        }
    }

    switch (version) {
    case 1:
        parseVersion1(animations);
        break;
    case 2:
        parseVersion2(animations);
        break;
    default:
        // Package data: refused with a log line in both flavours.
        CCLog("talvo2d: CCAnimationCache: %s", "Invalid animation format");
        break;
    }
}

void CCAnimationCache::addAnimationsWithFile(const char* plist)
{
    CCAssert(plist, "Invalid texture file name");
    // Needed wherever the assert lets execution go on, since the name is used right below.
    if (!plist) {
        return;
    }
    std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    CCDictionary* dict = CCDictionary::createWithContentsOfFile(path.c_str());
    if (!dict) {
        CCLog("talvo2d: CCAnimationCache: File could not be found: %s", plist);
        return;
    }
    // Animations already in the cache under other names stay, so several files can be loaded one
    // after another.
    addAnimationsWithDictionary(dict);
}

void CCAnimationCache::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(m_pAnimations);
}

NS_CC_END
