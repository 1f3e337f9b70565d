-- The gradient layer hands out copies and takes only plain values.
local g = CCLayerGradient:create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255), ccp(1, 0))
local v = g:getVector()
print(tolua.type(v), v.x, v.y)
g:setVector(ccp(0, 1))
print("copy unchanged", v.x, v.y, "layer", g:getVector().y)
g:setStartColor(ccc3(1, 2, 3))
local c = g:getStartColor()
print(tolua.type(c), c.r, c.g, c.b)
g:setEndColor(ccc3(7, 8, 9))
print(tolua.type(g:getEndColor()), g:getEndColor().b)
-- Aliases of engine storage ("const" values) are refused.
print(pcall(g.setStartColor, g, g:getColor()))
print(pcall(g.setEndColor, g, g:getDisplayedColor()))
print(pcall(g.setVector, g, g:getAnchorPoint()))

-- A server-state copy is owned by Lua and collected with its own collector.
local state = CCNode:create():getGLServerState()
print(tolua.type(state), type(getmetatable(state)[".collector"]))
state = nil
collectgarbage()
collectgarbage()

-- The texture cache's reload and clear are class functions.
print("static", select("#", CCTextureCache:reloadAllTextures()), select("#", CCTextureCache:clearAllTextures()))
print(pcall(CCTextureCache.reloadAllTextures, CCTextureCache:sharedTextureCache()))

-- An index past an array's end is the engine's assertion, raised in the script.
local a = CCArray:create()
print(pcall(a.objectAtIndex, a, 0))
