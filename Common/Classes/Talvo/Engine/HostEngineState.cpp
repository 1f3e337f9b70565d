#include "HostEngineState.h"

#include "CCBReader/CCBReader.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "EAGL/EAGLContext.h"
#include "SimpleAudioEngine.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCDictionary.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "kmath/GL/kmGL.h"
#include "menu_nodes/CCMenuItem.h"
#include "node/ZUZAVNode.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCApplication.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "textures/CCTexture2D.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

#include <GLES2/gl2.h>
#include <functional>
#include <string>
#include <vector>

using namespace talvo2d;

namespace {

// The director and what hangs on it.
struct DirectorState {
    bool paused = false;
    bool displayStats = false;
    ccDirectorProjection projection = kCCDirectorProjectionDefault;
    bool depthTest = false;
    float contentScale = 1.0f;
    double animationInterval = 1.0 / 60;
    // The display link's frame interval, which the application's animation
    // interval sets apart from the director's.
    int linkInterval = 1;
    // Retained while kept: a package that replaces it must not free it.
    CCNode* notificationNode = nullptr;
    float timeScale = 1.0f;
    // What the scheduler holds of the host's (the action manager's
    // per-frame update, on which every action hangs, above all); the
    // targets are retained while kept.
    std::vector<CCScheduler::TargetRecord> scheduled;
    bool dispatchEvents = true;
    // The touch dispatcher's handlers, retained while kept, each with the
    // priority it had.
    std::vector<std::pair<CCTouchHandler*, int>> targetedHandlers;
    std::vector<std::pair<CCTouchHandler*, int>> standardHandlers;
    // What a request to end the director does.
    std::function<void()> endRequest;
    CCSize winSize;
};

// The GL view and the GL state that follows from it.
struct ViewState {
    bool haveView = false;
    EGLTouchDelegate* touchDelegate = nullptr;
    CCSize frameSize;
    CCSize designSize;
    ResolutionPolicy policy = kResolutionUnKnown;
    bool haveScissor = false;
    GLint scissor[4] = {0, 0, 0, 0};
};

// Class statics a script can set.
struct StaticsState {
    CCTexture2DPixelFormat alphaPixelFormat = kCCTexture2DPixelFormat_Default;
    bool pvrPremultiplied = false;
    unsigned int menuFontSize = 0;
    std::string menuFontName;
    float sceneResolutionScale = 1.0f;
    // The primitives' colour and point size.
    ccDrawingState drawing = {{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f};
    // The GL matrix stacks and their mode.
    kmGLStacks matrices;
    // The script function movies call (a handler of an interpreter).
    int movieToScriptHandler = 0;
};

// The volumes of an audio engine just started.
constexpr float kNewEngineVolume = 1.0f;

// The audio engine's volumes, when the host had started it.
struct AudioState {
    bool running = false;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
};

// The file utilities' lookups.
struct FilesState {
    std::vector<std::string> searchPaths;
    std::vector<std::string> resolutionOrder;
    // Retained while kept.
    CCDictionary* lookup = nullptr;
    bool popupNotify = true;
};

struct State {
    DirectorState director;
    ViewState view;
    StaticsState statics;
    AudioState audio;
    FilesState files;
};

bool s_kept = false;
State s_state;

// The engine's own GL context, for reading and setting GL state.
void useEngineContext() {
    EAGLView* surface = EAGLView::sharedEGLView();
    if (surface && surface->context()) EAGLContext::setCurrentContext(surface->context());
}

void keepHandlers(CCArray* handlers, std::vector<std::pair<CCTouchHandler*, int>>& kept) {
    kept.clear();
    for (unsigned int i = 0; handlers && i < handlers->count(); ++i) {
        CCTouchHandler* handler = static_cast<CCTouchHandler*>(handlers->objectAtIndex(i));
        handler->retain();
        kept.emplace_back(handler, handler->getPriority());
    }
}

void releaseKept(DirectorState& s) {
    for (const CCScheduler::TargetRecord& r : s.scheduled) r.target->release();
    s.scheduled.clear();
    for (auto* list : {&s.targetedHandlers, &s.standardHandlers}) {
        for (const auto& kept : *list) kept.first->release();
        list->clear();
    }
}

void keepDirector(CCDirector* director, DirectorState& s) {
    s.paused = director->isPaused();
    s.displayStats = director->isDisplayStats();
    s.projection = director->getProjection();
    s.depthTest = EAGLContext::currentContext() && glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    s.contentScale = director->getContentScaleFactor();
    s.animationInterval = director->getAnimationInterval();
    s.linkInterval = CCDirectorCaller::sharedDirectorCaller()->interval();
    s.notificationNode = director->getNotificationNode();
    CC_SAFE_RETAIN(s.notificationNode);
    CCScheduler* scheduler = director->getScheduler();
    s.timeScale = scheduler->getTimeScale();
    s.scheduled = scheduler->scheduledTargets();
    for (const CCScheduler::TargetRecord& r : s.scheduled) r.target->retain();
    CCTouchDispatcher* touches = director->getTouchDispatcher();
    s.dispatchEvents = touches->isDispatchEvents();
    keepHandlers(touches->getTargetedHandlers(), s.targetedHandlers);
    keepHandlers(touches->getStandardHandlers(), s.standardHandlers);
    s.endRequest = director->endRequestHandler();
    s.winSize = director->getWinSize();
}

void keepView(CCEGLView* view, ViewState& s) {
    s.haveView = view != nullptr;
    if (!view) return;
    s.touchDelegate = view->getTouchDelegate();
    s.frameSize = view->getFrameSize();
    s.designSize = view->getDesignResolutionSize();
    s.policy = view->getResolutionPolicy();
    if (EAGLContext::currentContext()) {
        glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
        s.haveScissor = true;
    }
}

void keepStatics(StaticsState& s) {
    s.alphaPixelFormat = CCTexture2D::defaultAlphaPixelFormat();
    s.pvrPremultiplied = CCTexture2D::pvrImagesHavePremultipliedAlpha();
    s.menuFontSize = CCMenuItemFont::fontSize();
    const char* name = CCMenuItemFont::fontName();
    s.menuFontName = name ? name : "";
    s.sceneResolutionScale = extension::CCBReader::getResolutionScale();
    s.drawing = ccGetDrawingState();
    s.matrices = kmGLSaveStacks();
    s.movieToScriptHandler = ZUZAVNode::getASCallLuaScriptHandler();
}

void keepAudio(AudioState& s) {
    // Asking for the volumes would start the engine: a host that has not
    // started it has nothing to keep.
    s.running = TalvoAudio::SimpleAudioEngine::hasSharedEngine();
    if (!s.running) return;
    TalvoAudio::SimpleAudioEngine* audio = TalvoAudio::SimpleAudioEngine::sharedEngine();
    s.musicVolume = audio->getBackgroundMusicVolume();
    s.effectsVolume = audio->getEffectsVolume();
}

void keepFiles(FilesState& s) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    s.searchPaths = files->getSearchPaths();
    s.resolutionOrder = files->getSearchResolutionsOrder();
    s.lookup = files->getFilenameLookupDictionary();
    CC_SAFE_RETAIN(s.lookup);
    s.popupNotify = files->isPopupNotify();
}

// The host's targets get back their update (at its priority) and their
// pause as they had them; a package may have unscheduled, paused or
// rescheduled any of them. The package's own targets are not the host's
// to keep.
void restoreScheduled(CCScheduler* scheduler, const std::vector<CCScheduler::TargetRecord>& kept) {
    const std::vector<CCScheduler::TargetRecord> now = scheduler->scheduledTargets();
    for (const CCScheduler::TargetRecord& host : kept) {
        const CCScheduler::TargetRecord* found = nullptr;
        for (const CCScheduler::TargetRecord& r : now)
            if (r.target == host.target) found = &r;
        const bool hasUpdate = found && found->hasUpdate;
        if (host.hasUpdate && (!hasUpdate || found->priority != host.priority)) {
            if (hasUpdate) scheduler->unscheduleUpdateForTarget(host.target);
            scheduler->scheduleUpdateForTarget(host.target, host.priority, host.paused);
        } else if (!host.hasUpdate && hasUpdate) {
            scheduler->unscheduleUpdateForTarget(host.target);
        }
        if (scheduler->isTargetPaused(host.target) != host.paused) {
            if (host.paused)
                scheduler->pauseTarget(host.target);
            else
                scheduler->resumeTarget(host.target);
        }
    }
}

// The dispatcher holds the host's handlers again, at their priorities,
// and nothing else: a package's were its layers', which left with it.
void restoreHandlers(CCTouchDispatcher* touches, const DirectorState& s) {
    auto same = [](CCArray* now, const std::vector<std::pair<CCTouchHandler*, int>>& kept) {
        if (now->count() != kept.size()) return false;
        for (unsigned int i = 0; i < kept.size(); ++i) {
            if (now->objectAtIndex(i) != kept[i].first || kept[i].first->getPriority() != kept[i].second) return false;
        }
        return true;
    };
    CCArray* targeted = touches->getTargetedHandlers();
    CCArray* standard = touches->getStandardHandlers();
    if (!targeted || !standard) return;
    if (same(targeted, s.targetedHandlers) && same(standard, s.standardHandlers)) return;
    touches->forceRemoveAllDelegates();
    for (const auto& kept : s.targetedHandlers) {
        kept.first->setPriority(kept.second);
        targeted->addObject(kept.first);
    }
    for (const auto& kept : s.standardHandlers) {
        kept.first->setPriority(kept.second);
        standard->addObject(kept.first);
    }
}

void restoreDirector(CCDirector* director, const DirectorState& s, const std::function<void(CCNode*)>& letGo) {
    if (director->isPaused() != s.paused) {
        if (s.paused)
            director->pause();
        else
            director->resume();
    }
    director->setDisplayStats(s.displayStats);
    // A paused director runs at its own slow interval; resume() gives the
    // kept one back.
    if (!s.paused && director->getAnimationInterval() != s.animationInterval)
        director->setAnimationInterval(s.animationInterval);
    // The link follows the director's interval again (which it did when
    // kept, since only the application's setter takes them apart).
    if (CCDirectorCaller::sharedDirectorCaller()->interval() != s.linkInterval)
        CCApplication::sharedApplication()->setAnimationInterval(director->getAnimationInterval());

    CCScheduler* scheduler = director->getScheduler();
    scheduler->setTimeScale(s.timeScale);
    restoreScheduled(scheduler, s.scheduled);

    CCTouchDispatcher* touches = director->getTouchDispatcher();
    touches->setDispatchEvents(s.dispatchEvents);
    restoreHandlers(touches, s);
    director->setEndRequestHandler(s.endRequest);

    CCNode* hung = director->getNotificationNode();
    if (hung != s.notificationNode) {
        // Whatever the package hung over the scene goes with it.
        CC_SAFE_RETAIN(hung);
        director->setNotificationNode(s.notificationNode);
        if (hung) {
            if (hung->isRunning()) hung->onExit();
            hung->cleanup();
            if (letGo) letGo(hung);
            hung->release();
        }
    }
}

// The view's sizes, then the GL state that follows from them (the
// projection, and with it the viewport a package may have moved, the
// depth test, the scissor box), in the engine's own context.
void restoreView(CCDirector* director, const DirectorState& d, const ViewState& s) {
    if (director->getContentScaleFactor() != d.contentScale) director->setContentScaleFactor(d.contentScale);
    CCEGLView* view = director->getOpenGLView();
    if (!view || !s.haveView) return;
    view->setTouchDelegate(s.touchDelegate);
    useEngineContext();
    if (!view->getFrameSize().equals(s.frameSize)) view->setFrameSize(s.frameSize.width, s.frameSize.height);
    director->setProjection(d.projection);
    if (s.policy != kResolutionUnKnown) {
        // Sets the director's window size and its GL defaults too.
        view->setDesignResolutionSize(s.designSize.width, s.designSize.height, s.policy);
    } else {
        director->setWinSizeInPoints(d.winSize);
        director->setGLDefaultValues();
    }
    director->setDepthTest(d.depthTest);
    if (s.haveScissor && EAGLContext::currentContext())
        glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
}

void restoreStatics(const StaticsState& s) {
    CCTexture2D::setDefaultAlphaPixelFormat(s.alphaPixelFormat);
    ccSetDrawingState(s.drawing);
    CCTexture2D::PVRImagesHavePremultipliedAlpha(s.pvrPremultiplied);
    CCMenuItemFont::setFontSize(s.menuFontSize);
    const char* name = CCMenuItemFont::fontName();
    if (s.menuFontName != (name ? name : "")) CCMenuItemFont::setFontName(s.menuFontName.c_str());
    extension::CCBReader::setResolutionScale(s.sceneResolutionScale);
    kmGLRestoreStacks(s.matrices);
    // A package's handler names a function of its closed interpreter; the
    // same number in the next one's would be another function.
    if (ZUZAVNode::getASCallLuaScriptHandler() != s.movieToScriptHandler) {
        if (s.movieToScriptHandler)
            ZUZAVNode::registerASCallLuaScriptHandler(s.movieToScriptHandler);
        else
            ZUZAVNode::unregisterASCallLuaScriptHandler();
    }
}

void restoreAudio(const AudioState& s) {
    // A package that ended the engine the host had started leaves it to be
    // started again, at the host's volumes.
    if (!TalvoAudio::SimpleAudioEngine::hasSharedEngine() && !s.running) return;
    // A host that had not started the engine left it at the volumes every
    // engine starts with (full: the music player's and the listener's
    // gain); the engine itself stays, for the next package to play on.
    const float music = s.running ? s.musicVolume : kNewEngineVolume;
    const float effects = s.running ? s.effectsVolume : kNewEngineVolume;
    TalvoAudio::SimpleAudioEngine* audio = TalvoAudio::SimpleAudioEngine::sharedEngine();
    if (audio->getBackgroundMusicVolume() != music) audio->setBackgroundMusicVolume(music);
    if (audio->getEffectsVolume() != effects) audio->setEffectsVolume(effects);
}

void restoreFiles(const FilesState& s) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    if (files->getSearchPaths() != s.searchPaths) files->setSearchPaths(s.searchPaths);
    if (files->getSearchResolutionsOrder() != s.resolutionOrder) files->setSearchResolutionsOrder(s.resolutionOrder);
    if (files->getFilenameLookupDictionary() != s.lookup) files->setFilenameLookupDictionary(s.lookup);
    files->setPopupNotify(s.popupNotify);
    // Names resolved through the package's paths and lookups resolve
    // afresh.
    files->purgeCachedEntries();
}

}  // namespace

void HostEngineState::keepOnce() {
    if (s_kept) return;
    CCDirector* director = CCDirector::sharedDirector();
    State& s = s_state;
    // GL state is read in the engine's context; the caller's goes back.
    EAGLContext* current = EAGLContext::currentContext();
    useEngineContext();
    keepDirector(director, s.director);
    keepView(director->getOpenGLView(), s.view);
    if (current && current != EAGLContext::currentContext()) EAGLContext::setCurrentContext(current);
    keepStatics(s.statics);
    keepAudio(s.audio);
    keepFiles(s.files);
    s_kept = true;
}

void HostEngineState::forget() {
    if (!s_kept) return;
    CC_SAFE_RELEASE(s_state.director.notificationNode);
    releaseKept(s_state.director);
    CC_SAFE_RELEASE(s_state.files.lookup);
    s_state = State();
    s_kept = false;
}

void HostEngineState::restore(const std::function<void(CCNode*)>& letGo) {
    if (!s_kept) return;
    const State& s = s_state;
    CCDirector* director = CCDirector::sharedDirector();
    // GL state is set in the engine's context; the caller's goes back.
    EAGLContext* current = EAGLContext::currentContext();
    restoreDirector(director, s.director, letGo);
    restoreStatics(s.statics);
    restoreAudio(s.audio);
    restoreFiles(s.files);
    restoreView(director, s.director, s.view);
    if (current && current != EAGLContext::currentContext()) EAGLContext::setCurrentContext(current);
}
