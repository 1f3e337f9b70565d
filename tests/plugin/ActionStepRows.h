#ifndef TESTS_PLUGIN_ACTIONSTEPROWS_H
#define TESTS_PLUGIN_ACTIONSTEPROWS_H

// Packages whose callback gives the action running it new parts while
// that action is being stepped (a repeat's inner action, a sequence's or
// spawn's two, an ease's), then collects the script's garbage. The home
// screen's rows and the application preview's play the same packages.
// Each row's setup leaves the action in the local `action`, and
// setupOf() runs it on a node: by runAction, or by the script itself,
// which starts it and calls its step or its update every frame from a
// function scheduled on the node.

#include <ostream>
#include <string>

namespace actionsteps {

// Who steps the action.
enum class Stepper { kRunAction, kScriptSteps, kScriptUpdates };

struct StepRow {
    const char* id;
    const char* setup;
    const char* refusal;  // the start of the refusal's text
    Stepper stepper;
};

// A delay, then a callback that gives `action` new parts: what each row
// wraps around it and calls.
#define CALLBACK_AFTER_A_DELAY(call)                                                           \
    "CCSequence:createWithTwoActions(CCDelayTime:create(0.01), CCCallFunc:create(function()\n" \
    "  " call                                                                                  \
    "\n"                                                                                       \
    "  collectgarbage('collect')\n"                                                            \
    "end))"

const StepRow kStepRows[] = {
    {"9411",
     "local action\n"
     "action = CCRepeat:create(" CALLBACK_AFTER_A_DELAY(
         "action:setInnerAction(CCMoveBy:create(0.05, ccp(1, 0)))") ", 5)\n",
     "CCRepeat:setInnerAction: ", Stepper::kRunAction},
    {"9412",
     "local action\n"
     "action = CCRepeatForever:create(" CALLBACK_AFTER_A_DELAY(
         "action:setInnerAction(CCMoveBy:create(0.05, ccp(1, 0)))") ")\n",
     "CCRepeatForever:setInnerAction: ", Stepper::kRunAction},
    {"9413",
     "local action\n"
     "action = CCSpeed:create(" CALLBACK_AFTER_A_DELAY(
         "action:setInnerAction(CCMoveBy:create(0.05, ccp(1, 0)))") ", 1)\n",
     "CCSpeed:setInnerAction: ", Stepper::kRunAction},
    {"9414",
     "local action\n"
     "action = " CALLBACK_AFTER_A_DELAY(
         "action:initWithTwoActions(CCMoveBy:create(0.05, ccp(1, 0)), CCDelayTime:create(0.05))") "\n",
     "CCSequence:initWithTwoActions: ", Stepper::kRunAction},
    {"9415",
     "local action\n"
     "action = CCSpawn:createWithTwoActions(CCMoveBy:create(1, ccp(1, 0)), " CALLBACK_AFTER_A_DELAY(
         "action:initWithTwoActions(CCMoveBy:create(0.05, ccp(1, 0)), CCDelayTime:create(0.05))") ")\n",
     "CCSpawn:initWithTwoActions: ", Stepper::kRunAction},
    {"9416",
     "local action\n"
     "action = CCEaseIn:create(" CALLBACK_AFTER_A_DELAY(
         "action:initWithAction(CCMoveBy:create(0.05, ccp(1, 0)), 2)") ", 2)\n",
     "CCEaseIn:initWithAction: ", Stepper::kRunAction},
    {"9417",
     "local action\n"
     "action = " CALLBACK_AFTER_A_DELAY(
         "action:initWithTwoActions(CCMoveBy:create(0.05, ccp(1, 0)), CCDelayTime:create(0.05))") "\n",
     "CCSequence:initWithTwoActions: ", Stepper::kScriptSteps},
    {"9418",
     "local action\n"
     "action = CCRepeat:create(" CALLBACK_AFTER_A_DELAY(
         "action:setInnerAction(CCMoveBy:create(0.05, ccp(1, 0)))") ", 5)\n",
     "CCRepeat:setInnerAction: ", Stepper::kScriptSteps},
    {"9419",
     "local action\n"
     "action = CCSpawn:createWithTwoActions(CCMoveBy:create(1, ccp(1, 0)), " CALLBACK_AFTER_A_DELAY(
         "action:initWithTwoActions(CCMoveBy:create(0.05, ccp(1, 0)), CCDelayTime:create(0.05))") ")\n",
     "CCSpawn:initWithTwoActions: ", Stepper::kScriptUpdates},
    {"9420",
     "local action\n"
     "action = CCEaseIn:create(" CALLBACK_AFTER_A_DELAY(
         "action:initWithAction(CCMoveBy:create(0.05, ccp(1, 0)), 2)") ", 2)\n",
     "CCEaseIn:initWithAction: ", Stepper::kScriptUpdates},
};

#undef CALLBACK_AFTER_A_DELAY

// The row's set-up, its action run on a node that asks for 30 frames a
// second: by runAction, or stepped by the script (which keeps the action
// and its own clock, and gives an update the time the action has run for).
inline std::string setupOf(const StepRow& row) {
    std::string setup = std::string(row.setup) +
                        "local node = CCNode:create()\n"
                        "node:setFPS(30)\n"
                        "sceneControllerLayer():addChild(node)\n";
    switch (row.stepper) {
    case Stepper::kRunAction:
        return setup + "node:runAction(action)\n";
    case Stepper::kScriptSteps:
        return setup +
               "action:retain()\n"
               "action:startWithTarget(node)\n"
               "node:scheduleUpdateWithPriorityLua(function(dt) action:step(dt) end, 0)\n";
    case Stepper::kScriptUpdates:
        return setup +
               "action:retain()\n"
               "action:startWithTarget(node)\n"
               "local elapsed = 0\n"
               "node:scheduleUpdateWithPriorityLua(function(dt)\n"
               "  elapsed = elapsed + dt\n"
               "  action:update(math.min(1, elapsed / action:getDuration()))\n"
               "end, 0)\n";
    }
    return setup;
}

// A row prints as its package id in the test's messages.
inline void PrintTo(const StepRow& row, std::ostream* os) { *os << row.id; }

}  // namespace actionsteps

#endif
