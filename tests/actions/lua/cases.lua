-- Cases of the action and menu bindings, one row each, run by the case
-- table of tests/support/lua. The script runs as the engine runs package
-- scripts, so the engine's refusals are Lua errors. It hands the rows
-- that failed, one per line, to keep().

local function array(...)
    local a = CCArray:create()
    for _, v in ipairs({...}) do a:addObject(v) end
    return a
end

local function sprite() return CCSprite:create() end
local function move(d) return CCMoveBy:create(d or 1, ccp(10, 0)) end
local function round(x) return math.floor(x * 1000 + 0.5) / 1000 end

-- Runs an action on a fresh node from its start to the given fraction.
local function runTo(action, node, t)
    action:startWithTarget(node)
    action:update(t)
    return node
end

local cases = {
    -- The action bases.
    {'description of a new action', function() return CCAction:create():description() end, '<CCAction | Tag = -1>'},
    {'kCCActionTagInvalid', function() return kCCActionTagInvalid end, -1},
    {'setTag truncates up', function() local a = CCAction:create() a:setTag(2.9) return a:getTag() end, 2},
    {'setTag truncates down', function() local a = CCAction:create() a:setTag(-2.9) return a:getTag() end, -2},
    {'follow without a boundary', function() return CCFollow:create(sprite()):isBoundarySet() end, false},
    {'follow with a boundary', function() return CCFollow:create(sprite(), CCRect(0, 0, 100, 100)):isBoundarySet() end, true},
    {'follow with an explicit nil rect', function() return CCFollow:create(sprite(), nil) end,
     "error:error in function 'create'."},
    {'follow of nil', function() return CCFollow:create(nil) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCFollow: the followed node must not be null'},
    {'reverse of a bare finite action', function()
        local a = CCFiniteTimeAction:new()
        local r = a:reverse()
        a:release()
        return r
    end, nil},
    {'new is not inherited by CCSequence', function() return CCSequence:new() end, "error:error in function 'new'."},
    {'calling the CCSpeed table', function() local s = CCSpeed() return tolua.type(s) end, 'CCSpeed'},
    {'calling the CCSpeed table with an argument', function() return CCSpeed(1) end, "error:error in function 'new'."},
    {'stop with an extra argument', function() CCAction:create():stop(1) end, "error:error in function 'stop'."},
    {'stop on the class table', function() CCAction.stop(CCAction) end, "error:error in function 'stop'."},
    {'method on nil', function() CCAction.isDone(nil) end, "error:invalid 'self' in function 'isDone'"},
    {'speed keeps its inner action handle', function()
        local m = move()
        return rawequal(CCSpeed:create(m, 2):getInnerAction(), m)
    end, true},
    {'speed of nil', function() return CCSpeed:create(nil, 1) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCSpeed: the inner action must not be null'},
    {'speed reverse is a speed action', function() return tolua.type(CCSpeed:create(move(), 2):reverse()) end, 'CCSpeed'},
    {'amplitude of a plain interval action', function() CCActionInterval:create(1):setAmplitudeRate(1) end,
     'error:ASSERT FAILED ON LUA EXECUTE: '},
    {'setTarget nil clears the target', function()
        local a = CCAction:create()
        a:setTarget(sprite())
        a:setTarget(nil)
        return a:getTarget()
    end, nil},
    {'released handle is invalid', function()
        local a = CCAction:new()
        a:release()
        return a:getTag()
    end, "error:invalid 'self' in function 'getTag'"},

    -- Instant actions.
    {'remove self with cleanup by default', function()
        local parent, child = CCNode:create(), CCNode:create()
        parent:addChild(child)
        runTo(CCRemoveSelf:create(), child, 1)
        return parent:getChildrenCount()
    end, 0},
    {'flipX of nil is false', function()
        local s = sprite()
        s:setFlipX(true)
        runTo(CCFlipX:create(nil), s, 1)
        return s:isFlipX()
    end, false},
    {'flipX without an argument', function() return CCFlipX:create() end, "error:error in function 'create'."},
    {'place at nil', function() return CCPlace:create(nil) end, "error:error in function 'create'."},
    {'reverse of show hides', function()
        local s = sprite()
        local r = CCShow:create():reverse()
        runTo(r, s, 1)
        return {tolua.type(r), s:isVisible()}
    end, {'CCFiniteTimeAction', false}},
    {'call-function node argument', function()
        local node = sprite()
        local got
        runTo(CCCallFuncN:create(function(n) got = n end), node, 1)
        return rawequal(got, node)
    end, true},
    {'call-function before start has no argument', function()
        local count = -1
        CCCallFuncN:create(function(...) count = select('#', ...) end):update(1)
        return count
    end, 0},
    {'one function in two call-function actions', function()
        local calls = 0
        local f = function() calls = calls + 1 end
        CCCallFunc:create(f):update(1)
        CCCallFunc:create(f):update(1)
        return calls
    end, 2},
    {'copy of a call-function calls the same function', function()
        local calls = 0
        local a = CCCallFunc:create(function() calls = calls + 1 end)
        a:reverse():update(1)
        return calls
    end, 1},
    {'call-function without a function', function() return CCCallFunc:create() end, "error:error in function 'create'."},
    {'call-function with a number', function() return CCCallFunc:create(3) end, "error:error in function 'create'."},
    {'call-function with nil', function() return CCCallFuncN:create(nil) end, "error:error in function 'create'."},

    -- Composites.
    {'sequence of nothing', function() return CCSequence:create(CCArray:create()) end, nil},
    {'sequence of one', function() return CCSequence:create(array(move(2))):getDuration() end, 2},
    {'sequence of 1, 2 and 3 seconds', function() return CCSequence:create(array(move(1), move(2), move(3))):getDuration() end, 6},
    {'spawn of 1, 2 and 3 seconds', function() return CCSpawn:create(array(move(1), move(2), move(3))):getDuration() end, 3},
    {'sequence runs in order', function()
        local s = sprite()
        local seq = CCSequence:create(array(CCMoveBy:create(1, ccp(10, 0)), CCMoveBy:create(1, ccp(0, 20))))
        runTo(seq, s, 0.5)
        return {s:getPositionX(), s:getPositionY()}
    end, {10, 0}},
    {'sequence holding a string', function() return CCSequence:create(array(move(), CCNode:create())) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCSequence: item 2 of the array is not an action'},
    {'spawn holding a node', function() return CCSpawn:create(array(CCNode:create())) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCSpawn: item 1 of the array is not an action'},
    {'sequence of nil', function() return CCSequence:create(nil) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCSequence: no array of actions given'},
    {'sequence from a Lua table', function() return CCSequence:create({move()}) end, "error:error in function 'create'."},
    {'two-action sequence with nil', function() return CCSequence:createWithTwoActions(move(), nil) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCSequence: an action of the sequence is null'},
    {'copy of a sequence holding a bare finite action', function()
        local part = CCFiniteTimeAction:new()
        part:setDuration(2)
        local c = CCSequence:createWithTwoActions(part, move(1)):copy()
        local d = tolua.cast(c, 'CCSequence'):getDuration()
        c:release()
        part:release()
        return d
    end, 3},
    {'sequence reverse type', function() return tolua.type(CCSequence:createWithTwoActions(move(), move()):reverse()) end,
     'CCActionInterval'},
    {'repeat 2.7 times', function() return CCRepeat:create(move(1), 2.7):getDuration() end, 2},
    {'repeat 0 times', function() return CCRepeat:create(move(1), 0) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCRepeat: a repeat count of 0 is below 1'},
    {'repeat -1 times', function() return CCRepeat:create(move(1), -1) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCRepeat: a repeat count of -1 is below 1 (CCRepeatForever repeats without end)'},
    {'repeat of nil', function() return CCRepeat:create(nil, 2) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCRepeat: the repeated action is null'},
    {'repeat of an instant action', function() return tolua.type(CCRepeat:create(CCCallFunc:create(function() end), 2)) end,
     'CCRepeat'},
    {'repeat forever of an instant action', function() return CCRepeatForever:create(CCShow:create()) end,
     "error:error in function 'create'."},
    {'repeat forever is never done', function()
        local r = CCRepeatForever:create(move(0.1))
        runTo(r, sprite(), 0)
        for _ = 1, 20 do r:step(0.05) end
        return r:isDone()
    end, false},
    {'repeat forever of nil', function() return CCRepeatForever:create(nil) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCRepeatForever: the repeated action is null'},

    -- Tweens.
    {'rotate with a duration alone', function() return CCRotateTo:create(1) end, "error:error in function 'create'."},
    {'rotate with two angles', function() return tolua.type(CCRotateTo:create(1, 10, 20)) end, 'CCRotateTo'},
    {'scale with four numbers', function() return CCScaleBy:create(1, 2, 3, 4) end, "error:error in function 'create'."},
    {'move to nil', function() return CCMoveTo:create(1, nil) end, "error:error in function 'create'."},
    {'move to a number', function() return CCMoveTo:create(1, 5) end, "error:error in function 'create'."},
    {'new through the base of CCSkewBy', function() return CCSkewBy:new() end, "error:error in function 'new'."},
    {'fade to 300', function() return runTo(CCFadeTo:create(1, 300), sprite(), 1):getOpacity() end, 255},
    {'fade to -1', function() return runTo(CCFadeTo:create(1, -1), sprite(), 1):getOpacity() end, 0},
    {'move to runs the update of move by', function()
        return runTo(CCMoveTo:create(1, ccp(40, 0)), sprite(), 0.5):getPositionX()
    end, 20},
    {'fade in reverse type', function() return tolua.type(CCFadeIn:create(1):reverse()) end, 'CCActionInterval'},
    {'rotate to has no reverse', function() return CCRotateTo:create(1, 90):reverse() end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCIntervalAction: reverse not implemented.'},
    {'bezier record starts at zero', function()
        local c = ccBezierConfig()
        return {c.endPosition.x, c.controlPoint_1.y, c.controlPoint_2.x}
    end, {0, 0, 0}},
    {'bezier record takes a copy of a point', function()
        local c = ccBezierConfig()
        local p = ccp(5, 6)
        c.endPosition = p
        p.x = 99
        return c.endPosition.x
    end, 5},
    {'bezier field is a view of the record', function()
        local c = ccBezierConfig()
        c.controlPoint_1.x = 3
        return c.controlPoint_1.x
    end, 3},
    {'bezier field view keeps its record', function()
        local view
        do
            local c = ccBezierConfig()
            c.endPosition = ccp(4, 5)
            view = c.endPosition
        end
        collectgarbage()
        collectgarbage()
        view.x = 7
        return {view.x, view.y}
    end, {7, 5}},
    {'bezier field refuses a number', function() local c = ccBezierConfig() c.endPosition = 3 end,
     'error:invalid type in variable assignment.'},
    {'bezier move', function()
        local c = ccBezierConfig()
        c.endPosition = ccp(100, 0)
        c.controlPoint_1 = ccp(0, 0)
        c.controlPoint_2 = ccp(100, 0)
        return runTo(CCBezierBy:create(1, c), sprite(), 1):getPositionX()
    end, 100},

    -- Time, animation, targeted and camera actions.
    {'orbit camera with six numbers', function() return CCOrbitCamera:create(1, 1, 0, 0, 90, 0, 0, 0) end,
     "error:error in function 'create'."},
    {'orbit camera with seven numbers', function() return tolua.type(CCOrbitCamera:create(1, 1, 0, 0, 90, 0, 0)) end,
     'CCOrbitCamera'},
    {'spherical radius wants three numbers', function() return CCOrbitCamera:create(1, 1, 0, 0, 90, 0, 0):sphericalRadius(1, 2) end,
     "error:error in function 'sphericalRadius'."},
    {'animate made by new has no animation', function()
        local a = CCAnimate:new()
        local got = a:getAnimation()
        a:release()
        return got
    end, nil},
    {'targeted action target', function()
        local node = sprite()
        local t = CCTargetedAction:new()
        local before = t:getForcedTarget()
        t:initWithTarget(node, move())
        local after = rawequal(t:getForcedTarget(), node)
        t:release()
        return {before == nil, after}
    end, {true, true}},
    {'targeted action moves its own target', function()
        local other = sprite()
        runTo(CCTargetedAction:create(other, CCMoveBy:create(1, ccp(30, 0))), sprite(), 1)
        return other:getPositionX()
    end, 30},
    {'camera reverse type', function() return tolua.type(CCOrbitCamera:create(1, 1, 0, 0, 90, 0, 0):reverse()) end,
     'CCActionInterval'},
    {'reverse time of a number', function() return CCReverseTime:create(3) end, "error:error in function 'create'."},
    {'reverse time of nil', function() return CCReverseTime:create(nil) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCReverseTime: the action is null'},
    {'reverse of a reverse time of an instant action', function()
        local s = sprite()
        local r = CCReverseTime:create(CCFlipX:create(true)):reverse()
        runTo(r, s, 1)
        return {tolua.type(r), s:isFlipX()}
    end, {'CCActionInterval', true}},
    {'reverse time plays backwards', function()
        return runTo(CCReverseTime:create(CCMoveBy:create(1, ccp(40, 0))), sprite(), 0.25):getPositionX()
    end, 30},

    -- Point lists and splines.
    {'point list clamps indexes', function()
        local a = CCPointArray:create(2)
        a:addControlPoint(ccp(1, 2))
        a:addControlPoint(ccp(3, 4))
        return {a:getControlPointAtIndex(0).x, a:getControlPointAtIndex(9).x, a:getControlPointAtIndex(-1).x}
    end, {1, 3, 1}},
    {'point list keeps copies', function()
        local a = CCPointArray:create(1)
        local p = ccp(1, 2)
        a:addControlPoint(p)
        p.x = 50
        a:getControlPointAtIndex(0).x = 60
        return a:getControlPointAtIndex(0).x
    end, 1},
    {'point list refuses nil', function() CCPointArray:create(1):addControlPoint(nil) end,
     "error:error in function 'addControlPoint'."},
    {'point list refuses a constant point', function() CCPointArray:create(1):addControlPoint(sprite():getPosition()) end,
     "error:error in function 'addControlPoint'."},
    {'point list inserts first and last', function()
        local a = CCPointArray:create(2)
        a:addControlPoint(ccp(2, 0))
        a:insertControlPoint(ccp(1, 0), 0)
        a:insertControlPoint(ccp(3, 0), a:count())
        return {a:getControlPointAtIndex(0).x, a:getControlPointAtIndex(1).x, a:getControlPointAtIndex(2).x}
    end, {1, 2, 3}},
    {'point list insert out of range', function()
        local a = CCPointArray:create(2)
        a:addControlPoint(ccp(2, 0))
        a:insertControlPoint(ccp(1, 0), 5)
    end, 'error:ASSERT FAILED ON LUA EXECUTE: CCPointArray: insert at 5 beyond the 1 points'},
    {'point list replace out of range', function() CCPointArray:create(2):replaceControlPoint(ccp(1, 0), 0) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCPointArray: no point 0 to replace (0 points)'},
    {'point list remove out of range', function() CCPointArray:create(2):removeControlPointAtIndex(3) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCPointArray: no point 3 to remove (0 points)'},
    {'point list reverse and reverse in place', function()
        local a = CCPointArray:create(2)
        a:addControlPoint(ccp(1.5, 2.25))
        a:addControlPoint(ccp(3, 4))
        local r = a:reverse()
        local first = a:getControlPointAtIndex(0).x
        a:reverseInline()
        local p = a:getControlPointAtIndex(1)
        return {first, r:getControlPointAtIndex(0).x, p.x, p.y}
    end, {1.5, 3, 1.5, 2.25}},
    {'fresh point list is empty', function() return CCPointArray:create(4):count() end, 0},
    {'copy of a point list', function()
        local a = CCPointArray:create(1)
        a:addControlPoint(ccp(1, 1))
        local c = a:copy()
        local t = tolua.type(c)
        local hasCount = c.count ~= nil
        c:release()
        return {t, hasCount}
    end, {'CCObject', false}},
    {'storage handle is refused', function()
        local a = CCPointArray:create(1)
        a:setControlPoints(a:getControlPoints())
    end, "error:error in function 'setControlPoints'."},
    {'spline keeps its point list handle', function()
        local a = CCPointArray:create(1)
        a:addControlPoint(ccp(0, 0))
        return rawequal(CCCardinalSplineTo:create(1, a, 0):getPoints(), a)
    end, true},
    {'spline reverse type', function()
        local a = CCPointArray:create(1)
        a:addControlPoint(ccp(0, 0))
        local r = CCCatmullRomTo:create(2, a):reverse()
        return {tolua.type(r), r:getDuration(), r.getPoints == nil}
    end, {'CCActionInterval', 2, true}},
    {'catmull-rom is a cardinal spline of tension one half', function()
        local a = CCPointArray:create(3)
        a:addControlPoint(ccp(0, 0))
        a:addControlPoint(ccp(50, 80))
        a:addControlPoint(ccp(100, 0))
        local s1 = runTo(CCCatmullRomTo:create(1, a), sprite(), 0.3)
        local s2 = runTo(CCCardinalSplineTo:create(1, a, 0.5), sprite(), 0.3)
        return {s1:getPositionX() == s2:getPositionX(), s1:getPositionY() == s2:getPositionY()}
    end, {true, true}},
    {'spline without points', function() return CCCatmullRomBy:create(1, CCPointArray:create(1)) end,
     'error:ASSERT FAILED ON LUA EXECUTE: Invalid configuration. It must at least have one control point'},
    {'spline of nil', function() return CCCardinalSplineBy:create(1, nil, 0) end,
     'error:ASSERT FAILED ON LUA EXECUTE: Invalid configuration. It must at least have one control point'},

    -- Eases.
    {'elastic period by default', function() return CCEaseElasticIn:create(move()):getPeriod() end, 0.30000001192092896},
    {'elastic period given', function() return round(CCEaseElasticIn:create(move(), 0.45):getPeriod()) end, 0.45},
    {'elastic with a word for a period', function() return CCEaseElasticIn:create(move(), 'slow') end,
     "error:error in function 'create'."},
    {'elastic with an explicit nil period', function() return CCEaseElasticOut:create(move(), nil) end,
     "error:error in function 'create'."},
    {'elastic init without a period', function()
        local e = CCEaseElastic:create(move(), 1)
        e:initWithAction(move())
        return e:getPeriod()
    end, 0.30000001192092896},
    {'rate is a float', function() local e = CCEaseIn:create(move(), 2) e:setRate(0.1) return e:getRate() end,
     0.10000000149011612},
    {'bounce times', function()
        local b = CCEaseBounceIn:create(move())
        return {b:bounceTime(0), b:bounceTime(0.5), b:bounceTime(1)}
    end, {0, 0.765625, 1}},
    {'ease keeps its inner action handle', function()
        local m = move()
        return rawequal(CCEaseSineOut:create(m):getInnerAction(), m)
    end, true},
    {'ease reverse loses the rate', function()
        local e = CCEaseIn:create(move(), 2)
        return {e:getRate(), tolua.type(e:reverse()), e:reverse().getRate == nil}
    end, {2, 'CCActionInterval', true}},
    {'ease of nil', function() return CCEaseBackOut:create(nil) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCActionEase: the inner action is null'},
    {'ease rate of 0', function() return CCEaseInOut:create(move(), 0) end,
     'error:ASSERT FAILED ON LUA EXECUTE: CCEaseRateAction: a rate of 0 is refused'},
    {'abstract elastic reverse', function() return CCEaseElastic:create(move()):reverse() end,
     'error:ASSERT FAILED ON LUA EXECUTE: Override me'},
    {'ease update through the base', function()
        local a, b = sprite(), sprite()
        local e1 = CCEaseIn:create(CCMoveBy:create(1, ccp(100, 0)), 2)
        local e2 = CCEaseIn:create(CCMoveBy:create(1, ccp(100, 0)), 2)
        e1:startWithTarget(a)
        e2:startWithTarget(b)
        e1:update(0.5)
        CCActionEase.update(e2, 0.5)
        return {a:getPositionX(), b:getPositionX()}
    end, {25, 25}},

    -- Menus.
    {'menu constants', function() return {kCCMenuStateWaiting, kCCMenuStateTrackingTouch, kCCMenuHandlerPriority} end,
     {0, 1, -128}},
    {'menu child defaults', function()
        local m = CCMenu:create()
        local a, b = CCMenuItemImage:create(), CCMenuItemImage:create()
        m:addChild(a)
        m:addChild(b, 3)
        return {a:getZOrder(), a:getTag(), b:getZOrder(), b:getTag()}
    end, {0, -1, 3, -1}},
    {'menu refuses a sprite', function() CCMenu:create():addChild(sprite()) end, "error:error in function 'addChild'."},
    {'menu opacity past its range is the nearest', function()
        local m = CCMenu:create()
        m:setOpacity(300)
        local a = m:getOpacity()
        m:setOpacity(-1)
        return {a, m:getOpacity()}
    end, {255, 0}},
    {'menu colour comes back as a copy', function()
        local item = CCMenuItemImage:create()
        item:setColor(ccc3(1, 2, 3))
        local c = item:getColor()
        c.r = 200
        return item:getColor().r
    end, 1},
    {'disabled colour accepts a plain record', function()
        local item = CCMenuItemFont:create('x')
        item:setDisabledColor(ccc3(9, 8, 7))
        return item:getDisabledColor().g
    end, 8},
    {'second tap handler replaces the first', function()
        local item = CCMenuItemImage:create()
        local got = {}
        item:setTag(7)
        item:registerScriptTapHandler(function() got[#got + 1] = 'first' end)
        item:registerScriptTapHandler(function(tag, it) got[#got + 1] = tag got[#got + 1] = rawequal(it, item) end)
        item:activate()
        return got
    end, {7, true}},
    {'disabled item calls no handler', function()
        local item = CCMenuItemImage:create()
        local calls = 0
        item:registerScriptTapHandler(function() calls = calls + 1 end)
        item:setEnabled(false)
        item:activate()
        item:unregisterScriptTapHandler()
        item:unregisterScriptTapHandler()
        item:setEnabled(true)
        item:activate()
        return calls
    end, 0},
    {'tap handler must be a function', function() CCMenuItemImage:create():registerScriptTapHandler({}) end,
     "error:error in function 'registerScriptTapHandler'."},
    {'image item with one file', function() return CCMenuItemImage:create('a.png') end, "error:error in function 'create'."},
    {'image item without files', function() return CCMenuItemImage:create():getNormalImage() end, nil},
    {'sprite item of two nodes', function()
        local item = CCMenuItemSprite:create(sprite(), sprite())
        return {item:getSelectedImage() ~= nil, item:getDisabledImage()}
    end, {true, nil}},
    {'sprite item of a node with a parent', function()
        local s = sprite()
        CCNode:create():addChild(s)
        return CCMenuItemSprite:create(s, sprite())
    end, 'error:ASSERT FAILED ON LUA EXECUTE: CCMenuItemSprite: the image is already a child of a node'},
    {'font size default for new items only', function()
        local old = CCMenuItemFont:fontSize()
        local before = CCMenuItemFont:create('a')
        CCMenuItemFont:setFontSize(20)
        local after = CCMenuItemFont:create('b')
        local got = {CCMenuItemFont:fontSize(), before:fontSizeObj(), after:fontSizeObj()}
        CCMenuItemFont:setFontSize(old)
        return got
    end, {20, 32, 20}},
    {'font item of an empty text', function() return CCMenuItemFont:create('') end,
     'error:ASSERT FAILED ON LUA EXECUTE: Value length must be greater than 0'},
    {'toggle selects the next sub-item before its handler', function()
        local t = CCMenuItemToggle:create(CCMenuItemFont:create('a'))
        t:addSubItem(CCMenuItemFont:create('b'))
        t:addSubItem(CCMenuItemFont:create('c'))
        t:setSelectedIndex(2)
        local seen
        t:registerScriptTapHandler(function() seen = t:getSelectedIndex() end)
        t:activate()
        return seen
    end, 0},
    {'toggle index out of range', function()
        local t = CCMenuItemToggle:create(CCMenuItemFont:create('a'))
        t:setSelectedIndex(4)
    end, 'error:ASSERT FAILED ON LUA EXECUTE: CCMenuItemToggle: no sub-item 4 (1 sub-items)'},
    {'opacity-modified colour stays off', function()
        local item = CCMenuItemImage:create()
        item:setOpacityModifyRGB(true)
        return item:isOpacityModifyRGB()
    end, false},
    {'menu of nil', function() return CCMenu:createWithItem(nil):getChildrenCount() end, 0},
}

keep(runCases(cases))
