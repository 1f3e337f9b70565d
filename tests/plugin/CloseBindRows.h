#ifndef TESTS_PLUGIN_CLOSEBINDROWS_H
#define TESTS_PLUGIN_CLOSEBINDROWS_H

// Packages whose finalizer, run by the package's close, makes a script
// class's object, binds it to the closing interpreter (or hands it to the
// interpreter's collector) and hands it to the engine (as the notification
// node, a child of the running scene, the target of an action the
// director's manager holds), or binds again a node the package played
// with, which the close had cut loose. The stop's clean-up then lets go of
// those objects after the interpreter is gone. The bind is refused as the
// finalizer's error at its line, the finalizer goes no further, and the
// switch and the next package go on. The home
// screen's rows (test_hostile_stop_close.cpp) and the application
// preview's (../app/test_preview_stop.cpp) play the same packages.

#include <algorithm>
#include <string>

namespace closebindrows {

struct CloseBindRow {
    const char* id;
    const char* name;
    // The set-up before the finalizer ("" for none).
    const char* before;
    // The finalizer's line, which is refused.
    const char* line;
};

const CloseBindRow kCloseBindRows[] = {
    {"7271", "a node made and set as the notification node", "",
     "local w = Lua__CCNode:new() w:tolua__set_instance(w) CCDirector:sharedDirector():setNotificationNode(w)"},
    {"7272", "a layer made and added to the running scene", "",
     "local w = Lua__CCLayer:new() w:init() w:tolua__set_instance(w) "
     "CCDirector:sharedDirector():getRunningScene():addChild(w)"},
    {"7273", "a sprite made and added to the running scene", "",
     "local w = Lua__CCSprite:new() w:init() w:tolua__set_instance(w) "
     "CCDirector:sharedDirector():getRunningScene():addChild(w)"},
    {"7274", "a particle system made and added to the running scene", "",
     "local w = Lua__CCParticleSystemQuad:new() w:initWithTotalParticles(5) w:tolua__set_instance(w) "
     "CCDirector:sharedDirector():getRunningScene():addChild(w)"},
    {"7275", "a node made whose action the director's manager holds", "",
     "local w = Lua__CCNode:new() w:init() w:tolua__set_instance(w) "
     "w:runAction(CCRepeatForever:create(CCRotateBy:create(1, 30)))"},
    {"7279", "a node handed to the interpreter's collector and added to the running scene", "",
     "local w = Lua__CCNode:new_local() w:init() CCDirector:sharedDirector():getRunningScene():addChild(w)"},
    {"7276", "a node the package played with bound again",
     "early = Lua__CCNode:new() early:init()\n"
     "function early:visit() self:CCNode__visit() end\n"
     "early:tolua__set_instance(early)\n"
     "sceneControllerLayer():addChild(early)\n",
     "early:tolua__set_instance(early)"},
    {"7277", "a node the package played with bound again, and an action run on it",
     "early = Lua__CCNode:new() early:init()\n"
     "function early:visit() self:CCNode__visit() end\n"
     "early:tolua__set_instance(early)\n"
     "sceneControllerLayer():addChild(early)\n",
     "early:tolua__set_instance(early) early:runAction(CCRepeatForever:create(CCRotateBy:create(1, 30)))"},
};

// The package's script: the finalizer's refused line, then a file written
// into the package's data folder, which says the finalizer went on.
inline std::string scriptOf(const CloseBindRow& row) {
    return std::string(row.before) +
           "keep = newproxy(true)\n"
           "getmetatable(keep).__gc = function()\n" +
           row.line +
           "\n  local f = io.open('went-on.txt', 'w') if f then f:write('went on') f:close() end\n"
           "end\n";
}

// "ID/evil.qjm:LINE:", the place the refusal names: the set-up function's
// body starts on the script's second line.
inline std::string refusedAt(const CloseBindRow& row) {
    const std::string before = row.before;
    const int line = 2 + int(std::count(before.begin(), before.end(), '\n')) + 2;
    return std::string(row.id) + "/evil.qjm:" + std::to_string(line) + ":";
}

// What the refusal says after its place.
const char kRefusal[] = "the package is closing: nothing is bound to its interpreter any more";

}  // namespace closebindrows

#endif
