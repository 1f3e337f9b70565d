-- The scene of the rendering test, built from a script. The C++ half of
-- the test builds the same scene; the two frames must match.
local scene = CCScene:create()
local layer = CCLayerColor:create(ccc4(30, 60, 90, 255), 256, 192)
scene:addChild(layer)

local stripe = CCSprite:create('stripe.png')
stripe:setPosition(ccp(128, 170))
stripe:setScale(0.5)
layer:addChild(stripe, 1)

local fish = CCSprite:create('fish.jpg')
fish:setPosition(ccp(70, 120))
fish:setRotation(15)
layer:addChild(fish, 2, 7)

CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile('sheet.plist')
local batch = CCSpriteBatchNode:create('sheet.png')
layer:addChild(batch, 3)
local names = {'tall.png', 'wide.png', 'trimmed.png', 'plain.png'}
for i, name in ipairs(names) do
    local s = CCSprite:createWithSpriteFrameName(name)
    s:setPosition(ccp(40 + (i - 1) * 55, 45))
    s:setFlipX(i == 2)
    batch:addChild(s, i)
end

local tinted = CCSprite:createWithSpriteFrameName('tall2.png')
tinted:setPosition(ccp(200, 110))
tinted:setColor(ccc3(255, 128, 0))
tinted:setOpacity(200)
layer:addChild(tinted, 4)

scene:retain()
builtScene = scene
