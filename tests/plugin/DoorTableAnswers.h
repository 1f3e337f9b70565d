#ifndef TESTS_PLUGIN_DOORTABLEANSWERS_H
#define TESTS_PLUGIN_DOORTABLEANSWERS_H

// The door table's column of answers: every overridable getter the engine
// reads, answered as a hostile override answers (differently from one call
// to the next, with an object of another class, or changing the engine's
// lists while it is asked), and every forwarded setter answered by doing
// nothing. One row per getter and kind of answer, not per door: each row
// is one script sprite, driven at once by the frame's walk, a sort, a
// batch, a reorder and an action's step, and the rows of one kind share
// one package.

#include "DoorTable.h"

#include <string>
#include <vector>

namespace doortable {

struct AnswerRow {
    std::string getter;  // or the setter, for kind "does nothing"
    std::string kind;
};

// The getters that answer a pointer the engine reads.
inline const std::vector<std::string>& answeredGetters() {
    static const std::vector<std::string> list = {"getChildren", "getParent",     "getGrid",
                                                  "getUserObject", "getShaderProgram", "getCamera",
                                                  "getActionManager", "getScheduler", "getTexture",
                                                  "getBatchNode", "displayFrame"};
    return list;
}

// The kinds of answer, each a Lua expression of the override's body (see
// answerScript): `calls` counts its calls, `engine(self)` is the engine's
// own answer, `other` an object of another class, `grow()` changes the
// object's children.
struct AnswerKind {
    const char* name;
    const char* body;
    const char* only;  // the one getter it applies to, or null for all
};

inline const std::vector<AnswerKind>& answerKinds() {
    static const std::vector<AnswerKind> list = {
        {"the engine's answer, then nil", "if calls == 1 then return engine(self) end return nil", nullptr},
        {"an object of another class", "return other", nullptr},
        {"changes the object's children while asked", "if calls <= 3 then grow() end return engine(self)", nullptr},
        {"a long array, then a short one",
         "if calls <= 4 or calls % 2 == 1 then return long end return short", "getChildren"},
        {"the right parent, then a plain node", "if calls <= 2 then return engine(self) end return plain",
         "getParent"},
    };
    return list;
}

// The forwarded setters of a script sprite, as its wrapper table lists them.
inline std::vector<std::string> forwardedSetters() {
    std::vector<std::string> names;
    for (const WrapperOperation& op : wrapperOperations()) {
        if (op.wrapper != "Lua__CCSprite" || op.result != "void" || op.name.compare(0, 3, "set") != 0) continue;
        if (std::find(names.begin(), names.end(), op.name) == names.end()) names.push_back(op.name);
    }
    return names;
}

inline std::vector<AnswerRow> answerRows() {
    std::vector<AnswerRow> rows;
    for (const AnswerKind& kind : answerKinds())
        for (const std::string& getter : answeredGetters())
            if (!kind.only || getter == kind.only) rows.push_back({getter, kind.name});
    for (const std::string& setter : forwardedSetters()) rows.push_back({setter, "does nothing"});
    return rows;
}

// One package of rows of one kind: the rows' sprites, each in a batch of
// its own on the layer with a free twin on the layer, both running an orbit
// camera and a move, the twin an animation (and a grid, for the grid's
// rows: a grid holds a texture of the screen's size), their children
// reordered every frame. The twin holds a parallax node and a menu, whose
// walks ask the twin's getters too, and every frame's rate walk asks them.
struct AnswerPackage {
    std::string kind;
    std::vector<AnswerRow> rows;
};

// The packages: one for each kind of a getter's answer, and the setters
// doing nothing ten to a package, so that no package's frames come near
// its frame budget.
inline std::vector<AnswerPackage> answerPackages() {
    std::vector<AnswerPackage> packages;
    for (const AnswerRow& row : answerRows()) {
        if (packages.empty() || packages.back().kind != row.kind ||
            (row.kind == "does nothing" && packages.back().rows.size() == 10))
            packages.push_back({row.kind, {}});
        packages.back().rows.push_back(row);
    }
    return packages;
}

inline std::string answerScript(const AnswerPackage& package) {
    std::string s =
        "local director = CCDirector:sharedDirector()\n"
        "local layer = sceneControllerLayer()\n"
        "local texture = CCTextureCache:sharedTextureCache():addImage(entry.config.image)\n"
        "local plain = CCNode:create() plain:retain()\n"
        "local long = CCArray:create() for i = 1, 2000 do long:addObject(CCNode:create()) end long:retain()\n"
        "local short = CCArray:create() short:addObject(CCNode:create()) short:retain()\n"
        "local function sprite() return CCSprite:createWithTexture(texture) end\n"
        "local function cell(name, body)\n"
        "  local objs = {}\n"
        "  for twin = 1, 2 do\n"
        "    local obj = Lua__CCSprite:new() obj:initWithTexture(texture) obj:tolua__set_instance(obj)\n"
        "    local kid = sprite() obj:addChild(kid, 0) obj:addChild(sprite(), 1)\n"
        "    local base, calls, over = CCSprite[name], 0, nil\n"
        "    local other = name == 'getChildren' and CCNode:create() or CCArray:create()\n"
        "    if name == 'getUserObject' then other = ccp(1, 2) end\n"
        "    local function engine(self) obj[name] = nil local r = base(self) obj[name] = over return r end\n"
        "    local function grow() for i = 1, 20 do obj:addChild(sprite(), i % 3) end obj:removeChild(kid, true) end\n"
        "    over = body(function() calls = calls + 1 return calls end, engine, other, grow)\n"
        "    obj[name] = over\n"
        "    if twin == 1 then\n"
        "      local batch = CCSpriteBatchNode:createWithTexture(texture, 64) layer:addChild(batch) batch:addChild(obj)\n"
        "    else\n"
        "      layer:addChild(obj)\n"
        "      local px = CCParallaxNode:create() px:addChild(sprite(), 1, ccp(0.5, 0.5), ccp(0, 0)) obj:addChild(px, 2)\n"
        "      obj:addChild(CCMenu:createWithItem(CCMenuItemSprite:create(sprite(), sprite())), 2)\n"
        "      local animation = CCAnimation:create()\n"
        "      animation:addSpriteFrameWithTexture(texture, CCRectMake(0, 0, 4, 4))\n"
        "      animation:addSpriteFrameWithTexture(texture, CCRectMake(4, 4, 4, 4))\n"
        "      animation:setDelayPerUnit(0.02)\n"
        "      pcall(function() obj:runAction(CCRepeatForever:create(CCAnimate:create(animation))) end)\n"
        "      if name == 'getGrid' or name == 'setGrid' then\n"
        "        pcall(function() obj:runAction(CCShaky3D:create(0.05, CCSizeMake(2, 2), 1, false)) end)\n"
        "      end\n"
        "    end\n"
        "    pcall(function() obj:runAction(CCOrbitCamera:create(0.05, 1, 0, 0, 90, 0, 0)) end)\n"
        "    pcall(function() obj:runAction(CCMoveBy:create(0.05, ccp(1, 0))) end)\n"
        "    objs[twin] = {obj = obj, kid = kid}\n"
        "  end\n"
        "  local z = 1\n"
        "  director:getScheduler():scheduleScriptFunc(function()\n"
        "    z = -z\n"
        "    for _, o in ipairs(objs) do pcall(function() o.obj:reorderChild(o.kid, z) end) end\n"
        "  end, 0, false)\n"
        "end\n";
    std::string body = "return";
    for (const AnswerKind& k : answerKinds())
        if (package.kind == k.name) body = k.body;
    for (const AnswerRow& row : package.rows)
        s += "cell('" + row.getter + "', function(count, engine, other, grow) return function(self, ...) local calls = count() " +
             body + " end end)\n";
    return s;
}

}  // namespace doortable

#endif
