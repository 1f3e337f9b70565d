-- One sprite drawn 2^24 times a frame: each level a sprite holding two
-- render textures whose sprite is the level below.
local s = CCSprite:create()
for k = 1, 24 do
  local s2 = CCSprite:create()
  for j = 1, 2 do local rt = CCRenderTexture:create(4, 4) rt:setSprite(s) s2:addChild(rt) end
  s = s2
end
local scene = CCScene:create()
scene:addChild(s)
CCDirector:sharedDirector():runWithScene(scene)
