#ifndef TESTS_PLUGIN_WALKROWS_H
#define TESTS_PLUGIN_WALKROWS_H

// Packages whose script, called from one of the engine's walks, lets go
// of what that walk holds: a node's draw or visit that takes the node off
// its parent (and fails after, so that the engine's own operation would
// run next), a batch's sprite, a render texture's child or sprite, a
// node's rate asked by the director; a scheduled function that unschedules
// every function of the scheduler running it, or asks that scheduler for
// another pass; a scheduler, action manager or timer the script made and
// gives back from its own callback; a callback action that asks the
// action manager stepping it (or the scheduler running that) for another
// pass. The home screen's rows and the application preview's play the
// same packages.

#include <ostream>
#include <string>

namespace walkrows {

struct WalkRow {
    const char* id;
    const char* setup;
    // What the package's script error says, after "ID/evil.qjm:LINE: "
    // (null: the package plays with no error).
    const char* error;
    // The line of the row's set-up that the error names.
    int line;
};

// A node of a script class, given to the scene's layer, which then holds
// it alone; `w`'s overrides are the row's.
#define WALK_SCRIPT_NODE(CLASS)     \
    "local w = " CLASS ":new()\n"   \
    "w:tolua__set_instance(w)\n"

// What a row does from a walk it does at the third call, some frames
// after its start, when the frame's autorelease pool no longer holds
// what the start made: `third(f)` is f for the third call, and nothing
// for the others.

// A sequence whose callback runs `call` after a delay of one frame.
#define WALK_CALLBACK_SEQUENCE(call)                                                    \
    "CCSequence:createWithTwoActions(CCDelayTime:create(0.01), CCCallFunc:create(function()\n" \
    "  " call "\n"                                                                         \
    "end))"

// The director asks every node on stage its rate at the end of the frame
// in which a node asks for fewer frames than the highest: at the third
// frame here, after w's getFPS is `rate`.
#define WALK_ASK_RATES_LATER(rate)                                                        \
    "local n = CCNode:create()\n"                                                          \
    "sceneControllerLayer():addChild(n)\n"                                                 \
    "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(third(function()\n"     \
    "  w.getFPS = " rate "\n"                                                             \
    "  n:setFPS(10)\n"                                                                    \
    "end), 0, false)\n"

const WalkRow kWalkRows[] = {
    // ---- a walk of the drawing calls a script class's operation ----
    {"9701",
     WALK_SCRIPT_NODE("Lua__CCNode")
     "w.draw = third(function(self) self:removeFromParentAndCleanup(true) end)\n"
     "sceneControllerLayer():addChild(w)\n"
     "w:release()\n",
     nullptr, 0},
    {"9702",
     WALK_SCRIPT_NODE("Lua__CCNode")
     "w.draw = third(function(self)\n"
     "  self:removeFromParentAndCleanup(true)\n"
     "  error('the node took itself away')\n"
     "end)\n"
     "sceneControllerLayer():addChild(w)\n"
     "w:release()\n",
     "the node took itself away", 5},
    // A child's visit takes its parent, and so itself, away.
    {"9703",
     "local parent = CCNode:create()\n"
     WALK_SCRIPT_NODE("Lua__CCNode")
     "w.visit = third(function(self) parent:removeFromParentAndCleanup(true) end)\n"
     "parent:addChild(w)\n"
     "w:release()\n"
     "parent:addChild(CCNode:create())\n"
     "sceneControllerLayer():addChild(parent)\n",
     nullptr, 0},
    {"9704",
     WALK_SCRIPT_NODE("Lua__CCNode")
     "w:addChild(CCNode:create())\n"
     "w.visit = third(function(self)\n"
     "  self:removeFromParentAndCleanup(true)\n"
     "  error('the node took itself away')\n"
     "end)\n"
     "sceneControllerLayer():addChild(w)\n"
     "w:release()\n",
     "the node took itself away", 6},
    // A batch node draws its sprites from their transforms.
    {"9705",
     "local texture = CCRenderTexture:create(4, 4):getSprite():getTexture()\n"
     "local batch = CCSpriteBatchNode:createWithTexture(texture)\n"
     WALK_SCRIPT_NODE("Lua__CCSprite")
     "w:initWithTexture(texture)\n"
     "w.updateTransform = third(function(self) batch:removeFromParentAndCleanup(true) end)\n"
     "batch:addChild(w)\n"
     "w:release()\n"
     "sceneControllerLayer():addChild(batch)\n",
     nullptr, 0},
    {"9706",
     "local texture = CCRenderTexture:create(4, 4):getSprite():getTexture()\n"
     "local batch = CCSpriteBatchNode:createWithTexture(texture)\n"
     WALK_SCRIPT_NODE("Lua__CCSprite")
     "w:initWithTexture(texture)\n"
     "w.updateTransform = third(function(self)\n"
     "  self:removeFromParentAndCleanup(true)\n"
     "  error('the sprite took itself away')\n"
     "end)\n"
     "batch:addChild(w)\n"
     "w:release()\n"
     "sceneControllerLayer():addChild(batch)\n",
     "the sprite took itself away", 8},
    // A render texture draws its children into itself, then its sprite.
    {"9707",
     "local rt = CCRenderTexture:create(8, 8)\n"
     "rt:setAutoDraw(true)\n"
     WALK_SCRIPT_NODE("Lua__CCNode")
     "w.visit = third(function(self) rt:removeFromParentAndCleanup(true) end)\n"
     "rt:addChild(w)\n"
     "w:release()\n"
     "rt:addChild(CCNode:create())\n"
     "sceneControllerLayer():addChild(rt)\n",
     nullptr, 0},
    {"9708",
     "local rt = CCRenderTexture:create(8, 8)\n"
     "rt:setAutoDraw(true)\n"
     WALK_SCRIPT_NODE("Lua__CCSprite")
     "w:initWithTexture(rt:getSprite():getTexture())\n"
     "w.visit = third(function(self) rt:removeFromParentAndCleanup(true) end)\n"
     "rt:setSprite(w)\n"
     "w:release()\n"
     "sceneControllerLayer():addChild(rt)\n",
     nullptr, 0},
    // The director asks the nodes on stage their rates.
    {"9709",
     WALK_SCRIPT_NODE("Lua__CCNode")
     "sceneControllerLayer():addChild(w)\n"
     "w:release()\n"
     WALK_ASK_RATES_LATER("function(self) self.getFPS = nil; self:removeFromParentAndCleanup(true); return 30 end"),
     nullptr, 0},
    {"9710",
     WALK_SCRIPT_NODE("Lua__CCNode")
     "sceneControllerLayer():addChild(w)\n"
     "w:release()\n"
     WALK_ASK_RATES_LATER(
         "function(self) self.getFPS = nil; self:removeFromParentAndCleanup(true); error('the node took itself away') end"),
     "the node took itself away", 8},

    // ---- a callback changes or steps the list that calls it ----
    {"9711",
     "local s = CCDirector:sharedDirector():getScheduler()\n"
     "s:scheduleScriptFunc(function() end, 0, false)\n"
     "s:scheduleScriptFunc(third(function() s:unscheduleAll() end), 0, false)\n"
     "s:scheduleScriptFunc(function() end, 0, false)\n",
     nullptr, 0},
    {"9712",
     "local s = CCDirector:sharedDirector():getScheduler()\n"
     "s:scheduleScriptFunc(function() end, 0, false)\n"
     "s:scheduleScriptFunc(third(function() s:unscheduleAllWithMinPriority(0) end), 0, false)\n"
     "s:scheduleScriptFunc(function() end, 0, false)\n",
     nullptr, 0},
    {"9713",
     "local s = CCDirector:sharedDirector():getScheduler()\n"
     "local id\n"
     "id = s:scheduleScriptFunc(function()\n"
     "  s:unscheduleScriptEntry(id)\n"
     "  s:update(0)\n"
     "end, 0, false)\n",
     "ASSERT FAILED ON LUA EXECUTE: CCScheduler:update: the scheduler is in its pass already", 5},
    // What the script made and gives back from its own callback.
    {"9714",
     "local own = CCScheduler:new()\n"
     "local alive = true\n"
     "own:scheduleScriptFunc(function() alive = false; own:release() end, 0, false)\n"
     "own:scheduleScriptFunc(function() end, 0, false)\n"
     "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
     "  if alive then own:update(1 / 60) end\n"
     "end, 0, false)\n",
     nullptr, 0},
    {"9715",
     "local own = CCActionManager:new()\n"
     "local alive = true\n"
     "local node = CCNode:create()\n"
     "sceneControllerLayer():addChild(node)\n"
     "own:addAction(" WALK_CALLBACK_SEQUENCE("alive = false; own:release()") ", node, false)\n"
     "own:addAction(CCMoveBy:create(10, ccp(10, 0)), node, false)\n"
     "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
     "  if alive then own:update(1 / 60) end\n"
     "end, 0, false)\n",
     nullptr, 0},
    {"9716",
     "local alive = true\n"
     "local timer\n"
     "timer = CCTimer:timerWithScriptHandler(function() alive = false; timer:release() end, 0)\n"
     "timer:retain()\n"
     "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
     "  if alive then timer:update(1 / 60) end\n"
     "end, 0, false)\n",
     nullptr, 0},
    // A callback action asks the manager stepping it, or the scheduler
    // running that manager, for another pass.
    {"9717",
     "local node = CCNode:create()\n"
     "sceneControllerLayer():addChild(node)\n"
     "node:runAction(" WALK_CALLBACK_SEQUENCE("CCDirector:sharedDirector():getActionManager():update(0)") ")\n",
     "ASSERT FAILED ON LUA EXECUTE: CCActionManager:update: the action manager is in its pass already", 4},
    {"9718",
     "local node = CCNode:create()\n"
     "sceneControllerLayer():addChild(node)\n"
     "node:runAction(" WALK_CALLBACK_SEQUENCE("CCDirector:sharedDirector():getScheduler():update(0)") ")\n",
     "ASSERT FAILED ON LUA EXECUTE: CCScheduler:update: the scheduler is in its pass already", 4},
    {"9719",
     "local first = CCNode:create()\n"
     "sceneControllerLayer():addChild(first)\n"
     "first:runAction(" WALK_CALLBACK_SEQUENCE("CCDirector:sharedDirector():getActionManager():update(0)") ")\n"
     "local second = CCNode:create()\n"
     "sceneControllerLayer():addChild(second)\n"
     "second:runAction(CCMoveBy:create(10, ccp(10, 0)))\n",
     "ASSERT FAILED ON LUA EXECUTE: CCActionManager:update: the action manager is in its pass already", 4},
    {"9720",
     "local node = CCNode:create()\n"
     "sceneControllerLayer():addChild(node)\n"
     "node:runAction(CCRepeat:create(" WALK_CALLBACK_SEQUENCE(
         "node:stopAllActions(); CCDirector:sharedDirector():getActionManager():update(0)") ", 3))\n",
     "ASSERT FAILED ON LUA EXECUTE: CCActionManager:update: the action manager is in its pass already", 4},
};

#undef WALK_SCRIPT_NODE
#undef WALK_ASK_RATES_LATER
#undef WALK_CALLBACK_SEQUENCE

// The package's script: a node that asks for 30 frames a second, so that
// the frames the tests draw are the package's, the rows' `third`, then
// the row's set-up.
inline std::string setupOf(const WalkRow& row) {
    return std::string("local pace = CCNode:create(); pace:setFPS(30); sceneControllerLayer():addChild(pace)\n"
                       "local function third(f) local calls = 0; return function(...) calls = calls + 1; "
                       "if calls == 3 then return f(...) end end end\n") +
           row.setup;
}

// The start of the package's error line: "ID/evil.qjm:LINE: ERROR" (the
// script file starts with the set-up function's line, then setupOf's
// two).
inline std::string errorLineOf(const WalkRow& row) {
    return std::string(row.id) + "/evil.qjm:" + std::to_string(row.line + 3) + ": " + row.error;
}

// A row prints as its package id in the test's messages.
inline void PrintTo(const WalkRow& row, std::ostream* os) { *os << row.id; }

}  // namespace walkrows

#endif
