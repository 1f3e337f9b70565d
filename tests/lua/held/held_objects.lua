-- Builds instances of one bound class for the held-objects check
-- (test_held_objects.cpp): every factory of the class is called, and every
-- setter and adder of each instance, with arguments found from the
-- bindings' own refusals ("argument #2 is 'nil'; 'CCNode' expected"): each
-- refusal names the type the next try passes. Every node made then holds
-- an array that holds the node, so that the collection has cycles to
-- break. What was made stays in BUILT until the host drops it.

local classes = {}   -- name -> {base = name, statics = {}, methods = {}}
local objectClass = {}

local function parseManifest(text)
    local current
    for line in text:gmatch('[^\n]+') do
        local name, base = line:match('^class (%S+) base=(%S+)')
        if name then
            current = {base = base, statics = {}, methods = {}}
            classes[name] = current
        elseif current then
            local f, kind = line:match('^  function (%S+) %d+ (%a+)')
            if f and kind == 'static' then
                current.statics[#current.statics + 1] = f
            elseif f then
                current.methods[#current.methods + 1] = f
            end
        end
    end
end

local function isEngineObject(name)
    local seen = 0
    while name and name ~= '-' and seen < 64 do
        if name == 'CCObject' then return true end
        local c = classes[name]
        name = c and c.base
        seen = seen + 1
    end
    return false
end

-- Function names whose calls make or give an instance what it holds.
local function isFactory(f)
    return f == 'new' or f:match('^create') ~= nil
end
-- Factories whose reference is the script's own, given back at the drop:
-- new, and the thread-safe file readers.
local function isOwned(f)
    return f == 'new' or f:match('ThreadSafe$') ~= nil
end
local function isSetter(f)
    return f:match('^set') or f:match('^add') or f:match('^init') or f:match('^push') or f:match('^insert')
        or f:match('^replace')
end

local made = 0
local valueFor

-- Calls f, filling in the arguments the bindings ask for; answers the
-- call's results, or nil when no try was accepted.
local function callFinding(f, first, depth)
    local args = {}
    for try = 1, 8 do
        local results = {pcall(f, first, unpack(args, 1, table.maxn(args)))}
        if results[1] then
            table.remove(results, 1)
            return results
        end
        local message = tostring(results[2])
        local index, expected = message:match("argument #(%d+) is '[^']*'; '([^']*)' expected")
        index = tonumber(index)
        if not index or index < 2 then return nil end
        if expected == '[no object]' then
            for k = index - 1, table.maxn(args) do args[k] = nil end
        else
            local v = valueFor(expected, depth + 1)
            if v == nil then return nil end
            args[index - 1] = v
        end
    end
    return nil
end

local abstract = {
    CCAction = 'CCMoveBy', CCFiniteTimeAction = 'CCMoveBy', CCActionInterval = 'CCMoveBy',
    CCActionInstant = 'CCShow', CCObject = 'CCNode', CCNodeRGBA = 'CCSprite',
    CCGridBase = 'CCGrid3D', CCTransitionScene = 'CCTransitionFade',
}

local function instanceOf(name, depth)
    if depth > 3 then return nil end
    name = abstract[name] or name
    local class = rawget(_G, name)
    local c = classes[name]
    if type(class) ~= 'table' or not c then return nil end
    for _, f in ipairs(c.statics) do
        if isFactory(f) and f ~= 'new' then
            local results = callFinding(class[f], class, depth)
            local v = results and results[1]
            if type(v) == 'userdata' then return v end
        end
    end
    return nil
end

function valueFor(expected, depth)
    local t = expected:gsub('^const ', ''):gsub('%s*[*&]$', '')
    if t == 'number' then return 1 end
    if t == 'string' then return 'stripe.png' end
    if t == 'boolean' then return true end
    if t == 'table' then return {} end
    if t == 'function' or t == 'LUA_FUNCTION' then return function() end end
    if t == 'CCPoint' then return CCPoint(1, 1) end
    if t == 'CCSize' then return CCSize(4, 4) end
    if t == 'CCRect' then return CCRect(0, 0, 4, 4) end
    if t == 'ccColor3B' then return ccc3(1, 2, 3) end
    if t == 'ccColor4B' then return ccc4(1, 2, 3, 4) end
    if t == 'ccColor4F' then return ccc4f(0.1, 0.2, 0.3, 0.4) end
    if t == 'CCArray' then
        local a = CCArray:create()
        a:addObject(CCMoveBy:create(1, CCPoint(1, 1)))
        a:addObject(CCMoveBy:create(1, CCPoint(2, 2)))
        return a
    end
    if t == 'CCDictionary' then
        local d = CCDictionary:create()
        d:setObject(CCString:create('x'), 'x')
        return d
    end
    if t == 'CCString' then return CCString:create('stripe.png') end
    return instanceOf(t, depth)
end

-- Every node made holds an array that holds the node: a cycle the
-- collection must break.
local function cycleThrough(v)
    if type(v) ~= 'userdata' then return end
    local ok, node = pcall(tolua.cast, v, 'CCNode')
    if not ok or not node then return end
    local a = CCArray:create()
    a:addObject(node)
    node:setUserObject(a)
end

-- Classes whose factories take what the argument search cannot make (a
-- function, a structure, a list of points) or refuse without naming the
-- argument: made here as a package would make them.
local function points()
    local p = CCPointArray:create(4)
    p:addControlPoint(CCPoint(0, 0))
    p:addControlPoint(CCPoint(4, 4))
    p:addControlPoint(CCPoint(8, 0))
    return p
end
local function bezier()
    local c = ccBezierConfig()
    c.endPosition = CCPoint(4, 4)
    c.controlPoint_1 = CCPoint(1, 2)
    c.controlPoint_2 = CCPoint(3, 2)
    return c
end
local recipes = {
    CCBezierBy = function() return CCBezierBy:create(1, bezier()) end,
    CCBezierTo = function() return CCBezierTo:create(1, bezier()) end,
    CCCallFunc = function() return CCCallFunc:create(function() end) end,
    CCCallFuncN = function() return CCCallFuncN:create(function() end) end,
    CCCardinalSplineTo = function() return CCCardinalSplineTo:create(1, points(), 0.5) end,
    CCCardinalSplineBy = function() return CCCardinalSplineBy:create(1, points(), 0.5) end,
    CCCatmullRomTo = function() return CCCatmullRomTo:create(1, points()) end,
    CCCatmullRomBy = function() return CCCatmullRomBy:create(1, points()) end,
    CCMenuItemToggle = function() return CCMenuItemToggle:create(CCMenuItemFont:create('on')) end,
}

-- The host's own objects, which a package only ever shares.
local hostOnly = {
    CCDirector = true, CCFileUtils = true, CCUserDefault = true, CCApplication = true, CCEGLView = true,
    CCEGLViewProtocol = true, SimpleAudioEngine = true, CCConfiguration = true,
}

function held_setup(manifest)
    parseManifest(manifest)
    local names = {}
    for name in pairs(classes) do
        if not name:match('^Lua__') and not hostOnly[name] and isEngineObject(name)
            and type(rawget(_G, name)) == 'table' then
            names[#names + 1] = name
        end
    end
    table.sort(names)
    return table.concat(names, '\n')
end

-- Builds instances of the named class; answers how many.
function held_build(name)
    BUILT = {}
    local class = rawget(_G, name)
    local c = classes[name]
    local instances = {}
    NEW_MADE = {}
    -- An instance made with new is never initialised: only for a class
    -- with no factory of its own, and its initialisers go first.
    local hasCreate = false
    for _, f in ipairs(c.statics) do
        if f:match('^create') then hasCreate = true end
    end
    for _, f in ipairs(c.statics) do
        if isFactory(f) and not (f == 'new' and hasCreate) then
            local results = callFinding(class[f], class, 0)
            if results and type(results[1]) == 'userdata' then
                instances[#instances + 1] = results[1]
                -- The script's own reference, given back at the drop.
                if isOwned(f) then NEW_MADE[#NEW_MADE + 1] = results[1] end
            end
        end
    end
    if recipes[name] then
        local ok, v = pcall(recipes[name])
        if ok and type(v) == 'userdata' then instances[#instances + 1] = v end
    end
    for _, instance in ipairs(instances) do
        BUILT[#BUILT + 1] = instance
        -- A method of the class or of a base class: the manifest lists
        -- each class's own.
        for _, initialisers in ipairs({true, false}) do
            local n = name
            while n and classes[n] do
                for _, f in ipairs(classes[n].methods) do
                    if isSetter(f) and (f:match('^init') ~= nil) == initialisers then
                        local ok, method = pcall(function() return instance[f] end)
                        if ok and type(method) == 'function' then callFinding(method, instance, 0) end
                    end
                end
                n = classes[n].base
            end
        end
        cycleThrough(instance)
    end
    return #instances
end

function held_drop()
    for _, v in ipairs(NEW_MADE or {}) do pcall(function() v:release() end) end
    NEW_MADE = nil
    BUILT = nil
    collectgarbage('collect')
    collectgarbage('collect')
end
