-- The effects contact sheet, built only through the bindings: a motion
-- streak circling a sprite; progress timers at 25, 50 and 75 % (radial,
-- bar, reversed radial) driven by progress actions; a render texture
-- painted over several frames and saved as out.png into the writable
-- folder; and eight grid effects held at half time (waves 3D, ripple 3D,
-- twirl, lens 3D, page turn, shuffle tiles, turn-off tiles, split rows),
-- and the twirl once more at a quarter.
-- Run by talvo-run; the test compares frames with golden pictures.
--
-- A grid effect bends what its node draws over the whole window, so each
-- one is drawn once, full size, into a render texture of its own, and
-- that texture is shown shrunk in its cell.

local director = CCDirector:sharedDirector()
local win = director:getWinSize()
local origin = director:getVisibleOrigin()
local visible = director:getVisibleSize()

local scene = CCScene:create()
local ground = CCLayerColor:create(ccc4(28, 30, 44, 255), win.width, win.height)
scene:addChild(ground)

-- Four columns and four rows of cells over what the view shows.
local columns, rows = 4, 4
local cellW = visible.width / columns
local cellH = visible.height / rows
local function cellCentre(column, row)
    return ccp(origin.x + (column - 0.5) * cellW, origin.y + visible.height - (row - 0.5) * cellH)
end

CCMenuItemFont:setFontSize(20)
local function caption(column, row, text)
    local c = cellCentre(column, row)
    local label = CCMenuItemFont:create(text)
    label:setPosition(ccp(c.x, c.y - cellH / 2 + 16))
    ground:addChild(label)
end

local function frame(column, row, colour)
    local c = cellCentre(column, row)
    local box = CCLayerColor:create(colour, cellW - 8, cellH - 8)
    box:setPosition(ccp(c.x - (cellW - 8) / 2, c.y - (cellH - 8) / 2))
    ground:addChild(box)
end

for row = 1, rows do
    for column = 1, columns do frame(column, row, ccc4(44, 48, 70, 255)) end
end

-- Row 1: the motion streak, and the three progress timers.
local streakCentre = cellCentre(1, 1)
local middle = CCSprite:create('card.png')
middle:setScale(0.25)
middle:setPosition(streakCentre)
ground:addChild(middle)
local streak = CCMotionStreak:create(0.6, 2, 12, ccc3(255, 200, 0), 'dot.png')
ground:addChild(streak)
caption(1, 1, 'streak')

local timers = {
    {kCCProgressTimerTypeRadial, false, 25, 'radial 25'},
    {kCCProgressTimerTypeBar, false, 50, 'bar 50'},
    {kCCProgressTimerTypeRadial, true, 75, 'reversed 75'},
}
for i, t in ipairs(timers) do
    local timer = CCProgressTimer:create(CCSprite:create('card.png'))
    timer:setType(t[1])
    timer:setReverseDirection(t[2])
    timer:setScale(0.45)
    timer:setPosition(cellCentre(i + 1, 1))
    ground:addChild(timer)
    timer:runAction(CCSequence:createWithTwoActions(CCProgressFromTo:create(0.25, 0, 100),
        CCProgressTo:create(0.25, t[3])))
    caption(i + 1, 1, t[4])
end

-- Row 2, first cell: a render texture painted over several frames, then
-- saved into the writable folder.
local canvasSize = 112
local canvas = CCRenderTexture:create(canvasSize, canvasSize)
canvas:setPosition(cellCentre(1, 2))
canvas:clear(0.1, 0.1, 0.16, 1)
ground:addChild(canvas)
caption(1, 2, 'painted')
local brush = CCSprite:create('dot.png')
brush:retain()
local strokes = 0

-- The grid effects, each on a full-window node held at half time.
local effects = {
    {'waves 3D', function() return CCWaves3D:create(1, CCSizeMake(16, 24), 2, 3) end},
    {'ripple 3D', function() return CCRipple3D:create(1, CCSizeMake(32, 48), ccp(win.width / 2, win.height / 2), 260, 3, 4) end},
    {'twirl', function() return CCTwirl:create(1, CCSizeMake(24, 36), ccp(win.width / 2, win.height / 2), 1, 1.5) end},
    {'lens 3D', function() return CCLens3D:create(1, CCSizeMake(32, 48), ccp(win.width / 2, win.height / 2), 240) end},
    {'page turn', function() return CCPageTurn3D:create(1, CCSizeMake(24, 36)) end},
    {'shuffle tiles', function() return CCShuffleTiles:create(1, CCSizeMake(8, 12), 7) end},
    {'turn-off tiles', function() return CCTurnOffTiles:create(1, CCSizeMake(8, 12), 3) end},
    {'split rows', function() return CCSplitRows:create(1, 9) end},
    -- The twirl's angle is a multiple of cos(pi/2 + pi * twirls) at half
    -- time, which is 0: a quarter shows what it does.
    {'twirl at 0.25', function() return CCTwirl:create(1, CCSizeMake(24, 36), ccp(win.width / 2, win.height / 2), 1, 1.5) end, 0.25},
}

-- The card fills the window, as a wallpaper would.
local function drawEffect(index, make, time)
    local content = CCNode:create()
    local card = CCSprite:create('card.png')
    card:setScaleX(win.width / 256)
    card:setScaleY(win.height / 256)
    card:setPosition(ccp(win.width / 2, win.height / 2))
    content:addChild(card)
    local action = make()
    action:startWithTarget(content)
    action:update(time or 0.5)
    local shot = CCRenderTexture:create(win.width, win.height)
    shot:beginWithClear(0, 0, 0, 0)
    content:visit()
    shot:endToLua()
    CCStopGrid:create():startWithTarget(content)
    local cell = index + 1
    local column, row = (cell - 1) % columns + 1, math.floor((cell - 1) / columns) + 2
    shot:setScale(math.min((cellW - 16) / win.width, (cellH - 40) / win.height))
    local c = cellCentre(column, row)
    shot:setPosition(ccp(c.x, c.y + 10))
    ground:addChild(shot)
    caption(column, row, effects[index][1])
end

local tick = 0
local function everyFrame(dt)
    tick = tick + 1
    -- The streak circles its sprite.
    local a = tick * 0.18
    streak:setPosition(ccp(streakCentre.x + 44 * math.cos(a), streakCentre.y + 44 * math.sin(a)))
    -- One effect a frame: a full-window render is no small call.
    if tick >= 2 and tick < 2 + #effects then drawEffect(tick - 1, effects[tick - 1][2], effects[tick - 1][3]) end
    -- Painted over twenty frames: dots along a spiral, without clearing.
    if tick >= 2 and strokes < 20 then
        strokes = strokes + 1
        local r = 8 + strokes * 2.2
        local s = strokes * 0.7
        brush:setPosition(ccp(canvasSize / 2 + r * math.cos(s), canvasSize / 2 + r * math.sin(s)))
        brush:setColor(ccc3(255, 80 + strokes * 8, 255 - strokes * 10))
        canvas:begin()
        brush:visit()
        canvas:endToLua()
        if strokes == 20 then
            print('saved out.png: ' .. tostring(canvas:saveToFile('out.png', kCCImageFormatPNG)))
            brush:release()
        end
    end
end
director:getScheduler():scheduleScriptFunc(everyFrame, 0, false)

director:runWithScene(scene)
