#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "LogCapture.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/UIAlertView.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "platform/CCCommon.h"
#include "platform/MessageBoxes.h"

using namespace talvo2d;

namespace {

class BackKey : public CCObject, public CCKeypadDelegate {
public:
    void keyBackClicked() override { told = true; }
    bool told = false;
};

// One bound: fill makes it full, ask asks for one more (true when it was
// taken), free lets one go.
struct Bound {
    const char* name;
    const char* line;
    std::function<void()> fill;
    std::function<bool()> ask;
    std::function<void()> free;
};

}  // namespace

// The three bounds a package meets at run time refuse the same way: one
// more is refused and said on one line, once, however often it is asked
// for; once one went and one more was taken, the next refusal is said
// again.
TEST(BoundRefusal, SaidOnceUntilThereWasRoomAgain)
{
    // The keypad dispatcher's list.
    CCKeypadDispatcher* keypad = new CCKeypadDispatcher();
    std::vector<BackKey*> keys;
    auto newKey = [&keys] {
        keys.push_back(new BackKey());
        return keys.back();
    };
    // A node's actions.
    CCActionManager* manager = new CCActionManager();
    CCNode* node = new CCNode();
    node->setActionManager(manager);
    CCAction* firstAction = nullptr;
    // The alerts up at once.
    sdk::Settings::shared().setStringForKey("2", "talvo2d.alert_limit");
    sdk::clearShownAlerts();

    const Bound bounds[] = {
        {"keypad dispatcher",
         "CCKeypadDispatcher: the dispatcher holds 10000 entries, its limit; further entries are refused until one goes",
         [&] {
             for (int i = 0; i < kDispatcherEntryLimit; ++i) keypad->addDelegate(newKey());
         },
         [&] {
             BackKey* key = newKey();
             keypad->addDelegate(key);
             keypad->dispatchKeypadMSG(kTypeBackClicked);
             return key->told;
         },
         [&] { keypad->removeDelegate(keys.front()); }},
        {"actions of a node",
         "runAction: the node runs 10000 actions, its limit; further actions are refused until one goes",
         [&] {
             firstAction = CCDelayTime::create(100);
             node->runAction(firstAction);
             for (int i = 1; i < kActionsPerTargetLimit; ++i) node->runAction(CCDelayTime::create(100));
         },
         [&] {
             const unsigned int before = node->numberOfRunningActions();
             node->runAction(CCDelayTime::create(100));
             return node->numberOfRunningActions() > before;
         },
         [&] { node->stopAction(firstAction); }},
        {"alerts up",
         "CCMessageBox (talvo2d.alert_limit): the screen shows 2 alerts, its limit; further alerts are refused until "
         "one goes",
         [&] {
             for (int i = 0; i < 2; ++i) CCMessageBox("text", "title");
         },
         [&] {
             const size_t before = messageBoxesUp();
             CCMessageBox("text", "title");
             return messageBoxesUp() > before;
         },
         [&] { sdk::pressAlertButton(0); }},
    };
    for (const Bound& bound : bounds) {
        SCOPED_TRACE(bound.name);
        talvotest::LogCapture log;
        bound.fill();
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(bound.ask()) << "one more than the bound was taken";
        EXPECT_EQ(log.count(bound.line), 1) << log.all();
        bound.free();
        EXPECT_TRUE(bound.ask()) << "a place that went was not given";
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(bound.ask());
        EXPECT_EQ(log.count(bound.line), 2) << log.all();
    }

    dismissMessageBoxes();
    sdk::Settings::shared().removeKey("talvo2d.alert_limit");
    node->stopAllActions();
    node->release();
    manager->release();
    keypad->release();
    for (BackKey* key : keys) key->release();
}
