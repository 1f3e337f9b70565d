/*
 * Tests how layers register for touches, keys, gestures and acceleration, and how a multiplex
 * layer shows one layer of its list. Events are injected into the director's dispatchers, travel
 * through the registered layers and end in a recording script engine that writes one line per
 * call. Registration depends on two things, the enabled flag and whether the layer is running, so
 * the tests vary the order of enabling, entering and exiting. The dispatchers belong to the shared
 * director, so whatever a test registers has to be gone before the next one.
 */
#include <gtest/gtest.h>

#include "CCDirector.h"
#include "InputTestSupport.h"
#include "RecordingScriptEngine.h"
#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIApplication.h"
#include "cocoa/CCArray.h"
#include "gesture_dispatcher/CCGestureDispatcher.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCLayerMultiplex.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCTouchScriptHandlerEntry.h"
#include "touch_dispatcher/CCTargetedTouchHandler.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace talvo2d;
using Lines = std::vector<std::string>;

namespace {

class LayerTest : public inputtest::PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        director = CCDirector::sharedDirector();
        touches = director->getTouchDispatcher();
        // The director may have no touch dispatcher, so it is checked before each use here.
        // Delegates left over from elsewhere would receive the injected touches too, so they are
        // cleared first.
        if (touches) {
            touches->removeAllDelegates();
        }
        engine = new inputtest::RecordingScriptEngine(&log);
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    }
    void TearDown() override
    {
        for (CCLayer* l : layers) {
            // A running layer is still registered with the shared dispatchers. Leaving the scene
            // takes it out before the fixture gives up its reference.
            if (l->isRunning()) l->onExit();
            l->release();
        }
        layers.clear();
        inputtest::drainPool();
        if (touches) {
            touches->removeAllDelegates();
        }
        // The engine goes last, so the layers above still exit and are released with an engine in
        // place.
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        PoolTest::TearDown();
    }

    // Makes a layer that survives pool drains, because the fixture retains it until TearDown. The
    // engine uses the name stored under its pointer to label log lines, so this needs the engine
    // to be alive.
    CCLayer* layer(const char* name)
    {
        CCLayer* l = CCLayer::create();
        l->retain();
        layers.push_back(l);
        engine->names[l] = name;
        return l;
    }
    CCTouch* touch(int id)
    {
        CCTouch* t = new CCTouch();
        t->setTouchInfo(id, 1, 2);
        t->autorelease();
        return t;
    }
    // Sends one touch event by number. The numbers 0 to 3 match the phase shown in the log, as in
    // "A touches 2 {1}", and any other number sends a slide, which is logged as 4.
    void phase(int index, std::vector<CCTouch*> ts)
    {
        CCSet* set = CCSet::create();
        for (auto* t : ts) set->addObject(t);
        switch (index) {
        case 0: touches->touchesBegan(set, nullptr); break;
        case 1: touches->touchesMoved(set, nullptr); break;
        case 2: touches->touchesEnded(set, nullptr); break;
        case 3: touches->touchesCancelled(set, nullptr); break;
        default: touches->sliedScreenByTouches(set, nullptr); break;
        }
    }

    Lines log;
    CCDirector* director = nullptr;
    CCTouchDispatcher* touches = nullptr;
    inputtest::RecordingScriptEngine* engine = nullptr;
    std::vector<CCLayer*> layers;
};

// The director makes its touch dispatcher together with its GL view.
#define NEEDS_TOUCH_DISPATCHER() \
    if (!touches) GTEST_SKIP() << "this director has no touch dispatcher"

TEST_F(LayerTest, AllAtOnceLayerHandsSetsToScripts)
{
    NEEDS_TOUCH_DISPATCHER();
    CCLayer* a = layer("A");
    a->setTouchEnabled(true);
    EXPECT_EQ(touches->findHandler(a), nullptr);  // not running yet
    a->onEnter();
    CCTouchHandler* h = touches->findHandler(a);
    ASSERT_NE(h, nullptr);
    // A failed cast to the targeted type is how the tests recognise a handler that receives whole
    // sets of touches.
    EXPECT_EQ(dynamic_cast<CCTargetedTouchHandler*>(h), nullptr);
    EXPECT_EQ(h->getPriority(), 0);
    CCTouch* t1 = touch(1);
    phase(0, {t1, touch(2)});
    phase(1, {t1});
    phase(2, {t1});
    phase(3, {t1});
    CCTouch* slide = touch(0);
    slide->setSlideScreenInfo(1, 2, 3, 4, 5, 6);
    phase(4, {slide});
    EXPECT_EQ(log, Lines({"A touches 0 {1,2}", "A touches 1 {1}", "A touches 2 {1}", "A touches 3 {1}",
                          "A touches 4 {0}"}));
}

TEST_F(LayerTest, ScriptTouchEntryDecidesTheRegistration)
{
    NEEDS_TOUCH_DISPATCHER();
    CCLayer* multi = layer("M");
    // Asks for sets of touches, with priority -10 and swallowing. In this mode neither setting is
    // used: the handler is expected to have priority 0.
    multi->registerScriptTouchHandler(11, true, -10, true);
    multi->setTouchEnabled(true);
    multi->onEnter();
    CCTouchHandler* hm = touches->findHandler(multi);
    ASSERT_NE(hm, nullptr);
    EXPECT_EQ(dynamic_cast<CCTargetedTouchHandler*>(hm), nullptr);
    EXPECT_EQ(hm->getPriority(), 0);

    CCLayer* one = layer("O");
    one->registerScriptTouchHandler(12, false, -10, false);
    one->setTouchEnabled(true);
    one->onEnter();
    auto* ho = dynamic_cast<CCTargetedTouchHandler*>(touches->findHandler(one));
    ASSERT_NE(ho, nullptr);
    EXPECT_EQ(ho->getPriority(), -10);
    EXPECT_FALSE(ho->isSwallowsTouches());

    // The script's answer to "began" decides the claim.
    engine->result = 1;
    CCTouch* t = touch(5);
    phase(0, {t});
    engine->result = 0;
    // The answer is 0 by now, but the claim was settled when the touch began, so O still gets the
    // end of touch 5. Touch 6 begins with the answer 0 and is not claimed, so its end reaches only
    // M.
    phase(2, {t});
    CCTouch* t6 = touch(6);
    phase(0, {t6});
    phase(2, {t6});
    CCTouch* slide = touch(0);
    slide->setSlideScreenInfo(7, 8, 0, 0, 0, 0);
    // A slide needs no earlier claim: O receives it although it holds no touch at this point. O
    // also comes before M throughout, although M entered first.
    phase(4, {slide});
    EXPECT_EQ(log, Lines({"O touch 0 5", "M touches 0 {5}", "O touch 2 5", "M touches 2 {5}",
                          "O touch 0 6", "M touches 0 {6}", "M touches 2 {6}",
                          "O touch 4 0 slide(7,8,0,0,0,0)", "M touches 4 {0}"}));
}

TEST_F(LayerTest, OneByOneWithoutEntryUsesLayerPriorityAndSwallows)
{
    NEEDS_TOUCH_DISPATCHER();
    CCLayer* a = layer("A");
    a->setTouchMode(kCCTouchesOneByOne);
    a->setTouchPriority(-3);  // not enabled: only stored
    EXPECT_EQ(touches->findHandler(a), nullptr);
    a->setTouchEnabled(true);
    a->onEnter();
    auto* h = dynamic_cast<CCTargetedTouchHandler*>(touches->findHandler(a));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getPriority(), -3);
    EXPECT_TRUE(h->isSwallowsTouches());
    // Registering a script handler now changes nothing until re-enabled.
    a->registerScriptTouchHandler(3, true, 0, false);
    EXPECT_NE(dynamic_cast<CCTargetedTouchHandler*>(touches->findHandler(a)), nullptr);
    // Switching touch off and on registers the layer again, and this time the script entry is
    // read. It asks for sets, so the handler is no longer a targeted one.
    a->setTouchEnabled(false);
    a->setTouchEnabled(true);
    EXPECT_EQ(dynamic_cast<CCTargetedTouchHandler*>(touches->findHandler(a)), nullptr);
}

TEST_F(LayerTest, KeysNeedAKeypadEntry)
{
    CCLayer* a = layer("A");
    CCLayer* b = layer("B");
    a->setKeypadEnabled(true);
    b->setKeypadEnabled(true);
    a->onEnter();
    b->onEnter();
    CCKeypadDispatcher* keys = director->getKeypadDispatcher();
    // Both layers are registered by now, but without a script entry for keys nothing reaches the
    // log.
    keys->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_TRUE(log.empty());
    a->registerScriptKeypadHandler(21);
    b->registerScriptKeypadHandler(22);
    keys->dispatchKeypadMSG(kTypeBackClicked);
    keys->dispatchKeypadMSG(kTypeMenuClicked);
    // Leaving the scene ends delivery to B, so the last menu key is logged by A alone.
    b->onExit();
    keys->dispatchKeypadMSG(kTypeMenuClicked);
    EXPECT_EQ(log, Lines({"A key 1", "B key 1", "A key 2", "B key 2", "A key 2"}));
    // The entry survives exit; entering again re-registers.
    log.clear();
    b->onEnter();
    keys->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(log, Lines({"A key 1", "B key 1"}));
}

// A layer registers for touches, enters its children, then registers its
// other input: a child's keys come before its parent's. A layer that
// leaves its parent in its own enter event takes no input at all.
TEST_F(LayerTest, EnterRegistersKeysAfterTheChildrenAndOnlyWhileRunning)
{
    CCLayer* parent = layer("P");
    CCLayer* child = layer("C");
    parent->setKeypadEnabled(true);
    child->setKeypadEnabled(true);
    parent->registerScriptKeypadHandler(31);
    child->registerScriptKeypadHandler(32);
    parent->addChild(child);
    parent->onEnter();
    CCKeypadDispatcher* keys = director->getKeypadDispatcher();
    keys->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(log, Lines({"C key 1", "P key 1"}));
    // Takes both layers off the shared key dispatcher, so they cannot add lines to the second half
    // of the test.
    parent->onExit();

    log.clear();
    CCLayer* host = layer("H");
    CCLayer* leaver = layer("L");
    leaver->setKeypadEnabled(true);
    leaver->setAccelerometerEnabled(true);
    leaver->registerScriptKeypadHandler(33);
    host->addChild(leaver);
    host->onEnter();
    // Removes the layer from its parent while its enter event is still being handled. The
    // fixture's reference keeps the layer alive through this.
    engine->nodeEvent = [&](CCNode* node, int event) {
        if (node == leaver && event == kCCNodeOnEnter) leaver->removeFromParent();
    };
    host->removeChild(leaver);
    // The host is already running, so adding the child makes it enter at once and triggers the
    // hook above.
    host->addChild(leaver);
    engine->nodeEvent = nullptr;
    EXPECT_FALSE(leaver->isRunning());
    EXPECT_EQ(leaver->getParent(), nullptr);
    keys->dispatchKeypadMSG(kTypeBackClicked);
    sdk::injectAcceleration(1, 1, 1, 1);
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    host->onExit();
}

TEST_F(LayerTest, AccelerometerGoesToTheLastEnabledLayer)
{
    CCLayer* a = layer("A");
    CCLayer* b = layer("B");
    a->onEnter();
    b->onEnter();
    a->setAccelerometerInterval(0.5);  // disabled: ignored
    a->setAccelerometerEnabled(true);
    // Only one layer at a time receives acceleration, so enabling B takes it away from A.
    b->setAccelerometerEnabled(true);
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
    // In this orientation the axes turn: x becomes the negated y, 0.25, and y becomes the old x,
    // 0.5. The time 12.9 reaches the log as 12.
    sdk::injectAcceleration(0.5, -0.25, 1, 12.9);
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    // Switching A off silences B as well, although B is still enabled: the second sample leaves no
    // line.
    a->setAccelerometerEnabled(false);
    sdk::injectAcceleration(1, 1, 1, 1);
    EXPECT_EQ(log, Lines({"B accel 0.25 0.5 1 12"}));
}

TEST_F(LayerTest, GesturesBecomeObjectValues)
{
    CCLayer* a = layer("A");
    a->setGestureEnabled(true);
    a->onEnter();
    CCGestureDispatcher* g = director->getGestureDispatcher();
    g->onFling(CCPointMake(10, 20), CCPointMake(30, 40), 5, -6);
    g->onScroll(CCPointMake(1, 2), CCPointMake(3, 4), 0.5f, -1);
    g->onDown(CCPointMake(7, 8));
    g->onLongPress(CCPointMake(1, 1));
    g->onShowPress(CCPointMake(2, 2));
    g->onSingleTapUp(CCPointMake(3, 3));
    EXPECT_EQ(log, Lines({"A gesture 2 x1=10 y1=20 x2=30 y2=40 velocityX=5 velocityY=-6",
                          "A gesture 4 x1=1 y1=2 x2=3 y2=4 distanceX=0.5 distanceY=-1",
                          "A gesture 1 x=7 y=8", "A gesture 3 x=1 y=1", "A gesture 5 x=2 y=2",
                          "A gesture 6 x=3 y=3"}));
    // The script's result becomes the layer's return value, so 1 makes onDown answer true.
    engine->result = 1;
    EXPECT_TRUE(a->onDown(CCPointMake(0, 0)));
    a->onExit();
    log.clear();
    g->onDown(CCPointMake(0, 0));
    EXPECT_TRUE(log.empty());
}

// A node that records the node touches its layer offers it.
class TouchableNode : public CCNode {
public:
    TouchableNode(const char* n, Lines* l, bool takes) : name(n), log(l), takes(takes) {}
    bool nodeTouchBegan(CCTouch*) override
    {
        log->push_back(name + " began");
        return takes;
    }
    std::string name;
    Lines* log;
    bool takes;
};

TEST_F(LayerTest, LayerWithoutScriptTypeOffersTouchesTopChildFirst)
{
    // Without an engine the layer takes the path that offers touches to its children. The layer()
    // helper writes into the engine's name table, so this test creates and keeps its layer by
    // hand.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    setPluginFlavour(false);  // the unoverridden began claims instead of stopping
    CCLayer* l = CCLayer::create();
    l->retain();
    layers.push_back(l);
    l->setChildrenTouchEnabled(true);
    TouchableNode* na = new TouchableNode("A", &log, true);
    TouchableNode* nb = new TouchableNode("B", &log, true);
    na->setNodeTouchEnabled(true);
    nb->setNodeTouchEnabled(true);
    l->addChild(na);
    l->addChild(nb);
    // The parent now holds the nodes, so the creation references can go; the raw pointers stay
    // valid as long as the layer does.
    na->release();
    nb->release();

    EXPECT_TRUE(l->ccTouchBegan(touch(1), nullptr));
    // B was added last and so lies on top. It takes the touch, and A is not offered it.
    EXPECT_EQ(log, Lines({"B began"}));
    log.clear();
    // With passing enabled, a touch that B takes still goes on to A.
    nb->setNodeTouchPassEnabled(true);
    l->ccTouchBegan(touch(1), nullptr);
    EXPECT_EQ(log, Lines({"B began", "A began"}));
    log.clear();
    // With children touch off nothing is offered.
    l->setChildrenTouchEnabled(false);
    l->ccTouchBegan(touch(1), nullptr);
    EXPECT_TRUE(log.empty());
}

}  // namespace

namespace {

class MultiplexTest : public inputtest::PoolTest {};

TEST_F(MultiplexTest, ShowsExactlyOneLayerOfItsList)
{
    CCLayer* a = CCLayer::create();
    CCLayer* b = CCLayer::create();
    CCLayer* c = CCLayer::create();
    CCLayer* single = CCLayer::create();
    CCLayerMultiplex* m = CCLayerMultiplex::createWithLayer(single);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(single->getParent(), m);
    EXPECT_EQ(m->getEnabledLayer(), 0u);

    CCLayerMultiplex* m3 = CCLayerMultiplex::createWithArray(CCArray::create(a, b, c, nullptr));
    ASSERT_NE(m3, nullptr);
    EXPECT_EQ(a->getParent(), m3);
    CCNode* extra = CCNode::create();
    // An ordinary child that is not in the list of layers. Switching must leave it attached, as
    // the last check on it shows.
    m3->addChild(extra);
    m3->switchTo(2);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getParent(), m3);
    EXPECT_EQ(m3->getEnabledLayer(), 2u);
    m3->switchTo(0);
    EXPECT_EQ(a->getParent(), m3);
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(extra->getParent(), m3);

    CCLayer* d = CCLayer::create();
    // Adding a layer appends it to the list, here at index 3, without showing it; it gets a parent
    // only when switched to.
    m3->addLayer(d);
    EXPECT_EQ(m3->getLayers()->count(), 4u);
    EXPECT_EQ(d->getParent(), nullptr);
    m3->switchTo(3);
    EXPECT_EQ(d->getParent(), m3);
}

TEST_F(MultiplexTest, ReleaseMeKeepsTheOtherIndices)
{
    CCLayer* a = CCLayer::create();
    CCLayer* b = CCLayer::create();
    CCLayer* c = CCLayer::create();
    // The test's own reference, which lets the count be read after the multiplex has dropped the
    // layer.
    a->retain();
    CCLayerMultiplex* m = CCLayerMultiplex::create(a, b, c, nullptr);
    ASSERT_NE(m, nullptr);
    m->retain();
    inputtest::drainPool();
    // After the drain three references remain: the test's, the list's and the tree's. The call
    // below drops the last two, leaving 1.
    unsigned int before = a->retainCount();
    m->switchToAndReleaseMe(2);
    EXPECT_EQ(a->retainCount(), before - 2);  // out of the tree and the list
    EXPECT_EQ(c->getParent(), m);
    // B is still found at 1 and C at 2, so the place of the released layer stays in the list
    // instead of closing up.
    m->switchTo(1);
    EXPECT_EQ(b->getParent(), m);
    // The freed place shows nothing.
    m->switchTo(0);
    EXPECT_EQ(b->getParent(), nullptr);
    // Switching to the freed place still takes the current layer down, which leaves no children at
    // all.
    EXPECT_EQ(m->getChildrenCount(), 0u);
    m->switchTo(2);
    EXPECT_EQ(c->getParent(), m);
    m->release();
    a->release();
}

TEST_F(MultiplexTest, CreateStartsAnEmptyListThatLayersCanJoin)
{
    CCLayerMultiplex* m = CCLayerMultiplex::create();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->getLayers(), nullptr);
    EXPECT_EQ(m->getLayers()->count(), 0u);
    CCLayer* a = CCLayer::create();
    m->addLayer(a);
    // The first layer to join gets index 0, but an explicit switch is needed to show it.
    m->switchTo(0);
    EXPECT_EQ(a->getParent(), m);
}

TEST_F(MultiplexTest, BadIndexIsRefusedInTheApplicationFlavour)
{
    setPluginFlavour(false);
    CCLayer* a = CCLayer::create();
    CCLayerMultiplex* m = CCLayerMultiplex::createWithLayer(a);
    // The list holds a single layer, so 5 is out of range. Both calls must return without hiding
    // or releasing the layer on show.
    m->switchTo(5);
    m->switchToAndReleaseMe(5);
    EXPECT_EQ(a->getParent(), m);
    // An empty array is refused with null, as there would be no first layer to show.
    EXPECT_EQ(CCLayerMultiplex::createWithArray(CCArray::create()), nullptr);
    setPluginFlavour(true);
    // In the plug-in flavour the same index ends the process, so the call runs in gtest's child
    // process.
    EXPECT_DEATH(m->switchTo(5), "");
}

}  // namespace
