#include "HostEngineState.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "EAGL/EAGLContext.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "platform/CCCommon.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace talvo2d;

namespace {

struct State {
    bool paused = false;
    bool displayStats = false;
    ccDirectorProjection projection = kCCDirectorProjectionDefault;
    float contentScale = 1.0f;
    // Retained while kept: a package that replaces it must not free it.
    CCNode* notificationNode = nullptr;
    float timeScale = 1.0f;
    // The action manager's per-frame update: every action hangs on it.
    bool actionUpdate = false;
    int actionPriority = 0;
    bool actionPaused = false;
    bool dispatchEvents = true;
    EGLTouchDelegate* touchDelegate = nullptr;
    bool haveView = false;
    CCSize frameSize;
    CCSize designSize;
    ResolutionPolicy policy = kResolutionUnKnown;
    CCSize winSize;
};

bool s_kept = false;
State s_state;

}  // namespace

void HostEngineState::keepOnce() {
    if (s_kept) return;
    CCDirector* director = CCDirector::sharedDirector();
    State& s = s_state;
    s.paused = director->isPaused();
    s.displayStats = director->isDisplayStats();
    s.projection = director->getProjection();
    s.contentScale = director->getContentScaleFactor();
    s.notificationNode = director->getNotificationNode();
    CC_SAFE_RETAIN(s.notificationNode);
    CCScheduler* scheduler = director->getScheduler();
    s.timeScale = scheduler->getTimeScale();
    CCActionManager* actions = director->getActionManager();
    s.actionUpdate = scheduler->hasUpdateForTarget(actions, &s.actionPriority);
    s.actionPaused = s.actionUpdate && scheduler->isTargetPaused(actions);
    s.dispatchEvents = director->getTouchDispatcher()->isDispatchEvents();
    s.winSize = director->getWinSize();
    CCEGLView* view = director->getOpenGLView();
    s.haveView = view != nullptr;
    if (view) {
        s.touchDelegate = view->getTouchDelegate();
        s.frameSize = view->getFrameSize();
        s.designSize = view->getDesignResolutionSize();
        s.policy = view->getResolutionPolicy();
    }
    s_kept = true;
}

void HostEngineState::forget() {
    if (!s_kept) return;
    CC_SAFE_RELEASE(s_state.notificationNode);
    s_state = State();
    s_kept = false;
}

void HostEngineState::restore(const std::function<void(CCNode*)>& letGo) {
    if (!s_kept) return;
    const State& s = s_state;
    CCDirector* director = CCDirector::sharedDirector();

    if (director->isPaused() != s.paused) {
        if (s.paused)
            director->pause();
        else
            director->resume();
    }
    director->setDisplayStats(s.displayStats);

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

    // The view's sizes, then the GL state that follows from them (the
    // projection, and with it the viewport a package may have moved), in
    // the engine's own context.
    if (director->getContentScaleFactor() != s.contentScale) director->setContentScaleFactor(s.contentScale);
    CCEGLView* view = director->getOpenGLView();
    if (!view || !s.haveView) return;
    view->setTouchDelegate(s.touchDelegate);
    EAGLView* surface = EAGLView::sharedEGLView();
    if (surface && surface->context()) EAGLContext::setCurrentContext(surface->context());
    if (!view->getFrameSize().equals(s.frameSize)) view->setFrameSize(s.frameSize.width, s.frameSize.height);
    director->setProjection(s.projection);
    if (s.policy != kResolutionUnKnown) {
        // Sets the director's window size and its GL defaults too.
        view->setDesignResolutionSize(s.designSize.width, s.designSize.height, s.policy);
    } else {
        director->setWinSizeInPoints(s.winSize);
        director->setGLDefaultValues();
    }
}
