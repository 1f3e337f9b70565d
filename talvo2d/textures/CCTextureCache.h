#ifndef TALVO2D_TEXTURES_CCTEXTURECACHE_H
#define TALVO2D_TEXTURES_CCTEXTURECACHE_H

#include "cocoa/CCDictionary.h"
#include "cocoa/CCObject.h"
#include "platform/CCImage.h"
#include "textures/CCTexture2D.h"

#include <string>

NS_CC_BEGIN

// The engine's one cache of textures by key. Images can also be loaded
// in the background: one loader thread reads and decodes, the main thread
// uploads one result per frame and calls back. Failed background loads
// come back too (the callback gets null) so that every request ends.
class CC_DLL CCTextureCache : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCTextureCache();
    ~CCTextureCache() override;

    const char* description();
    CCDictionary* snapshotTextures();

    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    CCTexture2D* addImage(const char* fileimage);
    void addImageAsync(const char* path, CCObject* target, SEL_CallFuncO selector);
    void addImageAsyncWithResample(const char* path, CCObject* target, SEL_CallFuncO selector, int targetWidth,
                                   int targetHeight);
    CCTexture2D* addImageWithResample(const char* path, int targetWidth, int targetHeight);
    CCTexture2D* addUIImage(CCImage* image, const char* key);
    CCTexture2D* textureForKey(const char* key);
    CCTexture2D* addPVRImage(const char* path);
    CCTexture2D* addETCImage(const char* path);

    void removeAllTextures();
    void removeUnusedTextures();
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const char* textureKeyName);
    void dumpCachedTextureInfo();
    static void reloadAllTextures() {}
    static void clearAllTextures() {}

    // The main thread's hand-back, scheduled while requests are pending.
    void addImageAsyncCallBack(float dt);
    static CCImage::EImageFormat computeImageFormatType(std::string& filename);
    // Requests handed out and not yet handed back.
    static unsigned long long pendingAsyncRequests();

protected:
    CCDictionary* m_pTextures;
};

// The JPEG at path decoded and resampled to width x height (straight RGBA,
// no alpha). Null when it cannot be read.
CCImage* ccDecodeResampledImage(const std::string& fullPath, int width, int height);

NS_CC_END

#endif
