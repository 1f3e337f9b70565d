#include "EngineHost.h"
#include "PackageCrashGuard.h"
#include "PackageSession.h"

#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "LuaBudget.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "UIKit/UIScreen.h"
#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageProblems.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "TextDrawing/TextDrawing.h"
#include "label_nodes/CCLabelBMFont.h"
#include "node/ZEZavoDAV.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureCache.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "script_support/CCScriptEngineManager.h"
#include "support/FrameBudget.h"
#include "talvo/Lua_talvo.h"
#include "talvo2dIOS/LuaTalvo2dIOS.h"

using namespace talvo2d;

namespace {

// Set while a claimed engine exists, so that asking for the owner does
// not build a director after the engine ended.
bool s_running = false;

// A frame that went over its CPU budget stops the package that plays, as
// a script over its budget does: the same line naming the package and
// the budget, the same "does not play as meant", the same stop (the
// session's, where one runs). A frame of the host's own, with no package
// playing, is only said.
void frameOverBudget() {
    const int ms = int(frameBudget() * 1000 + 0.5);
    if (!EngineHost::stopPlayingPackage("the frame's work ran over the frame's CPU budget of " + std::to_string(ms) +
                                        " ms"))
        CCLog("[FRAME BUDGET] a frame ran over its CPU budget of %d ms with no package playing", ms);
}

// A preview frame that ran past the frame watch (a wait for the driver, a
// system call that blocks: nothing a budget sees) stops the package that
// plays, as a frame over its budget does.
void previewFrameEnded() {
    std::string overrun;
    if (!talvo_lua::LuaBudget::frameLoopLeft(&overrun)) return;
    if (!EngineHost::stopPlayingPackage("its frame ran past the frame watch: " + overrun))
        CCLog("[FRAME WATCH] a preview frame ran past the frame watch with no package playing: %s", overrun.c_str());
}

}  // namespace

void EngineHost::watchPreviewFrames() {
    talvo_lua::LuaBudget::watchFrameLoop(
        double(sdk::Settings::shared().wholeNumberForKey("talvo.frame_loop_limit_ms")) / 1000.0,
        talvo_lua::LuaBudget::FrameWatchExpiry::StopPackage);
    CCDirectorCaller::setPassHook(&talvo_lua::LuaBudget::frameLoopReturned);
    CCDirectorCaller::setPassEndHook(&previewFrameEnded);
    setFramesDrawnAtTheirEnd(true);
    PackageSession::watchDrawingWaits(true);
}

void EngineHost::unwatchPreviewFrames() {
    setFramesDrawnAtTheirEnd(false);
    PackageSession::watchDrawingWaits(false);
}

bool EngineHost::stopPlayingPackage(const std::string& reason) {
    auto* engine = dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    lua_State* L = engine ? engine->getLuaStack()->getLuaState() : nullptr;
    talvo_lua::LuaBudget* budget = L ? talvo_lua::LuaBudget::of(L) : nullptr;
    if (!budget) return false;
    budget->stop(reason);
    return true;
}

EAGLView* EngineHost::makeGLView(unsigned depthFormat) {
    EAGLView* view = EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8, depthFormat, false, nullptr, false, 0);
    if (view) view->retain();
    return view;
}

void EngineHost::releaseGLView(EAGLView*& view) {
    if (!view) return;
    view->removeFromSuperview();
    view->release();
    view = nullptr;
    EAGLView* running = s_running ? EAGLView::sharedEGLView() : nullptr;
    if (running && running->context()) EAGLContext::setCurrentContext(running->context());
}

void EngineHost::connectDirector() {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    CCDirector::sharedDirector()->setOpenGLView(view);
    view->setDesignResolutionSize(640, 960, kResolutionNoBorder);
}

void EngineHost::connectHeadless(EAGLView* view) {
    CCEGLView::sharedOpenGLView()->refreshFrameSizeFromPlatformView();
    connectDirector();
    view->layoutSubviews();
}

void EngineHost::claim(uintptr_t owner) {
    CCDirector::sharedDirector()->setOwner(owner);
    s_running = true;
}

bool EngineHost::running() { return s_running; }

bool EngineHost::ownedBy(uintptr_t owner) { return s_running && CCDirector::sharedDirector()->getOwner() == owner; }

void EngineHost::end() {
    // What the engine's end runs of the package is not its playing.
    sdk::package::setPlayingPackage("");
    // The package that plays stops as at a switch (its scene's last events,
    // its close, the walk that gives back what it registered), then the
    // director ends with the host's scene.
    PackageSession::stopPlaying();
    CCDirector::sharedDirector()->syncEnd();
    PackageSession::engineEnded();
    s_running = false;
    endScripts();
    // The package's scenes and interpreter are gone without a crash.
    PackageCrashGuard::ended();
}

void EngineHost::endScripts() {
    // The SWF player lets go of its callbacks and its renderer while the
    // interpreter they may call is still there.
    ZEZavoDAV::end();
    CCScriptEngineManager::purgeSharedManager();
}

CCLuaEngine* EngineHost::openPackageState() {
    CCScriptEngineManager* manager = CCScriptEngineManager::sharedManager();
    if (manager->getScriptEngine()) manager->removeScriptEngine();
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    manager->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    tolua_talvo2dIOS_open(L);
    tolua_talvo_open(L);
    // These bindings' collectors are the engine's own too: trusted, they
    // run when the runtime's collector hands them a handle.
    talvo_lua::LuaBudget::trustFinalizers(L);
    // The frames it plays are bounded by the budget in force at its start.
    setFrameBudget(double(sdk::Settings::shared().wholeNumberForKey("talvo.frame_cpu_limit_ms")) / 1000.0);
    setFrameOverHandler(&frameOverBudget);
    return engine;
}

void EngineHost::useReadSet(const sdk::ReadSet& set) {
    sdk::setReadSet(set);
    // The player checks its loads against the same roots (the bundle and
    // the writable folder are the path policy's too).
    std::vector<std::string> load = set.roots;
    load.push_back(sdk::bundleRoot());
    load.push_back(sdk::writableRoot());
    ZEZavoDAV::setLoadRoots(load);
}

void EngineHost::usePackage(const std::string& packagesRoot, const std::string& id,
                            const std::vector<std::string>& references) {
    const std::string data = sdk::package::dataFolder(id);
    if (!sdk::createDirectories(data, 0700)) NSLog("usePackage: the data folder %s could not be made", data.c_str());
    useReadSet(sdk::packageReadSet(packagesRoot, id, references));
    sdk::setWritableRoot(data);
}

void EngineHost::resetFileCaches() {
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    CCAnimationCache::purgeSharedAnimationCache();
    CCLabelBMFont::purgeCachedData();
}

void EngineHost::packageClosed() {
    resetFileCaches();
    // No label of the package is left to draw: the fonts its texts asked
    // for go with it.
    sdk::releaseTextCaches();
}
