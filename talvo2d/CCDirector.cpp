#include "CCDirector.h"
#include "support/PackageMemory.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <typeinfo>

#include "CCConfiguration.h"
#include "CCDisplayLinkDirector.h"
#include "CCFrameCount.h"
#include "CCScheduler.h"
#include "actions/CCActionManager.h"
#include "ccMacros.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCWalkHold.h"
#include "kmath/kmath.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransition.h"
#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"
#include "platform/ScriptPanic.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/InputCheck.h"
#include "support/NestingLimit.h"
#include "support/CCNotificationCenter.h"
#include "support/CCPointExtension.h"
#include "support/FrameBudget.h"
#include "gesture_dispatcher/CCGestureDispatcher.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "platform/CCAccelerometer.h"
#include "platform/CCFileUtils.h"
#include "platform/CCTime.h"
#include "platform/ios/CCEGLView.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "label_nodes/CCLabelBMFont.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"
#include "support/user_default/CCUserDefault.h"
#include "label_nodes/CCLabelAtlas.h"

NS_CC_BEGIN

unsigned int g_uNumberOfDraws = 0;

void ccCheckGLError(const char* file, const char* function, int line)
{
    if (!isPluginFlavour()) {
        return;
    }
    GLenum error = glGetError();
    if (error) {
        CCLog("OpenGL error 0x%04X in %s %s %d\n", error, file, function, line);
    }
}

static CCDisplayLinkDirector* s_SharedDirector = nullptr;

static std::atomic<unsigned long long> s_framesDrawn{0};
static std::atomic<bool> s_drawingFrame{false};

unsigned long long framesDrawn()
{
    return s_framesDrawn.load(std::memory_order_relaxed);
}

bool drawingFrame()
{
    return s_drawingFrame.load(std::memory_order_relaxed);
}

// Recursive so that the display-link caller can hold it around fetching the
// director and running its pass, which takes it again.
static std::recursive_mutex& directorLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex();
    return *lock;
}

void CCDirector::lockDirector()
{
    directorLock().lock();
}

void CCDirector::unlockDirector()
{
    directorLock().unlock();
}

CCDirector* CCDirector::sharedDirector(void)
{
    if (!s_SharedDirector) {
        // The host's, whichever package's call asked first.
        PackageMemory::HostWork host;
        s_SharedDirector = new CCDisplayLinkDirector();
        s_SharedDirector->init();
    }
    return s_SharedDirector;
}

CCDirector::CCDirector(void)
    : m_pScheduler(nullptr)
    , m_pActionManager(nullptr)
    , m_pTouchDispatcher(nullptr)
    , m_pKeypadDispatcher(nullptr)
    , m_pAccelerometer(nullptr)
    , m_fDeltaTime(0.0f)
    , m_pGestureDispatcher(nullptr)
    , m_bPurgeDirecotorInNextLoop(false)
    , m_pobOpenGLView(nullptr)
    , m_dAnimationInterval(1.0 / 60)
    , m_dOldAnimationInterval(1.0 / 60)
    , m_dCurFPS(0)
    , m_bTraverseFPS(false)
    , m_dDefaultFPS(30.0)
    , m_bDisplayStats(false)
    , m_fAccumDt(0.0f)
    , m_fFrameRate(0.0f)
    , m_pFPSLabel(nullptr)
    , m_pSPFLabel(nullptr)
    , m_pDrawsLabel(nullptr)
    , m_bPaused(false)
    , m_uTotalFrames(0)
    , m_uFrames(0)
    , m_fSecondsPerFrame(0.0f)
    , m_pRunningScene(nullptr)
    , m_pNextScene(nullptr)
    , m_bSendCleanupToScene(false)
    , m_pobScenesStack(nullptr)
    , m_pLastUpdate(nullptr)
    , m_bNextDeltaTimeZero(false)
    , m_eProjection(kCCDirectorProjectionDefault)
    , m_obWinSizeInPoints(CCSizeZero)
    , m_fContentScaleFactor(1.0f)
    , m_pszFPS(nullptr)
    , m_pNotificationNode(nullptr)
    , m_pProjectionDelegate(nullptr)
    , m_uOwner(0)
    , m_bReleaseAfterUnlock(false)
{
}

bool CCDirector::init(void)
{
    setDefaultValues();

    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pNotificationNode = nullptr;
    m_pobScenesStack = new CCArray();
    m_pobScenesStack->init();
    m_pProjectionDelegate = nullptr;

    m_fAccumDt = 0.0f;
    m_fFrameRate = 0.0f;
    m_pFPSLabel = nullptr;
    m_pSPFLabel = nullptr;
    m_pDrawsLabel = nullptr;
    m_uTotalFrames = m_uFrames = 0;
    m_pszFPS = new char[10];
    m_pLastUpdate = new struct cc_timeval();
    m_pLastUpdate->tv_sec = 0;
    m_pLastUpdate->tv_usec = 0;

    m_bPaused = false;
    m_bPurgeDirecotorInNextLoop = false;
    m_obWinSizeInPoints = CCSizeZero;
    m_pobOpenGLView = nullptr;
    m_fContentScaleFactor = 1.0f;

    m_pScheduler = new CCScheduler();
    m_pActionManager = new CCActionManager();
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kCCPrioritySystem, false);

    m_pTouchDispatcher = new CCTouchDispatcher();
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = new CCKeypadDispatcher();
    m_pAccelerometer = new CCAccelerometer();
    m_pGestureDispatcher = new CCGestureDispatcher();

    CCPoolManager::sharedPoolManager()->push();

    m_dCurFPS = 0;
    m_bTraverseFPS = false;
    m_dDefaultFPS = 30.0;
    m_uOwner = 0;
    m_bReleaseAfterUnlock = false;
    return true;
}

CCDirector::~CCDirector(void)
{
    CCLogTrace("talvo2d: deallocing CCDirector %p", this);

    // Under the frame lock: a pass waiting on another thread must not see
    // the shared pool manager half torn down.
    std::lock_guard<std::recursive_mutex> guard(directorLock());

    CC_SAFE_RELEASE(m_pFPSLabel);
    CC_SAFE_RELEASE(m_pSPFLabel);
    CC_SAFE_RELEASE(m_pDrawsLabel);
    CC_SAFE_RELEASE(m_pRunningScene);
    CC_SAFE_RELEASE(m_pNotificationNode);
    CC_SAFE_RELEASE(m_pobScenesStack);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pTouchDispatcher);
    CC_SAFE_RELEASE(m_pKeypadDispatcher);
    CC_SAFE_DELETE(m_pAccelerometer);
    // Reference-counted: released rather than deleted, so that a holder
    // elsewhere (an autorelease pool) never sees it vanish.
    CC_SAFE_RELEASE(m_pGestureDispatcher);

    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::purgePoolManager();

    CC_SAFE_DELETE(m_pLastUpdate);
    CC_SAFE_DELETE_ARRAY(m_pszFPS);

    if (s_SharedDirector == this) {
        s_SharedDirector = nullptr;
    }
}

long CCDirector::getClassTypeInfo()
{
    static std::once_flag once;
    static long id = 0;
    std::call_once(once, [] { id = (long)getHashCodeByString(typeid(CCDirector).name()); });
    return id;
}

void CCDirector::setDefaultValues(void)
{
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();

    double fps = conf->getNumber("talvo2d.fps", 60);
    m_dOldAnimationInterval = m_dAnimationInterval = 1.0 / fps;

    m_bDisplayStats = conf->getBool("talvo2d.display_fps", false);

    const char* projection = conf->getCString("talvo2d.gl.projection", "3d");
    if (strcmp(projection, "3d") == 0) {
        m_eProjection = kCCDirectorProjection3D;
    } else if (strcmp(projection, "2d") == 0) {
        m_eProjection = kCCDirectorProjection2D;
    } else if (strcmp(projection, "custom") == 0) {
        m_eProjection = kCCDirectorProjectionCustom;
    } else {
        // A bad configuration value keeps the default projection.
        CCAssert(false, "Invalid projection value");
        m_eProjection = kCCDirectorProjectionDefault;
    }

    const char* pixel_format = conf->getCString("talvo2d.texture.pixel_format_for_png", "rgba8888");
    if (strcmp(pixel_format, "rgba8888") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    } else if (strcmp(pixel_format, "rgba4444") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    } else if (strcmp(pixel_format, "rgba5551") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB5A1);
    }

    bool pvr_alpha_premultipled = conf->getBool("talvo2d.texture.pvrv2_has_alpha_premultiplied", false);
    CCTexture2D::PVRImagesHavePremultipliedAlpha(pvr_alpha_premultipled);
}

void CCDirector::setGLDefaultValues(void)
{
    CCAssert(m_pobOpenGLView, "opengl view should not be null");
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(m_eProjection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void CCDirector::drawScene(void)
{
    // The trace lines of a frame (a node entering or leaving the stage
    // writes one in the plug-in's flavour) leave together at its end.
    CCLogLineBatch traceLines;
    // Script calls made from here on (touches, timers, actions, movie
    // callbacks) share the frame's script budget.
    struct Drawing {
        Drawing() { s_drawingFrame.store(true, std::memory_order_relaxed); }
        ~Drawing() { s_drawingFrame.store(false, std::memory_order_relaxed); }
    } drawing;
    // Everything the frame does, scripts and the engine's walks alike,
    // counts against its CPU budget from here; a walk that finds it spent
    // does no more, and the frame is told over below.
    frameWorkBegins();
    calculateDeltaTime();
    // What the last frame's engine work allocated for the running package
    // outside its calls (a movie it made, drawing) is looked at here.
    PackageMemory::lookAtLimit();
    // The frame is the playing package's work: what its update, its
    // drawing and the driver's work for it allocate is its memory.
    PackageMemory::PackageWork packageWork;

    {
        // The frame's walks (touches, the scheduler's pass, the scene's
        // and the notification node's visits): what a script lets go of
        // in any of them is freed here, at their end, within the frame's
        // work; the package's stop, if the frame went over its budget,
        // comes after.
        CCWalkHold walking;
        // The frame's entry is the landing of a package's unprotected script
        // error (platform/ScriptPanic.h): the rest of the frame's walks are
        // not done, the package is stopped after the frame, and the matrix
        // stacks it left go back with the host's state at that stop.
        platform::landScriptPanic([&] {
            if (m_pobOpenGLView) {
                m_pobOpenGLView->handleTouches();
            }

            if (!m_bPaused) {
                m_pScheduler->update(m_fDeltaTime);
            }

            const bool held = m_uFrameHeldBy && !m_pNextScene && m_pRunningScene &&
                              m_pRunningScene->m_uID == m_uFrameHeldBy && m_pobOpenGLView &&
                              m_pobOpenGLView->getFrameSize().equals(m_obFrameHeldAtSize);
            if (!held) {
                m_uFrameHeldBy = 0;
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // driver: the frame's own clear of the screen, one a frame whatever a package does
            }

            if (m_pNextScene) {
                setNextScene();
            }

            kmGLPushMatrix();

            if (m_pRunningScene && !held) {
                m_pRunningScene->visit();
            }
            if (m_pNotificationNode && !held) {
                m_pNotificationNode->visit();
            }
            if (m_bDisplayStats && !held) {
                showStats();
            }

            kmGLPopMatrix();
        });
    }

    const bool overBudget = frameWorkEnds();
    m_uTotalFrames++;
    s_framesDrawn.fetch_add(1, std::memory_order_relaxed);

    if (m_pobOpenGLView) {
        m_pobOpenGLView->swapBuffers();
    }

    if (m_bDisplayStats) {
        calculateMPF();
    }
    // The frame as far as it got is on screen; the host stops the package.
    if (overBudget) frameWentOverBudget();
}

void CCDirector::calculateDeltaTime(void)
{
    struct cc_timeval now;
    CCTime::gettimeofdayTalvo2d(&now, nullptr);

    if (m_bNextDeltaTimeZero) {
        m_fDeltaTime = 0;
        m_bNextDeltaTimeZero = false;
    } else {
        m_fDeltaTime = (float)(now.tv_sec - m_pLastUpdate->tv_sec) + (float)(now.tv_usec - m_pLastUpdate->tv_usec) / 1000000.0f;
        m_fDeltaTime = m_fDeltaTime > 0.0f ? m_fDeltaTime : 0.0f;
    }

    // The measured gap stands, however long: a node at the default 4
    // frames a second draws every 0.25 s, and its schedules and actions
    // must see those 0.25 s. A long stop (a sleeping device) is no frame
    // here: pause and resume start the count again.

    *m_pLastUpdate = now;
}

float CCDirector::getDeltaTime()
{
    return m_fDeltaTime;
}

void CCDirector::setOpenGLView(CCEGLView* pobOpenGLView)
{
    CCAssert(pobOpenGLView, "opengl view should not be null");
    if (!pobOpenGLView || m_pobOpenGLView == pobOpenGLView) {
        return;
    }

    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    conf->gatherGPUInfo();
    conf->dumpInfo();

    // The view is a process-wide singleton: replacing it ends nothing.
    m_pobOpenGLView = pobOpenGLView;

    m_obWinSizeInPoints = m_pobOpenGLView->getDesignResolutionSize();

    createStatsLabel();

    if (m_pobOpenGLView) {
        setGLDefaultValues();
    }

    CHECK_GL_ERROR_DEBUG();

    m_pobOpenGLView->setTouchDelegate(m_pTouchDispatcher);
    m_pTouchDispatcher->setDispatchEvents(true);
}

void CCDirector::setViewport()
{
    if (m_pobOpenGLView) {
        m_pobOpenGLView->setViewPortInPoints(0, 0, m_obWinSizeInPoints.width, m_obWinSizeInPoints.height);
    }
}


void CCDirector::setProjection(ccDirectorProjection kProjection)
{
    // Scripts pass any number: only the three projections exist.
    const int value = static_cast<int>(kProjection);
    if (value < kCCDirectorProjection2D || value > kCCDirectorProjectionCustom) {
        refuseInputFormat("setProjection: unknown projection %d; refused", value);
        return;
    }
    SpriteDrawQueue::drainIfWaiting();
    CCSize size = m_obWinSizeInPoints;

    setViewport();

    switch (kProjection) {
    case kCCDirectorProjection2D: {
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 orthoMatrix;
        kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, -1024, 1024);
        kmGLMultMatrix(&orthoMatrix);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        break;
    }
    case kCCDirectorProjection3D: {
        float zeye = this->getZEye();
        kmMat4 matrixPerspective, matrixLookup;

        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4PerspectiveProjection(&matrixPerspective, 60, (GLfloat)size.width / size.height, 0.1f, zeye * 2);
        kmGLMultMatrix(&matrixPerspective);

        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        kmVec3 eye, center, up;
        kmVec3Fill(&eye, size.width / 2, size.height / 2, zeye);
        kmVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
        kmVec3Fill(&up, 0.0f, 1.0f, 0.0f);
        kmMat4LookAt(&matrixLookup, &eye, &center, &up);
        kmGLMultMatrix(&matrixLookup);
        break;
    }
    case kCCDirectorProjectionCustom:
        if (m_pProjectionDelegate) {
            m_pProjectionDelegate->applyCustomProjection();
        }
        break;
    default:
        TALVO_TRACE("talvo2d: Director: unrecognized projection");
        break;
    }

    m_eProjection = kProjection;
    ccSetProjectionMatrixDirty();
}

void CCDirector::purgeCachedData(void)
{
    CCLabelBMFont::purgeCachedData();
    if (s_SharedDirector && s_SharedDirector->getOpenGLView()) {
        CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    }
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}

float CCDirector::getZEye(void)
{
    return (m_obWinSizeInPoints.height / 1.1566f);
}

void CCDirector::setAlphaBlending(bool bOn)
{
    if (bOn) {
        ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        ccGLBlendFunc(GL_ONE, GL_ZERO);
    }
    CHECK_GL_ERROR_DEBUG();
}

void CCDirector::setDepthTest(bool bOn)
{
    SpriteDrawQueue::drainIfWaiting();
    if (bOn) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    CHECK_GL_ERROR_DEBUG();
}

// The size the view maps the window onto; the window size without a view.
CCSize CCDirector::designSize()
{
    if (m_pobOpenGLView) {
        return m_pobOpenGLView->getDesignResolutionSize();
    }
    return m_obWinSizeInPoints;
}

static void GLToClipTransform(kmMat4* transformOut)
{
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmMat4 modelview;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    kmMat4Multiply(transformOut, &projection, &modelview);
}

CCPoint CCDirector::convertToGL(const CCPoint& uiPoint)
{
    kmMat4 transform;
    GLToClipTransform(&transform);

    kmMat4 transformInv;
    kmMat4Inverse(&transformInv, &transform);

    // The z of the clip point that maps back onto the z = 0 plane.
    kmScalar zClip = transform.mat[14] / transform.mat[15];

    CCSize glSize = designSize();
    kmVec3 clipCoord = {2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip};

    kmVec3 glCoord;
    kmVec3TransformCoord(&glCoord, &clipCoord, &transformInv);
    return ccp(glCoord.x, glCoord.y);
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint)
{
    kmMat4 transform;
    GLToClipTransform(&transform);

    kmVec3 clipCoord;
    kmVec3 glCoord = {glPoint.x, glPoint.y, 0.0f};
    kmVec3TransformCoord(&clipCoord, &glCoord, &transform);

    CCSize glSize = designSize();
    return ccp(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (-clipCoord.y * 0.5f + 0.5f));
}

CCSize CCDirector::getWinSize(void)
{
    return m_obWinSizeInPoints;
}

CCSize CCDirector::getWinSizeInPixels()
{
    return CCSizeMake(m_obWinSizeInPoints.width * m_fContentScaleFactor, m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

CCSize CCDirector::getVisibleSize()
{
    if (m_pobOpenGLView) {
        return m_pobOpenGLView->getVisibleSize();
    }
    return CCSizeZero;
}

CCPoint CCDirector::getVisibleOrigin()
{
    if (m_pobOpenGLView) {
        return m_pobOpenGLView->getVisibleOrigin();
    }
    return CCPointZero;
}

// ------------------------------------------------------------- scene stack

void CCDirector::runWithScene(CCScene* pScene)
{
    CCAssert(pScene != nullptr, "This command can only be used to start the CCDirector. There is already a scene present.");
    CCAssert(m_pRunningScene == nullptr, "m_pRunningScene should be null");
    if (!pScene) return;

    pushScene(pScene);
    startAnimation();
}

void CCDirector::replaceScene(CCScene* pScene)
{
    noteSceneChangeAsked();
    unsigned int index = m_pobScenesStack->count();
    CCAssert(m_pRunningScene || index > 0, "Use runWithScene: instead to start the director");
    CCAssert(pScene != nullptr, "the scene should not be null");
    if (!pScene) return;

    if (!m_pRunningScene && index > 0) {
        // The scene asked to run at the next frame has not started (a
        // package's set-up replaces the scene its start made): it is
        // replaced before it does, and cleaned up now, as a running scene
        // replaced is at the next frame, so that what it held hears it
        // while the line that asked for the change runs.
        CCScene* pending = static_cast<CCScene*>(m_pobScenesStack->objectAtIndex(index - 1));
        if (pending == pScene) return;
        pending->retain();
        m_pobScenesStack->replaceObjectAtIndex(index - 1, pScene);
        m_pNextScene = pScene;
        pending->cleanup();
        pending->release();
        return;
    }
    m_bSendCleanupToScene = true;
    if (index == 0) {
        // Nothing to replace: the scene simply becomes the first one.
        m_pobScenesStack->addObject(pScene);
    } else {
        m_pobScenesStack->replaceObjectAtIndex(index - 1, pScene);
    }
    m_pNextScene = pScene;

    TALVO_TRACE("[FPS REPLACE] replaceScene invoked");
    TALVO_TRACE("[FPS REPLACE] FPS before replace is: %f", 1.0 / m_dAnimationInterval);
    TALVO_TRACE("[FPS REPLACE] curFPS before replace is: %f", m_dCurFPS);
}

void CCDirector::pushScene(CCScene* pScene)
{
    noteSceneChangeAsked();
    CCAssert(pScene, "the scene should not null");
    if (!pScene) return;

    m_bSendCleanupToScene = false;
    m_pobScenesStack->addObject(pScene);
    m_pNextScene = pScene;
}

void CCDirector::popScene(void)
{
    noteSceneChangeAsked();
    CCAssert(m_pRunningScene != nullptr, "running scene should not null");
    if (m_pobScenesStack->count() == 0) return;

    // Popping the last scene ends the director. Asked first, with the
    // stack as it is: an owner that refuses the end keeps its scene (an
    // end that goes ahead empties the stack anyway).
    if (m_pobScenesStack->count() == 1) {
        end();
        return;
    }
    m_pobScenesStack->removeLastObject();
    unsigned int c = m_pobScenesStack->count();
    m_bSendCleanupToScene = true;
    m_pNextScene = (CCScene*)m_pobScenesStack->objectAtIndex(c - 1);
}

void CCDirector::popToRootScene(void)
{
    popToSceneStackLevel(1);
}

void CCDirector::popToSceneStackLevel(int level)
{
    noteSceneChangeAsked();
    CCAssert(m_pRunningScene != nullptr, "A running Scene is needed");
    int c = (int)m_pobScenesStack->count();

    if (level == 0) {
        end();
        return;
    }
    if (level >= c || level < 0) {
        return;
    }

    while (c > level) {
        CCScene* current = (CCScene*)m_pobScenesStack->lastObject();
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
        m_pobScenesStack->removeLastObject();
        c--;
    }

    m_pNextScene = (CCScene*)m_pobScenesStack->lastObject();
    m_bSendCleanupToScene = false;
}

void CCDirector::resetScenesStack(CCArray* scenes, const std::function<void(CCScene*)>& leaving)
{
    CCArray* kept = CCArray::create();
    if (scenes) kept->addObjectsFromArray(scenes);
    if (m_pRunningScene && !kept->containsObject(m_pRunningScene)) kept->addObject(m_pRunningScene);
    // Held here while they leave: the stack may be their last owner.
    CCArray* going = CCArray::create();
    for (unsigned int i = 0; i < m_pobScenesStack->count(); ++i) {
        CCObject* scene = m_pobScenesStack->objectAtIndex(i);
        if (!kept->containsObject(scene) && !going->containsObject(scene)) going->addObject(scene);
    }
    if (m_pNextScene && !kept->containsObject(m_pNextScene) && !going->containsObject(m_pNextScene))
        going->addObject(m_pNextScene);
    m_pNextScene = nullptr;
    m_bSendCleanupToScene = false;
    m_pobScenesStack->removeAllObjects();
    m_pobScenesStack->addObjectsFromArray(kept);
    for (unsigned int i = 0; i < going->count(); ++i) {
        CCScene* scene = static_cast<CCScene*>(going->objectAtIndex(i));
        if (scene->isRunning()) {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
        scene->cleanup();
        if (leaving) leaving(scene);
    }
    going->removeAllObjects();
}

void CCDirector::replaceRunningSceneNow(CCScene* scene)
{
    if (!scene || scene == m_pRunningScene) return;
    scene->retain();
    const unsigned int at = m_pRunningScene ? m_pobScenesStack->indexOfObject(m_pRunningScene) : CC_INVALID_INDEX;
    if (at != CC_INVALID_INDEX)
        m_pobScenesStack->replaceObjectAtIndex(at, scene);
    else
        m_pobScenesStack->addObject(scene);
    CC_SAFE_RELEASE(m_pRunningScene);
    m_pRunningScene = scene;
}

void CCDirector::holdFrameWhileRunning(CCScene* scene)
{
    m_uFrameHeldBy = scene ? scene->m_uID : 0;
    if (m_pobOpenGLView) m_obFrameHeldAtSize = m_pobOpenGLView->getFrameSize();
}

void CCDirector::end()
{
    if (m_endRequestHandler) {
        // A copy: the handler may replace itself.
        std::function<void()> handler = m_endRequestHandler;
        handler();
        return;
    }
    m_bPurgeDirecotorInNextLoop = true;
}

void CCDirector::setNextScene(void)
{
    if (m_pNextScene && m_dAnimationInterval >= 1.0 / m_dDefaultFPS) {
        TALVO_TRACE("[FPS REPLACE] Update FPS to default for replace: %f", m_dDefaultFPS);
        setAnimationInterval(1.0 / m_dDefaultFPS);
    }
    TALVO_TRACE("[FPS REPLACE] Actual replacement begin");
    TALVO_TRACE("[FPS REPLACE] FPS during replace is: %f", 1.0 / m_dAnimationInterval);
    TALVO_TRACE("[FPS REPLACE] curFPS during replace is: %f", m_dCurFPS);

    bool runningIsTransition = dynamic_cast<CCTransitionScene*>(m_pRunningScene) != nullptr;
    bool newIsTransition = dynamic_cast<CCTransitionScene*>(m_pNextScene) != nullptr;

    if (!newIsTransition) {
        if (m_pRunningScene) {
            m_pRunningScene->onExitTransitionDidStart();
            m_pRunningScene->onExit();
        }
        if (m_bSendCleanupToScene && m_pRunningScene) {
            m_pRunningScene->cleanup();
        }
    }

    if (m_pRunningScene) {
        m_pRunningScene->release();
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
        CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    }
    m_pRunningScene = m_pNextScene;
    m_pNextScene->retain();
    m_pNextScene = nullptr;

    m_dCurFPS = 0;
    TALVO_TRACE("[FPS REPLACE] curFPS set to: %f", m_dCurFPS);

    if (!runningIsTransition && m_pRunningScene) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }

    TALVO_TRACE("[FPS REPLACE] Actual replacement finished");
}

CCNode* CCDirector::getNotificationNode()
{
    return m_pNotificationNode;
}

void CCDirector::setNotificationNode(CCNode* node)
{
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(m_pNotificationNode);
    m_pNotificationNode = node;
}

// ------------------------------------------------------------ pause, resume

void CCDirector::pause(void)
{
    if (m_bPaused) {
        return;
    }
    m_dOldAnimationInterval = m_dAnimationInterval;
    // Slow down while paused.
    setAnimationInterval(1 / 4.0);
    m_bPaused = true;
}

void CCDirector::resume(void)
{
    if (!m_bPaused) {
        return;
    }
    setAnimationInterval(m_dOldAnimationInterval);
    CCTime::gettimeofdayTalvo2d(m_pLastUpdate, nullptr);
    m_bPaused = false;
    m_fDeltaTime = 0;
}

void CCDirector::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor != m_fContentScaleFactor) {
        m_fContentScaleFactor = scaleFactor;
        createStatsLabel();
    }
}

float CCDirector::getContentScaleFactor(void)
{
    return m_fContentScaleFactor;
}

void CCDirector::getScreenBuffer(char* data)
{
    if (!m_pobOpenGLView || !data) {
        return;
    }
    const CCSize& size = m_pobOpenGLView->getFrameSize();
    SpriteDrawQueue::drainIfWaiting();
    glReadPixels(0, 0, (GLsizei)size.width, (GLsizei)size.height, GL_RGBA, GL_UNSIGNED_BYTE, data);  // driver: the host's read of the screen, no script reaches it
}

// ----------------------------------------------------------------- teardown

void CCDirector::purgeDirector()
{
    CCLogTrace("purgeDirector[begin]");

    getScheduler()->unscheduleAll();
    m_pTouchDispatcher->removeAllDelegates();

    // No scene comes after the running one: a transition that leaves now
    // hands its incoming scene over to nobody.
    m_pNextScene = nullptr;
    if (m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    m_pobScenesStack->removeAllObjects();
    // Actions of nodes outside the scene stay paused in the manager (a
    // toggle's hidden item removed while it zoomed back): the manager holds
    // such a node and the node holds the manager, so neither is ever freed.
    if (m_pActionManager) m_pActionManager->removeAllActions();

    stopAnimation();

    CC_SAFE_RELEASE_NULL(m_pFPSLabel);
    CC_SAFE_RELEASE_NULL(m_pSPFLabel);
    CC_SAFE_RELEASE_NULL(m_pDrawsLabel);

    CCLabelBMFont::purgeCachedData();
    ccDrawFree();
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCFileUtils::purgeFileUtils();
    CCConfiguration::purgeConfiguration();
    CCUserDefault::purgeSharedUserDefault();
    CCNotificationCenter::purgeNotificationCenter();
    ccGLInvalidateStateCache();

    CHECK_GL_ERROR_DEBUG();

    if (m_pobOpenGLView) {
        CCLogTrace("purgeDirector[GLView end]");
        m_pobOpenGLView->end();
        m_pobOpenGLView = nullptr;
    }

    // From now on sharedDirector() builds a new director, even before this
    // one is freed.
    if (s_SharedDirector == this) {
        s_SharedDirector = nullptr;
    }

    if (!m_bReleaseAfterUnlock) {
        release();
    }

    CCLogTrace("purgeDirector[end]");
}

// ---------------------------------------------------------- dynamic frame rate

void CCDirector::updateFPS(float fps)
{
    double f = fps;
    if (f > m_dCurFPS) {
        setAnimationInterval((double)(1.0f / fps));
        m_dCurFPS = f;
        TALVO_TRACE("[DYNAMIC FPS] updateFPS in CCDirector: %f, will raise FPS", f);
    } else {
        m_bTraverseFPS = true;
        TALVO_TRACE("[DYNAMIC FPS] updateFPS in CCDirector: %f, will traverse FPS", f);
    }
}

void CCDirector::removeFPS(float fps)
{
    double f = fps;
    if (f >= m_dCurFPS) {
        m_bTraverseFPS = true;
        TALVO_TRACE("[DYNAMIC FPS] removeFPS in CCDirector: %f, will traverse FPS", f);
    }
}

namespace {

// The highest rate asked for below node. The walk follows the engine's own
// links (a script's getChildren may answer any array, the node itself among
// it), no deeper than a package may nest nodes.
void highestRate(CCNode* node, double* highest, unsigned int depth)
{
    if (depth > static_cast<unsigned int>(kNestingDepthLimit)) return;
    for (unsigned int i = 0; !node->isFinished(); i++) {
        CCArray* children = node->ownChildren();
        if (!children || i >= children->count()) break;
        CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
        if (!child) break;
        highestRate(child, highest, depth + 1);
    }
    // A node a script let go of during the walk has no rate to ask.
    if (node->isFinished()) return;
    double fps = node->getFPS();
    if (fps > *highest) {
        *highest = fps;
    }
}

}  // namespace

void CCDirector::traverseNode(CCNode* node, double* highest)
{
    highestRate(node, highest, 0);
}

void CCDirector::traverseFPS()
{
    if (m_pRunningScene) {
        // A node's getFPS may be a script's, which may let go of nodes the
        // walk still holds by pointer: they are freed at its end.
        CCWalkHold walking;
        double highest = 0.0;
        traverseNode(m_pRunningScene, &highest);
        // With no positive rate on stage there is nothing to follow: the
        // interval in force stays (1 / 0 would be no interval at all).
        if (highest > 0.0) {
            setAnimationInterval(1.0 / highest);
            m_dCurFPS = highest;
        }
        TALVO_TRACE("[DYNAMIC FPS]  traverseFPS finished, highest fps is: %f", highest);
    }
    m_bTraverseFPS = false;
}

void CCDirector::syncEnd()
{
    CCLogTrace("CCDirector syncEnd(begin)");
    lockDirector();
    m_bReleaseAfterUnlock = true;
    purgeDirector();
    unlockDirector();
    // The director's last reference goes only now, after the lock is free.
    release();
    CCLogTrace("CCDirector syncEnd(end)");
}

// ------------------------------------------------------------------ services

CCScheduler* CCDirector::getScheduler() { return m_pScheduler; }

void CCDirector::setScheduler(CCScheduler* pScheduler)
{
    if (m_pScheduler != pScheduler) {
        CC_SAFE_RETAIN(pScheduler);
        CC_SAFE_RELEASE(m_pScheduler);
        m_pScheduler = pScheduler;
    }
}

CCActionManager* CCDirector::getActionManager() { return m_pActionManager; }

void CCDirector::setActionManager(CCActionManager* pActionManager)
{
    if (m_pActionManager != pActionManager) {
        CC_SAFE_RETAIN(pActionManager);
        CC_SAFE_RELEASE(m_pActionManager);
        m_pActionManager = pActionManager;
    }
}

CCTouchDispatcher* CCDirector::getTouchDispatcher() { return m_pTouchDispatcher; }

void CCDirector::setTouchDispatcher(CCTouchDispatcher* pTouchDispatcher)
{
    if (m_pTouchDispatcher != pTouchDispatcher) {
        CC_SAFE_RETAIN(pTouchDispatcher);
        CC_SAFE_RELEASE(m_pTouchDispatcher);
        m_pTouchDispatcher = pTouchDispatcher;
    }
}

CCKeypadDispatcher* CCDirector::getKeypadDispatcher() { return m_pKeypadDispatcher; }

void CCDirector::setKeypadDispatcher(CCKeypadDispatcher* pKeypadDispatcher)
{
    CC_SAFE_RETAIN(pKeypadDispatcher);
    CC_SAFE_RELEASE(m_pKeypadDispatcher);
    m_pKeypadDispatcher = pKeypadDispatcher;
}

CCAccelerometer* CCDirector::getAccelerometer() { return m_pAccelerometer; }

void CCDirector::setAccelerometer(CCAccelerometer* pAccelerometer)
{
    if (m_pAccelerometer != pAccelerometer) {
        CC_SAFE_DELETE(m_pAccelerometer);
        m_pAccelerometer = pAccelerometer;
    }
}

CCGestureDispatcher* CCDirector::getGestureDispatcher() { return m_pGestureDispatcher; }

void CCDirector::setGestureDispatcher(CCGestureDispatcher* pGestureDispatcher)
{
    CC_SAFE_RETAIN(pGestureDispatcher);
    CC_SAFE_RELEASE(m_pGestureDispatcher);
    m_pGestureDispatcher = pGestureDispatcher;
}

NS_CC_END
