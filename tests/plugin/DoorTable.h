#ifndef TESTS_PLUGIN_DOORTABLE_H
#define TESTS_PLUGIN_DOORTABLE_H

// The cross of every door through which the engine calls into a package's
// script with every change a script can make, from that door, to what the
// door's walk holds. A door is a piece of a package's set-up that makes
// the engine call the script somewhere (an override of a script class,
// the lookup of that override, a scheduled function, an action's
// callback, a touch handler, an observer, a finalizer, a movie's call)
// with the line %MUTATION% where the call runs; a mutation is one line of
// script. The harness puts the two together into one package per cell,
// whose script the home screen (test_door_table.cpp) and the application's
// preview (../app/test_preview_door_table.cpp) play.
//
// The overridable operations of the wrapper classes are read from the
// wrapper tables themselves, so that an operation added to a table is a
// door here at once (and a test names it when its trigger is not known).

#include "wrappers/tables/LuaWrapperTableLayer.h"
#include "wrappers/tables/LuaWrapperTableParticle.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace doortable {

// The close's rows and their door (DoorTableClose.h, included at the end).
struct Mutation;
struct Door;
struct Cell;
inline std::vector<Mutation> withCloseRows(std::vector<Mutation> list);
inline void addCloseDoors(std::vector<Door>& doors);
inline std::string closeLeftOut(const Door& door, const Mutation& mutation);
inline bool closeShares(const Cell& c);
inline size_t unitKey(const Cell& c);

// ---- mutations ---------------------------------------------------------

struct Mutation {
    const char* name;
    const char* lua;  // one line; see the names the prelude gives below
    // A change the engine must refuse whatever the door: the script goes
    // no further than its line, and the error names that line.
    bool refused;
    // A value the door hands back to the engine (the override's result)
    // rather than a change: crossed with the doors that take one back. One
    // refused is refused where the engine reads an object or a struct
    // (tolua's reading of a table runs its __index); where it reads a
    // number or a truth value it reads no field, and the package plays on.
    bool returned = false;
};

// The mutations read what the door set up in `cell`: cell.node (the node
// the door belongs to, of which the script holds one reference),
// cell.parent, cell.action (the action that runs on the node, or the one
// being stepped), cell.scheduler and cell.manager (the scheduler and the
// action manager whose pass the door is in), and the door's own ways to
// remove and release itself and to re-initialise its action.
inline const std::vector<Mutation>& mutations() {
    static const std::vector<Mutation> list = {
        {"remove itself", "cell.remove()", false},
        {"remove its parent", "cell.parent:removeFromParentAndCleanup(true)", false},
        {"remove its children", "cell.node:removeAllChildrenWithCleanup(true)", false},
        {"cleanup", "cell.node:cleanup()", false},
        {"release to zero", "cell.release()", false},
        {"unscheduleAll", "cell.scheduler:unscheduleAll()", false},
        {"unscheduleAllWithMinPriority", "cell.scheduler:unscheduleAllWithMinPriority(0)", false},
        {"the scheduler's update", "cell.scheduler:update(0)", false},
        {"the action manager's update", "cell.manager:update(0)", false},
        {"stopAllActions", "cell.node:stopAllActions()", false},
        {"replaceScene", "director:replaceScene(CCScene:create())", false},
        {"re-initialisation of the stepped action", "cell.reinit()", false},
        {"error", "error('the door raises')", true},
        {"assertion", "CCNode:create():addChild(parented)", true},
        {"endless loop", "while true do end", true},
        // The column of values handed back. %OTHER% is an object of a class
        // the door's result is not (see otherClassValue).
        {"hands back a table whose __index raises",
         "do return setmetatable({}, {__index = function() error('the value raises') end}) end", true, true},
        {"hands back a table whose __index never ends",
         "do return setmetatable({}, {__index = function() while true do end end}) end", true, true},
        {"hands back a table whose __index yields",
         "do return setmetatable({}, {__index = function() coroutine.yield() end}) end", true, true},
        {"hands back an object of another class", "do return %OTHER% end", true, true},
        {"hands back nil", "do return nil end", false, true},
        {"hands back a number", "do return 42 end", false, true},
    };
    static const std::vector<Mutation> withClose = withCloseRows(list);
    return withClose;
}

inline int mutationIndex(const std::string& name) {
    const auto& m = mutations();
    for (size_t i = 0; i < m.size(); ++i)
        if (name == m[i].name) return int(i);
    return -1;
}

// ---- the prelude every cell's script starts with -----------------------

// The names the doors and the mutations use. The layer asks for sixty
// frames a second, so that every step of the test's clock draws a frame.
// `parented` is a node that has a parent, which no node may take as its
// child; `long()` an action that runs for minutes; `quad()` a particle
// emitter that keeps emitting. Each door of a package runs in a block of
// its own, with its own `cell` (newCell) under a `holder` of its own.
inline const char* prelude() {
    return "local director = CCDirector:sharedDirector()\n"
           "local scheduler = director:getScheduler()\n"
           "local layer = sceneControllerLayer()\n"
           "local image = entry.config.image\n"
           "local texture = CCTextureCache:sharedTextureCache():addImage(image)\n"
           "layer:setFPS(60)\n"
           "local keeper = CCNode:create()\n"
           "layer:addChild(keeper)\n"
           "local parented = CCNode:create()\n"
           "keeper:addChild(parented)\n"
           "local function long() return CCSequence:createWithTwoActions(CCDelayTime:create(100), CCDelayTime:create(100)) end\n"
           "local function quad()\n"
           "  local q = CCParticleSystemQuad:createWithTotalParticles(5)\n"
           "  q:setTexture(texture) q:setEmissionRate(50) q:setLife(1) q:setDuration(-1)\n"
           "  return q\n"
           "end\n"
           "local function newCell()\n"
           "  local cell = {parent = CCNode:create(), scheduler = scheduler, manager = director:getActionManager()}\n"
           "  layer:addChild(cell.parent)\n"
           "  function cell.remove() cell.node:removeFromParentAndCleanup(true) end\n"
           "  function cell.release() cell.node:removeFromParentAndCleanup(true) cell.node:release() end\n"
           "  function cell.reinit() cell.action:initWithTwoActions(CCDelayTime:create(0.05), CCDelayTime:create(0.05)) end\n"
           "  return cell\n"
           "end\n"
           // The door's node in its usual place: under the cell's parent, with
           // one child tagged 7, running a long action; the script holds one
           // reference (a node made with new holds it already).
           "local function place(cell, node, child, retained)\n"
           "  cell.node = node\n"
           "  if not retained then node:retain() end\n"
           "  cell.parent:addChild(node)\n"
           "  cell.child = child\n"
           "  node:addChild(child, 0, 7)\n"
           "  cell.action = cell.action or long()\n"
           "  CCNode.runAction(node, cell.action)\n"
           "end\n";
}

// ---- doors -------------------------------------------------------------

struct Door {
    std::string name;
    std::string batch;  // the test case whose child process plays it
    std::string setup;  // with %MUTATION% alone on a line
    // An action is being stepped when the door runs (its callback, or an
    // operation an action's step calls): only then is its
    // re-initialisation a cell.
    bool stepsAction = false;
    // The door is reached at the package's stop: the harness switches to
    // the default package to reach it.
    bool atStop = false;
    // Frames the door needs at most to be reached (a movie's frame).
    int reachFrames = 8;
    // The door plays a movie: the harness lays the bridge movie in the
    // package's folder as bridge.qjf.
    bool movie = false;
    // The wrapper class and operation of an override door ("" otherwise).
    std::string wrapper, operation;
    // The operation's result type, as its wrapper table says ("void" for
    // none; "" for a door that is no override).
    std::string result;
    bool lookup = false;
    // An operation no walk calls in its usual place: only a script's own
    // bound call reaches it (the door's trigger, at tick %TICK%).
    bool triggered = false;
};

// One overridable operation of a wrapper class, as its table lists it.
struct WrapperOperation {
    std::string wrapper, engineClass, result, name, parameters;
};

#define DOORTABLE_ROW(W, X, R, NAME, PARAMS, ARGS) list.push_back({#W, #X, #R, #NAME, #PARAMS});
#define DOORTABLE_ROW_H(W, X, R, NAME, PARAMS, ARGS, BPARAMS) DOORTABLE_ROW(W, X, R, NAME, PARAMS, ARGS)

// Every operation the wrapper classes of the table forward to a script,
// overloads each on its own row, in the tables' order.
inline std::vector<WrapperOperation> wrapperOperations() {
    std::vector<WrapperOperation> list;
    TALVO_FORWARDS_Lua__CCNode(DOORTABLE_ROW)
    TALVO_FORWARDS_Lua__CCSprite(DOORTABLE_ROW)
    TALVO_FORWARDS_Lua__CCLayer(DOORTABLE_ROW)
    TALVO_FORWARDS_Lua__CCSpriteBatchNode(DOORTABLE_ROW)
    TALVO_FORWARDS_Lua__CCParticleBatchNode(DOORTABLE_ROW)
    TALVO_FORWARDS_Lua__CCParticleSystem(DOORTABLE_ROW)
    TALVO_FORWARDS_Lua__CCParticleSystemQuad(DOORTABLE_ROW)
    return list;
}

// The presets forward the quad emitter's operations through the same
// group of rows (TALVO_OPS_PARTICLE_QUAD); the quad emitter stands for
// them. Their operations are checked to be the quad emitter's.
inline std::vector<std::vector<WrapperOperation>> presetOperations() {
    std::vector<std::vector<WrapperOperation>> all;
    std::vector<WrapperOperation> list;
#define DOORTABLE_PRESET(W) \
    list.clear();           \
    TALVO_FORWARDS_##W(DOORTABLE_ROW) all.push_back(list);
    DOORTABLE_PRESET(Lua__CCParticleFire)
    DOORTABLE_PRESET(Lua__CCParticleFireworks)
    DOORTABLE_PRESET(Lua__CCParticleSun)
    DOORTABLE_PRESET(Lua__CCParticleGalaxy)
    DOORTABLE_PRESET(Lua__CCParticleFlower)
    DOORTABLE_PRESET(Lua__CCParticleMeteor)
    DOORTABLE_PRESET(Lua__CCParticleSpiral)
    DOORTABLE_PRESET(Lua__CCParticleExplosion)
    DOORTABLE_PRESET(Lua__CCParticleSmoke)
    DOORTABLE_PRESET(Lua__CCParticleSnow)
    DOORTABLE_PRESET(Lua__CCParticleRain)
#undef DOORTABLE_PRESET
    return all;
}

#undef DOORTABLE_ROW
#undef DOORTABLE_ROW_H

// How a script object of a wrapper class is made and placed: made with
// new (so the script holds its reference), set up before it is bound, and
// given a child of the kind it takes.
struct Placement {
    const char* wrapper;
    const char* make;   // leaves the object in `obj`
    const char* child;  // an expression: a new child of the kind it takes
    // The operations the walks call on it there in a cell's first frames
    // (checked by the census test against what they look up).
    std::vector<std::string> walked;
};

inline const std::vector<Placement>& placements() {
    static const std::vector<Placement> list = {
        {"Lua__CCNode", "local obj = Lua__CCNode:new()\nobj:init()\nobj:scheduleUpdate()", "CCNode:create()",
         {"checkStatus", "draw", "getFPS", "nodeToParentTransform", "sortAllChildren", "update", "visit"}},
        {"Lua__CCSprite", "local obj = Lua__CCSprite:new()\nobj:initWithTexture(texture)\nobj:scheduleUpdate()",
         "CCSprite:createWithTexture(texture)", 
         {"checkStatus", "draw", "getFPS", "getShaderProgram", "nodeToParentTransform", "sortAllChildren", "update", "visit"}},
        {"Lua__CCLayer",
         "local obj = Lua__CCLayer:new()\nobj:init()\nobj:scheduleUpdate()\n"
         "obj:registerScriptTouchHandler(function() return true end)\nobj:setTouchEnabled(true)\n"
         "obj:setAccelerometerEnabled(true)",
         "CCNode:create()", 
         {"checkStatus", "didAccelerate", "draw", "getFPS", "isRunning", "nodeToParentTransform", "sortAllChildren", "update", "visit"}},
        {"Lua__CCSpriteBatchNode",
         "local obj = Lua__CCSpriteBatchNode:new()\nobj:initWithTexture(texture, 10)\nobj:scheduleUpdate()",
         "CCSprite:createWithTexture(texture)", 
         {"draw", "getFPS", "getShaderProgram", "isVisible", "nodeToParentTransform", "setOrderOfArrival", "sortAllChildren", "update", "visit"}},
        {"Lua__CCParticleBatchNode", "local obj = Lua__CCParticleBatchNode:new()\nobj:initWithTexture(texture, 10)",
         "quad()", 
         {"draw", "getFPS", "getShaderProgram", "nodeToParentTransform", "visit"}},
        {"Lua__CCParticleSystem",
         "local obj = Lua__CCParticleSystem:new()\nobj:initWithTotalParticles(5)\n"
         "obj:setEmissionRate(50) obj:setLife(1) obj:setDuration(-1)",
         "CCNode:create()", 
         {"checkStatus", "draw", "getFPS", "nodeToParentTransform", "nodeToWorldTransform", "postStep", "sortAllChildren", "update", "updateQuadWithParticle", "visit"}},
        {"Lua__CCParticleSystemQuad",
         "local obj = Lua__CCParticleSystemQuad:new()\nobj:initWithTotalParticles(5)\n"
         "obj:setTexture(texture) obj:setEmissionRate(50) obj:setLife(1) obj:setDuration(-1)",
         "CCNode:create()", 
         {"checkStatus", "draw", "getFPS", "getShaderProgram", "nodeToParentTransform", "nodeToWorldTransform", "postStep", "sortAllChildren", "update", "updateQuadWithParticle", "visit"}},
    };
    return list;
}

inline const Placement* placementOf(const std::string& wrapper) {
    for (const Placement& p : placements())
        if (wrapper == p.wrapper) return &p;
    return nullptr;
}

// What a script passes when it calls the operation through the engine
// class's binding (the trigger of an operation no walk calls), by name;
// an operation whose name is not here has no trigger, and the table's
// check names it.
inline const char* triggerArguments(const std::string& name) {
    static const std::vector<std::pair<const char*, const char*>> args = {
        // node
        {"isEqual", "obj"}, {"update", "0.016"}, {"init", ""}, {"getFPS", ""}, {"setFPS", "30"},
        {"setZOrder", "1"}, {"getZOrder", ""}, {"setVertexZ", "0"}, {"getVertexZ", ""}, {"setScaleX", "1"},
        {"getScaleX", ""}, {"setScaleY", "1"}, {"getScaleY", ""}, {"setScale", "1"}, {"getScale", ""},
        {"setPosition", "ccp(1, 1)"}, {"getPosition", ""}, {"setPositionX", "1"}, {"getPositionX", ""},
        {"setPositionY", "1"}, {"getPositionY", ""}, {"setSkewX", "0"}, {"getSkewX", ""}, {"setSkewY", "0"},
        {"getSkewY", ""}, {"setAnchorPoint", "ccp(0.5, 0.5)"}, {"getAnchorPoint", ""},
        {"getAnchorPointInPoints", ""}, {"setContentSize", "CCSizeMake(8, 8)"}, {"getContentSize", ""},
        {"getTouchableRect", ""}, {"setVisible", "true"}, {"isVisible", ""}, {"setRotation", "0"},
        {"getRotation", ""}, {"setRotationX", "0"}, {"getRotationX", ""}, {"setRotationY", "0"},
        {"getRotationY", ""}, {"setOrderOfArrival", "1"}, {"getOrderOfArrival", ""}, {"setGLServerState", "obj:getGLServerState()"},
        {"getGLServerState", ""}, {"ignoreAnchorPointForPosition", "false"},
        {"isIgnoreAnchorPointForPosition", ""}, {"addChild", "newChild()"}, {"getChildren", ""},
        {"setParent", "cell.parent"}, {"getParent", ""}, {"removeFromParent", ""},
        {"removeFromParentAndCleanup", "true"}, {"removeChild", "cell.child"}, {"removeChildByTag", "7"},
        {"removeAllChildren", ""}, {"removeAllChildrenWithCleanup", "true"}, {"reorderChild", "cell.child, 2"},
        {"sortAllChildren", ""}, {"getGrid", ""}, {"setGrid", "nil"}, {"getTag", ""}, {"setTag", "3"},
        {"getUserData", ""}, {"setUserData", "nil"}, {"getUserObject", ""}, {"setUserObject", "CCNode:create()"},
        {"getShaderProgram", ""}, {"setShaderProgram", "obj:getShaderProgram()"}, {"getCamera", ""},
        {"isRunning", ""}, {"registerScriptHandler", "function() end"}, {"unregisterScriptHandler", ""},
        {"cleanup", ""}, {"draw", ""}, {"visit", ""}, {"checkStatus", ""},
        {"setActionManager", "director:getActionManager()"}, {"getActionManager", ""},
        {"setScheduler", "scheduler"}, {"getScheduler", ""}, {"updateTransform", ""},
        {"nodeToParentTransform", ""}, {"parentToNodeTransform", ""}, {"nodeToWorldTransform", ""},
        {"worldToNodeTransform", ""}, {"addComponent", "nil"}, {"removeComponent", "'none'"},
        {"removeAllComponents", ""}, {"isClicked", "ccp(1, 1)"},
        // colour and opacity
        {"getOpacity", ""}, {"getDisplayedOpacity", ""}, {"setOpacity", "200"}, {"updateDisplayedOpacity", "200"},
        {"isCascadeOpacityEnabled", ""}, {"setCascadeOpacityEnabled", "true"}, {"getColor", ""},
        {"getDisplayedColor", ""}, {"setColor", "ccc3(10, 20, 30)"}, {"updateDisplayedColor", "ccc3(10, 20, 30)"},
        {"isCascadeColorEnabled", ""}, {"setCascadeColorEnabled", "true"}, {"setOpacityModifyRGB", "true"},
        {"isOpacityModifyRGB", ""},
        // layer
        {"didAccelerate", "nil"}, {"registerScriptTouchHandler", "function() return true end"},
        {"unregisterScriptTouchHandler", ""}, {"isTouchEnabled", ""}, {"setTouchEnabled", "true"},
        {"setTouchMode", "0"}, {"getTouchMode", ""}, {"setTouchPriority", "0"}, {"getTouchPriority", ""},
        {"isAccelerometerEnabled", ""}, {"setAccelerometerEnabled", "true"}, {"setAccelerometerInterval", "0.1"},
        {"isKeypadEnabled", ""}, {"setKeypadEnabled", "true"}, {"keyBackClicked", ""}, {"keyMenuClicked", ""},
        // sprite and batch
        {"initWithTexture", "texture"}, {"initWithSpriteFrame", "frame()"}, {"initWithSpriteFrameName", "'none'"},
        {"initWithFile", "image"}, {"setTexture", "texture"}, {"getTexture", ""},
        {"setBlendFunc", "obj:getBlendFunc()"}, {"getBlendFunc", ""}, {"getBatchNode", ""}, {"setBatchNode", "nil"},
        {"setTextureRect", "CCRectMake(0, 0, 4, 4)"}, {"setVertexRect", "CCRectMake(0, 0, 4, 4)"},
        {"setDisplayFrame", "frame()"}, {"isFrameDisplayed", "frame()"}, {"displayFrame", ""},
        {"setDisplayFrameWithAnimationName", "'none', 0"}, {"isDirty", ""}, {"setDirty", "true"},
        // particles
        {"getGravity", ""}, {"setGravity", "ccp(0, -10)"}, {"getSpeed", ""}, {"setSpeed", "1"},
        {"getSpeedVar", ""}, {"setSpeedVar", "1"}, {"getTangentialAccel", ""}, {"setTangentialAccel", "1"},
        {"getTangentialAccelVar", ""}, {"setTangentialAccelVar", "1"}, {"getRadialAccel", ""},
        {"setRadialAccel", "1"}, {"getRadialAccelVar", ""}, {"setRadialAccelVar", "1"}, {"getRotationIsDir", ""},
        {"setRotationIsDir", "true"}, {"getStartRadius", ""}, {"setStartRadius", "1"}, {"getStartRadiusVar", ""},
        {"setStartRadiusVar", "1"}, {"getEndRadius", ""}, {"setEndRadius", "1"}, {"getEndRadiusVar", ""},
        {"setEndRadiusVar", "1"}, {"getRotatePerSecond", ""}, {"setRotatePerSecond", "1"},
        {"getRotatePerSecondVar", ""}, {"setRotatePerSecondVar", "1"}, {"isActive", ""},
        {"isBlendAdditive", ""}, {"setBlendAdditive", "true"}, {"isAutoRemoveOnFinish", ""},
        {"setAutoRemoveOnFinish", "false"}, {"initWithTotalParticles", "5"}, {"updateQuadWithParticle", nullptr},
        {"postStep", ""}, {"updateWithNoTime", ""}, {"setTotalParticles", "5"},
    };
    for (const auto& a : args)
        if (name == a.first) return a.second ? a.second : "";
    return nullptr;
}

// Operations only a walk of the engine reaches: no script can hand their
// arguments to the binding (a particle record belongs to the system that
// made it), so they have no trigger; the walk reaches them in the
// object's usual place.
inline bool onlyAWalkReaches(const std::string& name) { return name == "updateQuadWithParticle"; }

// Placements of a script object where a walk other than the scene's
// frame walk calls it: a sprite in a sprite batch, turned by its action;
// a sprite as a render texture's sprite; a node as a render texture's
// child; a quad emitter in a particle batch; a sprite moved and faded by
// its action. Each lists the operations its walks call in a cell's first
// frames (the census test checks them against what the walks look up),
// and those of them an action's step calls.
struct WalkPlacement {
    const char* name;
    const char* wrapper;
    const char* engineClass;
    const char* setup;  // makes `obj`, places it, sets cell.* as needed
    std::vector<std::string> operations;
    std::vector<std::string> stepped;
};

inline const std::vector<WalkPlacement>& walkPlacements() {
    static const std::vector<WalkPlacement> list = {
        {"in a sprite batch", "Lua__CCSprite", "CCSprite",
         "local obj = Lua__CCSprite:new()\nobj:initWithTexture(texture)\n"
         "local batch = CCSpriteBatchNode:createWithTexture(texture, 10)\nholder:addChild(batch)\n"
         "cell.parent = batch\n"
         "cell.action = CCSpawn:createWithTwoActions(CCRotateBy:create(1, 30), CCDelayTime:create(100))\n"
         "place(cell, obj, CCSprite:createWithTexture(texture), true)",
         {"getFPS", "getRotationX", "getRotationY", "getVertexZ", "isDirty", "isVisible",
          "nodeToParentTransform", "setDirty", "setOrderOfArrival", "setRotationX", "setRotationY", "sortAllChildren",
          "updateTransform"},
         {"getRotationX", "getRotationY", "setRotationX", "setRotationY"}},
        {"as a render texture's sprite", "Lua__CCSprite", "CCSprite",
         "local obj = Lua__CCSprite:new()\nobj:initWithTexture(texture)\n"
         "local rt = CCRenderTexture:create(16, 16)\nholder:addChild(rt)\nrt:setSprite(obj)\n"
         "cell.node = obj cell.parent = rt cell.child = CCNode:create() obj:addChild(cell.child, 0, 7)\n"
         "cell.action = long() obj:runAction(cell.action)\n"
         "function cell.remove() rt:setSprite(CCSprite:createWithTexture(texture)) end\n"
         "function cell.release() rt:setSprite(CCSprite:createWithTexture(texture)) obj:release() end",
         {"checkStatus", "draw", "getShaderProgram", "nodeToParentTransform", "sortAllChildren", "visit"},
         {}},
        {"as a render texture's child", "Lua__CCNode", "CCNode",
         "local obj = Lua__CCNode:new()\nobj:init()\n"
         "local rt = CCRenderTexture:create(16, 16)\nrt:setAutoDraw(true)\nholder:addChild(rt)\n"
         "cell.parent = rt\nplace(cell, obj, CCNode:create(), true)",
         {"checkStatus", "draw", "getFPS", "nodeToParentTransform", "sortAllChildren", "visit"},
         {}},
        {"in a particle batch", "Lua__CCParticleSystemQuad", "CCParticleSystemQuad",
         "local obj = Lua__CCParticleSystemQuad:new()\nobj:initWithTotalParticles(5)\n"
         "obj:setTexture(texture) obj:setEmissionRate(50) obj:setLife(1) obj:setDuration(-1)\n"
         "local batch = CCParticleBatchNode:createWithTexture(texture, 10)\nholder:addChild(batch)\n"
         "cell.parent = batch cell.node = obj batch:addChild(obj) cell.child = CCNode:create()\n"
         "cell.action = long() obj:runAction(cell.action)",
         {"getFPS", "nodeToParentTransform", "nodeToWorldTransform", "update", "updateQuadWithParticle"},
         {}},
        {"moved and faded by its action", "Lua__CCSprite", "CCSprite",
         "local obj = Lua__CCSprite:new()\nobj:initWithTexture(texture)\n"
         "cell.action = CCSpawn:createWithTwoActions(CCMoveBy:create(1, ccp(20, 0)), CCFadeTo:create(1, 10))\n"
         "place(cell, obj, CCSprite:createWithTexture(texture), true)",
         {"checkStatus", "draw", "getDisplayedColor", "getDisplayedOpacity", "getFPS", "getPosition",
          "getShaderProgram", "nodeToParentTransform", "setOpacity", "setPosition", "sortAllChildren", "visit"},
         {"getDisplayedColor", "getDisplayedOpacity", "getPosition", "setOpacity", "setPosition"}},
    };
    return list;
}

// The override of an operation: it steps aside after its first call (so
// that the engine's own operation answers from then on), runs the
// mutation, then answers what the engine's binding answers.
inline std::string overrideDoor(const std::string& name) {
    return "local base = " + std::string("BASE") + "\n"
           "function obj:" + name + "(...)\n"
           "  obj." + name + " = nil\n"
           "%MUTATION%\n"
           "  if base then\n"
           "    local r = {pcall(base, self, ...)}\n"
           "    if r[1] then return unpack(r, 2, table.maxn(r)) end\n"
           "  end\n"
           "end\n"
           "obj:tolua__set_instance(obj)\n";
}

// The lookup of the operation's name on the bound value: a table whose
// __index runs the mutation and finds nothing, so that the engine's own
// operation runs.
inline std::string lookupDoor(const std::string& name) {
    return "local proxy = setmetatable({}, {__index = function(t, k)\n"
           "  if k == '" + name + "' then\n"
           "%MUTATION%\n"
           "  end\n"
           "end})\n"
           "obj:tolua__set_instance(proxy)\n";
}

inline std::string replaced(std::string text, const std::string& what, const std::string& by) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

// An override door of a wrapper class in its usual place: the walks
// reach the operation in the first frames if they call it at all;
// otherwise, at a later tick of its own, a scheduled function calls it
// through the engine class's binding.
inline Door operationDoor(const WrapperOperation& op, bool lookup) {
    const Placement* p = placementOf(op.wrapper);
    Door d;
    d.wrapper = op.wrapper;
    d.operation = op.name;
    d.result = op.result;
    d.lookup = lookup;
    d.name = op.wrapper + ":" + op.name + (lookup ? " (its lookup)" : "");
    d.batch = op.wrapper + (lookup ? " lookups" : " overrides");
    d.triggered = std::find(p->walked.begin(), p->walked.end(), op.name) == p->walked.end();
    std::string s = std::string(p->make) + "\n";
    s += "local function newChild() return " + std::string(p->child) + " end\n";
    s += "local function frame() return CCSpriteFrame:createWithTexture(texture, CCRectMake(0, 0, 4, 4)) end\n";
    s += "place(cell, obj, newChild(), true)\n";
    s += replaced(lookup ? lookupDoor(op.name) : overrideDoor(op.name), "BASE", op.engineClass + "." + op.name);
    std::string argText = triggerArguments(op.name) ? triggerArguments(op.name) : "";
    // The overload the class forwards: the removals with their cleanup
    // flag where the class forwards that form only.
    if ((op.name == "removeChild" || op.name == "removeChildByTag") && op.parameters.find("bool") != std::string::npos)
        argText += ", true";
    const char* args = triggerArguments(op.name) ? argText.c_str() : nullptr;
    if (!onlyAWalkReaches(op.name) && args) {
        s += "local ticks, call = 0, " + op.engineClass + "." + op.name + "\n";
        s += "scheduler:scheduleScriptFunc(function()\n"
             "  ticks = ticks + 1\n"
             "  if ticks == %TICK% and not fired then call(obj" +
             std::string(*args ? ", " : "") + args + ") end\n"
             "end, 0, false)\n";
    }
    d.setup = s;
    return d;
}

// The result type of a wrapper's operation (the first overload's).
inline std::string resultOf(const std::string& wrapper, const std::string& name) {
    for (const WrapperOperation& op : wrapperOperations())
        if (op.wrapper == wrapper && op.name == name) return op.result;
    return "";
}

inline Door walkDoor(const WalkPlacement& w, const std::string& name, bool lookup) {
    Door d;
    d.wrapper = w.wrapper;
    d.operation = name;
    d.result = resultOf(w.wrapper, name);
    d.lookup = lookup;
    d.stepsAction = std::find(w.stepped.begin(), w.stepped.end(), name) != w.stepped.end();
    d.name = std::string(w.wrapper) + " " + w.name + ":" + name + (lookup ? " (its lookup)" : "");
    d.batch = std::string("walks ") + w.wrapper + " " + w.name;
    d.setup = std::string(w.setup) + "\n" +
              replaced(lookup ? lookupDoor(name) : overrideDoor(name), "BASE", std::string(w.engineClass) + "." + name);
    return d;
}

// The doors that are no override: the engine's other calls into script.
inline std::vector<Door> otherDoors() {
    std::vector<Door> list;
    auto add = [&list](const char* name, const char* batch, std::string setup) -> Door& {
        Door d;
        d.name = name;
        d.batch = batch;
        d.setup = std::move(setup);
        list.push_back(d);
        return list.back();
    };
    const std::string node = "place(cell, CCNode:create(), CCNode:create())\n";
    // A function the director's scheduler calls every frame; it removes
    // itself by unscheduling its own entry.
    add("a scheduled function", "callbacks",
        node +
            "local entry\n"
            "entry = scheduler:scheduleScriptFunc(function(dt)\n"
            "%MUTATION%\n"
            "end, 0, false)\n"
            "function cell.remove() scheduler:unscheduleScriptEntry(entry) end\n");
    // A scheduler the script made, stepped by the director's: its pass is
    // the door's; releasing it is releasing the scheduler.
    add("a scheduled function of a scheduler the script owns", "callbacks",
        node +
            "local owned = CCScheduler:new()\n"
            "scheduler:scheduleUpdateForTarget(owned, 0, false)\n"
            "cell.scheduler = owned\n"
            "local entry\n"
            "entry = owned:scheduleScriptFunc(function(dt)\n"
            "%MUTATION%\n"
            "end, 0, false)\n"
            "function cell.remove() owned:unscheduleScriptEntry(entry) end\n"
            "function cell.release() scheduler:unscheduleUpdateForTarget(owned) owned:release() end\n");
    // A timer the script made and steps itself from a scheduled function;
    // releasing it is giving up the timer's last reference.
    add("a timer the script owns and steps", "callbacks",
        node +
            "local timer = CCTimer:timerWithScriptHandler(function(dt)\n"
            "%MUTATION%\n"
            "end, 0)\n"
            "timer:retain()\n"
            "scheduler:scheduleScriptFunc(function(dt) timer:update(dt) end, 0, false)\n"
            "function cell.release() timer:release() end\n");
    // A callback inside a running sequence, spawn and repeat.
    const char* callFunc =
        "CCCallFunc:create(function()\n"
        "%MUTATION%\n"
        "end)";
    Door& sequence = add("a CCCallFunc inside a sequence", "callbacks",
                         std::string("cell.action = CCSequence:createWithTwoActions(CCDelayTime:create(0.02), "
                                     "CCSequence:createWithTwoActions(") +
                             callFunc + ", CCDelayTime:create(100)))\n" + node);
    sequence.stepsAction = true;
    Door& spawn = add("a CCCallFunc inside a spawn", "callbacks",
                      std::string("cell.action = CCSpawn:createWithTwoActions(CCDelayTime:create(100), "
                                  "CCSequence:createWithTwoActions(CCDelayTime:create(0.02), ") +
                          callFunc + "))\n" + node);
    spawn.stepsAction = true;
    Door& repeat = add("a CCCallFunc inside a repeat", "callbacks",
                       std::string("cell.action = CCRepeat:create(CCSequence:createWithTwoActions(CCDelayTime:create(0.02), ") +
                           callFunc + "), 5)\n" + node +
                           "function cell.reinit() cell.action:setInnerAction(CCDelayTime:create(0.05)) end\n");
    repeat.stepsAction = true;
    // An action manager the script made, stepped by the director's
    // scheduler: its pass is the door's.
    Door& owned = add("a CCCallFunc stepped by an action manager the script owns", "callbacks",
                      "local manager = CCActionManager:new()\n"
                      "scheduler:scheduleUpdateForTarget(manager, 0, false)\n"
                      "cell.manager = manager\n"
                      "cell.action = CCSequence:createWithTwoActions(CCDelayTime:create(0.02), "
                      "CCSequence:createWithTwoActions(" +
                          std::string(callFunc) + ", CCDelayTime:create(100)))\n" +
                          "cell.node = CCNode:create() cell.node:retain() holder:addChild(cell.node)\n"
                          "cell.child = CCNode:create() cell.node:addChild(cell.child, 0, 7)\n"
                          "manager:addAction(cell.action, cell.node, false)\n"
                          "function cell.release() scheduler:unscheduleUpdateForTarget(manager) manager:release() end\n");
    owned.stepsAction = true;
    // A sequence the script steps itself, with step.
    Door& stepped = add("a CCCallFunc in a sequence the script steps itself", "callbacks",
                        "cell.action = CCSequence:createWithTwoActions(CCDelayTime:create(0.02), "
                        "CCSequence:createWithTwoActions(" +
                            std::string(callFunc) + ", CCDelayTime:create(100)))\n" +
                            "cell.action:retain()\n"
                            "cell.node = CCNode:create() cell.node:retain() holder:addChild(cell.node)\n"
                            "cell.child = CCNode:create() cell.node:addChild(cell.child, 0, 7)\n"
                            "cell.action:startWithTarget(cell.node)\n"
                            "scheduler:scheduleScriptFunc(function(dt)\n"
                            "  if not cell.action:isDone() then cell.action:step(dt) end\n"
                            "end, 0, false)\n");
    stepped.stepsAction = true;
    // A layer's touch handler (the harness taps the screen).
    add("a layer's touch handler", "callbacks",
        "local touched = CCLayer:create()\n"
        "place(cell, touched, CCNode:create())\n"
        "touched:registerScriptTouchHandler(function(event, x, y)\n"
        "%MUTATION%\n"
        "  return true\n"
        "end)\n"
        "touched:setTouchEnabled(true)\n");
    // The scene controller's touch handler.
    add("the scene controller's touch handler", "callbacks",
        node +
            "sceneControllerOnTouch(function(event, x, y)\n"
            "%MUTATION%\n"
            "end)\n");
    // A layer's accelerometer handler (the harness sends a sample).
    add("a layer's accelerometer handler", "callbacks",
        "local tilted = CCLayer:create()\n"
        "place(cell, tilted, CCNode:create())\n"
        "tilted:registerScriptAccelerateHandler(function(x, y, z, t)\n"
        "%MUTATION%\n"
        "end)\n"
        "tilted:setAccelerometerEnabled(true)\n");
    // An observer, told of a notification a scheduled function posts; it
    // removes itself by unregistering.
    add("a notification observer", "callbacks",
        node +
            "local centre = CCNotificationCenter:sharedNotificationCenter()\n"
            "centre:registerScriptObserver(cell.node, function()\n"
            "%MUTATION%\n"
            "end, 'door')\n"
            "function cell.remove() centre:unregisterScriptObserver(cell.node, 'door') end\n"
            "local ticks = 0\n"
            "scheduler:scheduleScriptFunc(function() ticks = ticks + 1 if ticks == 2 then centre:postNotification('door') end end, 0, false)\n");
    // A node's event handler, told of the frame's enter and of the stop's
    // exit and cleanup: the door is its cleanup at the stop.
    Door& events = add("a node's cleanup event at the stop", "stop",
                       node +
                           "cell.node:registerScriptHandler(function(event)\n"
                           "  if event == 'cleanup' then\n"
                           "%MUTATION%\n"
                           "  end\n"
                           "end)\n");
    events.atStop = true;
    // A script node's cleanup override, which the stop calls.
    Door& cleanup = add("a cleanup override at the stop", "stop",
                        "local obj = Lua__CCNode:new()\n"
                        "place(cell, obj, CCNode:create(), true)\n"
                        "function obj:cleanup()\n"
                        "%MUTATION%\n"
                        "  self:CCNode__cleanup()\n"
                        "end\n"
                        "obj:tolua__set_instance(obj)\n");
    cleanup.atStop = true;
    // A finalizer the stop's close runs.
    Door& finalizer = add("a finalizer at the stop", "stop",
                          node +
                              "doorKeep = newproxy(true)\n"
                              "getmetatable(doorKeep).__gc = function()\n"
                              "%MUTATION%\n"
                              "end\n");
    finalizer.atStop = true;
    // The movie's call into Lua: the bridge movie calls callLua in its
    // second frame.
    Door& movie = add("a movie's call into Lua", "callbacks",
                      "local movie = ZUZAVNode:create(sceneControllerPackageFile(entry, 'bridge.qjf'))\n"
                      "place(cell, movie, CCNode:create())\n"
                      "ZUZAVNode:registerASCallLuaScriptHandler(function(key, arg)\n"
                      "%MUTATION%\n"
                      "  return {color = 'red'}\n"
                      "end)\n"
                      "movie:setFPS(30)\n"
                      "movie:runAction()\n");
    movie.movie = true;
    movie.reachFrames = 40;
    return list;
}

// Every door of the table, in a fixed order.
inline const std::vector<Door>& doors() {
    static const std::vector<Door> list = [] {
        std::vector<Door> all = otherDoors();
        std::set<std::string> seen;
        for (const WrapperOperation& op : wrapperOperations()) {
            if (!seen.insert(op.wrapper + ":" + op.name).second) continue;
            all.push_back(operationDoor(op, false));
            all.push_back(operationDoor(op, true));
        }
        for (const WalkPlacement& w : walkPlacements())
            for (const std::string& name : w.operations) {
                all.push_back(walkDoor(w, name, false));
                all.push_back(walkDoor(w, name, true));
            }
        addCloseDoors(all);
        return all;
    }();
    return list;
}

// ---- cells left out ------------------------------------------------------

// Changes of what a bound call's scheduled function holds: its scheduler
// and the director's action manager (their passes), the scene, and its
// own budget.
inline bool changesWhatTheCallerHolds(const std::string& m) {
    return m == "unscheduleAll" || m == "unscheduleAllWithMinPriority" || m == "the scheduler's update" ||
           m == "the action manager's update" || m == "replaceScene" || m == "endless loop" ||
           m == "hands back a table whose __index never ends";
}

// Whether the engine reads the door's result as an object or a struct (a
// userdata, or a table standing for one), rather than as a number, a truth
// value or a plain address.
inline bool takesObject(const Door& door) {
    const std::string& r = door.result;
    static const std::set<std::string> plain = {"void",  "bool",   "float",           "double", "int",
                                                "unsigned int", "GLubyte", "ccGLServerState", "void*"};
    return !r.empty() && !plain.count(r);
}

// An object of a class the door's result is not: a colour where anything
// else is read, an action where a colour is.
inline std::string otherClassValue(const Door& door) {
    return door.result.find("ccColor3B") != std::string::npos ? "CCDelayTime:create(1)" : "ccc3(1, 2, 3)";
}

// Whether the cell's change must be refused at its line.
inline bool refusedIn(const Door& door, const Mutation& mutation) {
    return mutation.refused && (!mutation.returned || takesObject(door));
}

// Why the cell (door, mutation) is not played, or "" when it is: the one
// place where the table says which cells make no sense.
inline std::string leftOut(const Door& door, const Mutation& mutation) {
    const std::string m = mutation.name;
    if (const std::string why = closeLeftOut(door, mutation); !why.empty()) return why;
    if (mutation.returned && (door.wrapper.empty() || door.lookup || door.result == "void"))
        return "the door takes no value back from the script (a value the lookup finds is the method, called as "
               "any override)";
    if (mutation.returned && mutation.refused && !takesObject(door) && mutation.lua != std::string("do return %OTHER% end"))
        return "the engine reads the door's number or truth value without a field of what it is handed";
    if (m == "re-initialisation of the stepped action" && !door.stepsAction)
        return "no action is being stepped when this door runs";
    if (door.triggered && changesWhatTheCallerHolds(m))
        return "the operation is reached only from the script's own bound call, in a scheduled function: what "
               "its walk holds is its node; the scheduler's and the action manager's passes, the scene and the "
               "call's budget are that scheduled function's, whose door crosses them";
    return "";
}

// ---- cells ---------------------------------------------------------------

struct Cell {
    int door = 0;
    int mutation = 0;
};

inline std::string cellName(const Cell& c) {
    return doors()[c.door].name + " x " + mutations()[c.mutation].name;
}

// Cells that share one package, each door in a block of its own (its own
// node under its own holder; a bound call's trigger one tick after the
// other's): the override and lookup doors, with a change of what that
// door holds alone (its node, its subtree, its own actions; an error or a
// refusal at its line). A package switch is most of what a cell costs.
// A package of several whose cells do not all pass, or that ends its
// process, is played again one cell a package, so that a verdict against
// a cell is always its own package's.
inline bool shares(const Cell& c) {
    const Door& door = doors()[c.door];
    if (closeShares(c)) return true;
    return !door.wrapper.empty() && !changesWhatTheCallerHolds(mutations()[c.mutation].name);
}
// 48 a package: a package's start costs more than all that a further cell
// adds to its set-up and frames (its trigger a tick later); past that the
// frames, which walk every cell's node, cost more than the starts saved.
const size_t kCellsAPackage = 48;

// A package's cells.
using Unit = std::vector<Cell>;

// The cells of a batch, in order, in units: the cells that share packages
// go by kCellsAPackage of the same mutation, the others one a package.
inline std::vector<Unit> unitsOf(const std::vector<Cell>& cells) {
    std::vector<Unit> units;
    std::vector<Unit> open(mutations().size());
    for (const Cell& c : cells) {
        if (!shares(c)) {
            units.push_back({c});
            continue;
        }
        Unit& u = open[unitKey(c)];
        u.push_back(c);
        if (u.size() == kCellsAPackage) {
            units.push_back(u);
            u.clear();
        }
    }
    for (const Unit& u : open)
        if (!u.empty()) units.push_back(u);
    return units;
}

inline std::vector<Cell> cellsOf(const std::string& batch, const std::set<std::string>& onlyMutations = {}) {
    std::vector<Cell> cells;
    const auto& d = doors();
    const auto& m = mutations();
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i].batch != batch) continue;
        for (size_t j = 0; j < m.size(); ++j) {
            if (!onlyMutations.empty() && !onlyMutations.count(m[j].name)) continue;
            if (!leftOut(d[i], m[j]).empty()) continue;
            cells.push_back(Cell{int(i), int(j)});
        }
    }
    return cells;
}

inline std::vector<std::string> batches() {
    std::vector<std::string> list;
    for (const Door& d : doors())
        if (std::find(list.begin(), list.end(), d.batch) == list.end()) list.push_back(d.batch);
    return list;
}

// TALVO_DOOR_DRY=1 plays every cell with nothing in its mutation's place
// and takes every door that ran as passed: what the table costs when
// every cell passes.
inline bool dryRun() {
    const char* dry = std::getenv("TALVO_DOOR_DRY");
    return dry && *dry && std::string(dry) != "0";
}

// The set-up function's body of a unit's package, and for each of its
// cells the line of the package's script (whose first line opens the
// set-up function) that holds the mutation. Door j of the package says
// "[door] reached j" when it runs, and "[door] after j" when the script
// went on past the mutation; its trigger, if any, comes at tick 3 + j.
struct Script {
    std::string body;
    std::vector<int> mutationLines;
};

inline Script scriptOf(const Unit& unit) {
    Script s;
    s.body = prelude();
    const std::string marker = "%MUTATION%";
    // The lines so far, counted as the body grows (a package holds many
    // blocks: counting the whole body again for each would cost more than
    // the cells' play).
    int lines = int(std::count(s.body.begin(), s.body.end(), '\n'));
    for (size_t j = 0; j < unit.size(); ++j) {
        const Door& door = doors()[unit[j].door];
        const Mutation& mutation = mutations()[unit[j].mutation];
        const std::string n = std::to_string(j);
        std::string block = "do\nlocal cell = newCell()\nlocal holder = cell.parent\nlocal fired = false\n" +
                            replaced(door.setup, "%TICK%", std::to_string(3 + j)) + "end\n";
        const size_t at = block.find(marker);
        s.mutationLines.push_back(2 + lines + int(std::count(block.begin(), block.begin() + long(at), '\n')) + 1);
        block.replace(at, marker.size(),
                      "if not fired then fired = true print('[door] reached " + n + "')\n" +
                          (dryRun() ? "local unchanged = true" : replaced(mutation.lua, "%OTHER%", otherClassValue(door))) +
                          "\nprint('[door] after " + n + "') end");
        lines += int(std::count(block.begin(), block.end(), '\n'));
        s.body += block;
    }
    return s;
}

inline Script scriptOf(const Cell& c) { return scriptOf(Unit{c}); }

}  // namespace doortable

#include "DoorTableClose.h"

#endif
