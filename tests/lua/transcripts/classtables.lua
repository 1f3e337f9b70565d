-- Class tables reach their base classes' functions, as handles do.
print(type(CCSprite.getTag), type(CCLayer.getTag), type(CCLayerColor.registerScriptTouchHandler))
print("same function", CCSprite.getTag == CCNode.getTag, Lua__CCNode.create == CCNode.create)
print("absent", CCSprite.noSuchFunction)
-- A class function found through a base refuses the derived class table.
print(pcall(function() return Lua__CCNode:create() end))
print(pcall(function() return CCSprite:getTag() end))
print(pcall(CCLayer.getTag, CCLayer))
-- Handles dispatch as before.
local s = CCSprite:create()
s:setTag(4)
print("tag", s:getTag(), tolua.type(s))
-- A function added to a base later is seen from the derived class table.
rawset(CCNode, "describe", function(node) return "node " .. node:getTag() end)
print(CCLayerColor.describe(s))
rawset(CCNode, "describe", nil)

-- tolua.isnull: true once no object stands behind a value.
local o = CCObject:new()
print("live", tolua.isnull(o))
o:release()
print("released", tolua.isnull(o))
print("nil", tolua.isnull(nil), "number", tolua.isnull(3), "value", tolua.isnull(ccp(1, 2)))
