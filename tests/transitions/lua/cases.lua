-- Cases of the transition bindings, one row each, run by the case table
-- of tests/support/lua. The script runs as the engine runs package
-- scripts, so the engine's refusals are Lua errors. It hands the rows
-- that failed, one per line, to keep().

local function scene() return CCScene:create() end
local winSize = CCDirector:sharedDirector():getWinSize()

local cases = {
    {'orientation constants', function()
        return {kCCTransitionOrientationLeftOver, kCCTransitionOrientationRightOver,
                kCCTransitionOrientationUpOver, kCCTransitionOrientationDownOver}
    end, {0, 1, 0, 1}},
    {'create answers its own class', function() return tolua.type(CCTransitionRotoZoom:create(1, scene())) end,
     'CCTransitionRotoZoom'},
    {'flip with two arguments', function() return tolua.type(CCTransitionFlipX:create(1, scene())) end,
     'CCTransitionFlipX'},
    {'flip with any orientation number', function()
        return tolua.type(CCTransitionZoomFlipY:create(1, scene(), 5)) end, 'CCTransitionZoomFlipY'},
    {'fade through black', function() return tolua.type(CCTransitionFade:create(1, scene())) end, 'CCTransitionFade'},
    {'fade through a colour', function()
        return tolua.type(CCTransitionFade:create(1, scene(), ccc3(255, 255, 255))) end, 'CCTransitionFade'},
    {'fade with nil colour', function() return CCTransitionFade:create(1, scene(), nil) end,
     "error:#ferror in function 'create'."},
    {'page turn without its flag', function() return CCTransitionPageTurn:create(1, scene()) end,
     "error:#ferror in function 'create'."},
    {'page turn with nil as its flag', function()
        return tolua.type(CCTransitionPageTurn:create(1, scene(), nil)) end, 'CCTransitionPageTurn'},
    {'surplus argument', function() return CCTransitionRotoZoom:create(1, scene(), 3) end,
     "error:#ferror in function 'create'."},
    {'create called with a dot', function() return CCTransitionRotoZoom.create(1, scene()) end,
     "error:#ferror in function 'create'."},
    {'create on another class table', function() return CCTransitionRotoZoom.create(CCTransitionFade, 1, scene()) end,
     "error:#ferror in function 'create'."},
    {'no scene', function() return CCTransitionScene:create(1, nil) end,
     'error:ASSERT FAILED ON LUA EXECUTE: Argument scene must be non-nil'},
    {'plain progress', function() return CCTransitionProgress:create(1, scene()) end,
     'error:ASSERT FAILED ON LUA EXECUTE: override me - abstract class'},
    {'progress variant', function() return tolua.type(CCTransitionProgressInOut:create(1, scene())) end,
     'CCTransitionProgressInOut'},
    {'move-in B answers action through move-in L', function()
        return tolua.type(CCTransitionMoveInB:create(1, scene()):action()) end, 'CCActionInterval'},
    {'move-in B places its scene with its own initScenes', function()
        local s = scene()
        CCTransitionMoveInB:create(1, s):initScenes()
        return s:getPositionY() == -winSize.height
    end, true},
    {'slide-in R eases through slide-in L', function()
        local t = CCTransitionSlideInR:create(1, scene())
        return tolua.type(t:easeActionWithAction(t:action()))
    end, 'CCActionInterval'},
    {'tile fade action of a size', function()
        return tolua.type(CCTransitionFadeUp:create(1, scene()):actionWithSize(CCSizeMake(4, 3))) end,
     'CCActionInterval'},
    {'tile fade action of nil', function() return CCTransitionFadeUp:create(1, scene()):actionWithSize(nil) end,
     "error:#ferror in function 'actionWithSize'."},
    {'page turn action of nil', function()
        return CCTransitionPageTurn:create(1, scene(), true):actionWithSize(nil) end,
     "error:#ferror in function 'actionWithSize'."},
    {'page turn hides the short initWithDuration', function()
        local t = CCTransitionPageTurn:new()
        local ok, err = pcall(function() return t:initWithDuration(1, scene()) end)
        t:release()
        return ok or err:find("error in function 'initWithDuration'.", 1, true) ~= nil
    end, true},
    {'a flip hides the short initWithDuration', function()
        local t = CCTransitionFlipX:new()
        local ok, err = pcall(function() return t:initWithDuration(1, scene()) end)
        t:release()
        return ok or err:find("error in function 'initWithDuration'.", 1, true) ~= nil
    end, true},
    {'a fade made by new takes the short initWithDuration', function()
        local t = CCTransitionFade:new()
        local ok = t:initWithDuration(1, scene())
        t:release()
        return ok
    end, true},
    {'a fade made by new refuses a nil colour', function()
        local t = CCTransitionFade:new()
        local ok, err = pcall(function() return t:initWithDuration(1, scene(), nil) end)
        t:release()
        return ok or err:find("error in function 'initWithDuration'.", 1, true) ~= nil
    end, true},
    {'calling a class table', function() return tolua.type(CCTransitionFade()) end, 'CCTransitionFade'},
    {'calling a progress variant table', function() return CCTransitionProgressRadialCW() end,
     'error:Attempt to call a non-callable object.'},
    {'finish, draw and cleanup of a transition that never ran', function()
        local t = CCTransitionCrossFade:create(1, scene())
        t:finish()
        t:finish()
        t:draw()
        t:cleanup()
        t:cleanup()
        t:hideOutShowIn()
        return 'quiet'
    end, 'quiet'},
    {'methods of a transition made by new and never initialised', function()
        local t = CCTransitionScene:new_local()
        t:draw()
        t:hideOutShowIn()
        t:cleanup()
        return 'quiet'
    end, 'quiet'},
    {'finish of a transition made by new', function() CCTransitionScene:new_local():finish() end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCTransitionScene: finish on a transition that has no scenes; refused'},
}

keep(runCases(cases))
