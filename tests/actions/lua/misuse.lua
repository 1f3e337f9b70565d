-- Misuse of the action and menu bindings inside the frame loop. Every
-- frame one case runs unprotected from a scheduled function: the engine
-- logs the script error and the frames go on. Before each case the
-- script prints the text its error must contain, so the test can pair
-- them; after the cases a sprite keeps moving to show the loop is alive.
local scene = CCScene:create()
local node = CCSprite:create()
scene:addChild(node)
CCDirector:sharedDirector():runWithScene(scene)

local function array(...)
    local a = CCArray:create()
    for _, v in ipairs({...}) do a:addObject(v) end
    return a
end

-- An action the script keeps while its node is freed after the first
-- frame; it is used again after the cases.
local kept = CCMoveBy:create(1, ccp(10, 0))
kept:retain()
kept:startWithTarget(CCSprite:create())

local cases = {
    {"error in function 'create': argument #", function() CCMoveBy:create('fast', ccp(1, 1)) end},
    {"error in function 'create': argument #", function() CCRotateTo:create() end},
    {"error in function 'create': argument #", function() CCCallFunc:create('not a function') end},
    {"invalid 'self' in function 'startWithTarget'", function() CCMoveBy.startWithTarget(nil, node) end},
    {"a repeat count of 0 is below 1", function() CCRepeat:create(CCDelayTime:create(1), 0) end},
    {"item 2 of the array is not an action",
     function() CCSequence:create(array(CCDelayTime:create(1), CCNode:create())) end},
    {"item 1 of the array is not an action", function() CCSpawn:create(array(node)) end},
    {"CCSpeed: the inner action must not be null", function() CCSpeed:create(nil, 2) end},
    {"CCActionEase: the inner action is null", function() CCEaseSineIn:create(nil) end},
    {"CCPointArray: no point 3 to remove (1 points)", function()
        local points = CCPointArray:create(1)
        points:addControlPoint(ccp(0, 0))
        points:removeControlPointAtIndex(3)
    end},
    {"Invalid configuration. It must at least have one control point",
     function() CCCatmullRomTo:create(1, CCPointArray:create(0)) end},
    {"error in function 'addChild': argument #", function() CCMenu:create():addChild(CCSprite:create()) end},
    {"error in function 'registerScriptTapHandler': argument #",
     function() CCMenuItemImage:create():registerScriptTapHandler(nil) end},
    {"CCOrbitCamera: sphericalRadius needs a target",
     function() CCOrbitCamera:create(1, 1, 0, 0, 90, 0, 0):sphericalRadius(0, 0, 0) end},
}

local frame = 0
CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    local case = cases[frame]
    if case then
        print("expect: " .. case[1])
        case[2]()
        print("no error: " .. case[1])
    elseif frame == #cases + 1 then
        -- The node it was started on is gone: the action forgot it.
        if kept:getTarget() ~= nil or kept:getOriginalTarget() ~= nil then print("the freed target is still answered") end
        kept:update(0.5)
        kept:release()
        node:runAction(CCMoveBy:create(0.1, ccp(10, 0)))
    elseif frame == #cases + 10 then
        print(string.format("still running at x %d", node:getPositionX()))
    end
end, 0, false)
