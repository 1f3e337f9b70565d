#ifndef TESTS_PLUGIN_OVERRIDEANSWERROWS_H
#define TESTS_PLUGIN_OVERRIDEANSWERROWS_H

// Packages whose script sprite or node answers the engine's calls as a
// hostile override does, each of which ended the home screen and the
// application's preview while the engine took the answer for its own
// state. The home screen (test_hostile_door.cpp) and the preview
// (../app/test_preview_door_table.cpp) play the same rows.

#include <string>
#include <utility>
#include <vector>

namespace overrideanswers {

// The script's parts that the rows share (lines 2 to 4 of the file): the
// package's layer, a child that has a parent, and a node whose methods the
// script overrides (w).
const std::string kPrelude =
    "local layer = sceneControllerLayer()\n"
    "local child = CCNode:create() layer:addChild(child)\n"
    "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n";

struct Row {
    Row(const char* id_, const char* what_, std::string script_, std::string said_, std::string unsaid_ = "")
        : id(id_), what(what_), script(std::move(script_)), said(std::move(said_)), unsaid(std::move(unsaid_)) {}
    const char* id;
    const char* what;
    std::string script;  // after kPrelude
    std::string said;    // "": the package plays on
    std::string unsaid;  // what the log must not hold ("": nothing in particular)
};

// A sprite of the package's picture in a batch on the layer (lines 5-6).
const std::string kBatched =
    "local batch = CCSpriteBatchNode:create(entry.config.image, 16) layer:addChild(batch)\n"
    "local s = Lua__CCSprite:new() s:initWithTexture(batch:getTexture()) s:tolua__set_instance(s)\n";

// A script particle system of the package's picture (lines 5-6).
const std::string kSnow =
    "local tex = CCTextureCache:sharedTextureCache():addImage(entry.config.image)\n"
    "local p = Lua__CCParticleSnow:new() p:initWithTotalParticles(10) p:setTexture(tex) p:tolua__set_instance(p)\n";

inline const std::vector<Row>& rows() {
    static const std::vector<Row> list = {
        {"9851", "a child's z-order that grows the list mid-sort",
         "local s = CCSprite:create(entry.config.image) layer:addChild(s)\n"
         "local grown = false\n"
         "function w:getZOrder() if not grown then grown = true\n"
         "  for i = 1, 300 do s:addChild(CCNode:create()) end end return 0 end\n"
         "s:addChild(CCNode:create(), 1) s:addChild(w, 0)\n",
         ""},
        {"9852", "a camera answered nil at the action's start",
         "function w:getCamera() return nil end\nlayer:addChild(w)\n"
         "w:runAction(CCOrbitCamera:create(1, 1, 0, 0, 90, 0, 0))\n",
         "9852/evil.qjm:7: ASSERT FAILED ON LUA EXECUTE: CCActionCamera: the target has no camera"},
        {"9853", "a camera answered nil in the action's step",
         "local asked = 0\n"
         "function w:getCamera() asked = asked + 1 if asked <= 2 then return self:CCNode__getCamera() end end\n"
         "layer:addChild(w) w:runAction(CCOrbitCamera:create(1, 1, 0, 0, 90, 0, 0))\n",
         ""},
        {"9854", "children answered as an array and then nil as a sprite reorders",
         "local s = Lua__CCSprite:new() s:init() s:tolua__set_instance(s) layer:addChild(s)\n"
         "local c = CCNode:create() s:addChild(c)\n"
         "local asked = 0\n"
         "local kids = CCArray:create() kids:addObject(c) kids:retain()\n"
         "function s:getChildren() asked = asked + 1 if asked == 1 then return kids end end\n"
         "s:reorderChild(c, 5)\n",
         ""},
        {"9855", "a batched sprite's children answered as 2,000 and then 1",
         kBatched +
         "batch:addChild(s) s:addChild(CCSprite:createWithTexture(batch:getTexture()), 1)\n"
         "s:addChild(CCSprite:createWithTexture(batch:getTexture()), 0)\n"
         "local long = CCArray:create() for i = 1, 2000 do long:addObject(CCNode:create()) end long:retain()\n"
         "local short = CCArray:create() short:addObject(CCNode:create()) short:retain()\n"
         "local asked = 0\n"
         "function s:getChildren() asked = asked + 1\n"
         "  if asked <= 4 or asked % 2 == 1 then return long end return short end\n",
         ""},
        {"9856", "a batched sprite's parent answered as a plain node at its third call",
         kBatched +
         "batch:addChild(s)\n"
         "local plain = CCNode:create() plain:retain()\n"
         "local asked = 0\n"
         "function s:getParent() asked = asked + 1 if asked >= 3 then return plain end return batch end\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  s:getParent() s:setPosition(ccp(asked, 1)) end, 0, false)\n",
         ""},
        {"9857", "a setParent that does nothing, then a cycle",
         "local a = Lua__CCNode:new() a:init() a:tolua__set_instance(a)\n"
         "local b = Lua__CCNode:new() b:init() b:tolua__set_instance(b)\n"
         "function a:setParent(p) end\nfunction b:setParent(p) end\n"
         "a:addChild(b) b:addChild(a) layer:addChild(a)\n",
         "9857/evil.qjm:9: ASSERT FAILED ON LUA EXECUTE: addChild: the child is this node or one of its parents; refused"},
        {"9859", "a setParent that takes the child away again, its old parent then freed",
         "local c = Lua__CCNode:new() c:init() c:tolua__set_instance(c) c:retain()\n"
         "function c:setParent(p) if p then self:removeFromParentAndCleanup(false) end end\n"
         "CCNode:create():addChild(c)\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  if c then c:removeFromParentAndCleanup(true) layer:addChild(c) c:release() c = nil end end, 0, false)\n",
         ""},
        {"9860", "a particle system's parent answered as a batch it is not in",
         kSnow + "local B = CCParticleBatchNode:createWithTexture(tex, 16)\n"
         "function p:getParent() return B end\n"
         "p:setBatchNode(B) layer:addChild(p)\n",
         "9860/evil.qjm:9: ASSERT FAILED ON LUA EXECUTE: CCParticleSystem: a batch node that is not the system's parent "
         "refused"},
        {"9861", "a particle system's setBatchNode that does nothing, its batch then freed",
         kSnow + "local B = CCParticleBatchNode:createWithTexture(tex, 16) layer:addChild(B)\n"
         "B:addChild(p) function p:setBatchNode(b) end\n"
         "p:retain() p:removeFromParentAndCleanup(false) B:removeFromParentAndCleanup(true) layer:addChild(p) p:release()\n"
         "p:setEmissionRate(10000) p:update(0.5)\n",
         ""},
        {"9862", "a batched sprite's setBatchNode that does nothing, its batch then freed",
         kBatched + "batch:addChild(s) function s:setBatchNode(b) end\n"
         "s:retain() s:removeFromParentAndCleanup(false) batch:removeFromParentAndCleanup(true) layer:addChild(s) s:release()\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() local b = s:getBatchNode()\n"
         "  if b then for i = 1, 20 do b:addChild(CCSprite:createWithTexture(b:getTexture())) end end end, 0, false)\n",
         ""},
        {"9871", "a parallax node's ancestor whose parent is answered as the layer and nil by turns",
         "local px = CCParallaxNode:create() px:addChild(CCNode:create(), 1, ccp(0.5, 0.5), ccp(0, 0))\n"
         "w:addChild(px) layer:addChild(w)\n"
         "local turn = false\n"
         "function w:getParent() turn = not turn if turn then return layer end return nil end\n",
         ""},
        {"9872", "a parallax node's ancestor whose parent is answered as the parallax node itself",
         "local px = CCParallaxNode:create() px:addChild(CCNode:create(), 1, ccp(0.5, 0.5), ccp(0, 0))\n"
         "w:addChild(px) layer:addChild(w)\n"
         "function w:getParent() return px end\n",
         "", "ran over"},
        {"9873", "ten moves of x only on a node whose y is answered as not a number",
         "function w:getPositionY() return 0/0 end\nlayer:addChild(w)\n"
         "for i = 1, 10 do w:setPositionX(i * 10) end\n",
         "", "hides the node"},
        {"9900", "a node whose children are answered as an array holding the node itself, for the rate walk",
         "w:addChild(CCNode:create())\n"
         "function w:getChildren() local a = CCArray:create() a:addObject(self) return a end\n"
         "layer:addChild(w)\n",
         ""},
        // The batch's destructor told its children through their forwarded
        // setBatchNode: an override that adds to the dying batch left the
        // added system naming the freed batch (a read and a write through
        // it); the sprite's override ran in the dying batch (its error said).
        {"9893", "a particle system's setBatchNode that adds a system to its dying batch",
         kSnow + "local B = CCParticleBatchNode:createWithTexture(tex, 16) layer:addChild(B) B:addChild(p) p:retain()\n"
         "local q\n"
         "function p:setBatchNode(b) if b == nil and not q then\n"
         "  q = CCParticleSnow:createWithTotalParticles(5) q:setTexture(tex) q:retain() B:addChild(q) end end\n"
         "B:removeFromParentAndCleanup(true)\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  if q then q:setEmissionRate(10000) q:update(0.5) q:setBatchNode(nil) end end, 0, false)\n",
         ""},
        {"9901", "a batched sprite's setBatchNode that adds a sprite to its dying batch",
         kBatched + "batch:addChild(s) s:retain()\n"
         "local kept\n"
         "function s:setBatchNode(b) if b == nil and not kept then\n"
         "  kept = CCSprite:createWithTexture(batch:getTexture()) kept:retain() batch:addChild(kept)\n"
         "  error('the dying batch asked the sprite') end end\n"
         "batch:removeFromParentAndCleanup(true)\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  if kept then kept:setOpacity(100) kept:setPosition(ccp(3, 4)) end end, 0, false)\n",
         ""},
        // A transition never shown is freed with its scenes' cleanup still
        // owed; that cleanup ran the scenes' scripts from the destructor,
        // which handed the dying transition to a layer or the scheduler
        // (a call through the freed object, the next package blamed).
        {"9895", "a script child's cleanup, run by a dying transition, that adds the transition to the layer",
         "local scene = CCScene:create() scene:addChild(w)\n"
         "local t = CCTransitionMoveInL:create(1, scene)\n"
         "function w:cleanup() layer:addChild(t) print('door: the dying transition was added') end\n",
         "a script handler or override was not run: the object that asked for it is being freed",
         "door: the dying transition was added"},
        {"9896", "a scene's cleanup handler, run by a dying transition, that schedules an update on it",
         "local scene = CCScene:create()\n"
         "local t = CCTransitionMoveInL:create(1, scene)\n"
         "scene:registerScriptHandler(function(ev) if ev == 'cleanup' then\n"
         "  t:scheduleUpdateWithPriorityLua(function() end, 0) print('door: the dying transition was scheduled') end end)\n",
         "a script handler or override was not run: the object that asked for it is being freed",
         "door: the dying transition was scheduled"},
    };
    return list;
}

}  // namespace overrideanswers

#endif
