-- The binding fuzzer's script: the host (test_binding_fuzz.cpp) hands it
-- the package manifest and then asks for a number of calls per frame.
-- Every call goes to a function the manifest lists, with arguments drawn
-- from hostile values and from a pool of live, released, purged and cast
-- handles; errors are expected and counted, the host must go on.

local targets = {}      -- {owner = class name or nil, name = function name}
local classNames = {}
local pool = {}         -- handles met so far (live or not)
local byType = {}       -- tolua type name -> handles of that type
local poolLimit = 400
local made = {}         -- objects the fuzz made with new or copy
local calls, raised, absent = 0, 0, 0
local frame = 0
local world, cycle

-- Functions whose whole point is to stop or re-enter the host: ending
-- the engine, running a frame or the application's loop from inside a
-- call. They are the host's to call, not the package's.
local skipped = {
    ['CCDirector.endToLua'] = 'ends the engine of the host',
    ['CCDirector.popScene'] = 'ends the engine when one scene is left',
    ['CCDirector.popToRootScene'] = 'ends the engine when one scene is left',
    ['CCApplication.run'] = 'the application loop of the host',
    -- Takes a value back from its collector: the script then owns memory
    -- it has no way to free. A leak by request, never a corruption.
    ['tolua.releaseownership'] = 'leaks by request',
}

local scalars = {
    0, 1, -1, 0.5, 2, 3, 7, 255, 256, 65535, 65536, 2^31 - 1, 2^31, -2^31, 2^32 + 5, -2^53, 2^63, 1e300, -1e300,
    0 / 0, 1 / 0, -1 / 0, true, false, '', 'x', 'stripe.png', 'sheet.png', 'sheet.plist', 'fish.jpg',
    'missing.png', '../../etc/passwd', '/etc/passwd', '%s%s%s%n', string.rep('w', 5000), 'CCNode', 'CCSprite',
    'CCSpriteBatchNode', 'CCArray', 'CCDictionary', 'CCString', 'CCFileUtils', 'CCObject', 'Lua__CCNode',
    'CCPoint', 'CCRect', 'ccColor3B', 'CCTexture2D', 'CCScene', 'CCLayer', {}, {1, 2, 3}, {x = 1, y = 2},
    function() end, function() return 1 end,
}
-- A script's own userdata, smaller than a pointer; with a table of its own
-- for what the runtime stores on it (it would store into the globals).
for _, proxy in ipairs({newproxy(), newproxy(true)}) do
    tolua.setpeer(proxy, {})
    scalars[#scalars + 1] = proxy
end

local function remember(v)
    if type(v) ~= 'userdata' then return end
    if #pool < poolLimit then
        pool[#pool + 1] = v
    else
        pool[math.random(poolLimit)] = v
    end
    local t = tolua.type(v)
    local list = byType[t]
    if not list then
        list = {}
        byType[t] = list
    end
    if #list < 32 then list[#list + 1] = v else list[math.random(32)] = v end
end

local function anyValue()
    if #pool > 0 and math.random() < 0.5 then return pool[math.random(#pool)] end
    local r = math.random(#scalars + 2)
    if r == #scalars + 1 then return nil end
    if r == #scalars + 2 then return _G[classNames[math.random(#classNames)]] end
    return scalars[r]
end

local function selfFor(class)
    local r = math.random()
    local list = byType[class]
    if list and #list > 0 and r < 0.6 then return list[math.random(#list)] end
    if r < 0.75 then return _G[class] end
    return anyValue()
end

-- A small scene to break: batch nodes with sprites (one inside another),
-- a free sprite, nested nodes, a layer, containers (one holding itself),
-- a released handle and a handle kept across a purge.
local function buildWorld()
    local scene = CCDirector:sharedDirector():getRunningScene()
    if cycle then pcall(function() cycle:removeAllObjects() cycle:release() end) end
    cycle = nil
    if world then pcall(function() world:removeFromParentAndCleanup(true) world:release() end) end
    world = nil
    if not scene then return end
    world = CCNode:create()
    world:retain()
    scene:addChild(world)
    local b1 = CCSpriteBatchNode:create('stripe.png', 2)
    local b2 = CCSpriteBatchNode:create('sheet.png')
    local items = {world, b1, b2}
    if b1 then
        world:addChild(b1)
        local s1 = CCSprite:createWithTexture(b1:getTexture())
        local s2 = CCSprite:createWithTexture(b1:getTexture())
        b1:addChild(s1)
        s1:addChild(s2)
        items[#items + 1] = s1
        items[#items + 1] = s2
    end
    if b2 then
        world:addChild(b2)
        local t1 = CCSprite:createWithTexture(b2:getTexture())
        b2:addChild(t1, 3, 9)
        items[#items + 1] = t1
    end
    local free = CCSprite:create('fish.jpg')
    if free then
        world:addChild(free)
        items[#items + 1] = free
        items[#items + 1] = free:getTexture()
    end
    local n, m = CCNode:create(), CCNode:create()
    n:addChild(m)
    world:addChild(n)
    items[#items + 1] = n
    items[#items + 1] = m
    local layer = CCLayerColor:create(ccc4(10, 20, 30, 255))
    world:addChild(layer)
    items[#items + 1] = layer
    cycle = CCArray:create()
    cycle:retain()
    cycle:addObject(n)
    cycle:addObject(cycle)
    items[#items + 1] = cycle
    local dict = CCDictionary:create()
    dict:setObject(cycle, 'cycle')
    items[#items + 1] = dict
    items[#items + 1] = CCString:create('text')
    items[#items + 1] = CCInteger:create(5)
    local dead = CCNode:new()
    dead:release()
    items[#items + 1] = dead
    local purged = CCFileUtils:sharedFileUtils()
    CCFileUtils:purgeFileUtils()
    CCFileUtils:sharedFileUtils():addSearchPath(FUZZ_DATA)
    items[#items + 1] = purged
    local defaults = CCUserDefault:sharedUserDefault()
    CCUserDefault:purgeSharedUserDefault()
    items[#items + 1] = defaults
    items[#items + 1] = CCPoint(1, 2)
    items[#items + 1] = CCRect(0, 0, 4, 4)
    items[#items + 1] = CCSize(3, 3)
    items[#items + 1] = ccc3(1, 2, 3)
    items[#items + 1] = CCDirector:sharedDirector()
    items[#items + 1] = CCTextureCache:sharedTextureCache()
    -- Effect nodes and effects under way: a streak, a parallax node with
    -- a child, a progress timer under a progress action, a sprite under a
    -- 3D grid effect and one under a tile effect, and a manager of the
    -- script's own.
    local streak = CCMotionStreak:create(0.5, 1, 4, ccc3(255, 0, 0), 'stripe.png')
    if streak then world:addChild(streak) items[#items + 1] = streak end
    local parallax = CCParallaxNode:create()
    local follower = CCNode:create()
    parallax:addChild(follower, 1, ccp(0.5, 0.5), ccp(3, 4))
    world:addChild(parallax)
    items[#items + 1] = parallax
    items[#items + 1] = follower
    local timer = CCProgressTimer:create(CCSprite:create('stripe.png'))
    world:addChild(timer)
    items[#items + 1] = timer
    items[#items + 1] = timer:runAction(CCProgressTo:create(2, 80))
    local waved = CCSprite:create('stripe.png')
    if waved then
        world:addChild(waved)
        items[#items + 1] = waved:runAction(CCWaves3D:create(3, CCSizeMake(4, 4), 2, 5))
        local tiled = CCSprite:create('stripe.png')
        world:addChild(tiled)
        items[#items + 1] = tiled:runAction(CCShuffleTiles:create(3, CCSizeMake(3, 3), 5))
    end
    local manager = CCActionManager:new_local()
    manager:addAction(CCMoveBy:create(1, ccp(5, 0)), n, false)
    items[#items + 1] = manager
    items[#items + 1] = CCAnimation:create()
    items[#items + 1] = CCCamera()
    for _, v in ipairs(items) do remember(v) end
end

local function resolve(t)
    if t.owner then
        local owner = _G[t.owner]
        if type(owner) ~= 'table' then return nil end
        if t.name == '.call' then
            return function(...) return owner(...) end
        end
        local ok, f = pcall(function() return owner[t.name] end)
        if ok and type(f) == 'function' then return f end
        return nil
    end
    local f = rawget(_G, t.name)
    if type(f) == 'function' then return f end
    if t.module then
        local m = rawget(_G, t.module)
        return m and m[t.name]
    end
    return nil
end

local function callOne(t)
    local f = t.fn
    local n = math.random(0, 5)
    local args = {}
    local first = 1
    if t.owner then
        args[1] = selfFor(t.owner)
        first = 2
        if n < 1 then n = 1 end
    end
    for i = first, n do args[i] = anyValue() end
    calls = calls + 1
    if FUZZ_TRACE then
        -- The call about to be made, for finding the one that brings the
        -- host down: the line is out before the call runs.
        local shown = {}
        for i = 1, n do
            local v = args[i]
            shown[i] = type(v) == 'userdata' and tolua.type(v) or type(v) == 'string' and ('%q'):format(v:sub(1, 40))
                or tostring(v)
        end
        io.stderr:write(('fuzz call %d: %s.%s(%s)\n'):format(calls, tostring(t.owner), t.name, table.concat(shown, ', ')))
        io.stderr:flush()
    end
    local ok, a, b = pcall(f, unpack(args, 1, n))
    -- A full collection after each call from a given call on: a table or
    -- handle the call broke is then met by the collector at once, next to
    -- the traced call that broke it.
    if FUZZ_GC_FROM and calls >= FUZZ_GC_FROM then collectgarbage('collect') end
    if not ok then
        raised = raised + 1
        return
    end
    remember(a)
    remember(b)
    if (t.name == 'new' or t.name == 'copy' or t.name == 'mutableCopy') and type(a) == 'userdata' then
        made[#made + 1] = a
    end
    if t.name == 'new' and type(b) == 'userdata' then made[#made + 1] = b end
end

function fuzz_start(classesText, globalsText, seed)
    math.randomseed(seed)
    local current
    for line in classesText:gmatch('[^\n]+') do
        local c = line:match('^class (%S+)')
        if c then
            current = c
            classNames[#classNames + 1] = c
        else
            local f = line:match('^  function (%S+)')
            if f and current then targets[#targets + 1] = {owner = current, name = f} end
        end
    end
    for line in globalsText:gmatch('[^\n]+') do
        local f = line:match('^global%-function (%S+)')
        if f then targets[#targets + 1] = {name = f} end
    end
    for _, name in ipairs({'cast', 'takeownership', 'releaseownership', 'isnull', 'type', 'setpeer', 'getpeer',
                           'inherit'}) do
        targets[#targets + 1] = {module = 'tolua', name = name}
    end
    -- What else a class holds that scripts reach: its variables' getters
    -- and setters, its collector and its metatable's events.
    for _, c in ipairs(classNames) do
        local class = rawget(_G, c)
        if type(class) == 'table' then
            for _, accessors in ipairs({'.get', '.set'}) do
                local list = rawget(class, accessors)
                if type(list) == 'table' then
                    for name, fn in pairs(list) do
                        if type(fn) == 'function' then targets[#targets + 1] = {owner = c, name = accessors .. '.' .. name, fn = fn} end
                    end
                end
            end
            for _, name in ipairs({'.collector', '__gc', '__index', '__newindex', '__call', '__add', '__sub', '__mul',
                                   '__div', '__lt', '__le', '__eq', '__tostring'}) do
                local fn = rawget(class, name)
                if type(fn) == 'function' then targets[#targets + 1] = {owner = c, name = name, fn = fn} end
            end
        end
    end
    local live = {}
    for _, t in ipairs(targets) do
        local key = (t.owner or t.module or '_G') .. '.' .. t.name
        if not skipped[key] then
            t.fn = t.fn or resolve(t)
            if t.fn then live[#live + 1] = t else absent = absent + 1 end
        end
    end
    targets = live
    buildWorld()
end

function fuzz_frame(count)
    frame = frame + 1
    -- The calls may have replaced what a class table holds (its events
    -- and functions are targets too): a world left half built is one
    -- more thing to break.
    if frame % 30 == 1 then pcall(buildWorld) end
    for _ = 1, count do callOne(targets[math.random(#targets)]) end
    fuzz_frames_done = frame
end

-- Gives back what the fuzz holds (its new and copy objects, every retain
-- it made) and breaks the container cycles it made, so that what is left
-- at exit is what the engine leaks, not the fuzz.
function fuzz_finish()
    for _, v in ipairs(pool) do
        if tolua.type(v) == 'CCArray' then pcall(function() v:removeAllObjects() end) end
        if tolua.type(v) == 'CCDictionary' then pcall(function() v:removeAllObjects() end) end
    end
    if cycle then pcall(function() cycle:removeAllObjects() cycle:release() end) end
    if world then pcall(function() world:removeFromParentAndCleanup(true) world:release() end) end
    local function giveBack(v)
        for _ = 1, 100000 do
            if not pcall(function() v:release() end) then return end
        end
    end
    for _, v in ipairs(made) do
        -- Values made with new belong to the script until handed to the
        -- collector; engine objects give back their references.
        if not pcall(tolua.takeownership, v) then giveBack(v) end
    end
    for _, v in ipairs(pool) do giveBack(v) end
    for _, list in pairs(byType) do
        for _, v in ipairs(list) do giveBack(v) end
    end
    local summary = string.format('%d functions driven, %d listed but not registered, %d skipped', #targets, absent,
        (function() local k = 0 for _ in pairs(skipped) do k = k + 1 end return k end)())
    pool, byType, made = {}, {}, {}
    collectgarbage()
    return calls, raised, summary
end
