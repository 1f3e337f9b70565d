/*
 * Connects a node to the sources of input. Setters record what is enabled and touch a dispatcher
 * only while the layer runs; onEnter registers what was recorded and onExit takes it back, so the
 * enabled flags outlive a stay on the stage. Events then come in through the delegate callbacks,
 * which hand them to the script engine when the layer has a script type; touches of other layers
 * can go down to the children through offerToChildren. Script handler entries are retained by this
 * class, one for each kind of input, and the touch entry also decides how the layer registers.
 */
#include "layers_scenes_transitions_nodes/CCLayer.h"

#include "support/InputCheck.h"

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCSet.h"
#include "gesture_dispatcher/CCGestureDispatcher.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"
#include "platform/CCAccelerometer.h"
#include "script_support/CCScriptSupport.h"
#include "script_support/CCScriptValue.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

NS_CC_BEGIN

CCLayer::CCLayer()
: m_bTouchEnabled(false)
, m_bAccelerometerEnabled(false)
, m_bKeypadEnabled(false)
, m_bGestureEnabled(false)
, m_pScriptTouchHandlerEntry(nullptr)
, m_pScriptKeypadHandlerEntry(nullptr)
, m_pScriptAccelerateHandlerEntry(nullptr)
, m_pScriptGestureHandlerEntry(nullptr)
, m_nTouchPriority(0)
, m_eTouchMode(kCCTouchesAllAtOnce)
, m_bChildrenTouchEnabled(false)
{
    // With the anchor ignored for position, setPosition places the lower-left corner of the layer,
    // while scaling and rotation still go about the centre set below.
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPointMake(0.5f, 0.5f));
}

CCLayer::~CCLayer()
{
    // The accelerometer keeps no reference to its delegate: it must not be
    // left with the address of this layer.
    CCAccelerometer::forgetDelegate(this);
    unregisterScriptTouchHandler();
    unregisterScriptKeypadHandler();
    unregisterScriptAccelerateHandler();
    unregisterScriptGestureHandler();
}

bool CCLayer::init()
{
    CCDirector* pDirector = CCDirector::sharedDirector();
    // Without a director there is no window size to take, so init fails and create answers null.
    if (!pDirector) {
        return false;
    }
    setContentSize(pDirector->getWinSize());
    // Written straight to the fields, without the setters, so no dispatcher hears of it: init
    // belongs before the layer runs.
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    m_bGestureEnabled = false;
    return true;
}

// The layer comes back autoreleased: a caller that neither adds it to a parent nor retains it
// loses it when the pool drains.
CCLayer* CCLayer::create()
{
    CCLayer* pRet = new CCLayer();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCLayer::hasScriptType() const
{
    return m_eScriptType != kScriptTypeNone;
}

// Touch dispatcher registration

void CCLayer::registerWithTouchDispatcher()
{
    CCTouchDispatcher* pDispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (!pDispatcher) {
        return;
    }
    // A script entry wins over m_eTouchMode and m_nTouchPriority. For example, an entry with
    // bIsMultiTouches false and priority 5 registers as targeted at 5 even while the mode is
    // kCCTouchesAllAtOnce and the layer's own priority is 0.
    if (m_pScriptTouchHandlerEntry) {
        if (m_pScriptTouchHandlerEntry->isMultiTouches()) {
            pDispatcher->addStandardDelegate(this, 0);
        } else {
            pDispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                             m_pScriptTouchHandlerEntry->getSwallowsTouches());
        }
        return;
    }
    if (m_eTouchMode == kCCTouchesAllAtOnce) {
        pDispatcher->addStandardDelegate(this, 0);
    } else {
        pDispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    }
}

// Stores the handler but does not register with the dispatcher. On a running layer whose touches
// are already on, new multi-touch, priority and swallow settings take effect at the next
// registration, for instance after setTouchEnabled(false) and setTouchEnabled(true).
void CCLayer::registerScriptTouchHandler(int nHandler, bool bIsMultiTouches, int nPriority, bool bSwallowsTouches)
{
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry = CCTouchScriptHandlerEntry::create(nHandler, bIsMultiTouches, nPriority, bSwallowsTouches);
    m_pScriptTouchHandlerEntry->retain();
    // Whether its touches are on is known at the first frame that draws
    // it: a script usually turns them on after the handler.
    m_strTouchHandlerAt = packageScriptPosition();
}

void CCLayer::visit()
{
    // The string is filled just once per handler registration, so this costs an ordinary frame one
    // test for empty.
    if (__builtin_expect(!m_strTouchHandlerAt.empty(), 0)) {
        if (!m_bTouchEnabled && m_pScriptTouchHandlerEntry)
            warnAuthorAt(m_strTouchHandlerAt,
                         "registerScriptTouchHandler: the layer's touches are off, so its handler never runs: "
                         "call setTouchEnabled(true) on the layer");
        // Cleared with or without a warning, so touches turned off later on purpose are not
        // reported.
        m_strTouchHandlerAt.clear();
    }
    CCNode::visit();
}

void CCLayer::unregisterScriptTouchHandler()
{
    // The macro also sets the pointer to null, so a second call does nothing, and
    // registerWithTouchDispatcher goes back to the layer's own mode and priority.
    CC_SAFE_RELEASE_NULL(m_pScriptTouchHandlerEntry);
}

void CCLayer::registerScriptKeypadHandler(int nHandler)
{
    // Releases the earlier entry first; overwriting the pointer would leak its reference. The same
    // order holds in the other register functions.
    unregisterScriptKeypadHandler();
    m_pScriptKeypadHandlerEntry = CCScriptHandlerEntry::create(nHandler);
    m_pScriptKeypadHandlerEntry->retain();
}

void CCLayer::unregisterScriptKeypadHandler()
{
    CC_SAFE_RELEASE_NULL(m_pScriptKeypadHandlerEntry);
}

// didAccelerate does not look at this entry: it hands the engine the layer, from which
// getScriptAccelerateHandlerEntry gives the handler.
void CCLayer::registerScriptAccelerateHandler(int nHandler)
{
    unregisterScriptAccelerateHandler();
    m_pScriptAccelerateHandlerEntry = CCScriptHandlerEntry::create(nHandler);
    m_pScriptAccelerateHandlerEntry->retain();
}

void CCLayer::unregisterScriptAccelerateHandler()
{
    CC_SAFE_RELEASE_NULL(m_pScriptAccelerateHandlerEntry);
}

void CCLayer::registerScriptGestureHandler(int nHandler)
{
    unregisterScriptGestureHandler();
    m_pScriptGestureHandlerEntry = CCScriptHandlerEntry::create(nHandler);
    m_pScriptGestureHandlerEntry->retain();
}

void CCLayer::unregisterScriptGestureHandler()
{
    CC_SAFE_RELEASE_NULL(m_pScriptGestureHandlerEntry);
}

// The answer is the engine's own; ccTouchBegan reads non-zero as a claim, so without an engine the
// 0 leaves the touch unclaimed.
int CCLayer::excuteScriptTouchHandler(int nEventType, CCTouch* pTouch)
{
    CCScriptEngineProtocol* pEngine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    // A layer outliving the script engine has nobody left to tell.
    return pEngine ? pEngine->executeLayerTouchEvent(this, nEventType, pTouch) : 0;
}

int CCLayer::excuteScriptTouchHandler(int nEventType, CCSet* pTouches)
{
    CCScriptEngineProtocol* pEngine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    return pEngine ? pEngine->executeLayerTouchesEvent(this, nEventType, pTouches) : 0;
}

int CCLayer::excuteScriptGestureHandler(int nEventType, CCScriptValue* pValue)
{
    CCScriptEngineProtocol* pEngine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    return pEngine ? pEngine->executeLayerGestureEvent(this, nEventType, pValue) : 0;
}

// Enabling input

bool CCLayer::isTouchEnabled()
{
    return m_bTouchEnabled;
}

void CCLayer::setTouchEnabled(bool enabled)
{
    // An unchanged value must stop here: going on would add a running layer to the dispatcher a
    // second time.
    if (m_bTouchEnabled == enabled) {
        return;
    }
    m_bTouchEnabled = enabled;
    if (!m_bRunning) {
        return;
    }
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        CCTouchDispatcher* pDispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
        if (pDispatcher) {
            pDispatcher->removeDelegate(this);
        }
    }
}

void CCLayer::setTouchMode(ccTouchesMode mode)
{
    // Scripts pass any number; only the two modes exist.
    const int value = static_cast<int>(mode);
    // Compared as an int and refused before anything is stored, so a value such as 7 leaves the
    // earlier mode and registration as they were.
    if (value != kCCTouchesAllAtOnce && value != kCCTouchesOneByOne) {
        refuseInputFormat("setTouchMode: unknown touch mode %d; refused", value);
        return;
    }
    if (m_eTouchMode == mode) {
        return;
    }
    m_eTouchMode = mode;
    // The dispatcher holds a running layer under the old mode, so it is taken out and added again.
    // Both calls are needed, as setTouchEnabled(true) alone would return at once; when the layer
    // is not running they just flip the flag off and on.
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchMode()
{
    return m_eTouchMode;
}

void CCLayer::setTouchPriority(int priority)
{
    if (m_nTouchPriority == priority) {
        return;
    }
    m_nTouchPriority = priority;
    // Registers again to carry the new priority. It counts only for a one-by-one layer without a
    // script entry: changing 0 to -5 on an all-at-once layer registers it at 0 again.
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchPriority()
{
    return m_nTouchPriority;
}

bool CCLayer::isAccelerometerEnabled()
{
    return m_bAccelerometerEnabled;
}

void CCLayer::setAccelerometerEnabled(bool enabled)
{
    if (enabled == m_bAccelerometerEnabled) {
        return;
    }
    m_bAccelerometerEnabled = enabled;
    // A layer off the stage only records the choice, and onEnter hands it over.
    if (m_bRunning) {
        CCAccelerometer* pAccelerometer = CCDirector::sharedDirector()->getAccelerometer();
        if (pAccelerometer) {
            pAccelerometer->setDelegate(enabled ? this : nullptr);
        }
    }
}

void CCLayer::setAccelerometerInterval(double interval)
{
    // The interval is not stored: a call made while the layer is not running or has its
    // accelerometer off is dropped, so it has to be repeated once both hold.
    if (m_bAccelerometerEnabled && m_bRunning) {
        CCAccelerometer* pAccelerometer = CCDirector::sharedDirector()->getAccelerometer();
        if (pAccelerometer) {
            pAccelerometer->setAccelerometerInterval(static_cast<float>(interval));
        }
    }
}

void CCLayer::didAccelerate(CCAcceleration* pAccelerationValue)
{
    if (hasScriptType()) {
        CCScriptEngineProtocol* pEngine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (pEngine) {
            pEngine->executeAccelerometerEvent(this, pAccelerationValue);
        }
    }
}

bool CCLayer::isKeypadEnabled()
{
    return m_bKeypadEnabled;
}

void CCLayer::setKeypadEnabled(bool enabled)
{
    if (enabled == m_bKeypadEnabled) {
        return;
    }
    m_bKeypadEnabled = enabled;
    if (m_bRunning) {
        CCKeypadDispatcher* pDispatcher = CCDirector::sharedDirector()->getKeypadDispatcher();
        if (pDispatcher) {
            if (enabled) {
                pDispatcher->addDelegate(this);
            } else {
                pDispatcher->removeDelegate(this);
            }
        }
    }
}

void CCLayer::setGestureEnabled(bool enabled)
{
    if (enabled == m_bGestureEnabled) {
        return;
    }
    m_bGestureEnabled = enabled;
    if (m_bRunning) {
        CCGestureDispatcher* pDispatcher = CCDirector::sharedDirector()->getGestureDispatcher();
        if (pDispatcher) {
            if (enabled) {
                pDispatcher->addDelegate(this);
            } else {
                pDispatcher->removeDelegate(this);
            }
        }
    }
}

void CCLayer::keyBackClicked()
{
    // A layer of type kScriptTypeAllObjects hears the back key even with no handler registered;
    // keyMenuClicked below needs an entry.
    if (m_pScriptKeypadHandlerEntry || m_eScriptType == kScriptTypeAllObjects) {
        CCScriptEngineProtocol* pEngine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (pEngine) {
            pEngine->executeLayerKeypadEvent(this, kTypeBackClicked);
        }
    }
}

void CCLayer::keyMenuClicked()
{
    if (m_pScriptKeypadHandlerEntry) {
        CCScriptEngineProtocol* pEngine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (pEngine) {
            pEngine->executeLayerKeypadEvent(this, kTypeMenuClicked);
        }
    }
}

// Lifecycle

void CCLayer::onEnter()
{
    // Touches first, so that among targeted registrations of equal
    // priority the layer's children come first; the other kinds of input
    // after the node's enter. A layer takes input only while it is
    // running: one that left its parent in its own "enter" event had its
    // exit already, and registering it now would leave it in a dispatcher
    // out of every scene. (One a child's event takes away before it runs
    // gets no exit; the stop gives back what it registers by its account.)
    // A layer entered while it is on the stage already (in the scene that
    // two transitions bring in) is registered once: a second registration
    // would be a dispatcher's programming error.
    CCDirector* pDirector = CCDirector::sharedDirector();
    // Read before CCNode::onEnter, which sets the running state; afterwards a first enter and a
    // repeated one would look the same.
    const bool wasRunning = isRunning();
    if (m_bTouchEnabled && !wasRunning) {
        registerWithTouchDispatcher();
    }
    CCNode::onEnter();
    if (!isRunning()) {
        // Not on the stage: its enter was cut short by the budget of the
        // walk that entered it (which stops the package), and it takes no
        // touches either.
        if (m_bTouchEnabled && pDirector->getTouchDispatcher()) pDirector->getTouchDispatcher()->removeDelegate(this);
        return;
    }
    if (wasRunning) {
        return;
    }
    if (m_bAccelerometerEnabled && pDirector->getAccelerometer()) {
        pDirector->getAccelerometer()->setDelegate(this);
    }
    if (m_bKeypadEnabled && pDirector->getKeypadDispatcher()) {
        pDirector->getKeypadDispatcher()->addDelegate(this);
    }
    if (m_bGestureEnabled && pDirector->getGestureDispatcher()) {
        pDirector->getGestureDispatcher()->addDelegate(this);
    }
}

void CCLayer::onExit()
{
    // Mirrors onEnter by the same flags and leaves them set, so a layer that is entered again gets
    // its input back without new calls to the setters.
    CCDirector* pDirector = CCDirector::sharedDirector();
    if (m_bTouchEnabled && pDirector->getTouchDispatcher()) {
        pDirector->getTouchDispatcher()->removeDelegate(this);
    }
    if (m_bAccelerometerEnabled && pDirector->getAccelerometer()) {
        pDirector->getAccelerometer()->setDelegate(nullptr);
    }
    if (m_bKeypadEnabled && pDirector->getKeypadDispatcher()) {
        pDirector->getKeypadDispatcher()->removeDelegate(this);
    }
    if (m_bGestureEnabled && pDirector->getGestureDispatcher()) {
        pDirector->getGestureDispatcher()->removeDelegate(this);
    }
    // Last, so that the dispatchers have let go of the layer before the node leaves the running
    // state.
    CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish()
{
    // Only a layer on the stage takes the samples: the accelerometer holds
    // no reference, and a layer that left before its transition ended
    // would be told of samples after it was freed.
    if (m_bAccelerometerEnabled && m_bRunning) {
        // Claims the samples a second time: an outgoing layer's onExit sets the delegate to null,
        // and in a transition that can come after the incoming layer's onEnter has claimed them.
        CCAccelerometer* pAccelerometer = CCDirector::sharedDirector()->getAccelerometer();
        if (pAccelerometer) {
            pAccelerometer->setDelegate(this);
        }
    }
    CCNode::onEnterTransitionDidFinish();
}

// Touch callbacks

bool CCLayer::ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pEvent;
    // A non-zero answer from the script claims the touch; on 0 the targeted dispatcher sends this
    // layer no moves or end for it.
    if (hasScriptType()) {
        return excuteScriptTouchHandler(CCTOUCHBEGAN, pTouch) != 0;
    }
    if (m_bChildrenTouchEnabled) {
        nodeTouchBegan(pTouch);
    }
    CCAssert(false, "Layer#ccTouchBegan override me");
    return true;
}

void CCLayer::ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pEvent;
    // A script type shuts out the children: m_bChildrenTouchEnabled is looked at only when there
    // is none.
    if (hasScriptType()) {
        excuteScriptTouchHandler(CCTOUCHMOVED, pTouch);
        return;
    }
    if (m_bChildrenTouchEnabled) {
        nodeTouchMoved(pTouch);
    }
}

void CCLayer::ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pEvent;
    if (hasScriptType()) {
        excuteScriptTouchHandler(CCTOUCHENDED, pTouch);
        return;
    }
    if (m_bChildrenTouchEnabled) {
        nodeTouchEnded(pTouch);
    }
}

void CCLayer::ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pEvent;
    if (hasScriptType()) {
        excuteScriptTouchHandler(CCTOUCHCANCELLED, pTouch);
    }
}

void CCLayer::ccSlideScreenByTouch(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pEvent;
    if (hasScriptType()) {
        // The event number is a bare 4 here and in ccSlideScreenByTouches, so the two have to
        // change together.
        excuteScriptTouchHandler(4, pTouch);
    }
}

void CCLayer::ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pEvent;
    if (hasScriptType()) {
        excuteScriptTouchHandler(CCTOUCHBEGAN, pTouches);
        return;
    }
    if (m_bChildrenTouchEnabled) {
        nodeTouchesBegan(pTouches);
    }
}

void CCLayer::ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pEvent;
    if (hasScriptType()) {
        excuteScriptTouchHandler(CCTOUCHMOVED, pTouches);
        return;
    }
    if (m_bChildrenTouchEnabled) {
        nodeTouchesMoved(pTouches);
    }
}

void CCLayer::ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pEvent;
    if (hasScriptType()) {
        excuteScriptTouchHandler(CCTOUCHENDED, pTouches);
        return;
    }
    if (m_bChildrenTouchEnabled) {
        nodeTouchesEnded(pTouches);
    }
}

void CCLayer::ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pEvent;
    if (hasScriptType()) {
        excuteScriptTouchHandler(CCTOUCHCANCELLED, pTouches);
    }
}

void CCLayer::ccSlideScreenByTouches(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pEvent;
    if (hasScriptType()) {
        excuteScriptTouchHandler(4, pTouches);
    }
}

// Node touches: offered from the topmost child down; a child that takes
// the touch ends the offer unless it lets touches pass. The children are
// the layer's own list, never what a script's getChildren answers, and a
// child's handler that shortens the list ends the offer where it runs out.

template <typename Arg, typename Fn>
static bool offerToChildren(CCArray* pChildren, Arg arg, Fn fn)
{
    if (!pChildren) {
        return true;
    }
    // Taken once, so children that a handler appends are not offered this touch.
    unsigned int n = pChildren->count();
    for (unsigned int i = n; i > 0; --i) {
        // With 5 children, if the handler of index 4 removes three, the count is 2: i = 4 and 3
        // are skipped and the offer goes on at index 1.
        if (i > pChildren->count()) continue;
        CCNode* pChild = static_cast<CCNode*>(pChildren->objectAtIndex(i - 1));
        if (!pChild || !pChild->getNodeTouchEnabled()) {
            continue;
        }
        // The call through the member pointer is virtual, so a child layer runs its own override
        // and offers the touch to its children in turn. CCLayer's override answers true whatever
        // they say, so a touch-enabled child layer that keeps it ends the offer here unless it
        // lets touches pass.
        if ((pChild->*fn)(arg) && !pChild->getNodeTouchPassEnabled()) {
            break;
        }
    }
    // True with or without a taker, as for a layer without children.
    return true;
}

bool CCLayer::nodeTouchBegan(CCTouch* pTouch)
{
    return offerToChildren(ownChildren(), pTouch, &CCNode::nodeTouchBegan);
}

bool CCLayer::nodeTouchMoved(CCTouch* pTouch)
{
    return offerToChildren(ownChildren(), pTouch, &CCNode::nodeTouchMoved);
}

bool CCLayer::nodeTouchEnded(CCTouch* pTouch)
{
    return offerToChildren(ownChildren(), pTouch, &CCNode::nodeTouchEnded);
}

bool CCLayer::nodeTouchesBegan(CCSet* pTouches)
{
    return offerToChildren(ownChildren(), pTouches, &CCNode::nodeTouchesBegan);
}

bool CCLayer::nodeTouchesMoved(CCSet* pTouches)
{
    return offerToChildren(ownChildren(), pTouches, &CCNode::nodeTouchesMoved);
}

bool CCLayer::nodeTouchesEnded(CCSet* pTouches)
{
    return offerToChildren(ownChildren(), pTouches, &CCNode::nodeTouchesEnded);
}

// Gestures: scripts get one object value per gesture.

static CCScriptValue* gestureValue(std::initializer_list<std::pair<const char*, float>> entries)
{
    // The keys are the names under which a script finds the numbers, so renaming one in a callback
    // below breaks the scripts that read it.
    CCScriptValue* pValue = CCScriptValue::createObject();
    for (const auto& e : entries) {
        pValue->addObjectValue(e.first, CCScriptValue::createNumber(e.second));
    }
    return pValue;
}

static void gestureTrace(const char* name)
{
    TALVO_TRACE("%s-layer gesture", name);
}

bool CCLayer::onDown(CCPoint p)
{
    gestureTrace("onDown");
    // Without a script type the gesture is answered as not taken, before a value is built for it.
    if (!hasScriptType()) {
        return false;
    }
    return excuteScriptGestureHandler(kGestureDown, gestureValue({{"x", p.x}, {"y", p.y}})) != 0;
}

bool CCLayer::onFling(CCPoint p1, CCPoint p2, float vx, float vy)
{
    gestureTrace("onFling");
    if (!hasScriptType()) {
        return false;
    }
    // Both points are flattened into one object: p1 = (10, 20) and p2 = (30, 40) arrive as x1 10,
    // y1 20, x2 30 and y2 40, beside the two velocities.
    return excuteScriptGestureHandler(kGestureFling, gestureValue({{"x1", p1.x}, {"y1", p1.y}, {"x2", p2.x},
                                                                   {"y2", p2.y}, {"velocityX", vx},
                                                                   {"velocityY", vy}})) != 0;
}

void CCLayer::onLongPress(CCPoint p)
{
    gestureTrace("onLongPress");
    if (!hasScriptType()) {
        return;
    }
    excuteScriptGestureHandler(kGestureLongPress, gestureValue({{"x", p.x}, {"y", p.y}}));
}

bool CCLayer::onScroll(CCPoint p1, CCPoint p2, float dx, float dy)
{
    gestureTrace("onScroll");
    if (!hasScriptType()) {
        return false;
    }
    return excuteScriptGestureHandler(kGestureScroll, gestureValue({{"x1", p1.x}, {"y1", p1.y}, {"x2", p2.x},
                                                                    {"y2", p2.y}, {"distanceX", dx},
                                                                    {"distanceY", dy}})) != 0;
}

void CCLayer::onShowPress(CCPoint p)
{
    gestureTrace("onShowPress");
    if (!hasScriptType()) {
        return;
    }
    excuteScriptGestureHandler(kGestureShowPress, gestureValue({{"x", p.x}, {"y", p.y}}));
}

bool CCLayer::onSingleTapUp(CCPoint p)
{
    if (!hasScriptType()) {
        return false;
    }
    return excuteScriptGestureHandler(kGestureSingleTapUp, gestureValue({{"x", p.x}, {"y", p.y}})) != 0;
}

void CCLayer::heldObjects(CCHeldObjects& held)
{
    // The base class reports first what the node holds, then the four entries retained here
    // follow, null ones included. A further retained member has to be added to this list.
    CCNode::heldObjects(held);
    held.kept(m_pScriptTouchHandlerEntry);
    held.kept(m_pScriptKeypadHandlerEntry);
    held.kept(m_pScriptAccelerateHandlerEntry);
    held.kept(m_pScriptGestureHandlerEntry);
}

NS_CC_END
