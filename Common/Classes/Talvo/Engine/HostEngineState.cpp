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
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCApplication.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "textures/CCTexture2D.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <GLES2/gl2.h>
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
    // The action manager's per-frame update: every action hangs on it.
    bool actionUpdate = false;
    int actionPriority = 0;
    bool actionPaused = false;
    bool dispatchEvents = true;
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
    CCActionManager* actions = director->getActionManager();
    s.actionUpdate = scheduler->hasUpdateForTarget(actions, &s.actionPriority);
    s.actionPaused = s.actionUpdate && scheduler->isTargetPaused(actions);
    s.dispatchEvents = director->getTouchDispatcher()->isDispatchEvents();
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
    CCActionManager* actions = director->getActionManager();
    int priority = 0;
    const bool hasUpdate = scheduler->hasUpdateForTarget(actions, &priority);
    if (!s.actionUpdate) {
        if (hasUpdate) scheduler->unscheduleUpdateForTarget(actions);
    } else if (!hasUpdate || priority != s.actionPriority) {
        if (hasUpdate) scheduler->unscheduleUpdateForTarget(actions);
        scheduler->scheduleUpdateForTarget(actions, s.actionPriority, s.actionPaused);
    } else if (scheduler->isTargetPaused(actions) != s.actionPaused) {
        if (s.actionPaused)
            scheduler->pauseTarget(actions);
        else
            scheduler->resumeTarget(actions);
    }

    director->getTouchDispatcher()->setDispatchEvents(s.dispatchEvents);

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
}

void restoreAudio(const AudioState& s) {
    if (!TalvoAudio::SimpleAudioEngine::hasSharedEngine()) return;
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
    CC_SAFE_RELEASE(s_state.files.lookup);
    s_state = State();
    s_kept = false;
}

void HostEngineState::restore(const std::function<void(CCNode*)>& letGo) {
    if (!s_kept) return;
    const State& s = s_state;
    CCDirector* director = CCDirector::sharedDirector();
    restoreDirector(director, s.director, letGo);
    restoreStatics(s.statics);
    restoreAudio(s.audio);
    restoreFiles(s.files);
    restoreView(director, s.director, s.view);
}
