-- Value cases of the engine's Lua package, one row each, run by the case
-- table of tests/support/lua.

local function rgb(c) return {c.r, c.g, c.b} end
-- How many values a call gave, then the values.
local function counted(...) return select('#', ...), ... end
-- What CCString:new gives for a text: the count of results, the object's
-- text, the second result and the object's length.
local function madeWithNew(text)
    local n, s, t = counted(CCString:new(text))
    local r = {n, s:getCString(), t, s:length()}
    s:release()
    return r
end

local cases = {
    -- Colours: ccc3 takes a part past 0 to 255 as the nearest that is (and
    -- says so); ccc4's 8-bit channels keep the low 8 bits of the number,
    -- which is first held to the 32-bit range.
    {'ccc3 plain', function() return rgb(ccc3(1, 2, 3)) end, {1, 2, 3}},
    {'ccc3 takes 300 and -1 as the nearest parts, 255 and 0', function() return rgb(ccc3(300, -1, 255)) end, {255, 0, 255}},
    {'ccc3 holds numbers beyond 32 bits first', function() return rgb(ccc3(1e10, -1e10, 2^32 + 5)) end,
     {255, 0, 255}},
    {'ccc4 holds numbers beyond 32 bits first', function()
        local c = ccc4(1e10, -1e10, 2^32 + 5, 2^31)
        return {c.r, c.g, c.b, c.a}
    end, {255, 0, 255, 255}},
    {'ccc3 truncates', function() return rgb(ccc3(1.9, 2.5, -0.5)) end, {1, 2, 0}},
    {'ccc4 alpha', function() return ccc4(1, 2, 3, 4).a end, 4},
    {'ccc3BEqual', function() return ccc3BEqual(ccc3(1, 2, 3), ccc3(1, 2, 3)) end, true},
    {'ccc3BEqual differs', function() return ccc3BEqual(ccc3(1, 2, 3), ccc3(1, 2, 4)) end, false},
    {'ccc3BEqual nil refused', function() return ccc3BEqual(nil, ccc3(1, 2, 3)) end,
     "error:#ferror in function 'ccc3BEqual'."},
    {'ccc4FFromccc3B', function() local f = ccc4FFromccc3B(ccc3(255, 0, 51)) return {f.r, f.g, f.a} end, {1, 0, 1}},
    {'ccc4BFromccc4F', function() local b = ccc4BFromccc4F(ccc4f(1, 0, 0.2, 1)) return {b.r, b.b, b.a} end, {255, 51, 255}},
    {'colour field write past its range is the nearest', function() local c = ccColor3B:new() tolua.takeownership(c) c.r = 256 + 7 return c.r end, 255},
    {'colour made by calling the table', function() local c = ccColor4B() c.a = 9 return c.a end, 9},
    {'vertex2', function() local v = vertex2(1.5, 2) return {v.x, v.y} end, {1.5, 2}},
    {'tex2', function() local t = tex2(0.25, 0.5) return {t.u, t.v} end, {0.25, 0.5}},
    {'blend func fields', function() local b = ccBlendFunc() b.src = 1 b.dst = 771 return {b.src, b.dst} end, {1, 771}},

    -- Points, sizes, rectangles.
    {'point new', function() local p = CCPoint(3, 4) return {p.x, p.y} end, {3, 4}},
    {'point length', function() return CCPoint(3, 4):getLength() end, 5},
    {'rect contains', function() return CCRect(0, 0, 10, 10):containsPoint(CCPoint(5, 5)) end, true},
    {'rect origin', function() local r = CCRect(1, 2, 3, 4) return {r.origin.x, r.size.height} end, {1, 4}},

    -- Nodes.
    {'node description', function() local n = CCNode:create() n:setTag(7) return n:description() end,
     '<CCNode | Tag = 7>'},
    {'addChild with z and tag', function()
        local p, c = CCNode:create(), CCNode:create()
        p:addChild(c, 3, 9)
        return {c:getZOrder(), c:getTag(), p:getChildByTag(9) == c}
    end, {3, 9, true}},
    {'addChild with z only', function()
        local p, c = CCNode:create(), CCNode:create()
        c:setTag(5)
        p:addChild(c, 2)
        return {c:getZOrder(), c:getTag()}
    end, {2, 5}},
    {'addChild with a string', function() CCNode:create():addChild(CCNode:create(), 'x') end,
     "error:#ferror in function 'addChild'."},
    {'getChildByTag without such child', function() return CCNode:create():getChildByTag(42) end, nil},
    {'getParent of a root', function() return CCNode:create():getParent() end, nil},
    -- A position read is the script's own copy: a handle into the node
    -- would outlive the node.
    {'getPosition is a copy', function()
        local n = CCNode:create()
        local p = n:getPosition()
        n:setPosition(10, 20)
        return {p.x, p.y}
    end, {0, 0}},
    {'getPosition with two numbers', function()
        local n = CCNode:create()
        n:setPosition(CCPoint(3, 4))
        local x, y = n:getPosition(0, 0)
        return {x, y}
    end, {3, 4}},
    {'getPosition with one number', function() return CCNode:create():getPosition(1) end,
     "error:#ferror in function 'getPosition'."},
    {'isClicked refuses an alias', function() local n = CCNode:create() return n:isClicked(n:getPosition()) end,
     "error:#ferror in function 'isClicked'."},
    {'isClicked takes a new point', function()
        local n = CCNode:create()
        n:setContentSize(CCSize(10, 10))
        return n:isClicked(CCPoint(5, 5))
    end, true},
    {'GL server state round trip', function()
        local n = CCNode:create()
        local s = n:getGLServerState()
        n:setGLServerState(s)
        return type(s)
    end, 'userdata'},
    {'GL server state refuses a number', function() CCNode:create():setGLServerState(1) end,
     "error:#ferror in function 'setGLServerState'."},
    {'released node', function()
        local n = CCNode:new()
        n:release()
        return n:getTag()
    end, "error:invalid 'self' in function 'getTag'"},
    {'new refuses arguments', function() return CCNode:new(1) end, "error:#ferror in function 'new'."},
    {'touchable rect', function()
        local n = CCNode:create()
        n:setContentSize(CCSize(10, 20))
        n:setPosition(100, 100)
        local r = n:getTouchableRect()
        return {r.origin.x, r.origin.y, r.size.width, r.size.height}
    end, {95, 90, 10, 20}},
    {'script handler replaced', function()
        local n = CCNode:create()
        n:registerScriptHandler(function() end)
        local first = n:getScriptHandler()
        n:registerScriptHandler(function() end)
        return first ~= n:getScriptHandler() and n:getScriptHandler() ~= 0
    end, true},

    -- Layers and scenes.
    {'layer is a node', function() local l = CCLayer:create() l:setTag(3) return l:getTag() end, 3},
    {'layer touch mode', function() local l = CCLayer:create() l:setTouchMode(kCCTouchesOneByOne) return l:getTouchMode() end,
     1},
    {'layer colour', function() local l = CCLayerColor:create(ccc4(10, 20, 30, 40), 5, 6)
        return {l:getColor().r, l:getOpacity(), l:getContentSize().width} end, {10, 40, 5}},
    {'gradient colours', function() local g = CCLayerGradient:create(ccc4(1, 2, 3, 4), ccc4(5, 6, 7, 8))
        return {g:getStartColor().g, g:getEndOpacity()} end, {2, 8}},
    {'multiplex switches', function()
        local a, b = CCLayer:create(), CCLayer:create()
        local m = CCLayerMultiplex:createWithLayer(a)
        m:addLayer(b)
        m:switchTo(1)
        return {a:getParent() == nil, b:getParent() == m}
    end, {true, true}},
    {'scene holds a layer', function() local s = CCScene:create() s:addChild(CCLayer:create()) return s:getChildrenCount() end, 1},
    -- Point functions.
    {'ccpSub and ccpLength', function() local p = ccpSub(ccp(5, 5), ccp(2, 1)) return {p.x, p.y, ccpLength(p)} end, {3, 4, 5}},
    {'ccpAdd', function() local p = ccpAdd(ccp(1, 2), CCPoint(3, 4)) return {p.x, p.y} end, {4, 6}},
    {'ccpAdd refuses nil', function() return ccpAdd(nil, ccp(1, 1)) end, "error:#ferror in function 'ccpAdd'."},
    {'ccpForAngle 0', function() local p = ccpForAngle(0) return {p.x, p.y} end, {1, 0}},
    {'ccpToAngle up', function() return math.abs(ccpToAngle(ccp(0, 1)) - math.pi / 2) < 1e-6 end, true},
    {'clampf swaps bounds', function() return {clampf(5, 10, 0), clampf(15, 10, 0)} end, {5, 10}},
    {'clampf needs numbers', function() return clampf('a', 1, 2) end, "error:#ferror in function 'clampf'."},
    {'ccpLineIntersect', function() return {ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(2, -1), ccp(2, 1), 0, 0)} end,
     {true, 2, 0.5}},
    {'ccpLineIntersect needs s and t', function() return ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(2, -1), ccp(2, 1)) end,
     "error:#ferror in function 'ccpLineIntersect'."},
    {'ccpSegmentIntersect', function() return ccpSegmentIntersect(ccp(0, 0), ccp(1, 0), ccp(2, -1), ccp(2, 1)) end, false},
    {'ccpIntersectPoint parallel', function() local p = ccpIntersectPoint(ccp(0, 0), ccp(1, 0), ccp(0, 1), ccp(1, 1))
        return {p.x, p.y} end, {0, 0}},
    {'ccpNormalize zero', function() local p = ccpNormalize(ccp(0, 0)) return {p.x, p.y} end, {1, 0}},
    {'ccpAngleSigned', function() return math.abs(ccpAngleSigned(ccp(0, 1), ccp(1, 0)) + math.pi / 2) < 1e-6 end, true},
    {'ccpAngle', function() return ccpAngle(ccp(1, 0), ccp(2, 0)) end, 0},

    -- Affine transforms.
    {'transform apply', function()
        local t = CCAffineTransformMake(2, 0, 0, 3, 10, 20)
        local p = CCPointApplyAffineTransform(ccp(1, 1), t)
        return {p.x, p.y}
    end, {12, 23}},
    {'transform invert', function()
        local t = CCAffineTransformInvert(CCAffineTransformMake(2, 0, 0, 4, 0, 0))
        return {t.a, t.d}
    end, {0.5, 0.25}},
    {'transform identity equal', function()
        return CCAffineTransformEqualToTransform(CCAffineTransformMakeIdentity(), CCAffineTransformMake(1, 0, 0, 1, 0, 0))
    end, true},
    {'node to parent transform', function()
        local n = CCNode:create()
        n:setPosition(5, 6)
        local t = n:nodeToParentTransform()
        return {t.tx, t.ty}
    end, {5, 6}},
    {'rect through transform', function()
        local r = CCRectApplyAffineTransform(CCRectMake(0, 0, 2, 2), CCAffineTransformMake(1, 0, 0, 1, 3, 4))
        return {r.origin.x, r.origin.y, r.size.width}
    end, {3, 4, 2}},

    -- Logging takes script text as text, never as a format.
    {'CCLuaLog with format marks', function() CCLuaLog('%s %n %d') return true end, true},
    {'CCLuaLog with nil', function() CCLuaLog(nil) return true end, true},
    -- A message box takes a message and a title, each a text or nil.
    {'CCMessageBox with one argument', function() CCMessageBox('m') end,
     "error:#ferror in function 'CCMessageBox'.\n     argument #2 is '[no object]'; 'string' expected."},
    {'CCMessageBox with no argument', function() CCMessageBox() end, "error:#ferror in function 'CCMessageBox'."},
    {'CCMessageBox with a table title', function() CCMessageBox('m', {}) end,
     "error:#ferror in function 'CCMessageBox'.\n     argument #2 is 'table'; 'string' expected."},
    {'CCMessageBox with a third argument', function() CCMessageBox('m', 't', 3) end,
     "error:#ferror in function 'CCMessageBox'."},
    -- Arrays.
    {'array index and absent object', function()
        local a = CCArray:create()
        local n1, n2, n3 = CCNode:create(), CCNode:create(), CCNode:create()
        a:addObject(n1) a:addObject(n2) a:addObject(n3)
        return {a:count(), a:objectAtIndex(0) == n1, a:indexOfObject(CCNode:create()), a:containsObject(CCNode:create())}
    end, {3, true, 4294967295, false}},
    {'array index past the end', function() local a = CCArray:create() a:addObject(CCNode:create()) return a:objectAtIndex(3) end,
     'error:ASSERT FAILED ON LUA EXECUTE: index out of range in objectAtIndex()'},
    {'fast remove past the end', function() CCArray:create():fastRemoveObjectAtIndex(0) end,
     'error:fastRemoveObjectAtIndex: index 0 out of range'},
    {'insert past the end', function() CCArray:create():insertObject(CCNode:create(), 1) end,
     'error:insertObject: index 1 out of range'},
    {'replace needs the flag', function() local a = CCArray:create() a:addObject(CCNode:create())
        a:replaceObjectAtIndex(0, CCNode:create()) end, "error:#ferror in function 'replaceObjectAtIndex'."},
    {'array new with capacity', function() local a = CCArray:new(5) local c = a:capacity() a:release() return c end, 5},
    {'array exchange', function()
        local a, x, y = CCArray:create(), CCNode:create(), CCNode:create()
        a:addObject(x) a:addObject(y) a:exchangeObjectAtIndex(0, 1)
        return a:objectAtIndex(0) == y
    end, true},

    -- Dictionaries. A key is taken as a string object by reference and
    -- comes back as one more result after the call's own.
    {'dictionary missing key', function()
        local d = CCDictionary:create()
        local n, v, k = counted(d:objectForKey('nope'))
        return {n, v == nil, k}
    end, {2, true, 'nope'}},
    {'dictionary number key', function()
        local d, s = CCDictionary:create(), CCString:create('v')
        local set = {counted(d:setObject(s, 7))}
        local n, v, k = counted(d:objectForKey('7'))
        local count = d:count()
        return {set[1], set[2], n, v == s, k, count, d:removeObjectForKey('7'), d:count()}
    end, {1, '7', 2, true, '7', 1, '7', 0}},
    {'dictionary lookup as an argument needs parentheses', function()
        local d, a = CCDictionary:create(), CCArray:create()
        d:setObject(CCString:create('v'), 'k')
        a:addObject(d:objectForKey('k'))
    end, "error:#ferror in function 'addObject'."},
    {'dictionary lookup in parentheses as an argument', function()
        local d, a = CCDictionary:create(), CCArray:create()
        d:setObject(CCString:create('v'), 'k')
        a:addObject((d:objectForKey('k')))
        return {a:count(), a:objectAtIndex(0):getCString()}
    end, {1, 'v'}},
    {'dictionary empty keys', function() return CCDictionary:create():allKeys() end, nil},
    {'dictionary writes outside refused', function()
        local d = CCDictionary:create() d:setObject(CCString:create('x'), 'k')
        return {d:writeToFile('/tmp/outside.plist'), d:writeToFile('../up.plist')}
    end, {false, false}},

    -- Strings, sets, integers. Making a string from a text gives the
    -- object and then the text as passed.
    {'string new from abc returns the object and the text', function() return madeWithNew('abc') end,
     {2, 'abc', 'abc', 3}},
    {'string create from 12.5 returns two values', function()
        local n, s, t = counted(CCString:create('12.5'))
        return {n, s:getCString(), t}
    end, {2, '12.5', '12.5'}},
    {'string new from nil returns the empty text', function() return madeWithNew(nil) end, {2, '', '', 0}},
    {'string wrapper from a text returns the handle and the text', function()
        local n, s, t = counted(Lua__CCString:new_local('abc'))
        return {n, s:getCString(), t}
    end, {2, 'abc', 'abc'}},
    {'string create as an argument needs parentheses', function()
        CCArray:create():addObject(CCString:create('s'))
    end, "error:#ferror in function 'addObject'."},
    {'string create in parentheses as an argument', function()
        local a = CCArray:create()
        a:addObject((CCString:create('s')))
        a:addObject((CCString:create('t')))
        return {a:count(), a:objectAtIndex(1):getCString()}
    end, {2, 't'}},
    {'string numbers', function() local s = CCString:create('12.5') return {s:intValue(), s:floatValue(), s:boolValue()} end,
     {12, 12.5, true}},
    {'string bools', function() return {CCString:create('0'):boolValue(), CCString:create('false'):boolValue(),
        CCString:create('False'):boolValue(), CCString:create('no'):boolValue()} end, {false, false, true, true}},
    {'string uint of -1', function() local s = CCString:create('-1') return {s:uintValue(), s:intValue()} end, {4294967295, -1}},
    {'string compare', function() local s = CCString:create('b') return {s:compare('a') > 0, s:compare('b'), s:compare('c') < 0} end,
     {true, 0, true}},
    {'string equal', function() local s = CCString:create('q') return {s:isEqual((CCString:create('q'))), s:isEqual(CCInteger:create(1))} end,
     {true, false}},
    {'string field', function() local s = CCString:create('') s.m_sString = 42 return s:getCString() end, '42'},
    -- Data lengths from scripts never reach past the Lua string.
    {'string from data stops at a zero byte', function() return CCString:createWithData('ab\0cd', 5):getCString() end, 'ab'},
    {'string from data takes the first bytes', function() return CCString:createWithData('abcdef', 3):getCString() end, 'abc'},
    {'string from data reads no further than the string', function()
        return CCString:createWithData('xy', 100000):getCString() end, 'xy'},
    {'string from a number takes its text', function() return CCString:createWithData(12345, 3):getCString() end, '123'},
    {'string from nil data is nil', function() return CCString:createWithData(nil, 4) == nil end, true},
    {'string from a table is refused', function() CCString:createWithData({}, 1) end,
     "error:#ferror in function 'createWithData'."},
    {'set holds once', function() local s, n = CCSet:create(), CCNode:create() s:addObject(n) s:addObject(n)
        return {s:count(), s:containsObject(n), s:anyObject() ~= nil} end, {1, true, true}},
    {'integer truncates', function() return CCInteger:create(7.9):getValue() end, 7},
    -- Counts from scripts are checked before memory is read.
    {'draw points counts one point', function() ccDrawPoints(ccp(1, 1), 2) end,
     'error:ccDrawPoints: a script passes one point; count 2 refused'},
    {'draw poly refuses a number flag', function() ccDrawPoly(ccp(1, 1), 1, 3) end, "error:#ferror in function 'ccDrawPoly'."},
    {'draw point refuses nil', function() ccDrawPoint(nil) end, "error:#ferror in function 'ccDrawPoint'."},
    {'atlas insertQuads counts one quad', function()
        local a = CCTextureAtlas:new()
        local ok, err = pcall(function() a:insertQuads(ccV3F_C4B_T2F_Quad(), 0, 3) end)
        a:release()
        error(err)
    end, 'error:insertQuads: a script passes one quad at a time'},
    {'matrix stack refuses an argument to push', function() kmGLPushMatrix(1) end, "error:#ferror in function 'kmGLPushMatrix'."},
}

return runCases(cases)
