#ifndef TALVO2D_CCDIRECTOR_H
#define TALVO2D_CCDIRECTOR_H

#include "TypeInfo.h"
#include "ccTypes.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "platform/CCPlatformMacros.h"

#include <functional>

NS_CC_BEGIN

struct cc_timeval;

class CCAccelerometer;
class CCActionManager;
class CCEGLView;
class CCGestureDispatcher;
class CCKeypadDispatcher;
class CCLabelAtlas;
class CCNode;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;

typedef enum : int {
    kCCDirectorProjection2D,
    kCCDirectorProjection3D,
    kCCDirectorProjectionCustom,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
} ccDirectorProjection;

// Computes the projection when the director's kind is the custom one.
class CCDirectorDelegate
{
public:
    virtual void applyCustomProjection() = 0;
    virtual ~CCDirectorDelegate() {}
};

// The engine's one director: the scene stack, the frame (drawScene), the
// frame's services, the projection and the frame rate that follows the
// nodes on stage.
class CCDirector : public CCObject, public TypeInfo
{
public:
    CCDirector(void);
    virtual ~CCDirector(void);
    virtual bool init(void);
    virtual long getClassTypeInfo();

    static CCDirector* sharedDirector(void);

    // Scenes.
    inline CCScene* getRunningScene(void) { return m_pRunningScene; }
    void runWithScene(CCScene* pScene);
    void pushScene(CCScene* pScene);
    void popScene(void);
    void popToRootScene(void);
    void popToSceneStackLevel(int level);
    void replaceScene(CCScene* pScene);
    // Ends the director at the next frame (popping the last scene and
    // going down to level 0 ask for it too), unless its owner took such
    // requests over: then the owner's handler decides and the director
    // goes on.
    void end(void);
    void setEndRequestHandler(std::function<void()> handler) { m_endRequestHandler = std::move(handler); }
    const std::function<void()>& endRequestHandler() const { return m_endRequestHandler; }
    inline bool isSendCleanupToScene(void) { return m_bSendCleanupToScene; }
    // The scenes in the stack, bottom first (the director's own array: to
    // read, or to copy).
    CCArray* getScenesStack() { return m_pobScenesStack; }
    // Makes the stack the given scenes again, with the running scene on top
    // of them (it stays on screen until a scene replaces it); a scene
    // waiting to come next does not come. Every scene that leaves the stack
    // leaves the stage and is cleaned up, handed to leaving, then released.
    void resetScenesStack(CCArray* scenes, const std::function<void(CCScene*)>& leaving);
    // Puts scene in the running scene's place at once, in the stack too,
    // sending no node events: the caller has sent the leaving scene its
    // own, and enters scene when it should run.
    void replaceRunningSceneNow(CCScene* scene);
    // While scene runs, the frames draw nothing over what the frame buffer
    // holds (no clear, no scene, no statistics): the frame on screen stays
    // as it is, presented again at each refresh, until another scene runs
    // or the view changes size. The host's scene after a package's stop
    // keeps the package's last frame on screen so, without reading it back.
    void holdFrameWhileRunning(CCScene* scene);
    // The scene the next frame switches to, or null.
    CCScene* getNextScene() { return m_pNextScene; }
    CCNode* getNotificationNode();
    void setNotificationNode(CCNode* node);

    // Frame.
    void drawScene(void);
    inline double getAnimationInterval(void) { return m_dAnimationInterval; }
    virtual void setAnimationInterval(double dValue) = 0;
    virtual void stopAnimation(void) = 0;
    virtual void startAnimation(void) = 0;
    virtual void mainLoop(void) = 0;
    inline bool isPaused(void) { return m_bPaused; }
    inline unsigned int getTotalFrames(void) { return m_uTotalFrames; }
    void setNextDeltaTimeZero(bool bNextDeltaTimeZero) { m_bNextDeltaTimeZero = bNextDeltaTimeZero; }
    void pause(void);
    void resume(void);

    // View, projection, coordinates.
    inline CCEGLView* getOpenGLView(void) { return m_pobOpenGLView; }
    void setOpenGLView(CCEGLView* pobOpenGLView);
    inline ccDirectorProjection getProjection(void) { return m_eProjection; }
    void setProjection(ccDirectorProjection kProjection);
    CCDirectorDelegate* getDelegate() const { return m_pProjectionDelegate; }
    void setDelegate(CCDirectorDelegate* pDelegate) { m_pProjectionDelegate = pDelegate; }
    void setGLDefaultValues(void);
    void setAlphaBlending(bool bOn);
    void setDepthTest(bool bOn);
    void setViewport();
    float getZEye(void);
    CCSize getWinSize(void);
    CCSize getWinSizeInPixels(void);
    CCSize getVisibleSize();
    CCPoint getVisibleOrigin();
    CCPoint convertToGL(const CCPoint& obPoint);
    CCPoint convertToUI(const CCPoint& obPoint);
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor(void);
    void getScreenBuffer(char* data);
    // Window size in points; set by the view when its design resolution
    // changes.
    void setWinSizeInPoints(const CCSize& size) { m_obWinSizeInPoints = size; }

    // Statistics display.
    inline bool isDisplayStats(void) { return m_bDisplayStats; }
    inline void setDisplayStats(bool bDisplayStats) { m_bDisplayStats = bDisplayStats; }
    void showStats();
    void calculateMPF();
    void createStatsLabel();

    // Caches and teardown.
    void purgeCachedData(void);
    void purgeDirector();

    // Dynamic frame rate.
    void updateFPS(float fps);
    void removeFPS(float fps);
    void traverseNode(CCNode* node, double* highest);
    void traverseFPS();
    bool isTraverseRequested() const { return m_bTraverseFPS; }
    double getCurrentFPS() const { return m_dCurFPS; }

    // Owner and synchronous end.
    void setOwner(unsigned long owner) { m_uOwner = owner; }
    unsigned long getOwner() const { return m_uOwner; }
    // Purges the director at once, after any pass in progress; must not be
    // called from inside a pass.
    void syncEnd();

    // Services.
    virtual CCScheduler* getScheduler();
    virtual void setScheduler(CCScheduler* pScheduler);
    virtual CCActionManager* getActionManager();
    virtual void setActionManager(CCActionManager* pActionManager);
    virtual CCTouchDispatcher* getTouchDispatcher();
    virtual void setTouchDispatcher(CCTouchDispatcher* pTouchDispatcher);
    virtual CCKeypadDispatcher* getKeypadDispatcher();
    virtual void setKeypadDispatcher(CCKeypadDispatcher* pKeypadDispatcher);
    virtual CCAccelerometer* getAccelerometer();
    virtual void setAccelerometer(CCAccelerometer* pAccelerometer);
    virtual float getDeltaTime();
    virtual CCGestureDispatcher* getGestureDispatcher();
    virtual void setGestureDispatcher(CCGestureDispatcher* pGestureDispatcher);

protected:
    void setNextScene(void);
    void calculateDeltaTime();
    void setDefaultValues(void);
    CCSize designSize();

    // The frame lock: held for a whole main-loop pass and by syncEnd. It
    // lives outside any one director so that a thread waiting for it never
    // touches a director that was purged meanwhile.
    static void lockDirector();
    static void unlockDirector();

    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    CCTouchDispatcher* m_pTouchDispatcher;
    CCKeypadDispatcher* m_pKeypadDispatcher;
    CCAccelerometer* m_pAccelerometer;
    float m_fDeltaTime;
    CCGestureDispatcher* m_pGestureDispatcher;
    bool m_bPurgeDirecotorInNextLoop;
    CCEGLView* m_pobOpenGLView;
    double m_dAnimationInterval;
    double m_dOldAnimationInterval;
    double m_dCurFPS;
    bool m_bTraverseFPS;
    double m_dDefaultFPS;
    bool m_bDisplayStats;
    float m_fAccumDt;
    float m_fFrameRate;
    CCLabelAtlas* m_pFPSLabel;
    CCLabelAtlas* m_pSPFLabel;
    CCLabelAtlas* m_pDrawsLabel;
    bool m_bPaused;
    unsigned int m_uTotalFrames;
    unsigned int m_uFrames;
    float m_fSecondsPerFrame;
    CCScene* m_pRunningScene;
    CCScene* m_pNextScene;
    bool m_bSendCleanupToScene;
    CCArray* m_pobScenesStack;
    struct cc_timeval* m_pLastUpdate;
    bool m_bNextDeltaTimeZero;
    ccDirectorProjection m_eProjection;
    CCSize m_obWinSizeInPoints;
    float m_fContentScaleFactor;
    char* m_pszFPS;
    CCNode* m_pNotificationNode;
    // The scene that holds the frame (holdFrameWhileRunning), by its id
    // (0: none), and the view's size when it began.
    unsigned int m_uFrameHeldBy = 0;
    CCSize m_obFrameHeldAtSize;
    CCDirectorDelegate* m_pProjectionDelegate;
    unsigned long m_uOwner;
    // Set while a pass or syncEnd purges under the frame lock: the purge
    // then leaves the director's last reference to its caller, which gives
    // it up after unlocking.
    bool m_bReleaseAfterUnlock;
    // The owner's answer to a request to end the director; empty: it ends.
    std::function<void()> m_endRequestHandler;
};

NS_CC_END

#endif
