/*
 * Reads sprite sheets written as property lists and keeps their frames by name. The file loaders
 * find the sheet and its texture, then pass the parsed dictionary to
 * addSpriteFramesWithDictionary, which builds the frames; spriteFrameByName looks them up,
 * directly or through an alias. Three stores work together: frames by name, aliases that lead to a
 * frame's name, and the names of sheets already loaded, which let a repeated load return early.
 * Code that removes frames has to keep that last set in mind, because a sheet still listed there
 * is not read again by the loader that takes only a file name.
 */
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/PackageMemory.h"

#include <cmath>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "support/CCNS.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/InputCheck.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

NS_CC_BEGIN

namespace {

// A sheet that could not be read, named with the package and the script
// line that asked: missing (the file search said so), or not the property
// list a sheet is written in. Its frames are not added, and a sprite a
// script then asks for by a frame's name is not made: a cause said beside
// the error that follows.
void sayUnreadSheet(const char* name, const std::string& fullPath)
{
    const bool there = !fullPath.empty() && fullPath[0] == '/' && CCFileUtils::sharedFileUtils()->isFileExist(fullPath);
    CCLog("%stalvo2d: CCSpriteFrameCache: couldn't read sprite sheet %s: %s; its frames are not added",
          authorPlace().c_str(), name, there ? "it is not a property list" : "it is missing");
    // Only a sheet that is present but unreadable is noted as a mishap here; a missing one gets
    // just the log line.
    if (there)
        noteAuthorMishap(std::string("the sprite sheet ") + name + " is not a property list: its frames are not added",
                         name);
}

}  // namespace

static CCSpriteFrameCache* s_pSharedSpriteFrameCache = nullptr;

CCSpriteFrameCache::CCSpriteFrameCache()
    : m_pSpriteFrames(nullptr), m_pSpriteFramesAliases(nullptr), m_pLoadedFileNames(nullptr)
{
}

CCSpriteFrameCache::~CCSpriteFrameCache()
{
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
    delete m_pLoadedFileNames;
}

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache()
{
    // Built on first use, and again on the first use after a purge, which sets the pointer back to
    // null.
    if (!s_pSharedSpriteFrameCache) {
        // The host's, whichever package's call asked first.
        PackageMemory::HostWork host;
        s_pSharedSpriteFrameCache = new CCSpriteFrameCache();
        s_pSharedSpriteFrameCache->init();
    }
    return s_pSharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache()
{
    CC_SAFE_RELEASE_NULL(s_pSharedSpriteFrameCache);
}

bool CCSpriteFrameCache::init()
{
    // The constructor sets these pointers to null, so the first init releases nothing. A later
    // init drops the old stores and starts with empty ones.
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
    delete m_pLoadedFileNames;
    m_pSpriteFrames = new CCDictionary();
    m_pSpriteFramesAliases = new CCDictionary();
    m_pLoadedFileNames = new std::set<std::string>();
    return true;
}

static const char* kAddOp = "addSpriteFramesWithDictionary";

void CCSpriteFrameCache::addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* pobTexture)
{
    if (!dictionary) {
        return;
    }
    CCDictionary* metadataDict = dynamic_cast<CCDictionary*>(dictionary->objectForKey("metadata"));
    CCDictionary* framesDict = dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames"));
    // A sheet without a metadata dictionary is read as format 0.
    int format = 0;
    if (metadataDict) {
        format = metadataDict->valueForKey("format")->intValue();
    }

    // Sheets arrive with packages: an unknown format is refused in both
    // flavours, not only asserted.
    if (format < 0 || format > 3) {
        CCLog("%s : %s", kAddOp,
              "format is not supported for CCSpriteFrameCache addSpriteFramesWithDictionary:textureFilename:");
        return;
    }
    if (!framesDict) {
        return;
    }

    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(framesDict, pElement) {
        CCDictionary* frameDict = dynamic_cast<CCDictionary*>(pElement->getObject());
        std::string spriteFrameName = pElement->getStrKey();
        // The first frame under a name stays: a later sheet with the same name neither replaces it
        // nor adds the aliases listed in its own entry. This makes it harmless to add a sheet
        // twice, and sprites keep the frame they were given.
        if (m_pSpriteFrames->objectForKey(spriteFrameName)) {
            continue;
        }
        if (!frameDict) {
            // A frame entry that is not a dictionary has no values to read.
            CCLog("%s : talvo2d: WARNING: frame '%s' is not a dictionary; skipped", kAddOp,
                  spriteFrameName.c_str());
            continue;
        }

        CCSpriteFrame* spriteFrame = new CCSpriteFrame();
        // Format 0 gives every value as a number under its own key. As in the other formats, the
        // values go to the long init form, so they are taken as pixels.
        if (format == 0) {
            float x = frameDict->valueForKey("x")->floatValue();
            float y = frameDict->valueForKey("y")->floatValue();
            float w = frameDict->valueForKey("width")->floatValue();
            float h = frameDict->valueForKey("height")->floatValue();
            float ox = frameDict->valueForKey("offsetX")->floatValue();
            float oy = frameDict->valueForKey("offsetY")->floatValue();
            // The sign is dropped further down, so an original width of -64 is used as 64.
            int ow = frameDict->valueForKey("originalWidth")->intValue();
            int oh = frameDict->valueForKey("originalHeight")->intValue();
            // A zero size only causes a warning; the frame is still made, with that zero as its
            // untrimmed size.
            if (!ow || !oh) {
                CCLog("%s : %s", kAddOp,
                      "talvo2d: WARNING: originalWidth/Height not found on the CCSpriteFrame. AnchorPoint won't work as expected. Regenrate the .plist");
            }
            // Values far outside the int range arrive as the C library
            // clamps them; abs of INT_MIN stays well-defined through long.
            float aw = static_cast<float>(std::labs(static_cast<long>(ow)));
            float ah = static_cast<float>(std::labs(static_cast<long>(oh)));
            spriteFrame->initWithTexture(pobTexture, CCRect(x, y, w, h), false, CCPoint(ox, oy), CCSize(aw, ah));
        } else if (format == 1 || format == 2) {
            // Formats 1 and 2 pack the geometry into strings that are parsed into rectangles,
            // points and sizes. They differ only in the turned flag, which is read for format 2
            // and stays false for format 1.
            CCRect frame = CCRectFromString(frameDict->valueForKey("frame")->getCString());
            bool rotated = false;
            if (format == 2) {
                rotated = frameDict->valueForKey("rotated")->boolValue();
            }
            CCPoint offset = CCPointFromString(frameDict->valueForKey("offset")->getCString());
            CCSize sourceSize = CCSizeFromString(frameDict->valueForKey("sourceSize")->getCString());
            spriteFrame->initWithTexture(pobTexture, frame, rotated, offset, sourceSize);
        } else {
            // Format 3 takes the origin from textureRect but the size from spriteSize. With a
            // textureRect at (100, 50) and a spriteSize of 30 by 40, the frame is (100, 50, 30,
            // 40), whatever size textureRect itself gives.
            CCSize spriteSize = CCSizeFromString(frameDict->valueForKey("spriteSize")->getCString());
            CCPoint spriteOffset = CCPointFromString(frameDict->valueForKey("spriteOffset")->getCString());
            CCSize spriteSourceSize = CCSizeFromString(frameDict->valueForKey("spriteSourceSize")->getCString());
            CCRect textureRect = CCRectFromString(frameDict->valueForKey("textureRect")->getCString());
            bool textureRotated = frameDict->valueForKey("textureRotated")->boolValue();

            CCArray* aliases = dynamic_cast<CCArray*>(frameDict->objectForKey("aliases"));
            if (aliases) {
                // One string object shared by every alias of this frame.
                CCString* frameKey = new CCString(spriteFrameName.c_str());
                CCObject* pObj = nullptr;
                CCARRAY_FOREACH(aliases, pObj) {
                    CCString* alias = dynamic_cast<CCString*>(pObj);
                    // Entries that are not strings, or are empty, cannot serve as a dictionary key
                    // and are passed over.
                    if (!alias || alias->length() == 0) {
                        continue;
                    }
                    std::string oneAlias = alias->getCString();
                    // A taken alias is reported but still set, so it then leads to the frame added
                    // last. This is the opposite of frame names, where the first one stays.
                    if (m_pSpriteFramesAliases->objectForKey(oneAlias)) {
                        std::string msg = "talvo2d: WARNING: an alias with name " + oneAlias + " already exists";
                        CCLog("%s : %s", kAddOp, msg.c_str());
                    }
                    m_pSpriteFramesAliases->setObject(frameKey, oneAlias);
                }
                // The dictionary holds its own reference for each alias, so the one from new is
                // given up here. The same holds for the frame below.
                frameKey->release();
            }
            spriteFrame->initWithTexture(pobTexture,
                                         CCRect(textureRect.origin.x, textureRect.origin.y,
                                                spriteSize.width, spriteSize.height),
                                         textureRotated, spriteOffset, spriteSourceSize);
        }
        m_pSpriteFrames->setObject(spriteFrame, spriteFrameName);
        spriteFrame->release();
    }
}

// Uses the texture it is given and ignores any texture name in the sheet. The sheet is not entered
// among the loaded names, so each call reads the file again, though frames already present are
// skipped.
void CCSpriteFrameCache::addSpriteFramesWithFile(const char* pszPlist, CCTexture2D* pobTexture)
{
    if (!pszPlist) {
        return;
    }
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(pszPlist);
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (!dict) {
        sayUnreadSheet(pszPlist, fullPath);
        return;
    }
    addSpriteFramesWithDictionary(dict, pobTexture);
    // This loader returns a dictionary the caller owns, not an autoreleased one, so each path that
    // gets one has to release it.
    dict->release();
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName)
{
    CCAssert(textureFileName, "texture name should not be null");
    if (!textureFileName) {
        return;
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(textureFileName);
    // The sheet is read only once its texture is there, so a failed picture adds no frames.
    if (texture) {
        addSpriteFramesWithFile(plist, texture);
    } else {
        CCLog("talvo2d: CCSpriteFrameCache: couldn't load texture file. File not found %s", textureFileName);
    }
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* pszPlist)
{
    CCAssert(pszPlist, "plist filename should not be NULL");
    if (!pszPlist) {
        return;
    }
    // Sheets are remembered by the name as passed, not by full path, so two spellings of one file
    // count as two sheets.
    if (m_pLoadedFileNames->count(pszPlist)) {
        return;
    }
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(pszPlist);
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (!dict) {
        sayUnreadSheet(pszPlist, fullPath);
        return;
    }

    std::string texturePath;
    CCDictionary* metadataDict = dynamic_cast<CCDictionary*>(dict->objectForKey("metadata"));
    if (metadataDict) {
        texturePath = metadataDict->valueForKey("textureFileName")->getCString();
    }
    if (!texturePath.empty()) {
        // The texture name in the metadata is relative to the sheet, so it is resolved against the
        // sheet's own name.
        texturePath = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(texturePath.c_str(), pszPlist);
    } else {
        texturePath = pszPlist;
        size_t dot = texturePath.find_last_of('.');
        // A name without an extension (or whose last dot belongs to a
        // folder) gets ".png" appended to the whole name.
        size_t slash = texturePath.find_last_of('/');
        // The dot counts only if it comes after the last slash: "ui/hero.plist" becomes
        // "ui/hero.png", while "ui.v2/hero" keeps its folder and becomes "ui.v2/hero.png".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            texturePath.erase(dot);
        }
        texturePath += ".png";
        CCLog("talvo2d: CCSpriteFrameCache: Trying to use file %s as texture", texturePath.c_str());
    }

    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    if (texture) {
        addSpriteFramesWithDictionary(dict, texture);
        // Entered only when the texture was loaded, so a call that failed for want of the picture
        // can be tried again later.
        m_pLoadedFileNames->insert(pszPlist);
    } else {
        CCLog("talvo2d: CCSpriteFrameCache: Couldn't load texture");
    }
    dict->release();
}

// Unlike the sheet loader, this does not look for an existing frame: one already stored under the
// name is replaced.
void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* pobFrame, const char* pszFrameName)
{
    if (!pobFrame || !pszFrameName || !*pszFrameName) {
        return;
    }
    m_pSpriteFrames->setObject(pobFrame, pszFrameName);
}

// All three stores are emptied together. If the loaded names stayed, the sheets could not be added
// again by file name alone.
void CCSpriteFrameCache::removeSpriteFrames()
{
    m_pSpriteFrames->removeAllObjects();
    m_pSpriteFramesAliases->removeAllObjects();
    m_pLoadedFileNames->clear();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames()
{
    bool bRemoved = false;
    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(m_pSpriteFrames, pElement) {
        CCSpriteFrame* spriteFrame = static_cast<CCSpriteFrame*>(pElement->getObject());
        // A count of 1 means the dictionary holds the only reference, so no sprite or other owner
        // has retained the frame.
        if (spriteFrame->retainCount() == 1) {
            // Logged before the removal, which destroys the element that holds the key.
            CCLog("talvo2d: CCSpriteFrameCache: removing unused frame: %s", pElement->getStrKey());
            m_pSpriteFrames->removeObjectForElememt(pElement);
            bRemoved = true;
        }
    }
    if (bRemoved) {
        // A frame does not record which sheet it came from, so the whole set is cleared. A sheet
        // loaded again brings back the frames that are gone and skips those still present.
        m_pLoadedFileNames->clear();
    }
}

// The name is tried as an alias first. If "jump" is an alias of "hero_jump", the frame "hero_jump"
// is removed, even if another frame is called "jump". The alias entry itself stays.
void CCSpriteFrameCache::removeSpriteFrameByName(const char* pszName)
{
    if (!pszName) {
        return;
    }
    CCString* key = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(pszName));
    if (key) {
        m_pSpriteFrames->removeObjectForKey(key->getCString());
    } else if (*pszName) {
        m_pSpriteFrames->removeObjectForKey(pszName);
    }
    m_pLoadedFileNames->clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const char* plist)
{
    if (!plist) {
        return;
    }
    // The sheet is read again to learn its frame names, as the cache does not store them by sheet.
    // If the file can no longer be read, nothing is removed.
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (!dict) {
        CCLog("talvo2d: CCSpriteFrameCache: couldn't read sprite sheet %s", plist);
        return;
    }
    removeSpriteFramesFromDictionary(dict);
    // Matches only the spelling used when the sheet was loaded.
    m_pLoadedFileNames->erase(plist);
    dict->release();
}

// Goes by name alone: a frame that another sheet or addSpriteFrame stored under a listed name is
// removed as well. Aliases are left in place.
void CCSpriteFrameCache::removeSpriteFramesFromDictionary(CCDictionary* dictionary)
{
    if (!dictionary) {
        return;
    }
    CCDictionary* framesDict = dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames"));
    if (!framesDict) {
        return;
    }
    // The names are gathered first and removed after the loop, and names with no stored frame are
    // left out.
    CCArray* keysToRemove = CCArray::create();
    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(framesDict, pElement) {
        if (m_pSpriteFrames->objectForKey(pElement->getStrKey())) {
            keysToRemove->addObject(CCString::create(pElement->getStrKey()));
        }
    }
    m_pSpriteFrames->removeObjectsForKeys(keysToRemove);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture)
{
    CCArray* keysToRemove = CCArray::create();
    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(m_pSpriteFrames, pElement) {
        CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(pElement->getObject());
        // Compares texture pointers. For a frame that has only a file name, getTexture asks the
        // texture cache, so this scan can cause a picture to be loaded.
        if (frame && frame->getTexture() == texture) {
            keysToRemove->addObject(CCString::create(pElement->getStrKey()));
        }
    }
    m_pSpriteFrames->removeObjectsForKeys(keysToRemove);
}

// A frame's own name comes before an alias, and an alias is followed one step only. The returned
// frame is not retained for the caller, who must retain it to keep it past its removal from the
// cache.
CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* pszName)
{
    if (!pszName || !*pszName) {
        return nullptr;
    }
    CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(pszName));
    if (!frame) {
        CCString* key = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(pszName));
        if (key) {
            frame = static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(key->getCString()));
            // Reached when an alias outlives its frame, as the removal methods for single frames
            // and sheets allow. A name that is neither a frame nor an alias gives null with no log
            // line.
            if (!frame) {
                CCLog("talvo2d: CCSpriteFrameCache: Frame '%s' not found", pszName);
            }
        }
    }
    return frame;
}

NS_CC_END
