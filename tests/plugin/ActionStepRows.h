#ifndef TESTS_PLUGIN_ACTIONSTEPROWS_H
#define TESTS_PLUGIN_ACTIONSTEPROWS_H

// Packages whose callback gives the action running it new parts while
// that action is being stepped (a repeat's inner action, a sequence's or
// spawn's two, an ease's), then collects the script's garbage. The home
// screen's rows and the application preview's play the same packages.
// Each row's setup leaves the action in the local `action`, and
// setupOf() runs it on a node.

#include <ostream>
#include <string>

namespace actionsteps {

struct StepRow {
    const char* id;
    const char* setup;
    const char* refusal;  // the start of the refusal's text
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
     "CCRepeat:setInnerAction: "},
    {"9412",
     "local action\n"
     "action = CCRepeatForever:create(" CALLBACK_AFTER_A_DELAY(
         "action:setInnerAction(CCMoveBy:create(0.05, ccp(1, 0)))") ")\n",
     "CCRepeatForever:setInnerAction: "},
    {"9413",
     "local action\n"
     "action = CCSpeed:create(" CALLBACK_AFTER_A_DELAY(
         "action:setInnerAction(CCMoveBy:create(0.05, ccp(1, 0)))") ", 1)\n",
     "CCSpeed:setInnerAction: "},
    {"9414",
     "local action\n"
     "action = " CALLBACK_AFTER_A_DELAY(
         "action:initWithTwoActions(CCMoveBy:create(0.05, ccp(1, 0)), CCDelayTime:create(0.05))") "\n",
     "CCSequence:initWithTwoActions: "},
    {"9415",
     "local action\n"
     "action = CCSpawn:createWithTwoActions(CCMoveBy:create(1, ccp(1, 0)), " CALLBACK_AFTER_A_DELAY(
         "action:initWithTwoActions(CCMoveBy:create(0.05, ccp(1, 0)), CCDelayTime:create(0.05))") ")\n",
     "CCSpawn:initWithTwoActions: "},
    {"9416",
     "local action\n"
     "action = CCEaseIn:create(" CALLBACK_AFTER_A_DELAY(
         "action:initWithAction(CCMoveBy:create(0.05, ccp(1, 0)), 2)") ", 2)\n",
     "CCEaseIn:initWithAction: "},
};

#undef CALLBACK_AFTER_A_DELAY

// The row's set-up, its action run on a node that asks for 30 frames a
// second.
inline std::string setupOf(const StepRow& row) {
    return std::string(row.setup) +
           "local node = CCNode:create()\n"
           "node:setFPS(30)\n"
           "sceneControllerLayer():addChild(node)\n"
           "node:runAction(action)\n";
}

// A row prints as its package id in the test's messages.
inline void PrintTo(const StepRow& row, std::ostream* os) { *os << row.id; }

}  // namespace actionsteps

#endif
