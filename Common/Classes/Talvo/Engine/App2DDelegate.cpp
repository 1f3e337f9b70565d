#include "App2DDelegate.h"

#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "EngineHost.h"
#include "PackageCrashGuard.h"
#include "PackageSession.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageProblems.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "TalvoXMLParser.h"
#include "SimpleAudioEngine.h"
#include "platform/CCFileUtils.h"
#include "platform/ScriptPanic.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptValue.h"

#include <string>
#include <sys/stat.h>

using namespace talvo2d;

bool App2DDelegate::isWallpaperID(const std::string& id) { return sdk::package::isPackageId(id); }

std::string App2DDelegate::packageDataFolder(const std::string& wallpaperId) {
    return sdk::package::dataFolder(wallpaperId);
}

void App2DDelegate::usePackageFolders(const std::string& wallpaperId, const std::string& packagesRoot,
                                      const std::vector<std::string>& references) {
    EngineHost::usePackage(packagesRoot, wallpaperId, references);
}

void App2DDelegate::useSharedScripts(const std::string& packagesRoot) {
    // The shared scripts are found by name: the scene controller and the
    // scripts it loads.
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string script = sdk::normalisePath(packagesRoot) + "/" + sdk::package::kSharedScriptFolder;
    files->addSearchPath((script + "/local").c_str());
    files->addSearchPath(script.c_str());
}

App2DDelegate::App2DDelegate() { CCLogTrace("---------- AppDelegate()"); }

App2DDelegate::~App2DDelegate() {
    CCLogTrace("------------- ~AppDelegate()");
    TalvoAudio::SimpleAudioEngine::sharedEngine();
    TalvoAudio::SimpleAudioEngine::end();
    CCScriptEngineManager::purgeSharedManager();
}

bool App2DDelegate::applicationDidFinishLaunching() {
    EngineHost::connectDirector();
    CCDirector* director = CCDirector::sharedDirector();
    director->setDisplayStats(true);
    director->setAnimationInterval(1.0 / 60);
    CCLogTrace("----------------------------applicationDidFinishLaunching 3");
    // No interpreter yet: the first package starts in one of its own.
    return true;
}

void App2DDelegate::stopPackage() { m_session.stop(); }

void App2DDelegate::applicationDidEnterBackground() {
    CCDirector::sharedDirector()->stopAnimation();
    TalvoAudio::SimpleAudioEngine::sharedEngine()->pauseBackgroundMusic();
    TalvoAudio::SimpleAudioEngine::sharedEngine()->pauseAllEffects();
    CCLogTrace("---------------------App2DDelegate applicationDidEnterBackground");
}

void App2DDelegate::applicationWillEnterForeground() {
    CCDirector::sharedDirector()->startAnimation();
    TalvoAudio::SimpleAudioEngine::sharedEngine()->resumeBackgroundMusic();
    TalvoAudio::SimpleAudioEngine::sharedEngine()->resumeAllEffects();
    CCLogTrace("---------------------App2DDelegate applicationWillEnterForeground");
}

bool App2DDelegate::runWallpaperWithID(const char* wallpaperId, const char* rootPath) {
    CCLogTrace("-------------- runWallpaperWithID begin");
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
    PackageSession::Folders next;
    CCScriptValue* table = nullptr;
    {
        // The package is tried in its own folders, and nothing else of the
        // engine changes until it is known to be one: the playing package
        // (or the host, while none plays) gets its folders back whatever
        // happens, and keeps its caches and file lookups. The configuration
        // and what it names are read by their full paths, which no lookup
        // of the playing package's redirects.
        PackageSession::FolderScope playing;
        // Its configuration is the package's data: a crash while it is
        // read, decrypted or its references checked is the package's, not
        // the playing one's (named again once the trial is over).
        PackageCrashGuard::Working trial(id);
        // Until its configuration is read the package reads only that and
        // the shared scripts; then what the configuration names is added.
        usePackageFolders(id, base, {});
        CCLogTrace("------------------------- applicationDidFinishLaunching 4");
        TalvoXMLParser* parser = TalvoXMLParser::createWithWallpaperID(wallpaperId, base.c_str());
        // A configuration that cannot be read is as good as none: the
        // playing package goes on, in its own folders, as for a package
        // not installed (the reader said why).
        if (!parser) {
            m_lastStartMissing = true;
            return false;
        }
        const std::vector<std::string> references = parser->fileReferences();
        usePackageFolders(id, base, references);
        // A file the configuration names that is there but not the
        // package's to read (another package's, a shared folder) reads
        // nothing: the package does not play as meant.
        for (const std::string& reference : references) {
            if (stat(reference.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !sdk::readablePath(reference).empty())
                continue;
            sdk::package::reportProblem(id, "its configuration names " + reference +
                                                ", which is not the package's to read: refused");
        }
        table = parser->parseXML();
        next = PackageSession::Folders::current();
    }
    if (!table) {
        // Not a package configuration: the scene controller needs a table,
        // so it is not called, and the playing package keeps its folders,
        // as for a package not installed.
        CCLog("runWallpaperWithID: the configuration of %s is not a wallpaper; scene controller not called",
              id.c_str());
        m_lastStartMissing = true;
        return false;
    }
    // Every package plays through the shared scene controller: without it
    // nothing would, and the playing package goes on as for a package not
    // installed.
    const std::string controller = base + sdk::package::kSharedScriptFolder + "/scenecontroller.qjm";
    if (stat(controller.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string problem = "the shared scene controller " + controller + " is missing";
        CCLog("runWallpaperWithID: package %s: %s", id.c_str(), problem.c_str());
        sdk::package::reportProblem(id, problem);
        m_lastStartMissing = true;
        return false;
    }
    // Each package starts in an interpreter of its own, with nothing of the
    // package before it left registered: that one's session closes first,
    // in its own folders, and takes what it left in the caches with it;
    // the next package's scene replaces the host's before any frame.
    m_session.stop(PackageSession::AfterStop::Replaced);
    next.use();
    PackageCrashGuard::working(id);
    CCLuaEngine* engine = m_session.start(id, next);
    // After the start, which keeps the host's file lookups before its
    // first package; search paths are taken only inside the folders in
    // force: the package's.
    useSharedScripts(base);
    // The start's call into the scene controller is a landing of the
    // package's unprotected script error: the package is stopped by then,
    // and its start ends as any start that stopped it.
    talvo2d::platform::landScriptPanic([&] { engine->executeFileFunction("scenecontroller.qjm", "javaCallLua", table); });
    if (engine->getLuaStack()->isStopped()) {
        CCLog("runWallpaperWithID: package %s was stopped while starting", id.c_str());
        m_session.stop();
        m_lastStartStopped = true;
        return false;
    }
    return true;
}
