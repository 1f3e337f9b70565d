-- A sprite asks for the shader programs, with no GL surface to build them in.
local sprite = CCSprite:create()
print('sprite made', sprite ~= nil)
