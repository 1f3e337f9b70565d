-- A wallpaper-like scene built only through the action and menu bindings:
-- a sequence that recolours its node from a call-function action, a
-- spawn, actions repeated forever, eased moves, splines, and a menu of a
-- font item, an image item and a toggle whose tap handlers log their tag.
-- Run by talvo-run; the test taps the items and compares frames.
local director = CCDirector:sharedDirector()
local scene = CCScene:create()
local layer = CCLayerColor:create(ccc4(24, 24, 40, 255), 640, 960)
scene:addChild(layer)

local function sprite(file, x, y, colour)
    local s = CCSprite:create(file)
    s:setPosition(ccp(x, y))
    s:setColor(colour)
    layer:addChild(s)
    return s
end

local function array(...)
    local a = CCArray:create()
    for _, action in ipairs({...}) do a:addObject(action) end
    return a
end

-- A sequence: out, a quarter turn, the call-function action turns the
-- node green, back, and a plain call-function action says it is done.
local mover = sprite("arrow.png", 120, 860, ccc3(230, 60, 60))
mover:runAction(CCSequence:create(array(
    CCMoveBy:create(1, ccp(300, 0)),
    CCRotateBy:create(0.5, 90),
    CCCallFuncN:create(function(node) node:setColor(ccc3(60, 220, 90)) end),
    CCMoveBy:create(1, ccp(-300, 0)),
    CCCallFunc:create(function() print("sequence done") end))))

-- A spawn: grow, fade, turn and tint at once.
local grower = sprite("arrow.png", 420, 740, ccc3(255, 255, 255))
grower:runAction(CCSpawn:create(array(
    CCScaleTo:create(2, 1.6),
    CCFadeTo:create(2, 110),
    CCRotateBy:create(2, 180),
    CCTintTo:create(2, 255, 200, 0))))

-- Repeated forever: a steady turn, and a hop with a pause.
local spinner = sprite("arrow.png", 140, 640, ccc3(120, 180, 255))
spinner:runAction(CCRepeatForever:create(CCRotateBy:create(1, 90)))
local hopper = sprite("square.png", 300, 620, ccc3(255, 140, 220))
hopper:runAction(CCRepeatForever:create(CCSequence:createWithTwoActions(
    CCJumpBy:create(0.5, ccp(0, 0), 50, 1), CCDelayTime:create(0.25))))

-- Eased moves out and back: the same move under three curves.
local eases = {
    function(a) return CCEaseIn:create(a, 2) end,
    function(a) return CCEaseElasticOut:create(a) end,
    function(a) return CCEaseBounceOut:create(a) end,
}
for i, ease in ipairs(eases) do
    local s = sprite("square.png", 100, 540 - (i - 1) * 50, ccc3(255, 230 - i * 50, 80))
    local out = ease(CCMoveBy:create(1.5, ccp(420, 0)))
    s:runAction(CCRepeatForever:create(CCSequence:create(array(out, CCDelayTime:create(0.3), out:reverse()))))
end

-- Splines through four points, one absolute and one relative.
local points = CCPointArray:create(4)
points:addControlPoint(ccp(100, 300))
points:addControlPoint(ccp(250, 380))
points:addControlPoint(ccp(400, 260))
points:addControlPoint(ccp(540, 340))
local rider = sprite("square.png", 100, 300, ccc3(90, 240, 240))
local path = CCCatmullRomTo:create(2, points)
rider:runAction(CCRepeatForever:create(CCSequence:createWithTwoActions(path, path:reverse())))
local offsets = CCPointArray:create(3)
offsets:addControlPoint(ccp(0, 0))
offsets:addControlPoint(ccp(120, -40))
offsets:addControlPoint(ccp(240, 0))
local drifter = sprite("square.png", 180, 230, ccc3(240, 240, 90))
drifter:runAction(CCCardinalSplineBy:create(3, offsets, 0))

-- The menu. Each tap handler logs the item's tag.
local function logTag(tag, item)
    print("tag " .. tag)
end
CCMenuItemFont:setFontSize(36)
local play = CCMenuItemFont:create("Play")
play:setTag(1)
play:registerScriptTapHandler(logTag)
local button = CCMenuItemImage:create("button.png", "button-pressed.png")
button:setTag(2)
button:registerScriptTapHandler(logTag)
local toggle = CCMenuItemToggle:create(CCMenuItemFont:create("On"))
toggle:addSubItem(CCMenuItemFont:create("Off"))
toggle:setTag(3)
toggle:registerScriptTapHandler(function(tag, item)
    logTag(tag, item)
    print("toggle index " .. toggle:getSelectedIndex())
end)
local menu = CCMenu:createWithArray(array(play, button, toggle))
menu:alignItemsHorizontallyWithPadding(40)
menu:setPosition(ccp(320, 130))
layer:addChild(menu)

for _, item in ipairs({play, button, toggle}) do
    local at = menu:convertToWorldSpace(ccp(item:getPositionX(), item:getPositionY()))
    print(string.format("item %d at %.1f %.1f", item:getTag(), at.x, at.y))
end

director:runWithScene(scene)
