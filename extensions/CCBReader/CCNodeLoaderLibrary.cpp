/*
 * Keeps a map from class name to loader and owns one reference to each loader in it. Registering
 * takes the reference; unregistering, purging with true or destroying the library gives it back. A
 * library can be an empty or a filled autoreleased object, or the shared one, which is built on
 * first use and lives until it is purged explicitly.
 */
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "support/PackageMemory.h"

#include "CCBReader/CCBFileLoader.h"
#include "CCBReader/CCControlButtonLoader.h"
#include "CCBReader/CCLabelBMFontLoader.h"
#include "CCBReader/CCLabelTTFLoader.h"
#include "CCBReader/CCLayerColorLoader.h"
#include "CCBReader/CCLayerGradientLoader.h"
#include "CCBReader/CCLayerLoader.h"
#include "CCBReader/CCMenuItemImageLoader.h"
#include "CCBReader/CCMenuLoader.h"
#include "CCBReader/CCParticleSystemQuadLoader.h"
#include "CCBReader/CCScale9SpriteLoader.h"
#include "CCBReader/CCScrollViewLoader.h"
#include "CCBReader/CCSpriteLoader.h"
#include "platform/CCCommon.h"

namespace talvo2d {
namespace extension {

namespace {
CCNodeLoaderLibrary* sSharedCCNodeLoaderLibrary = nullptr;
}

CCNodeLoaderLibrary::~CCNodeLoaderLibrary() { purge(true); }

CCNodeLoaderLibrary* CCNodeLoaderLibrary::library()
{
    CCNodeLoaderLibrary* ret = new CCNodeLoaderLibrary();
    ret->autorelease();
    return ret;
}

CCNodeLoaderLibrary* CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary()
{
    CCNodeLoaderLibrary* ret = library();
    ret->registerDefaultCCNodeLoaders();
    return ret;
}

CCNodeLoaderLibrary* CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary()
{
    if (!sSharedCCNodeLoaderLibrary) {
        // The host's, whichever package's call asked first.
        talvo2d::PackageMemory::HostWork host;
        // Not autoreleased, unlike library(): the static pointer holds the object's first
        // reference, so the shared library survives pool drains.
        sSharedCCNodeLoaderLibrary = new CCNodeLoaderLibrary();
        sSharedCCNodeLoaderLibrary->registerDefaultCCNodeLoaders();
    }
    return sSharedCCNodeLoaderLibrary;
}

void CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary()
{
    // Deleting null does nothing, so this may be called before the shared library exists. Pointers
    // obtained earlier are dead afterwards; the reset makes the next request build a new one.
    delete sSharedCCNodeLoaderLibrary;
    sSharedCCNodeLoaderLibrary = nullptr;
}

void CCNodeLoaderLibrary::registerDefaultCCNodeLoaders()
{
    // Names are matched exactly. As a taken name is left alone, a custom loader for one of these
    // names must be registered before this call, or after unregistering the default.
    registerCCNodeLoader("CCNode", CCNodeLoader::loader());
    registerCCNodeLoader("CCLayer", CCLayerLoader::loader());
    registerCCNodeLoader("CCLayerColor", CCLayerColorLoader::loader());
    registerCCNodeLoader("CCLayerGradient", CCLayerGradientLoader::loader());
    registerCCNodeLoader("CCSprite", CCSpriteLoader::loader());
    registerCCNodeLoader("CCLabelBMFont", CCLabelBMFontLoader::loader());
    registerCCNodeLoader("CCLabelTTF", CCLabelTTFLoader::loader());
    registerCCNodeLoader("CCScale9Sprite", CCScale9SpriteLoader::loader());
    registerCCNodeLoader("CCScrollView", CCScrollViewLoader::loader());
    registerCCNodeLoader("CCBFile", CCBFileLoader::loader());
    registerCCNodeLoader("CCMenu", CCMenuLoader::loader());
    registerCCNodeLoader("CCMenuItemImage", CCMenuItemImageLoader::loader());
    registerCCNodeLoader("CCControlButton", CCControlButtonLoader::loader());
    registerCCNodeLoader("CCParticleSystemQuad", CCParticleSystemQuadLoader::loader());
}

void CCNodeLoaderLibrary::registerCCNodeLoader(const char* pClassName, CCNodeLoader* pCCNodeLoader)
{
    if (!pClassName || !pCCNodeLoader) return;
    if (mCCNodeLoaders.count(pClassName)) return;
    // loader() returns an autoreleased object, so without this reference the map would point to a
    // dead loader after the next drain.
    pCCNodeLoader->retain();
    mCCNodeLoaders[pClassName] = pCCNodeLoader;
}

void CCNodeLoaderLibrary::unregisterCCNodeLoader(const char* pClassName)
{
    // A null name takes the same path as an unknown one.
    auto it = pClassName ? mCCNodeLoaders.find(pClassName) : mCCNodeLoaders.end();
    if (it == mCCNodeLoaders.end()) {
        CCLog("The loader (%s) doesn't exist", pClassName ? pClassName : "");
        return;
    }
    // The pointer is saved first because erasing invalidates the iterator, and the entry is gone
    // before release() can destroy the loader.
    CCNodeLoader* loader = it->second;
    mCCNodeLoaders.erase(it);
    loader->release();
}

CCNodeLoader* CCNodeLoaderLibrary::getCCNodeLoader(const char* pClassName)
{
    auto it = pClassName ? mCCNodeLoaders.find(pClassName) : mCCNodeLoaders.end();
    // The caller gets no reference of its own and must retain the loader to use it beyond its
    // registration.
    return it == mCCNodeLoaders.end() ? nullptr : it->second;
}

void CCNodeLoaderLibrary::purge(bool pReleaseCCNodeLoaders)
{
    // The swap empties the map before any loader is released, so nothing can look up a loader that
    // is being destroyed. With false the map is emptied too, but the references remain and are the
    // caller's to release.
    std::map<std::string, CCNodeLoader*> loaders;
    loaders.swap(mCCNodeLoaders);
    if (pReleaseCCNodeLoaders)
        for (auto& entry : loaders) entry.second->release();
}

}  // namespace extension
}  // namespace talvo2d
