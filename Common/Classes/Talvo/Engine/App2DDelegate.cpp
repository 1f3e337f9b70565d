#include "App2DDelegate.h"

#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "FileIO/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "TalvoXMLParser.h"
#include "LuaTalvo2d.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCEGLView.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptValue.h"
#include "talvo/Lua_talvo.h"

#include <algorithm>
#include <string>

using namespace talvo2d;

namespace {

// Where packages keep what their scripts write, one folder per package.
const char* const kPackageDataPath = "/var/mobile/Library/Talvo/PackageData";

}  // namespace

bool App2DDelegate::isWallpaperID(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string App2DDelegate::packageDataFolder(const std::string& wallpaperId) {
    return sdk::devicePath(kPackageDataPath) + "/" + wallpaperId;
}

void App2DDelegate::usePackageFolders(const std::string& wallpaperId, const std::string& packagesRoot) {
    const std::string data = packageDataFolder(wallpaperId);
    if (!sdk::createDirectories(data, 0700)) CCLog("runWallpaperWithID: the data folder %s could not be made", data.c_str());
    sdk::setReadRoots({packagesRoot + wallpaperId, packagesRoot + "script",
                       packagesRoot + "software/wallpaper/wallpaper_item_" + wallpaperId + "_zh_CN.xml", data});
    sdk::setWritableRoot(data);
    // Answers found for the previous package may lie outside these roots.
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}

App2DDelegate::App2DDelegate() { CCLog("---------- AppDelegate()"); }

App2DDelegate::~App2DDelegate() {
    CCLog("------------- ~AppDelegate()");
    // The audio engine ends here, before the script engine, once it exists.
    CCScriptEngineManager::purgeSharedManager();
}

bool App2DDelegate::applicationDidFinishLaunching() {
    CCDirector* director = CCDirector::sharedDirector();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(640, 960, kResolutionNoBorder);
    director->setDisplayStats(true);
    director->setAnimationInterval(1.0 / 60);
    CCLog("----------------------------applicationDidFinishLaunching 3");
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    tolua_Talvo2d_open(L);
    // The SWF node's package opens between these two once the SWF player
    // is part of the plug-in; packages cannot use it before then.
    tolua_talvo_open(L);
    return true;
}

void App2DDelegate::applicationDidEnterBackground() {
    CCDirector::sharedDirector()->stopAnimation();
    // Background music and effects pause here once the audio facade is
    // part of the plug-in; until then nothing plays.
    CCLog("---------------------App2DDelegate applicationDidEnterBackground");
}

void App2DDelegate::applicationWillEnterForeground() {
    CCDirector::sharedDirector()->startAnimation();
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
    usePackageFolders(id, base);
    const std::string local = base + "script/local/";
    const std::string script = base + "script";
    CCLog("------------------------- applicationDidFinishLaunching 4");
    // Every package start would append both paths again; a path already
    // listed is not added twice, which leaves lookups as they were.
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    for (const std::string& p : {local, script}) {
        const std::vector<std::string>& paths = files->getSearchPaths();
        const std::string withSlash = p.back() == '/' ? p : p + "/";
        if (std::find(paths.begin(), paths.end(), withSlash) == paths.end()) files->addSearchPath(p.c_str());
    }
    TalvoXMLParser* parser = TalvoXMLParser::createWithWallpaperID(wallpaperId, base.c_str());
    if (!parser) return false;
    CCScriptValue* table = parser->parseXML();
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    if (table) {
        engine->executeFileFunction("scenecontroller.qjm", "javaCallLua", table);
    } else {
        // Not a package configuration: the scene controller needs a table,
        // so it is not called.
        CCLog("runWallpaperWithID: the configuration of %s is not a wallpaper; scene controller not called",
              wallpaperId ? wallpaperId : "");
    }
    return true;
}
