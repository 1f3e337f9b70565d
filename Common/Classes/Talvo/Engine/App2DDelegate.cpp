#include "App2DDelegate.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "CCDirector.h"
#include "cocoa/CCPoolManager.h"
#include "CCLuaEngine.h"
#include "CCScheduler.h"
#include "EngineHost.h"
#include "Foundation/NSRunLoop.h"
#include "HostEngineState.h"
#include "LuaBudget.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "TalvoXMLParser.h"
#include "SimpleAudioEngine.h"
#include "actions/CCActionManager.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptValue.h"
#include "support/CCNotificationCenter.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>

using namespace talvo2d;

namespace {

// CCDirector:endToLua from a package would end the director, and with it
// every later package: here it ends the package that called it.
int packageEndToLua(lua_State* L) {
    CCLog("App2DDelegate: a package called CCDirector:endToLua; the package is stopped, the director goes on");
    if (talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(L)) budget->stop("the package ended the director");
    return 0;
}

// Any other road from a package to ending the director (popping its last
// scene) ends the package that took it, the same way.
void packageEndRequest() {
    CCLog("App2DDelegate: a package asked to end the director; the package is stopped, the director goes on");
    CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    lua_State* L = engine ? engine->getLuaStack()->getLuaState() : nullptr;
    if (talvo_lua::LuaBudget* budget = L ? talvo_lua::LuaBudget::of(L) : nullptr)
        budget->stop("the package ended the director");
}

// The script handlers engine objects of a scene hold, node by node.
void forgetScriptHandlers(CCNode* node) {
    node->unregisterScriptHandler();
    node->unscheduleUpdate();
    if (CCLayer* layer = dynamic_cast<CCLayer*>(node)) {
        layer->setTouchEnabled(false);
        layer->setKeypadEnabled(false);
        layer->setAccelerometerEnabled(false);
        layer->unregisterScriptTouchHandler();
        layer->unregisterScriptKeypadHandler();
        layer->unregisterScriptAccelerateHandler();
        layer->unregisterScriptGestureHandler();
    }
    if (CCArray* children = node->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i)
            forgetScriptHandlers(static_cast<CCNode*>(children->objectAtIndex(i)));
    }
}

}  // namespace

bool App2DDelegate::isWallpaperID(const std::string& id) { return sdk::package::isPackageId(id); }

std::string App2DDelegate::packageDataFolder(const std::string& wallpaperId) {
    return sdk::package::dataFolder(wallpaperId);
}

void App2DDelegate::usePackageFolders(const std::string& wallpaperId, const std::string& packagesRoot,
                                      const std::vector<std::string>& references) {
    EngineHost::usePackage(packagesRoot, wallpaperId, references);
    // The shared scripts are found by name: the scene controller and the
    // scripts it loads.
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string script = sdk::normalisePath(packagesRoot) + "/" + sdk::package::kSharedScriptFolder;
    files->addSearchPath((script + "/local").c_str());
    files->addSearchPath(script.c_str());
}

App2DDelegate::App2DDelegate() {
    CCLog("---------- AppDelegate()");
    // A package that goes over a budget while the frame loop calls it is
    // cleaned up after that frame, outside any script call; a package
    // started since then is left alone.
    talvo_lua::LuaBudget::setStopHandler([this](lua_State* L, const std::string&) {
        NSRunLoop::mainRunLoop()->performBlock([this, L] {
            CCScriptEngineManager* manager = CCScriptEngineManager::sharedManager();
            CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(manager->getScriptEngine());
            if (engine && engine->getLuaStack()->getLuaState() == L) stopPackage();
        });
    });
}

App2DDelegate::~App2DDelegate() {
    CCLog("------------- ~AppDelegate()");
    talvo_lua::LuaBudget::setStopHandler(nullptr);
    TalvoAudio::SimpleAudioEngine::sharedEngine();
    TalvoAudio::SimpleAudioEngine::end();
    CCScriptEngineManager::purgeSharedManager();
}

bool App2DDelegate::applicationDidFinishLaunching() {
    EngineHost::connectDirector();
    CCDirector* director = CCDirector::sharedDirector();
    director->setDisplayStats(true);
    director->setAnimationInterval(1.0 / 60);
    CCLog("----------------------------applicationDidFinishLaunching 3");
    // No interpreter yet: the first package starts in one of its own.
    return true;
}

void App2DDelegate::installScriptEngine() {
    CCLuaEngine* engine = EngineHost::openPackageState();
    lua_State* L = engine->getLuaStack()->getLuaState();
    lua_getglobal(L, "CCDirector");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "endToLua");
        lua_pushcfunction(L, packageEndToLua);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    CCDirector::sharedDirector()->setEndRequestHandler(packageEndRequest);
}

void App2DDelegate::stopPackage() {
    CCLog("App2DDelegate: stopping the running package");
    m_playingId.clear();
    // What the package's last events and finalizers autorelease is its own:
    // it goes at the end of the close, not with a later frame.
    CCPoolManager::sharedPoolManager()->push();
    CCScriptEngineManager* manager = CCScriptEngineManager::sharedManager();
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = director->getRunningScene();
    // The running scene leaves with its package, and its exit and cleanup
    // reach the package's own handlers (where a package saves its state)
    // in its own interpreter, within the budget of the close that follows.
    // A package stopped over a budget runs nothing more.
    if (CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(manager->getScriptEngine()))
        talvo_lua::LuaBudget::beginClose(engine->getLuaStack()->getLuaState());
    if (scene) {
        scene->retain();
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
    }
    // The interpreter goes next: nothing below can call into the package.
    manager->removeScriptEngine();
    director->getScheduler()->unscheduleAllScriptEntries();
    director->getActionManager()->removeAllActions();
    CCNotificationCenter::sharedNotificationCenter()->removeAllScriptObservers();
    // The package's sounds end with it: its music and effects would go on
    // under the next package, or after it was stopped over a budget; the
    // effects it loaded are unloaded, since their decoded sound is its
    // memory.
    if (TalvoAudio::SimpleAudioEngine::hasSharedEngine()) {
        TalvoAudio::SimpleAudioEngine* audio = TalvoAudio::SimpleAudioEngine::sharedEngine();
        audio->stopBackgroundMusic(true);
        audio->stopAllEffects();
        audio->unloadAllEffects();
    }
    if (scene) {
        forgetScriptHandlers(scene);
        scene->release();
    }
    // The director, scheduler, touch dispatcher, notification node and GL
    // view go back to how the host set them.
    HostEngineState::restore(forgetScriptHandlers);
    CCPoolManager::sharedPoolManager()->pop();
#ifdef __GLIBC__
    // The package's memory is free now; the allocator keeps freed pages for
    // the process unless asked, and the next package should not start
    // beside the last one's high-water mark.
    malloc_trim(0);
#endif
}

void App2DDelegate::applicationDidEnterBackground() {
    CCDirector::sharedDirector()->stopAnimation();
    TalvoAudio::SimpleAudioEngine::sharedEngine()->pauseBackgroundMusic();
    TalvoAudio::SimpleAudioEngine::sharedEngine()->pauseAllEffects();
    CCLog("---------------------App2DDelegate applicationDidEnterBackground");
}

void App2DDelegate::applicationWillEnterForeground() {
    CCDirector::sharedDirector()->startAnimation();
    TalvoAudio::SimpleAudioEngine::sharedEngine()->resumeBackgroundMusic();
    TalvoAudio::SimpleAudioEngine::sharedEngine()->resumeAllEffects();
    CCLog("---------------------App2DDelegate applicationWillEnterForeground");
}

bool App2DDelegate::runWallpaperWithID(const char* wallpaperId, const char* rootPath) {
    CCLog("-------------- runWallpaperWithID begin");
    const std::string id = wallpaperId ? wallpaperId : "";
    if (!isWallpaperID(id)) {
        CCLog("runWallpaperWithID: refused the id \"%s\": not a number", id.c_str());
        return false;
    }
    const std::string base = std::string(rootPath ? rootPath : "") + "/";
    m_lastStartStopped = false;
    m_lastStartMissing = false;
    // An id without a configuration names no installed package; the
    // playing package keeps its folders and plays on.
    const std::string config = sdk::package::configPath(base, id);
    struct stat st;
    if (stat(config.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        CCLog("runWallpaperWithID: package %s is not installed: %s is missing", id.c_str(), config.c_str());
        m_lastStartMissing = true;
        return false;
    }
    // The running package's folders, for its close.
    const std::vector<std::string> runningRead = sdk::readRoots();
    const std::string runningWritable = sdk::writableRoot();
    // Until its configuration is read the package reads only that and the
    // shared scripts; then what the configuration names is added.
    usePackageFolders(id, base, {});
    CCLog("------------------------- applicationDidFinishLaunching 4");
    TalvoXMLParser* parser = TalvoXMLParser::createWithWallpaperID(wallpaperId, base.c_str());
    if (!parser) {
        // The playing package goes on, in its own folders.
        sdk::setWritableRoot(runningWritable);
        EngineHost::useReadRoots(runningRead);
        return false;
    }
    usePackageFolders(id, base, parser->fileReferences());
    CCScriptValue* table = parser->parseXML();
    if (table) {
        // Each package starts in an interpreter of its own, with nothing
        // of the package before it left registered. The package before
        // closes in its own folders: what its last events and finalizers
        // read and save is its own.
        const std::vector<std::string> nextRead = sdk::readRoots();
        const std::string nextWritable = sdk::writableRoot();
        sdk::setWritableRoot(runningWritable);
        EngineHost::useReadRoots(runningRead);
        stopPackage();
        sdk::setWritableRoot(nextWritable);
        EngineHost::useReadRoots(nextRead);
        HostEngineState::keepOnce();
        installScriptEngine();
        CCLuaEngine* engine = CCLuaEngine::defaultEngine();
        engine->executeFileFunction("scenecontroller.qjm", "javaCallLua", table);
        if (engine->getLuaStack()->isStopped()) {
            CCLog("runWallpaperWithID: package %s was stopped while starting", wallpaperId ? wallpaperId : "");
            stopPackage();
            m_lastStartStopped = true;
            return false;
        }
        m_playingId = id;
    } else {
        // Not a package configuration: the scene controller needs a table,
        // so it is not called, and the playing package keeps its folders.
        sdk::setWritableRoot(runningWritable);
        EngineHost::useReadRoots(runningRead);
        CCLog("runWallpaperWithID: the configuration of %s is not a wallpaper; scene controller not called",
              wallpaperId ? wallpaperId : "");
    }
    return true;
}
