#include "PackageSession.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCScheduler.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/GLDriverThreads.h"
#include "EAGL/GLFrameFence.h"
#include "EngineHost.h"
#include "ProcessAllocator/SanitizerAllocator.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PackageProblems.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "HostEngineState.h"
#include "PackageCrashGuard.h"
#include "LuaBudget.h"
#include "LuaErrorLog.h"
#include "LuaOpenFiles.h"
#include "SimpleAudioEngine.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"
#include "gesture_dispatcher/CCGestureDispatcher.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransition.h"
#include "node/ZEZavoDAV.h"
#include "platform/CCCommon.h"
#include "platform/MessageBoxes.h"
#include "platform/ScriptPanic.h"
#include "platform/ios/AccelerometerDispatcher.h"
#include "script_support/CCScriptEngineManager.h"
#include "support/CCNotificationCenter.h"
#include "support/FrameBudget.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"
#include "support/PackageObjects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <GLES2/gl2.h>

using namespace talvo2d;

namespace {

// What the host set, taken from one director before its first package:
// the engine state (HostEngineState) and the scenes it had stacked. Tied
// to the director by its object number, so that a director ended without
// EngineHost::end (a test that ends its own) hands nothing of its state
// to the next one.
struct HostState {
    unsigned int director = 0;
    CCArray* scenes = nullptr;
};
HostState s_host;

// The session whose package plays: a stop asked for from inside a script
// call (a budget, a request to end the director) reaches it.
PackageSession* s_playing = nullptr;
int s_sessions = 0;
// Packages started in this process so far.
unsigned long long s_starts = 0;

std::atomic<size_t> s_trimMargin{PackageSession::kDefaultTrimMargin};
std::atomic<bool> s_watchDrawingWaits{false};

void forgetHostState() {
    HostEngineState::forget();
    CC_SAFE_RELEASE_NULL(s_host.scenes);
    s_host.director = 0;
}

CCLuaEngine* runningEngine() {
    return dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
}

// A request to end the director (popping its last scene, going down to
// level 0, CCDirector:endToLua) ends the package that made it; the
// director goes on.
void packageEndRequest() {
    CCLog("PackageSession: a package asked to end the director; the package is stopped, the director goes on");
    // Said at the script's line that asked, first among what the stop
    // says: a wallpaper has no end of its own.
    if (!talvo2d::authorScriptPosition().empty())
        talvo2d::reportAuthorProblem("the package ended the director (CCDirector:endToLua(), or popScene() of its "
                                     "last scene): a wallpaper plays until the home screen stops it, so it was "
                                     "stopped");
    CCLuaEngine* engine = runningEngine();
    lua_State* L = engine ? engine->getLuaStack()->getLuaState() : nullptr;
    if (talvo_lua::LuaBudget* budget = L ? talvo_lua::LuaBudget::of(L) : nullptr)
        budget->stop("the package ended the director");
}

}  // namespace

PackageSession::Folders PackageSession::Folders::current() { return Folders{sdk::readSet(), sdk::writableRoot()}; }

void PackageSession::Folders::use() const {
    // The writable folder first: the SWF player's load roots include it.
    sdk::setWritableRoot(writable);
    EngineHost::useReadSet(read);
}

PackageSession::PackageSession() {
    // A package that goes over a budget while the frame loop calls it is
    // stopped after that frame, outside any script call; a package
    // started since then is left alone. One handler serves every session
    // (only one engine runs at a time).
    if (s_sessions++ > 0) return;
    // The package is known by its start's number, not by its interpreter's
    // address: a package stopped while starting is closed at once, and the
    // interpreter of the one started after it may take the same address.
    talvo_lua::LuaBudget::setStopHandler([](lua_State* L, const std::string&) {
        CCLuaEngine* engine = runningEngine();
        if (!s_playing || !engine || engine->getLuaStack()->getLuaState() != L) return;
        const unsigned long long start = s_starts;
        NSRunLoop::mainRunLoop()->performBlock([start] {
            if (s_playing && s_starts == start) s_playing->stop();
        });
    });
}

PackageSession::~PackageSession() {
    if (s_playing == this) s_playing = nullptr;
    if (--s_sessions == 0) talvo_lua::LuaBudget::setStopHandler(nullptr);
}

void PackageSession::setTrimMargin(size_t bytes) { s_trimMargin = bytes; }

size_t PackageSession::trimMargin() { return s_trimMargin; }

void PackageSession::engineEnded() {
    forgetHostState();
    // The engine's end took the interpreter and the scenes with it.
    if (s_playing) {
        sdk::package::setPlayingPackage("");
        s_playing->m_playing = false;
        s_playing->m_id.clear();
        s_playing = nullptr;
    }
}

void PackageSession::takeHostState() {
    CCDirector* director = CCDirector::sharedDirector();
    if (s_host.director != director->m_uID) {
        forgetHostState();
        s_host.director = director->m_uID;
        s_host.scenes = CCArray::createWithArray(director->getScenesStack());
        s_host.scenes->retain();
    }
    HostEngineState::keepOnce();
}

CCLuaEngine* PackageSession::start(const std::string& id, const Folders& folders) {
    if (m_playing) stop();
    folders.use();
    m_folders = folders;
    takeHostState();
    CCLuaEngine* engine = EngineHost::openPackageState();
    CCDirector* director = CCDirector::sharedDirector();
    director->setEndRequestHandler(packageEndRequest);
    // The stopped package's last frame is held no longer: this package
    // draws, whether it runs a scene of its own or adds to the running one.
    director->holdFrameWhileRunning(nullptr);
    m_id = id;
    m_playing = true;
    s_playing = this;
    // Its script errors, budget stops and refused pictures are its own from
    // here until its stop begins.
    sdk::package::setPlayingPackage(id);
    ++s_starts;
    // Its count of the driver's work starts here: its first look is
    // charged nothing of the package before it.
    drawingCountBegins();
    return engine;
}

void PackageSession::stopPlaying() {
    if (s_playing) s_playing->stop(AfterStop::Replaced);
}

void PackageSession::forgetRegistrations(CCNode* root) {
    if (!root) return;
    CCDirector* director = CCDirector::sharedDirector();
    CCTouchDispatcher* touches = director->getTouchDispatcher();
    CCKeypadDispatcher* keypad = director->getKeypadDispatcher();
    CCGestureDispatcher* gestures = director->getGestureDispatcher();
    AccelerometerDispatcher* accelerometer = AccelerometerDispatcher::sharedAccelerometerDispather();
    // A tree may be deep; a scene may be a transition's and a child too.
    std::vector<CCNode*> pending{root};
    std::unordered_set<CCNode*> scenes{root};
    auto follow = [&](CCNode* scene) {
        if (scene && scenes.insert(scene).second) pending.push_back(scene);
    };
    while (!pending.empty()) {
        CCNode* node = pending.back();
        pending.pop_back();
        node->unregisterScriptHandler();
        node->unscheduleUpdate();
        if (CCLayer* layer = dynamic_cast<CCLayer*>(node)) {
            // Out of every dispatcher, running or not: a layer whose exit
            // never came is registered still.
            if (layer->isTouchEnabled() && touches) touches->removeDelegate(layer);
            if (layer->isKeypadEnabled() && keypad) keypad->removeDelegate(layer);
            if (layer->isGestureEnabled() && gestures) gestures->removeDelegate(layer);
            if (accelerometer->delegate_() == static_cast<CCAccelerometerDelegate*>(layer))
                accelerometer->addDelegate(nullptr);
            layer->setTouchEnabled(false);
            layer->setKeypadEnabled(false);
            layer->setGestureEnabled(false);
            layer->setAccelerometerEnabled(false);
            layer->unregisterScriptTouchHandler();
            layer->unregisterScriptKeypadHandler();
            layer->unregisterScriptAccelerateHandler();
            layer->unregisterScriptGestureHandler();
        }
        // The scenes a transition holds are no children of it.
        if (CCTransitionScene* transition = dynamic_cast<CCTransitionScene*>(node)) {
            follow(transition->getInScene());
            follow(transition->getOutScene());
        }
        if (CCArray* children = node->getChildren()) {
            for (unsigned int i = 0; i < children->count(); ++i)
                pending.push_back(static_cast<CCNode*>(children->objectAtIndex(i)));
        }
    }
}

void PackageSession::forgetRegistrationsOf(int account) {
    if (PackageMemory::objectCountOf(account) == 0) return;
    // Each registered entry is asked whose its object is: the registries
    // hold few entries, the account may list a great many objects.
    const std::function<bool(CCObject*)> leaves = [account](CCObject* object) {
        return PackageMemory::accountOf(object) == account;
    };
    CCDirector* director = CCDirector::sharedDirector();
    if (CCTouchDispatcher* touches = director->getTouchDispatcher()) touches->removeDelegatesWhere(leaves);
    if (CCKeypadDispatcher* keypad = director->getKeypadDispatcher()) keypad->removeDelegatesWhere(leaves);
    if (CCGestureDispatcher* gestures = director->getGestureDispatcher()) gestures->removeDelegatesWhere(leaves);
    AccelerometerDispatcher* accelerometer = AccelerometerDispatcher::sharedAccelerometerDispather();
    if (leaves(dynamic_cast<CCObject*>(accelerometer->delegate_()))) accelerometer->addDelegate(nullptr);
    if (ZEZavoDAV* swf = ZEZavoDAV::existingInstance()) swf->removeSWFNodesWhere(leaves);
}

void PackageSession::collectObjects(int account, CloseFigures& figures) {
    if (account == 0) return;
    const PackageObjects::Figures collected = PackageObjects::collect(account);
    figures.objectsReleased += collected.released;
    figures.targetsUnscheduled += collected.unscheduled;
    figures.objectsLeft += collected.left;
    figures.held = PackageObjects::heldSummary(account);
}

void PackageSession::giveBackStoppedPackagesMemory(CloseFigures& figures) {
#if defined(__GLIBC__) && !defined(TALVO_SANITIZER_ALLOCATOR)
    // The package's memory is free now, its objects and the text engine's
    // caches for it included. The allocator keeps freed pages for the
    // process unless asked (up to 256 MiB at the heap's top, and any amount
    // between live blocks); giving them back costs the stop a few
    // milliseconds and the next package the faults that take them again,
    // so only a process that keeps far more free than it uses has them
    // given back: the next package should not start beside the stopped
    // one's high-water mark, however little of it counted as that
    // package's. Only the excess above a kept reserve at the heap's top
    // goes: a later start takes that much again without a fault, and the
    // process still holds no more than the reserve beyond its live heap.
    const struct mallinfo2 heap = mallinfo2();
    figures.freeBytes = heap.fordblks;
    if (figures.freeBytes > s_trimMargin) {
        malloc_trim(kKeptReserve);
        figures.trimmed = true;
    }
#else
    // The sanitizer's allocator keeps what it keeps: its quarantine is no
    // heap to trim.
    (void)figures;
#endif
}

void PackageSession::watchDrawingWaits(bool watched) { s_watchDrawingWaits = watched; }

namespace {
// Waits until drawnWithin says the drawing it asks about is drawn, asking
// it for piece seconds at a time, and says once in the log that the wait
// goes on.
void waitInPieces(const std::string& id, const std::function<bool(double)>& drawnWithin, double piece) {
    bool said = false;
    while (!drawnWithin(piece)) {
        if (!said)
            CCLog("PackageSession: package %s's queued drawing is not drawn %.0f s into the wait at its stop; the "
                  "stop waits for it",
                  id.c_str(), piece);
        said = true;
    }
}
}  // namespace

void PackageSession::finishFrameInFlight(const std::string& id) {
    if (!EAGLContext::currentContext()) return;
    sdk::GLDrawnMark frame;
    waitInPieces(id, [&frame](double seconds) { return frame.drawnWithin(seconds); }, kDrawingWaitPieceSeconds);
}

void PackageSession::finishDrawing(const std::string& id, double closeSeconds, CloseFigures& figures) {
    // What the package's close queued for the GL driver is drawn now,
    // while the host still works on this package (its crash marker is
    // set): the next package starts on a driver with nothing of it left,
    // so none of it is waited for in the next package's frames, nor
    // counted in them. The wait has no bound of its own: drawing is
    // counted before it is queued and the close is stopped at its time
    // (its CPU, the driver's threads' or the time it kept the main thread
    // away), so what is left is short; what a count missed stays the
    // stopping package's to the end, and if the watch must end the process
    // over it, the crash marker names that package and the next start
    // sets it aside.
    if (!EAGLContext::currentContext()) {
        drawingCountTaken();
        return;
    }
    const auto began = std::chrono::steady_clock::now();
    const double driverBefore = sdk::glDriverCPUSeconds();
    waitInPieces(id, [](double seconds) { return sdk::glDrawnWithin(seconds); }, kDrawingWaitPieceSeconds);
    figures.drawingMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    const double driverAfter = sdk::glDriverCPUSeconds();
    figures.drawingCpuMs = std::max(0.0, driverAfter - driverBefore) * 1000;
    // The package's count is taken here, after the wait: what the driver
    // spent since its close last looked is its own, and the next package's
    // first look measures from its own start.
    figures.leftDriverMs = drawingCountTaken() * 1000;
    // Charged as the close's work: what it queued that no count stopped.
    if (closeSeconds > 0 && figures.drawingCpuMs >= closeSeconds * 1000)
        CCLog("[LUA BUDGET] package stopped: the drawing it left queued took the driver %.0f ms at its stop, over "
              "its close's time budget of %.0f ms (package %s)",
              figures.drawingCpuMs, closeSeconds * 1000, id.c_str());
}

void PackageSession::stop(AfterStop after) {
    if (!m_playing) return;
    const auto began = std::chrono::steady_clock::now();
    {
        // The host's own lines on the stop are written whatever the
        // package's share left (a stop inside its frame is in its work).
        talvo_lua::LuaErrorLog::HostLines host;
        CCLogTrace("PackageSession: stopping package %s", m_id.c_str());
    }
    // Until its stop is over (its close, its last events, the collection
    // of what it made), the host works on this package: a crash in any of
    // it is its own, whatever was tried meanwhile.
    PackageCrashGuard::working(m_id);
    // Where the host's watch looks at its frames only (the application's
    // preview), the stop is watched as a frame is, from here to its end.
    const bool watched = s_watchDrawingWaits;
    if (watched) talvo_lua::LuaBudget::frameLoopReturned();
    // Its frame in flight first: that drawing was its frame's, counted
    // against the frame's budget; what comes after it is the close's, and
    // the close's count starts from there.
    finishFrameInFlight(m_id);
    drawingCountBegins();
    // What the stop writes for the package (a trace line for each of its
    // nodes leaving the stage, in a verbose log) is held to its share, up
    // to the host's own lines on how the stop went.
    std::optional<talvo_lua::LuaErrorLog::Stopping> stopping(std::in_place);
    m_playing = false;
    if (s_playing == this) s_playing = nullptr;
    // What its close does is not its playing.
    sdk::package::setPlayingPackage("");
    // The package closes in its own folders: what its last events and
    // finalizers read and save is its own.
    FolderScope afterwards;
    m_folders.use();
    // What the package's last events and finalizers autorelease is its own:
    // it goes at the end of the close, not with a later frame.
    CCPoolManager::sharedPoolManager()->push();
    CCScriptEngineManager* manager = CCScriptEngineManager::sharedManager();
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = director->getRunningScene();
    CloseFigures figures;
    int account = 0;
    double closeSeconds = 0;
    auto closePeak = std::make_shared<CloseFigures>();
    // The running scene leaves with its package, and its exit and cleanup
    // reach the package's own handlers (where a package saves its state)
    // in its own interpreter, within the budget of the close that follows.
    // A package stopped over a budget runs nothing more.
    if (CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(manager->getScriptEngine())) {
        lua_State* L = engine->getLuaStack()->getLuaState();
        talvo_lua::LuaBudget::beginClose(L);
        if (talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(L)) {
            account = budget->engineAccount();
            closeSeconds = budget->limits().callSeconds;
            figures.engineBytes = PackageMemory::peak(account);
            figures.luaBytes = budget->memoryPeak();
            // What the close itself makes (its last events, its finalizers)
            // counts as well: the most it held is known after its last
            // finalizer. Shared, since the interpreter could outlive this call.
            talvo_lua::LuaBudget::atClose(L, [closePeak, account](lua_State* S) {
                if (talvo_lua::LuaBudget* b = talvo_lua::LuaBudget::of(S)) {
                    closePeak->engineBytes = PackageMemory::peak(account);
                    closePeak->luaBytes = b->memoryPeak();
                    closePeak->closeDriverMs = b->closeDriverSeconds() * 1000;
                    if (const char* away = b->closeAwayWords()) {
                        closePeak->closeAway = away;
                        closePeak->saidStopped = b->stopReason().find(away) != std::string::npos;
                    }
                }
            });
        }
        if (const size_t files = talvo_lua::LuaOpenFiles::count(L))
            CCLog("PackageSession: package %s holds %zu file(s) open; they close with its interpreter", m_id.c_str(),
                  files);
    }
    if (scene) {
        scene->retain();
        // The last events are calls of the package's: an error no protected
        // call catches ends them here (platform/ScriptPanic.h), and the
        // close goes on.
        talvo2d::platform::landScriptPanic([&] {
            if (scene->isRunning()) scene->onExit();
            scene->cleanup();
        });
    }
    // The interpreter goes next (its files, the objects its scripts held,
    // its last finalizers): nothing below can call into the package.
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
    // Its alerts go with it.
    dismissMessageBoxes();
    if (scene) forgetRegistrations(scene);
    // The scene stack is the host's again: a scene the package pushed (its
    // exit handler's too) or left below its running one goes, with all it
    // holds.
    director->resetScenesStack(s_host.director == director->m_uID ? s_host.scenes : nullptr,
                               [](CCScene* gone) { forgetRegistrations(gone); });
    // The director, scheduler, touch dispatcher, notification node, GL
    // view and the rest go back to how the host set them.
    HostEngineState::restore(forgetRegistrations);
    // Whatever of the package's is registered still (a layer that left its
    // scene while registered, one its exit handler put back) goes too: the
    // walks above reach only what hangs on the scenes.
    forgetRegistrationsOf(account);
    // The package's scene goes now, with all that hangs on it, and the
    // next package's start finds nothing of it: an empty scene of the
    // host's runs in its place. Until the next package's first frame the
    // screen shows the package's last one (where it may be seen): the
    // director draws nothing over it while the host's scene runs, so the
    // frame buffer keeps it, and nothing is read back or waited for.
    const bool hostScene = s_host.scenes && s_host.scenes->containsObject(scene);
    if (scene && !hostScene && director->getRunningScene() == scene) {
        const int account = PackageMemory::setActive(0);
        CCScene* still = CCScene::create();
        PackageMemory::setActive(account);
        director->replaceRunningSceneNow(still);
        if (after == AfterStop::LastFrame) director->holdFrameWhileRunning(still);
        still->onEnter();
        still->onEnterTransitionDidFinish();
    }
    if (scene) scene->release();
    CCPoolManager::sharedPoolManager()->pop();
    figures.engineBytes = std::max(figures.engineBytes, closePeak->engineBytes);
    figures.luaBytes = std::max(figures.luaBytes, closePeak->luaBytes);
    figures.closeDriverMs = closePeak->closeDriverMs;
    figures.closeAway = closePeak->closeAway;
    figures.saidStopped = closePeak->saidStopped;
    // A close the watchdog stopped between its calls (no line of its ran
    // to say so) is said here, under its name.
    if (!figures.closeAway.empty() && !figures.saidStopped)
        CCLog("[LUA BUDGET] package stopped: %s, over its close's time budget of %.0f ms (package %s)",
              figures.closeAway.c_str(), closeSeconds * 1000, m_id.c_str());
    // Nothing of the package runs any more: what its last code left in the
    // caches keyed by name goes now, not before.
    EngineHost::packageClosed();
    // Last, once every name-keyed holder has let go: the package's objects
    // that something still holds (a cycle among them, a scheduler, a
    // reference nobody can give back) go, whoever holds them.
    collectObjects(account, figures);
    finishDrawing(m_id, closeSeconds, figures);
    std::string overrun;
    if (watched && talvo_lua::LuaBudget::frameLoopLeft(&overrun))
        CCLog("[FRAME WATCH] package %s's stop held the main thread past the frame watch: %s", m_id.c_str(),
              overrun.c_str());
    // Its memory goes back before the next package's marker is set: the
    // process the next package starts in is not held to what this one
    // spent.
    giveBackStoppedPackagesMemory(figures);
    stopping.reset();
    // Nothing of the package is worked on any more.
    PackageCrashGuard::ended();
    talvo_lua::LuaErrorLog::HostLines host;
    figures.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    m_lastClose = figures;
    // A stop that waited for the package's drawing says why, in a line of
    // its own: what the driver spent on its close's drawing as its close
    // waited for it, and on what was left after it.
    if (figures.drawingMs >= kLongDrawingWaitMs)
        CCLog("PackageSession: package %s's stop waited %.0f ms for the drawing it left queued: the driver spent "
              "%.0f ms on its close's drawing that its close waited for, and %.0f ms on what was left after it",
              m_id.c_str(), figures.drawingMs, figures.closeDriverMs, figures.leftDriverMs);
    char givenBack[128] = "";
    if (figures.trimmed)
        std::snprintf(givenBack, sizeof givenBack,
                      "; of the allocator's %zu MiB of free pages, those above %zu MiB are given back",
                      figures.freeBytes >> 20, kKeptReserve >> 20);
    CCLogTrace("PackageSession: package %s stopped in %.1f ms; it held %zu KiB of engine memory and %zu KiB of Lua "
               "memory at most; %u object(s) it left were released, %u target(s) unscheduled%s",
               m_id.c_str(), figures.ms, figures.engineBytes >> 10, figures.luaBytes >> 10, figures.objectsReleased,
               figures.targetsUnscheduled, givenBack);
    // What the account still holds after all that, on one line: a holder
    // nobody thought of shows itself here.
    if (account != 0) {
        if (figures.held.empty())
            CCLogTrace("PackageSession: package %s leaves nothing held", m_id.c_str());
        else
            CCLog("PackageSession: package %s leaves held %s", m_id.c_str(), figures.held.c_str());
    }
    m_id.clear();
}
