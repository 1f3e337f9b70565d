-- Every scene transition in turn between two scenes that cannot be
-- mistaken for each other, built only through the bindings. Run by
-- talvo-run at 60 frames a second: each transition lasts half a second
-- and starts every 40 frames, placed so that its middle falls on a frame
-- that `--every 40` writes. A touch handler on each scene says which
-- scene a touch reached.
local director = CCDirector:sharedDirector()

local function block(parent, colour, x, y, w, h)
    local l = CCLayerColor:create(colour, w, h)
    l:setPosition(ccp(x, y))
    parent:addChild(l)
    return l
end

local function makeScene(name, background, marks)
    local scene = CCScene:create()
    local layer = CCLayerColor:create(background, 640, 960)
    scene:addChild(layer)
    for _, m in ipairs(marks) do block(layer, m[1], m[2], m[3], m[4], m[5]) end
    layer:registerScriptTouchHandler(function(event, x, y)
        if event == "began" then print("touched " .. name) end
        return true
    end)
    layer:setTouchEnabled(true)
    return scene
end

-- A: warm, a yellow square at the top left and a white bar along the
-- bottom. B: cold, a green square at the bottom right and a white bar
-- along the top.
-- A fresh scene for each transition: what the director and the
-- transitions hold is all that keeps a scene.
local function sceneA() return makeScene("A", ccc4(190, 60, 50, 255), {
    {ccc4(250, 220, 60, 255), 60, 660, 220, 220},
    {ccc4(255, 255, 255, 255), 0, 120, 640, 60},
    {ccc4(40, 20, 20, 255), 380, 380, 160, 160},
}) end
local function sceneB() return makeScene("B", ccc4(40, 70, 170, 255), {
    {ccc4(80, 220, 110, 255), 360, 180, 220, 220},
    {ccc4(255, 255, 255, 255), 0, 780, 640, 60},
    {ccc4(230, 230, 255, 255), 100, 420, 160, 160},
}) end

-- In the order of the two contact sheets: the node transitions, then the
-- tile, split, page-turn and progress transitions.
local transitions = {
    function(d, s) return CCTransitionRotoZoom:create(d, s) end,
    function(d, s) return CCTransitionJumpZoom:create(d, s) end,
    function(d, s) return CCTransitionMoveInL:create(d, s) end,
    function(d, s) return CCTransitionMoveInR:create(d, s) end,
    function(d, s) return CCTransitionMoveInT:create(d, s) end,
    function(d, s) return CCTransitionMoveInB:create(d, s) end,
    function(d, s) return CCTransitionSlideInL:create(d, s) end,
    function(d, s) return CCTransitionSlideInR:create(d, s) end,
    function(d, s) return CCTransitionSlideInT:create(d, s) end,
    function(d, s) return CCTransitionSlideInB:create(d, s) end,
    function(d, s) return CCTransitionShrinkGrow:create(d, s) end,
    function(d, s) return CCTransitionFlipX:create(d, s) end,
    function(d, s) return CCTransitionFlipY:create(d, s) end,
    function(d, s) return CCTransitionFlipAngular:create(d, s, kCCTransitionOrientationLeftOver) end,
    function(d, s) return CCTransitionZoomFlipX:create(d, s) end,
    function(d, s) return CCTransitionZoomFlipY:create(d, s) end,
    function(d, s) return CCTransitionZoomFlipAngular:create(d, s) end,
    function(d, s) return CCTransitionFade:create(d, s, ccc3(255, 255, 255)) end,
    function(d, s) return CCTransitionCrossFade:create(d, s) end,
    function(d, s) return CCTransitionTurnOffTiles:create(d, s) end,
    function(d, s) return CCTransitionSplitCols:create(d, s) end,
    function(d, s) return CCTransitionSplitRows:create(d, s) end,
    function(d, s) return CCTransitionFadeTR:create(d, s) end,
    function(d, s) return CCTransitionFadeBL:create(d, s) end,
    function(d, s) return CCTransitionFadeUp:create(d, s) end,
    function(d, s) return CCTransitionFadeDown:create(d, s) end,
    function(d, s) return CCTransitionPageTurn:create(d, s, false) end,
    function(d, s) return CCTransitionPageTurn:create(d, s, true) end,
    function(d, s) return CCTransitionProgressRadialCCW:create(d, s) end,
    function(d, s) return CCTransitionProgressRadialCW:create(d, s) end,
    function(d, s) return CCTransitionProgressHorizontal:create(d, s) end,
    function(d, s) return CCTransitionProgressVertical:create(d, s) end,
    function(d, s) return CCTransitionProgressInOut:create(d, s) end,
    function(d, s) return CCTransitionProgressOutIn:create(d, s) end,
}

director:runWithScene(sceneA())

-- A transition started in the script's tick T (frame T - 1) has run half
-- its half second in frame T + 15 (its actions take their first step,
-- at time 0, in the next frame); starting at ticks 25, 65, ... puts those
-- frames at 40, 80, ...
local tick = 0
local next = 1
local showingA = true
director:getScheduler():scheduleScriptFunc(function()
    tick = tick + 1
    if tick < 25 or (tick - 25) % 40 ~= 0 then return end
    local make = transitions[next]
    if not make then return end
    local t = make(0.5, showingA and sceneB() or sceneA())
    -- Left at the node default a transition would run at four frames a
    -- second; the demo wants every frame.
    t:setFPS(60)
    director:replaceScene(t)
    print("transition " .. next .. " " .. tolua.type(t))
    showingA = not showingA
    next = next + 1
end, 0, false)
