/*
 * Turns image files into textures and keeps them in a dictionary by string key, so a repeated
 * request gets the cached object. Synchronous calls decode and build the texture before they
 * return. Asynchronous calls queue a request for one loader thread, which only reads and decodes;
 * a scheduler callback then builds the texture, caches it and calls the target. Two queues, each
 * with its own mutex, carry requests out and results back, and a pending count decides when the
 * callback is scheduled. Destroying the cache joins the loader before the textures are released.
 */
#include "textures/CCTextureCache.h"
#include "support/PackageMemory.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

NS_CC_BEGIN

namespace {

CCTextureCache* g_sharedTextureCache = nullptr;

// One queued load. The filename is a resolved full path, or empty when the lookup found nothing.
// The target, if there is one, is retained while the request exists, and whoever deletes the
// request must release it. A width or height of 0 means the image is decoded at its own size.
struct _AsyncStruct {
    std::string filename;
    CCObject* target;
    SEL_CallFuncO selector;
    int targetWidth;
    int targetHeight;
};

// A finished request on its way back. It owns both the request and the image, so
// addImageAsyncCallBack or stopLoader has to free all three parts.
struct _ImageInfo {
    _AsyncStruct* asyncStruct;
    CCImage* image;  // null when the load failed
    CCImage::EImageFormat imageType;
    bool resample;
};

// The loader's shared state, one set per process.
std::deque<_AsyncStruct*>* s_pAsyncStructQueue = nullptr;
std::deque<_ImageInfo*>* s_pImageQueue = nullptr;
std::mutex s_asyncStructQueueMutex;
std::mutex s_ImageInfoMutex;
// Where this is held together with s_asyncStructQueueMutex, it is taken first, on the loader as
// well as on the queueing side; reversing the order in one place could deadlock the two threads.
std::mutex s_SleepMutex;
std::condition_variable s_SleepCondition;
std::thread* s_loadingThread = nullptr;
std::atomic<bool> need_quit{false};
// Counts requests from queueing until their callback has run, not until decoding ends. The loader
// thread does not touch it, which is why it needs no lock.
unsigned long long s_nAsyncRefCount = 0;

std::string lowered(const std::string& s) {
    std::string out = s;
    // tolower is undefined for negative values other than EOF, and bytes above 127 in a UTF-8 path
    // are negative where char is signed, hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void pushResult(_ImageInfo* info) {
    std::lock_guard<std::mutex> lock(s_ImageInfoMutex);
    s_pImageQueue->push_back(info);
}

// Body of the loader thread. Each request it takes yields exactly one pushed result, failures
// included, because the callback needs that result to release the target and bring the pending
// count down. It makes no texture, since GL calls belong to the thread that owns the context.
void loadImage() {
    while (true) {
        _AsyncStruct* request = nullptr;
        {
            // The queue is checked and waited on under the sleep mutex, so
            // a request queued in between cannot be missed.
            std::unique_lock<std::mutex> sleep(s_SleepMutex);
            while (true) {
                {
                    std::lock_guard<std::mutex> lock(s_asyncStructQueueMutex);
                    if (!s_pAsyncStructQueue->empty()) {
                        request = s_pAsyncStructQueue->front();
                        s_pAsyncStructQueue->pop_front();
                    }
                }
                // A request in hand wins over need_quit, so the thread works through everything
                // still queued and leaves only once the queue is empty. The surrounding loop also
                // covers spurious wakeups.
                if (request || need_quit) break;
                s_SleepCondition.wait(sleep);
            }
        }
        if (request == nullptr) break;

        _ImageInfo* info = new _ImageInfo{request, nullptr, CCImage::kFmtUnKnown, false};
        // Only full paths are read here: looking a relative name up would
        // touch the file utilities' cache, which belongs to the main thread.
        if (request->filename.empty() || request->filename[0] != '/') {
            CCLog("can not load %s", request->filename.c_str());
            pushResult(info);
            continue;
        }
        info->imageType = CCTextureCache::computeImageFormatType(request->filename);
        if (info->imageType == CCImage::kFmtUnKnown) {
            CCLog("unsupported format %s", request->filename.c_str());
            pushResult(info);
            continue;
        }
        // Both sides must be nonzero for resampling: a request for 256 x 0 takes the other branch
        // and is decoded at full size.
        if (request->targetWidth != 0 && request->targetHeight != 0 && info->imageType == CCImage::kFmtJpg) {
            CCLog("Adding jpg resampled async: %s", request->filename.c_str());
            info->resample = true;
            info->image = ccDecodeResampledImage(request->filename, request->targetWidth, request->targetHeight);
        } else {
            CCImage* image = new CCImage();
            if (image->initWithImageFileThreadSafe(request->filename.c_str(), info->imageType)) {
                info->image = image;
            } else {
                image->release();
            }
        }
        if (info->image == nullptr) CCLog("can not load %s", request->filename.c_str());
        pushResult(info);
    }
}

// Called before each request is queued; it does nothing while a loader exists. Both queues are
// made before the thread starts because the loader uses them without a null check, and need_quit
// is cleared because an earlier stopLoader leaves it true.
void startLoaderIfNeeded() {
    if (s_loadingThread != nullptr) return;
    if (!s_pAsyncStructQueue) s_pAsyncStructQueue = new std::deque<_AsyncStruct*>();
    if (!s_pImageQueue) s_pImageQueue = new std::deque<_ImageInfo*>();
    need_quit = false;
    s_loadingThread = new std::thread(loadImage);
}

// Ends the loader thread after the queued requests and joins it; results
// still waiting are dropped with their targets released.
void stopLoader() {
    if (s_loadingThread) {
        {
            // The flag is set under the sleep mutex so that it cannot change between the loader's
            // check and its wait; the notification would then be lost and the join below would
            // never return.
            std::lock_guard<std::mutex> sleep(s_SleepMutex);
            need_quit = true;
        }
        s_SleepCondition.notify_all();
        s_loadingThread->join();
        delete s_loadingThread;
        s_loadingThread = nullptr;
    }
    // Reached only after the join, so no other thread uses the queues and they can be emptied
    // without their mutexes. Targets are released here without being called.
    if (s_pImageQueue) {
        for (_ImageInfo* info : *s_pImageQueue) {
            CC_SAFE_RELEASE(info->asyncStruct->target);
            CC_SAFE_RELEASE(info->image);
            delete info->asyncStruct;
            delete info;
        }
        delete s_pImageQueue;
        s_pImageQueue = nullptr;
    }
    if (s_pAsyncStructQueue) {
        for (_AsyncStruct* request : *s_pAsyncStructQueue) {
            CC_SAFE_RELEASE(request->target);
            delete request;
        }
        delete s_pAsyncStructQueue;
        s_pAsyncStructQueue = nullptr;
    }
    s_nAsyncRefCount = 0;
}

// Makes a texture of image and caches it under key, the cache holding the
// one reference; logs and answers null when no texture can be made of it.
// The image stays the caller's.
CCTexture2D* cacheTextureOfImage(CCDictionary* textures, CCImage* image, const std::string& key, const char* name) {
    CCTexture2D* texture = new CCTexture2D();
    if (texture->initWithImage(image)) {
        textures->setObject(texture, key);
        // The dictionary took its own reference in setObject, so this gives up the one from new.
        // The returned pointer therefore lives only as long as the cache entry, unless the caller
        // retains it.
        texture->release();
        return texture;
    }
    CCLog("talvo2d: Couldn't create texture for file:%s in CCTextureCache", name);
    texture->release();
    return nullptr;
}

}  // namespace

// Decodes a JPEG at full size and scales it to exactly width x height, without keeping the aspect
// ratio. Answers null for a size outside 1 to kMaxSide or a file that cannot be decoded; otherwise
// the caller owns the returned image and must release it. It uses no cache state, so the loader
// thread and addImageWithResample can both call it.
CCImage* ccDecodeResampledImage(const std::string& fullPath, int width, int height) {
    if (width <= 0 || height <= 0 || width > CCImage::kMaxSide || height > CCImage::kMaxSide) return nullptr;
    CCImage source;
    if (!source.initWithImageFileThreadSafe(fullPath.c_str(), CCImage::kFmtJpg)) return nullptr;
    const int sw = source.getWidth(), sh = source.getHeight();
    const unsigned char* src = source.getData();
    // The size_t cast comes first so that the whole product is computed in that type rather than
    // in int. Source and result are both indexed as four bytes per pixel.
    std::vector<unsigned char> out(size_t(width) * height * 4);
    // Bilinear sampling at pixel centres.
    for (int y = 0; y < height; ++y) {
        float fy = (y + 0.5f) * sh / height - 0.5f;
        int y0 = fy < 0 ? 0 : int(fy);
        int y1 = y0 + 1 < sh ? y0 + 1 : sh - 1;
        float ty = fy < 0 ? 0 : fy - y0;
        for (int x = 0; x < width; ++x) {
            // Maps the centre of an output pixel to a source position. Going from 4 pixels to 2, x
            // = 0 gives 0.5 and blends pixels 0 and 1 equally, and x = 1 gives 2.5 for pixels 2
            // and 3. Going from 2 to 4, x = 0 gives -0.25 and is clamped to pixel 0, while x = 3
            // gives 1.25, where x1 is held at pixel 1 so that nothing past the row is read.
            float fx = (x + 0.5f) * sw / width - 0.5f;
            int x0 = fx < 0 ? 0 : int(fx);
            int x1 = x0 + 1 < sw ? x0 + 1 : sw - 1;
            float tx = fx < 0 ? 0 : fx - x0;
            for (int c = 0; c < 4; ++c) {
                float a = src[(size_t(y0) * sw + x0) * 4 + c] * (1 - tx) + src[(size_t(y0) * sw + x1) * 4 + c] * tx;
                float b = src[(size_t(y1) * sw + x0) * 4 + c] * (1 - tx) + src[(size_t(y1) * sw + x1) * 4 + c] * tx;
                // The weights add up to 1, so the blend stays within 0 to 255; adding 0.5 before
                // the cast rounds to nearest instead of down.
                out[(size_t(y) * width + x) * 4 + c] = static_cast<unsigned char>(a * (1 - ty) + b * ty + 0.5f);
            }
        }
    }
    CCImage* image = new CCImage();
    if (!image->initWithImageData(out.data(), int(out.size()), CCImage::kFmtRawData, width, height, 8)) {
        image->release();
        return nullptr;
    }
    return image;
}

CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (!g_sharedTextureCache) {
        // The host's, whichever package's call asked first.
        PackageMemory::HostWork host;
        g_sharedTextureCache = new CCTextureCache();
    }
    return g_sharedTextureCache;
}

// The pointer is nulled as well, so the next sharedTextureCache call builds a fresh, empty cache.
// If this was the last reference, the destructor runs here and waits for the loader to finish its
// queued files.
void CCTextureCache::purgeSharedTextureCache() { CC_SAFE_RELEASE_NULL(g_sharedTextureCache); }

CCTextureCache::CCTextureCache() {
    // The global is assigned only after this constructor returns, so the instance made by
    // sharedTextureCache passes the check and a later one does not.
    CCAssert(g_sharedTextureCache == nullptr, "Attempted to allocate a second instance of a singleton.");
    m_pTextures = new CCDictionary();
}

CCTextureCache::~CCTextureCache() {
    stopLoader();
    CC_SAFE_RELEASE(m_pTextures);
}

unsigned long long CCTextureCache::pendingAsyncRequests() { return s_nAsyncRefCount; }

const char* CCTextureCache::description() {
    return CCString::createWithFormat("<CCTextureCache | Number of textures = %u>", m_pTextures->count())->getCString();
}

// The copy holds its own reference to each texture. While it lives, their retain counts stay above
// 1 and removeUnusedTextures leaves them cached.
CCDictionary* CCTextureCache::snapshotTextures() {
    CCDictionary* copy = new CCDictionary();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pTextures, element) { copy->setObject(element->getObject(), element->getStrKey()); }
    copy->autorelease();
    return copy;
}

// Looks for the extension anywhere in the path, not just at its end, and the first test that
// matches wins: "a.jpg.png" answers kFmtJpg.
CCImage::EImageFormat CCTextureCache::computeImageFormatType(std::string& filename) {
    if (filename.find(".jpg") != std::string::npos || filename.find(".jpeg") != std::string::npos) {
        return CCImage::kFmtJpg;
    }
    if (filename.find(".png") != std::string::npos || filename.find(".PNG") != std::string::npos) {
        return CCImage::kFmtPng;
    }
    if (filename.find(".tiff") != std::string::npos || filename.find(".TIFF") != std::string::npos) {
        return CCImage::kFmtTiff;
    }
    if (filename.find(".webp") != std::string::npos || filename.find(".WEBP") != std::string::npos) {
        return CCImage::kFmtWebp;
    }
    return CCImage::kFmtUnKnown;
}

// Calls the selector on target with the texture, or with null when loading failed. For a cached
// texture that happens before this call returns, so callers must be ready for it; otherwise it
// comes from a later scheduler tick. A null path is logged and brings no call.
void CCTextureCache::addImageAsync(const char* path, CCObject* target, SEL_CallFuncO selector) {
    if (!(path != nullptr)) CCLog("TextureCache: fileimage MUST not be NULL");
    if (path == nullptr) return;
    std::string fullpath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    CCTexture2D* texture =
        fullpath.empty() ? nullptr : static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullpath));
    if (texture != nullptr) {
        if (target && selector) (target->*selector)(texture);
        return;
    }
    startLoaderIfNeeded();
    // Only the first pending request schedules the callback; later ones share it. The interval of
    // 0 makes it run every frame until the count is back at zero.
    if (s_nAsyncRefCount == 0) {
        CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(CCTextureCache::addImageAsyncCallBack), this, 0, false);
    }
    ++s_nAsyncRefCount;
    // Keeps the target alive while the request is on its way; addImageAsyncCallBack releases it
    // after the call, or stopLoader does if the result is dropped.
    CC_SAFE_RETAIN(target);
    // A name that was not found (not a full path) is not looked up again
    // on the loader thread: the request goes out as it is and comes back
    // failed.
    _AsyncStruct* data = new _AsyncStruct{fullpath, target, selector, 0, 0};
    {
        std::lock_guard<std::mutex> sleep(s_SleepMutex);
        std::lock_guard<std::mutex> lock(s_asyncStructQueueMutex);
        s_pAsyncStructQueue->push_back(data);
    }
    s_SleepCondition.notify_one();
}

void CCTextureCache::addImageAsyncWithResample(const char* path, CCObject* target, SEL_CallFuncO selector,
                                               int targetWidth, int targetHeight) {
    if (!(path != nullptr)) CCLog("TextureCache: fileimage MUST not be NULL");
    if (!(targetWidth >= 0)) CCLog("TextureCache: targetWidth MUST not be negative");
    if (!(targetHeight >= 0)) CCLog("TextureCache: targetHeight MUST not be negative");
    if (path == nullptr || targetWidth < 0 || targetHeight < 0) return;
    std::string fullpath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    if (fullpath.empty()) return;
    std::string lower = lowered(fullpath);
    // Only JPEG files are resampled. Others go through addImageAsync with the original path, which
    // does its own lookup and cache check.
    if (lower.find(".jpg") == std::string::npos && lower.find(".jpeg") == std::string::npos) {
        CCLog("Unsupported format for resample: %s, using addImageAsync", fullpath.c_str());
        addImageAsync(path, target, selector);
        return;
    }
    CCTexture2D* texture = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullpath));
    if (texture != nullptr) {
        if (target && selector) (target->*selector)(texture);
        return;
    }
    startLoaderIfNeeded();
    if (s_nAsyncRefCount == 0) {
        CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(CCTextureCache::addImageAsyncCallBack), this, 0, false);
    }
    ++s_nAsyncRefCount;
    CC_SAFE_RETAIN(target);
    _AsyncStruct* data = new _AsyncStruct{fullpath, target, selector, targetWidth, targetHeight};
    {
        std::lock_guard<std::mutex> sleep(s_SleepMutex);
        std::lock_guard<std::mutex> lock(s_asyncStructQueueMutex);
        s_pAsyncStructQueue->push_back(data);
    }
    s_SleepCondition.notify_one();
}

// Handles at most one result per call, which spreads texture creation over frames: three waiting
// results take three ticks. The lock covers only the pop, so the loader can go on pushing while a
// texture is made.
void CCTextureCache::addImageAsyncCallBack(float) {
    _ImageInfo* info = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_ImageInfoMutex);
        if (s_pImageQueue == nullptr || s_pImageQueue->empty()) return;
        info = s_pImageQueue->front();
        s_pImageQueue->pop_front();
    }
    _AsyncStruct* request = info->asyncStruct;
    CCTexture2D* texture = nullptr;
    if (info->image != nullptr) {
        texture = new CCTexture2D();
        if (texture->initWithImage(info->image)) {
            // Cached and autoreleased: the cache holds the one reference.
            m_pTextures->setObject(texture, request->filename);
            texture->autorelease();
        } else {
            CCLog("talvo2d: Couldn't create texture for file:%s in CCTextureCache", request->filename.c_str());
            texture->release();
            texture = nullptr;
        }
    }
    if (request->target) {
        // The texture is null here if decoding or texture creation failed.
        if (request->selector) (request->target->*request->selector)(texture);
        request->target->release();
    }
    CC_SAFE_RELEASE(info->image);
    delete request;
    delete info;
    // Lowered only after the selector has run. If the selector queues another load, the count goes
    // from 1 to 2 and back to 1, so the callback stays scheduled instead of being scheduled twice
    // or removed with work pending.
    if (s_nAsyncRefCount > 0) --s_nAsyncRefCount;
    if (s_nAsyncRefCount == 0) {
        CCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
            schedule_selector(CCTextureCache::addImageAsyncCallBack), this);
    }
}

CCTexture2D* CCTextureCache::addImage(const char* path) {
    if (!(path != nullptr)) CCLog("TextureCache: fileimage MUST not be NULL");
    if (path == nullptr) return nullptr;
    std::string key = path;
    CCTexture2D* texture = static_cast<CCTexture2D*>(m_pTextures->objectForKey(key));
    if (texture) {
        CCLogTrace("talvo2d: texture has existed %s", path);
        return texture;
    }
    std::string lower = lowered(key);
    // These formats have their own loaders and are tested first, so a name such as "a.png.pvr"
    // goes to addPVRImage. A name that matches nothing below is still tried, with kFmtUnKnown.
    if (lower.find(".pvr") != std::string::npos) return addPVRImage(path);
    if (lower.find(".pkm") != std::string::npos || lower.find(".qjq") != std::string::npos) return addETCImage(path);
    CCImage::EImageFormat format = CCImage::kFmtUnKnown;
    if (lower.find(".png") != std::string::npos) format = CCImage::kFmtPng;
    else if (lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos) format = CCImage::kFmtJpg;
    else if (lower.find(".tif") != std::string::npos || lower.find(".tiff") != std::string::npos) format = CCImage::kFmtTiff;
    else if (lower.find(".webp") != std::string::npos) format = CCImage::kFmtWebp;

    CCImage* image = new CCImage();
    if (!image->initWithImageFile(path, format)) {
        image->release();
        return nullptr;
    }
    texture = cacheTextureOfImage(m_pTextures, image, key, path);
    image->release();
    return texture;
}

CCTexture2D* CCTextureCache::addPVRImage(const char* path) {
    if (!(path != nullptr)) CCLog("TextureCache: fileimage MUST not be nil");
    if (path == nullptr) return nullptr;
    std::string key = path;
    CCTexture2D* texture = static_cast<CCTexture2D*>(m_pTextures->objectForKey(key));
    if (texture) return texture;
    std::string fullpath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    texture = new CCTexture2D();
    if (!fullpath.empty() && texture->initWithPVRFile(fullpath.c_str())) {
        m_pTextures->setObject(texture, key);
        // Autorelease hands the creation reference to the pool, so the caller's pointer stays
        // valid until the pool drains even if the entry is removed from the cache before then.
        texture->autorelease();
        return texture;
    }
    CCLog("talvo2d: Couldn't add PVRImage:%s in CCTextureCache", key.c_str());
    texture->release();
    return nullptr;
}

CCTexture2D* CCTextureCache::addETCImage(const char* path) {
    if (!(path != nullptr)) CCLog("TextureCache: fileimage MUST not be nil");
    if (path == nullptr) return nullptr;
    std::string key = path;
    CCTexture2D* texture = static_cast<CCTexture2D*>(m_pTextures->objectForKey(key));
    if (texture) {
        CCLogTrace("talvo2d: addETCImage texture has existed %s", path);
        return texture;
    }
    std::string fullpath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    texture = new CCTexture2D();
    if (texture->initWithETCFile(fullpath.c_str())) {
        m_pTextures->setObject(texture, key);
        texture->autorelease();
        return texture;
    }
    CCLog("talvo2d: Couldn't add ETCImage:%s in CCTextureCache", key.c_str());
    texture->release();
    return nullptr;
}

CCTexture2D* CCTextureCache::addUIImage(CCImage* image, const char* key) {
    if (!(image != nullptr)) CCLog("TextureCache: image MUST not be nil");
    if (image == nullptr) return nullptr;
    std::string forKey;
    if (key) {
        forKey = CCFileUtils::sharedFileUtils()->fullPathForKey(key);
        CCTexture2D* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(forKey));
        // A hit on the key returns the stored texture and ignores the image passed in, so new
        // pixels under an old key need the old entry removed first.
        if (cached) return cached;
    }
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (key && !forKey.empty()) {
        m_pTextures->setObject(texture, forKey);
        texture->autorelease();
    } else {
        CCLog("talvo2d: Couldn't add UIImage in CCTextureCache");
    }
    return texture;
}

CCTexture2D* CCTextureCache::addImageWithResample(const char* path, int targetWidth, int targetHeight) {
    if (!(path != nullptr)) CCLog("TextureCache: fileimage MUST not be NULL");
    if (!(targetWidth >= 0)) CCLog("TextureCache: targetWidth MUST not be negative");
    if (!(targetHeight >= 0)) CCLog("TextureCache: targetHeight MUST not be negative");
    if (path == nullptr || targetWidth < 0 || targetHeight < 0) return nullptr;
    std::string fullpath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    if (fullpath.empty()) return nullptr;
    std::string lower = lowered(fullpath);
    const bool jpeg = lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos;
    // A zero side or a file that is not a JPEG means no resampling, and the request becomes a
    // plain addImage.
    if (targetWidth == 0 || targetHeight == 0 || !jpeg) return addImage(path);
    // The key carries no size: once a file is cached at 512 x 512, a request for it at 128 x 128
    // gets the 512 x 512 texture.
    CCTexture2D* texture = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullpath));
    if (texture) {
        CCLogTrace("talvo2d: texture has existed %s", path);
        return texture;
    }
    CCImage* image = ccDecodeResampledImage(fullpath, targetWidth, targetHeight);
    if (image == nullptr) {
        CCLog("CCTextureCache: Error initalizing image");
        return nullptr;
    }
    texture = cacheTextureOfImage(m_pTextures, image, fullpath, path);
    image->release();
    return texture;
}

// Looks in the cache only and loads nothing; a key that is not cached gives null.
CCTexture2D* CCTextureCache::textureForKey(const char* key) {
    if (key == nullptr) return nullptr;
    return static_cast<CCTexture2D*>(
        m_pTextures->objectForKey(CCFileUtils::sharedFileUtils()->fullPathForKey(key)));
}

// Drops only the cache's references. A texture retained elsewhere lives on, but a later request
// for its file builds a second one.
void CCTextureCache::removeAllTextures() { m_pTextures->removeAllObjects(); }

void CCTextureCache::removeUnusedTextures() {
    if (m_pTextures->count() == 0) return;
    std::vector<CCDictElement*> unused;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pTextures, element) {
        CCLogTrace("talvo2d: CCTextureCache: texture: %s", element->getStrKey());
        // A count of 1 means that only the cache holds the texture. One just returned by
        // addPVRImage still has its autorelease pending, so its count is 2 and it survives this
        // pass. Entries are collected first so that the dictionary does not change while it is
        // being walked.
        if (element->getObject()->retainCount() == 1) unused.push_back(element);
    }
    for (CCDictElement* e : unused) {
        CCLogTrace("talvo2d: CCTextureCache: removing unused texture: %s", e->getStrKey());
        m_pTextures->removeObjectForElememt(e);
    }
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
    if (!texture) return;
    // The same texture can be stored under several keys, so all of its entries are removed, not
    // just the first one found.
    CCArray* keys = m_pTextures->allKeysForObject(texture);
    m_pTextures->removeObjectsForKeys(keys);
}

void CCTextureCache::removeTextureForKey(const char* textureKeyName) {
    if (textureKeyName == nullptr) return;
    m_pTextures->removeObjectForKey(CCFileUtils::sharedFileUtils()->fullPathForKey(textureKeyName));
}

void CCTextureCache::dumpCachedTextureInfo() {
    unsigned int count = 0;
    unsigned int totalBytes = 0;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pTextures, element) {
        CCTexture2D* tex = static_cast<CCTexture2D*>(element->getObject());
        unsigned int bpp = tex->bitsPerPixelForFormat();
        // Size of the pixel grid alone: 256 x 256 at 32 bits per pixel is 2097152 bits, or 262144
        // bytes, logged as 256 KB.
        unsigned int bytes = tex->getPixelsWide() * tex->getPixelsHigh() * bpp / 8;
        totalBytes += bytes;
        count++;
        CCLog("talvo2d: \"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB", element->getStrKey(),
              static_cast<unsigned long>(tex->retainCount()), static_cast<unsigned long>(tex->getName()),
              static_cast<unsigned long>(tex->getPixelsWide()), static_cast<unsigned long>(tex->getPixelsHigh()),
              static_cast<long>(bpp), static_cast<unsigned long>(bytes / 1024));
    }
    CCLog("talvo2d: CCTextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)", static_cast<long>(count),
          static_cast<unsigned long>(totalBytes / 1024), totalBytes / (1024.0 * 1024.0));
}

void CCTextureCache::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    // This is the reference made in the constructor and released in the destructor; the base class
    // reports its own first.
    held.kept(m_pTextures);
}

NS_CC_END
