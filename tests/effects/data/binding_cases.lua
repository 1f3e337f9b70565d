-- Cases of the grid, tile and progress action bindings, the action
-- manager and the animation, atlas, camera and parallax classes, one row
-- each, run by the case table of tests/support/lua. The script runs as the
-- engine runs package scripts, so the engine's refusals are Lua errors.
-- The rows that failed are left in `failures`, one per line.

local size = CCSizeMake
local function node() return CCNode:create() end
local function started(action, target)
    action:startWithTarget(target or node())
    return action
end

local cases = {
    -- Grid action bases.
    {'vertex is a copy; setVertex writes; original stays', function()
        local a = started(CCWaves3D:create(1, size(4, 4), 1, 10))
        local v = a:vertex(ccp(1, 1))
        local x = v.x
        v.z = 7
        local before = a:vertex(ccp(1, 1)).z
        a:setVertex(ccp(1, 1), v)
        return {before, a:vertex(ccp(1, 1)).z, a:originalVertex(ccp(1, 1)).z, a:vertex(ccp(1, 1)).x == x}
    end, {0, 7, 0, true}},
    {'tile is a copy; setTile writes; original stays', function()
        local a = started(CCShakyTiles3D:create(1, size(2, 2), 1, false))
        local q = a:tile(ccp(1, 0))
        q.tr.z = 3
        local before = a:tile(ccp(1, 0)).tr.z
        a:setTile(ccp(1, 0), q)
        return {before, a:tile(ccp(1, 0)).tr.z, a:originalTile(ccp(1, 0)).tr.z}
    end, {0, 3, 0}},
    {'const point position accepted', function()
        local a = started(CCLens3D:create(1, size(4, 4), ccp(2, 2), 10))
        return a:vertex(a:getPosition()).x >= 0
    end, true},
    {'nil position refused', function() started(CCWaves3D:create(1, size(2, 2), 1, 1)):vertex(nil) end,
     "error:#ferror in function 'vertex'."},
    {'fractional position refused', function() started(CCWaves3D:create(1, size(4, 4), 1, 1)):vertex(ccp(1.5, 2)) end,
     'error:Numbers must be integers'},
    {'position outside the grid refused', function() started(CCWaves3D:create(1, size(2, 2), 1, 1)):vertex(ccp(3, 0)) end,
     'error:outside the grid'},
    {'vertex before start refused', function() CCWaves3D:create(1, size(2, 2), 1, 1):vertex(ccp(0, 0)) end,
     'error:ASSERT FAILED ON LUA EXECUTE: '},
    {'tile of a 3D grid refused', function()
        local target = node()
        started(CCWaves3D:create(1, size(2, 2), 1, 1), target)
        local tiles = CCShakyTiles3D:create(1, size(2, 2), 1, false)
        -- Started and then its node handed a grid of the other kind.
        tiles:startWithTarget(target)
        target:setGrid(CCGrid3D:create(size(2, 2)))
        return tiles:tile(ccp(0, 0))
    end, 'error:ASSERT FAILED ON LUA EXECUTE: '},
    {'tiled create with nil size', function() return CCTiledGrid3DAction:create(1, nil) end,
     "error:#ferror in function 'create'."},
    {'two getGrid calls give two grids of one size', function()
        local a = CCWaves3D:create(1, size(3, 2), 1, 1)
        local g1, g2 = a:getGrid(), a:getGrid()
        return {rawequal(g1, g2), g1:getGridSize().width, g2:getGridSize().height, tolua.type(g1)}
    end, {false, 3, 2, 'CCGridBase'}},
    {'getGrid of a plain grid action refused', function() CCGridAction:create(1, size(2, 2)):getGrid() end,
     'error:ASSERT FAILED ON LUA EXECUTE: '},
    {'reverse is an interval action', function()
        return tolua.type(CCGridAction:create(1, size(2, 2)):reverse())
    end, 'CCActionInterval'},
    {'reverse answers no vertex', function() return CCWaves3D:create(1, size(2, 2), 1, 1):reverse().vertex end, nil},

    -- Amplitude wrappers and grid instants.
    {'wrapper rate', function()
        local w = CCAccelDeccelAmplitude:create(CCWaves3D:create(1, size(2, 2), 1, 1), 2)
        w:setRate(3)
        return {w:getRate(), w:getDuration(), tolua.type(w)}
    end, {3, 2, 'CCAccelDeccelAmplitude'}},
    {'wrapper drives the amplitude rate', function()
        local waves = CCWaves3D:create(1, size(2, 2), 1, 1)
        local w = CCAccelAmplitude:create(waves, 1)
        w:setRate(2)
        started(w)
        w:update(0.5)
        return waves:getAmplitudeRate()
    end, 0.25},
    {'wrapper of nil refused', function() return CCDeccelAmplitude:create(nil, 1) end,
     'error:the wrapped action is null'},
    {'wrapper of an instant refused', function() return CCAccelAmplitude:create(CCStopGrid:create(), 1) end,
     'error:not an interval action'},
    {'wrappers that would run each other refused', function()
        local a = CCAccelAmplitude:create(CCWaves3D:create(1, size(2, 2), 1, 1), 1)
        local b = CCDeccelAmplitude:create(CCEaseIn:create(a, 2), 1)
        return a:initWithAction(b, 1)
    end, 'error:already runs this one'},
    {'wrapper reverse is an interval action', function()
        local r = CCDeccelAmplitude:create(CCWaves3D:create(1, size(2, 2), 1, 1), 1):reverse()
        return {tolua.type(r), r.getRate}
    end, {'CCActionInterval', nil}},
    {'reuse and stop grid', function()
        local target = node()
        started(CCWaves3D:create(1, size(2, 2), 1, 1), target)
        local reuse = CCReuseGrid:create(2)
        reuse:startWithTarget(target)
        local reused = target:getGrid():getReuseGrid()
        CCStopGrid:create():startWithTarget(target)
        return {reused, target:getGrid():isActive(), reuse:initWithTimes(1)}
    end, {2, false, true}},

    -- 3D effects.
    {'lens create with nil size', function() return CCLens3D:create(1, nil, ccp(1, 1), 1) end,
     "error:#ferror in function 'create'."},
    {'lens create with a size for the position', function() return CCLens3D:create(1, size(2, 2), size(1, 1), 1) end,
     "error:#ferror in function 'create'."},
    {'lens create with an extra argument', function() return CCLens3D:create(1, size(2, 2), ccp(1, 1), 1, 1) end,
     "error:#ferror in function 'create'."},
    {'getPosition is a copy of the position', function()
        local lens = CCLens3D:create(1, size(2, 2), ccp(5, 6), 10)
        local p = lens:getPosition()
        lens:setPosition(ccp(8, 9))
        return {p.x, p.y, lens:getPosition().x, tolua.type(p)}
    end, {5, 6, 8, 'const CCPoint'}},
    {'getPosition handle taken by setPosition and lens/ripple create', function()
        local p = CCRipple3D:create(1, size(2, 2), ccp(3, 4), 10, 1, 1):getPosition()
        local lens = CCLens3D:create(1, size(2, 2), p, 10)
        local ripple = CCRipple3D:create(1, size(2, 2), p, 10, 1, 1)
        ripple:setPosition(p)
        return {lens:getPosition().x, ripple:getPosition().y}
    end, {3, 4}},
    {'twirl refuses a const point centre', function()
        local p = CCLens3D:create(1, size(2, 2), ccp(3, 4), 10):getPosition()
        return CCTwirl:create(1, size(2, 2), p, 1, 1)
    end, "error:#ferror in function 'create'."},
    {'twirl takes a point centre', function() return CCTwirl:create(1, size(2, 2), ccp(3, 4), 1, 1):getPosition().y end, 4},
    {'flipY answers initWithSize through flipX', function() return CCFlipY3D:create(1):initWithSize(size(1, 1), 2) end,
     true},
    {'initWithSize other than 1 x 1', function() return CCFlipX3D:create(1):initWithSize(size(2, 2), 1) end,
     'error:ASSERT FAILED ON LUA EXECUTE: Grid size must be (1,1)'},
    {'amplitude rate of waves 3D', function()
        local w = CCWaves3D:create(1, size(2, 2), 1, 1)
        w:setAmplitudeRate(0.25)
        w:setAmplitude(12)
        return {w:getAmplitudeRate(), w:getAmplitude()}
    end, {0.25, 12}},
    {'amplitude rate of lens 3D asserts', function() CCLens3D:create(1, size(2, 2), ccp(1, 1), 1):setAmplitudeRate(1) end,
     'error:ASSERT FAILED ON LUA EXECUTE: '},
    {'lens effect and concave', function()
        local lens = CCLens3D:create(1, size(2, 2), ccp(1, 1), 1)
        lens:setLensEffect(0.5)
        lens:setConcave(true)
        return lens:getLensEffect()
    end, 0.5},
    {'shaky range 0 refused', function() return CCShaky3D:create(1, size(2, 2), 0, false) end,
     'error:leaves no offsets'},
    {'shaky range -2.5 passes -2 (refused)', function() return CCShaky3D:create(1, size(2, 2), -2.5, false) end,
     'error:the range -2 leaves'},
    {'waves with both directions', function()
        return tolua.type(CCWaves:create(1, size(2, 2), 2, 5, true, false))
    end, 'CCWaves'},
    {'page turn update through its second registration', function()
        local p = started(CCPageTurn3D:create(1, size(4, 4)))
        p:update(1)
        return p:vertex(ccp(4, 4)).z == p:vertex(ccp(4, 4)).z
    end, true},
    {'page turn create with a bad size', function() return CCPageTurn3D:create(1, 2) end,
     "error:#ferror in function 'create'."},
    {'page turn update without time', function() CCPageTurn3D:create(1, size(2, 2)):update() end,
     "error:#ferror in function 'update'."},
    {'grid over 65,536 vertices refused at start', function() started(CCWaves3D:create(1, size(300, 300), 1, 1)) end,
     'error:ASSERT FAILED ON LUA EXECUTE: '},

    -- Tile effects.
    {'turn-off create with a seed, without, with a string', function()
        return {tolua.type(CCTurnOffTiles:create(1, size(2, 2), 7)), tolua.type(CCTurnOffTiles:create(1, size(2, 2)))}
    end, {'CCTurnOffTiles', 'CCTurnOffTiles'}},
    {'turn-off create with a word for the seed', function() return CCTurnOffTiles:create(1, size(2, 2), 'seven') end,
     "error:#ferror in function 'create'."},
    {'testFunc before start', function()
        return CCFadeOutTRTiles:create(1, size(4, 4)):testFunc(size(1, 1), 0.5)
    end, 0.015625},
    {'testFunc of each fade reaches its own', function()
        local t = {}
        for _, c in ipairs({CCFadeOutBLTiles, CCFadeOutUpTiles, CCFadeOutDownTiles}) do
            t[#t + 1] = c:create(1, size(4, 4)):testFunc(size(2, 2), 0.5)
        end
        return t
    end, {1, 1, 1}},
    {'fade down answers turnOnTile and transformTile through its bases', function()
        local f = started(CCFadeOutDownTiles:create(1, size(2, 2)))
        f:turnOffTile(ccp(1, 1))
        local off = f:tile(ccp(1, 1)).tr.x
        f:turnOnTile(ccp(1, 1))
        f:transformTile(ccp(0, 0), 1)
        return {off, f:tile(ccp(1, 1)).tr.x == f:originalTile(ccp(1, 1)).tr.x}
    end, {0, true}},
    {'turnOffTile before start refused', function() CCTurnOffTiles:create(1, size(2, 2)):turnOffTile(ccp(0, 0)) end,
     'error:before the effect started'},
    {'turnOffTile outside the grid refused', function()
        started(CCTurnOffTiles:create(1, size(2, 2))):turnOffTile(ccp(2, 0))
    end, 'error:is not a tile of the grid'},
    {'getDelta before start refused', function() CCShuffleTiles:create(1, size(2, 2), 1):getDelta(size(0, 0)) end,
     'error:getDelta before the effect started'},
    {'getDelta gives a new size each call', function()
        local s = started(CCShuffleTiles:create(1, size(3, 3), 5))
        local d = s:getDelta(size(1, 1))
        local w = d.width
        d.width = 99
        return {s:getDelta(size(1, 1)).width == w, rawequal(d, s:getDelta(size(1, 1)))}
    end, {true, false}},
    {'placeTile of nil refused', function() started(CCShuffleTiles:create(1, size(2, 2), 1)):placeTile(ccp(0, 0), nil) end,
     'error:placeTile before the effect started'},
    {'shuffle of one number', function()
        return {CCShuffleTiles:create(1, size(2, 2), 1):shuffle(42, 1), CCTurnOffTiles:create(1, size(2, 2)):shuffle(9, 0)}
    end, {42, 9}},
    {'shuffle past the one number refused', function() return CCShuffleTiles:create(1, size(2, 2), 1):shuffle(4, 2) end,
     'error:runs past the one number'},
    {'waves and jump tiles amplitudes', function()
        local w = CCWavesTiles3D:create(1, size(2, 2), 1, 4)
        local j = CCJumpTiles3D:create(1, size(2, 2), 1, 6)
        w:setAmplitudeRate(0.5)
        j:setAmplitude(8)
        return {w:getAmplitude(), w:getAmplitudeRate(), j:getAmplitude(), j:getAmplitudeRate()}
    end, {4, 0.5, 8, 1}},
    {'split rows 3.7 rows makes 3', function()
        local target = node()
        started(CCSplitRows:create(1, 3.7), target)
        return target:getGrid():getGridSize().height
    end, 3},
    {'split cols over a node', function()
        local target = node()
        local s = started(CCSplitCols:create(1, 2), target)
        s:update(0.5)
        return {target:getGrid():getGridSize().width, s:tile(ccp(0, 0)).bl.y ~= 0}
    end, {2, true}},
    {'shattered range 0 refused', function() return CCShatteredTiles3D:create(1, size(2, 2), 0, true) end,
     'error:leaves no offsets'},

    -- Progress actions.
    {'progress to on a timer', function()
        local timer = CCProgressTimer:create(CCSprite:create('white.png'))
        local a = started(CCProgressTo:create(1, 80), timer)
        a:update(0.5)
        return timer:getPercentage()
    end, 40},
    {'progress from-to and its reverse', function()
        local a = CCProgressFromTo:create(1, 20, 60)
        local timer = CCProgressTimer:create(CCSprite:create('white.png'))
        local r = a:reverse()
        r:startWithTarget(timer)
        r:update(0.25)
        return {tolua.type(r), timer:getPercentage()}
    end, {'CCActionInterval', 50}},
    {'progress on a plain node refused', function() started(CCProgressTo:create(1, 50), CCSprite:create('white.png')) end,
     'error:the target is not a progress timer'},

    -- The action manager.
    {'running actions of an object that never ran one', function()
        return CCDirector:sharedDirector():getActionManager():numberOfRunningActionsInTarget(node())
    end, 0},
    {'a manager of the script steps only when asked', function()
        local m = CCActionManager:new()
        local target = node()
        m:addAction(CCMoveBy:create(1, ccp(100, 0)), target, false)
        local n = m:numberOfRunningActionsInTarget(target)
        -- An interval action's first step only starts its clock.
        m:update(0)
        m:update(0.5)
        local x = target:getPositionX()
        m:removeAllActions()
        local left = m:numberOfRunningActionsInTarget(target)
        m:release()
        return {n, x, left}
    end, {1, 50, 0}},
    {'getActionByTag truncates and saturates the tag', function()
        local m = CCActionManager()
        local target = node()
        local a = CCMoveBy:create(1, ccp(1, 0))
        a:setTag(7)
        local b = CCMoveBy:create(1, ccp(1, 0))
        b:setTag(0)
        m:addAction(a, target, true)
        m:addAction(b, target, true)
        return {rawequal(m:getActionByTag(7.9, target), a), rawequal(m:getActionByTag(-1, target), b),
                m:getActionByTag(3, target)}
    end, {true, true, nil}},
    {'removeActionByTag and removeAction', function()
        local m = CCActionManager:new_local()
        local target = node()
        local a = CCMoveBy:create(1, ccp(1, 0))
        a:setTag(4)
        m:addAction(a, target, false)
        m:addAction(CCMoveBy:create(1, ccp(1, 0)), target, false)
        m:removeActionByTag(4, target)
        local n = m:numberOfRunningActionsInTarget(target)
        m:removeAction(nil)
        m:removeAllActionsFromTarget(target)
        return {n, m:numberOfRunningActionsInTarget(target)}
    end, {1, 0}},
    {'pause all twice, resume the first set', function()
        local m = CCActionManager:new_local()
        local a, b, paused = node(), node(), node()
        m:addAction(CCMoveBy:create(1, ccp(10, 0)), a, false)
        m:addAction(CCMoveBy:create(1, ccp(10, 0)), b, false)
        m:addAction(CCMoveBy:create(1, ccp(10, 0)), paused, true)
        m:update(0)
        local first = m:pauseAllRunningActions()
        local second = m:pauseAllRunningActions()
        m:resumeTargets(first)
        m:update(0.5)
        return {first:count(), second:count(), a:getPositionX(), b:getPositionX(), paused:getPositionX()}
    end, {2, 0, 5, 5, 0}},
    {'pause and resume one target', function()
        local m = CCActionManager:new_local()
        local a = node()
        m:addAction(CCMoveBy:create(1, ccp(10, 0)), a, false)
        m:update(0)
        m:pauseTarget(a)
        m:update(0.5)
        local x = a:getPositionX()
        m:resumeTarget(a)
        m:update(0.5)
        return {x, a:getPositionX()}
    end, {0, 5}},
    {'addAction of nil', function() CCActionManager:new_local():addAction(nil, node(), false) end,
     'error:ASSERT FAILED ON LUA EXECUTE: '},
    {'addAction to nil', function() CCActionManager:new_local():addAction(CCMoveBy:create(1, ccp(1, 0)), nil, false) end,
     'error:ASSERT FAILED ON LUA EXECUTE: '},
    {'removeActionByTag with the invalid tag', function() CCActionManager:new_local():removeActionByTag(4294967295, node()) end,
     'error:ASSERT FAILED ON LUA EXECUTE: '},
    {'manager with an argument', function() return CCActionManager:new(1) end, "error:#ferror in function 'new'."},

    -- Animations.
    {'animation create forms', function()
        local frame = CCAnimationFrame:new()
        frame:initWithSpriteFrame(nil, 2, nil)
        local frames = CCArray:create()
        frames:addObject(frame)
        frame:release()
        return {CCAnimation:create(frames, 0.1):getLoops(), CCAnimation:create(frames, 0.1, 3):getLoops(),
                CCAnimation:create():getTotalDelayUnits(), CCAnimation:create(frames, 0.5):getDuration()}
    end, {1, 3, 0, 1}},
    {'animation create with an array and no delay', function() return CCAnimation:create(CCArray:create()) end,
     "error:#ferror in function 'create'."},
    {'animation of sprite frames', function()
        local frames = CCArray:create()
        frames:addObject(CCSpriteFrame:create('white.png', CCRectMake(0, 0, 8, 8)))
        frames:addObject(node())
        local a = CCAnimation:createWithSpriteFrames(frames, 0.25)
        a:addSpriteFrameWithFileName('white.png')
        a:addSpriteFrameWithFileName('missing.png')
        return {a:getFrames():count(), a:getTotalDelayUnits(), a:getDelayPerUnit()}
    end, {2, 2, 0.25}},
    {'animation copy is the script\'s', function()
        local a = CCAnimation:create()
        a:setLoops(4)
        a:setRestoreOriginalFrame(true)
        local c = a:copy()
        local r = {c:getLoops(), c:getRestoreOriginalFrame(), rawequal(a, c)}
        c:release()
        return r
    end, {4, true, false}},
    {'addSpriteFrame on an animation never initialised', function()
        local a = CCAnimation:new_local()
        a:addSpriteFrameWithTexture(CCTextureCache:sharedTextureCache():addImage('white.png'), CCRectMake(0, 0, 4, 4))
    end, 'error:addSpriteFrame refused'},
    {'animation frame made by new', function()
        local f = CCAnimationFrame()
        f:setDelayUnits(3)
        return {f:getSpriteFrame(), f:getDelayUnits(), f:getUserInfo()}
    end, {nil, 3, nil}},
    {'animation cache by name', function()
        local cache = CCAnimationCache:sharedAnimationCache()
        cache:addAnimation(CCAnimation:create(), 'walk')
        local found = cache:animationByName('walk') ~= nil
        cache:removeAnimationByName('walk')
        return {found, cache:animationByName('walk')}
    end, {true, nil}},
    {'a second cache is empty until init', function()
        local cache = CCAnimationCache:new_local()
        cache:addAnimation(CCAnimation:create(), 'a')
        local before = cache:animationByName('a')
        cache:init()
        cache:addAnimation(CCAnimation:create(), 'a')
        return {before, cache:animationByName('a') ~= nil}
    end, {nil, true}},
    {'purged shared cache handle is cut loose', function()
        local cache = CCAnimationCache:sharedAnimationCache()
        CCAnimationCache:purgeSharedAnimationCache()
        return cache:animationByName('x')
    end, "error:invalid 'self' in function 'animationByName'"},

    -- Atlas node.
    {'atlas node from a file', function()
        local atlas = CCAtlasNode:create('white.png', 4, 4, 3)
        atlas:setColor(ccc3(10, 20, 30))
        local c = atlas:getColor()
        atlas:setColor(ccc3(1, 2, 3))
        return {c.r, c.b, tolua.type(atlas:getTexture())}
    end, {10, 30, 'CCTexture2D'}},
    {'atlas node of a zero tile', function() return CCAtlasNode:create('white.png', 0, 4, 1) end, nil},
    {'atlas node made by new has no texture', function() return CCAtlasNode:new_local():getTexture() end, nil},
    {'abstract updateAtlasValues', function() CCAtlasNode:create('white.png', 4, 4, 1):updateAtlasValues() end,
     'error:CCAtlasNode:Abstract updateAtlasValue not overridden'},
    {'atlas getColor is refused where ccColor3B is checked', function()
        local atlas = CCAtlasNode:create('white.png', 4, 4, 1)
        return CCMotionStreak:create(1, 1, 1, ccc3(1, 1, 1), 'white.png'):tintWithColor(atlas:getColor())
    end, "error:#ferror in function 'tintWithColor'."},

    -- Camera.
    {'camera eye of a new camera', function()
        local c = CCCamera:new_local()
        local x, y, z = c:getEyeXYZ(9, 9, 9)
        return {x, y, z == CCCamera:getZEye()}
    end, {0, 0, true}},
    {'camera getter without numbers', function() return CCCamera:new_local():getEyeXYZ() end,
     "error:#ferror in function 'getEyeXYZ'."},
    {'getZEye on an object', function() local c = CCCamera() return c:getZEye() end,
     "error:#ferror in function 'getZEye'."},
    {'camera centre and description', function()
        local c = CCCamera()
        c:setCenterXYZ(1, 2.5, 3)
        c:setDirty(true)
        local x, y, z = c:getCenterXYZ(0, 0, 0)
        return {x, y, z, c:isDirty(), c:description()}
    end, {1, 2.5, 3, true, '<CCCamera | center = (1.00,2.50,3.00)>'}},

    -- Parallax node.
    {'parallax child with ratio and offset', function()
        local p = CCParallaxNode:create()
        local child = node()
        p:addChild(child, 1, ccp(0.5, 0.5), ccp(10, 20))
        return {p:getChildrenCount(), child:getPositionX(), child:getPositionY()}
    end, {1, 10, 20}},
    {'parallax child with a tag', function() CCParallaxNode:create():addChild(node(), 1, 5) end,
     'error:ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead'},
    {'parallax child that has a parent gets no entry', function()
        local p, other, child = CCParallaxNode:create(), node(), node()
        other:addChild(child)
        pcall(p.addChild, p, child, 1, ccp(1, 1), ccp(0, 0))
        other:removeChild(child, true)
        child = nil
        collectgarbage()
        p:setPosition(ccp(5, 5))
        p:visit()
        return p:getChildrenCount()
    end, 0},
    {'parallax remove child', function()
        local p = CCParallaxNode:new_local()
        local child = node()
        p:addChild(child, 1, ccp(1, 1), ccp(0, 0))
        p:removeChild(child, true)
        p:addChild(node(), 1, ccp(1, 1), ccp(0, 0))
        p:removeAllChildrenWithCleanup(true)
        p:visit()
        return p:getChildrenCount()
    end, 0},

    -- Render texture saving: the format is a number; others are refused.
    {'saveToFile with a format other than JPEG or PNG', function()
        return CCRenderTexture:create(4, 4):saveToFile('x.png', 7)
    end, 'error:the image can only be saved as JPG or PNG format'},
    {'saveToFile with a name and no format keeps to its path', function()
        return CCRenderTexture:create(4, 4):saveToFile('/etc/x.png')
    end, false},

    -- Motion streak rows.
    {'streak file form and blend copy', function()
        local s = CCMotionStreak:create(1, 1, 4, ccc3(1, 2, 3), 'white.png')
        local b = s:getBlendFunc()
        s = nil
        collectgarbage()
        return b.src > 0
    end, true},
    {'streak with nil colour', function() return CCMotionStreak:create(1, 1, 4, nil, 'white.png') end,
     "error:#ferror in function 'create'."},
}

failures = runCases(cases)
