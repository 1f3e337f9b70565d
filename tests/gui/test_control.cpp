// The control base: flags and state, target-action lists, script handler
// ids (delivered and given back), and the colour and rectangle helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GUI/CCControlExtension/CCControl.h"
#include "GUI/CCControlExtension/CCControlUtils.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"

using namespace talvo2d;
using namespace talvo2d::extension;

namespace {

// A script engine that writes down the handler calls and the handler ids
// given back to it.
class HandlerLog : public CCScriptEngineProtocol {
public:
    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByCCObject(CCObject*) override {}
    // Ids given back and handler calls go into one string, so the log also keeps the order between
    // them.
    void removeScriptHandler(int id) override { log += "released " + std::to_string(id) + "; "; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int executeNodeEvent(CCNode*, int) override { return 0; }
    int executeMenuItemEvent(CCMenuItem*) override { return 0; }
    int executeNotificationEvent(CCNotificationCenter*, const char*) override { return 0; }
    int executeCallFuncActionEvent(CCCallFunc*, CCObject*) override { return 0; }
    int executeSchedule(int, float, CCNode*) override { return 0; }
    int executeLayerTouchesEvent(CCLayer*, int, CCSet*) override { return 0; }
    int executeLayerTouchEvent(CCLayer*, int, CCTouch*) override { return 0; }
    int executeLayerGestureEvent(CCLayer*, int, CCScriptValue*) override { return 0; }
    int executeLayerKeypadEvent(CCLayer*, int) override { return 0; }
    int executeAccelerometerEvent(CCLayer*, CCAcceleration*) override { return 0; }
    // name must not be null, since it is appended to a std::string; the quotes make an empty one
    // show up as ''.
    int executeEvent(int handler, const char* name, CCObject*, const char*) override
    {
        log += "handler " + std::to_string(handler) + " '" + name + "'; ";
        return 0;
    }
    bool handleAssert(const char*) override { return false; }
    int executeScriptFunctionByHandler(int, CCScriptValue**, int) override { return 0; }
    std::string log;
};

// Two actions on one target, so that removal by action can be told from removal by target. Each
// entry is the action's letter and the event it was handed, such as "a32 ".
class Target : public CCObject {
public:
    void a(CCObject*, CCControlEvent e) { log += "a" + std::to_string(e) + " "; }
    void b(CCObject*, CCControlEvent e) { log += "b" + std::to_string(e) + " "; }
    std::string log;
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override { setPluginFlavour(true); }
    void TearDown() override
    {
        // Takes away an engine a test left installed, so the next test starts with none. The pop
        // lets go of the controls that came from create(), which the tests do not release by hand.
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        CCPoolManager::sharedPoolManager()->pop();
    }
};

TEST_F(Controls, EnabledMovesTheStateSelectedDoesNot)
{
    CCControl* c = CCControl::create();
    ASSERT_NE(nullptr, c);
    EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(CCControlStateNormal, c->getState());
    EXPECT_EQ(1, c->getTouchPriority());
    c->setEnabled(false);
    EXPECT_EQ(CCControlStateDisabled, c->getState());
    c->setHighlighted(true);
    // The highlight was set while disabled, yet enabling goes to Normal rather than to
    // Highlighted.
    c->setEnabled(true);
    EXPECT_EQ(CCControlStateNormal, c->getState());
    c->setSelected(true);
    EXPECT_EQ(CCControlStateNormal, c->getState());
}

TEST_F(Controls, TargetActionListsAddRemoveAndDeliverInBitOrder)
{
    // change prepares the lists of a fresh control, sent is the mask then sent once, and delivered
    // is the whole log expected from the target.
    struct Case {
        const char* what;
        void (*change)(CCControl*, Target*);
        CCControlEvent sent;
        const char* delivered;
    };
    const std::vector<Case> cases = {
        {"a pair added twice runs twice", [](CCControl* c, Target* t) {
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::a), CCControlEventTouchDown);
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::a), CCControlEventTouchDown);
         }, CCControlEventTouchDown, "a1 a1 "},
        {"a mask adds one invocation per bit, sent bit by bit", [](CCControl* c, Target* t) {
             // The mask is 289 both when adding and when sending, but the action runs three times
             // with one bit each, lowest first, however the mask was written.
             c->addTargetWithActionForControlEvents(t, cccontrol_selector(Target::a), 1 | 32 | 256);
         }, 32 | 1 | 256, "a1 a32 a256 "},
        {"no target and no action empties the list", [](CCControl* c, Target* t) {
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::a), 32);
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::b), 32);
             c->removeTargetWithActionForControlEvent(nullptr, nullptr, 32);
         }, 32, ""},
        {"an action without target goes for every target, neighbours too", [](CCControl* c, Target* t) {
             // The equal pairs stand side by side: a removal that stepped past the entry following
             // an erased one would leave "a32 b32 ".
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::a), 32);
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::a), 32);
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::b), 32);
             c->removeTargetWithActionForControlEvent(nullptr, cccontrol_selector(Target::a), 32);
         }, 32, "b32 "},
        {"a target without action loses all its pairs", [](CCControl* c, Target* t) {
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::a), 2);
             c->addTargetWithActionForControlEvent(t, cccontrol_selector(Target::b), 2);
             c->removeTargetWithActionForControlEvents(t, nullptr, 2 | 4);
         }, 2, ""},
        {"no bit and bits above 8 send nothing", [](CCControl* c, Target* t) {
             // All 32 bits are asked for, but just bits 0 to 8 are events: neither the empty mask
             // nor bits 9 and 31 reach the target.
             c->addTargetWithActionForControlEvents(t, cccontrol_selector(Target::a), 0xFFFFFFFFu);
             c->sendActionsForControlEvents(0);
         }, 1u << 9 | 1u << 31, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CCControl* c = CCControl::create();
        Target t;
        k.change(c, &t);
        c->sendActionsForControlEvents(k.sent);
        EXPECT_EQ(k.delivered, t.log);
    }
}

TEST_F(Controls, ScriptHandlersAreCalledAfterTheNativeOnesAndGivenBack)
{
    // The manager owns the engine it is given.
    HandlerLog* engine = new HandlerLog();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    Target t;
    // Made with new, not create(), so that the release() below destroys the control before the log
    // is read. The engine has to be installed already: a control made without one calls no
    // handler, as the second half shows.
    CCControl* c = new CCControl();
    c->init();
    EXPECT_EQ(-1, c->getHandleOfControlEvent(32));
    c->addHandleOfControlEvent(7, 32);
    c->addHandleOfControlEvent(8, 32);
    // An event holds one handler id: 8 takes the place of 7, and 7 is given back at that moment.
    EXPECT_EQ(8, c->getHandleOfControlEvent(32));
    c->addHandleOfControlEvent(9, 64);
    c->addTargetWithActionForControlEvent(&t, cccontrol_selector(Target::a), 32);
    c->sendActionsForControlEvents(32);
    EXPECT_EQ("a32 ", t.log);
    c->removeHandleOfControlEvent(64);
    EXPECT_EQ(-1, c->getHandleOfControlEvent(64));
    c->release();
    // The replaced id, the removed id and, with the control, the one it
    // still held all go back to the script engine.
    EXPECT_EQ("released 7; handler 8 ''; released 9; released 8; ", engine->log);
    // The manager's engine goes away here, so its log has to be read before this call; the pointer
    // is used again only once it holds a new engine.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();

    // Made while no engine was installed, a control calls no handler.
    CCControl* quiet = new CCControl();
    quiet->init();
    engine = new HandlerLog();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    quiet->addHandleOfControlEvent(5, 1);
    quiet->sendActionsForControlEvents(1);
    EXPECT_EQ("", engine->log);
    quiet->release();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

TEST_F(Controls, ColourConversionsAndRectangleUnion)
{
    struct Case {
        RGBA rgb;
        double h, s, v;
    };
    // Hue is in degrees, saturation and value run from 0 to 1. For (0.5, 0.25, 0.5) the value is
    // the maximum 0.5, the saturation (0.5 - 0.25) / 0.5 = 0.5, and the hue (0.25 - 0.5) / 0.25 *
    // 60 = -60, wrapped to 300. Black has a maximum of 0, which cannot be divided by, and gets hue
    // -1 with saturation 0.
    const std::vector<Case> cases = {
        {{1, 0, 0, 1}, 0, 1, 1},
        {{0, 1, 0, 1}, 120, 1, 1},
        {{0, 0, 1, 1}, 240, 1, 1},
        {{0.5, 0.25, 0.5, 1}, 300, 0.5, 0.5},
        {{0, 0, 0, 1}, -1, 0, 0},
    };
    for (const Case& c : cases) {
        const HSV hsv = CCControlUtils::HSVfromRGB(c.rgb);
        EXPECT_DOUBLE_EQ(c.h, hsv.h);
        EXPECT_DOUBLE_EQ(c.s, hsv.s);
        EXPECT_DOUBLE_EQ(c.v, hsv.v);
        const RGBA back = CCControlUtils::RGBfromHSV(hsv);
        EXPECT_NEAR(c.rgb.r, back.r, 1e-12);
        EXPECT_NEAR(c.rgb.g, back.g, 1e-12);
        EXPECT_NEAR(c.rgb.b, back.b, 1e-12);
        EXPECT_EQ(1, back.a);
    }
    // A grey has no hue; given one anyway it stays the grey.
    const HSV grey = CCControlUtils::HSVfromRGB({0.4, 0.4, 0.4, 1});
    // Maximum and minimum are equal but not zero, so the hue is NaN, unlike black's -1. NaN equals
    // nothing, itself included, hence isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(grey.h));
    EXPECT_DOUBLE_EQ(0.4, CCControlUtils::RGBfromHSV(grey).g);
    // With saturation 0 the hue of 200 drops out and the channels are the value, 0.4.
    const RGBA tinted = CCControlUtils::RGBfromHSV({200, 0, 0.4});
    EXPECT_DOUBLE_EQ(0.4, tinted.r);
    EXPECT_DOUBLE_EQ(0.4, tinted.b);

    // The zero rectangle counts as a point at the origin and is not skipped as empty: on both axes
    // the edges are min(10, 0) = 0 and max(10 + 5, 0) = 15.
    const CCRect u = CCControlUtils::CCRectUnion(CCRectMake(10, 10, 5, 5), CCRectZero);
    EXPECT_TRUE(u.equals(CCRectMake(0, 0, 15, 15)));
}

}  // namespace
