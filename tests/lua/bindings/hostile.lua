-- What a hostile package does to the engine's memory through the bindings,
-- one row each: the name, the call and the start of the Lua error that
-- refuses it ('ok' rows must not raise). After every row the scene is
-- still whole: the host draws it once the script is done. The script
-- returns the rows that failed, one per line.
local failures = {}

local scene = CCScene:create()
scene:retain()
hostileScene = scene

local function batch(file)
    local b = CCSpriteBatchNode:create(file)
    scene:addChild(b)
    local s = CCSprite:createWithTexture(b:getTexture())
    b:addChild(s)
    return b, s
end

local cases = {
    -- References: a script gives back only what it holds.
    {'release of a node held by its parent', function()
        local n = CCNode:create()
        scene:addChild(n)
        local ok, err = pcall(n.release, n)
        assert(n:getParent() == scene and n:retainCount() >= 1, 'the node was released')
        error(err)
    end, 'release: the script holds no reference to this CCNode'},
    {'release of a texture a sprite draws', function()
        local _, s = batch('stripe.png')
        s:getTexture():release()
    end, 'release: the script holds no reference to this CCTexture2D'},
    {'autorelease of a created node', function() CCNode:create():autorelease() end,
     'autorelease: the script holds no reference'},
    {'second release after one retain', function()
        local n = CCNode:create()
        scene:addChild(n)
        n:retain()
        n:release()
        n:release()
    end, 'release: the script holds no reference'},
    {'new gives one reference back', function()
        local n = CCNode:new()
        n:retain()
        n:release()
        n:release()
        return n:getTag()
    end, "invalid 'self' in function 'getTag'"},
    {'copy gives one reference back', function()
        local a = CCArray:create()
        a:addObject(CCNode:create())
        local c = a:copy()
        c:release()
        c:release()
    end, "invalid 'self' in function 'release'"},
    {'takeownership of a node in the scene', function()
        local n = CCNode:create()
        scene:addChild(n)
        tolua.takeownership(n)
    end, 'tolua.takeownership: engine objects are counted'},
    {'takeownership of a value record', function()
        local r = SlideScreen:new()
        tolua.takeownership(r)
        return 'ok'
    end, 'ok'},

    -- Casts ask the object what it is.
    {'cast of a node to a sprite', function() tolua.cast(CCNode:create(), 'CCSprite'):setFlipX(true) end,
     'tolua.cast: the object is a CCNode, not a CCSprite'},
    {'cast of a node to a value type', function() tolua.cast(CCNode:create(), 'CCRect') end,
     'tolua.cast: CCRect is no class of engine objects'},
    {'cast of a point to a rectangle', function() return tolua.cast(CCPoint(1, 2), 'CCRect').size.height end,
     'tolua.cast: a CCPoint cannot be read as a CCRect'},
    {'cast of a value to a name that is no class', function() return tolua.cast(CCPoint(1, 2), '') end,
     'tolua.cast: a CCPoint cannot be read as a '},
    {'cast of a number', function() tolua.cast(5, 'CCNode') end, 'tolua.cast: a number cannot become a CCNode'},
    {'cast of a node to a script subclass', function() tolua.cast(CCNode:create(), 'Lua__CCNode') end,
     'tolua.cast: the object is a CCNode, not a Lua__CCNode'},
    {'cast of an array element to its real class', function()
        local a = CCArray:create()
        local _, s = batch('stripe.png')
        a:addObject(s)
        local back = tolua.cast(a:objectAtIndex(0), 'CCSprite')
        back:setFlipX(true)
        return back == s and 'ok'
    end, 'ok'},
    {'cast of nil', function() return tolua.cast(nil, 'CCNode') == nil and 'ok' end, 'ok'},

    -- Handles kept across a purge.
    {'file utilities after their purge', function()
        local f = CCFileUtils:sharedFileUtils()
        CCFileUtils:purgeFileUtils()
        CCFileUtils:sharedFileUtils():addSearchPath(HOSTILE_DATA)
        return f:getWritablePath()
    end, "invalid 'self' in function 'getWritablePath'"},
    {'user defaults after their purge', function()
        local d = CCUserDefault:sharedUserDefault()
        CCUserDefault:purgeSharedUserDefault()
        return d:getIntegerForKey('k')
    end, "invalid 'self' in function 'getIntegerForKey'"},
    {'fresh file utilities after a purge', function()
        CCFileUtils:purgeFileUtils()
        CCFileUtils:sharedFileUtils():addSearchPath(HOSTILE_DATA)
        return type(CCFileUtils:sharedFileUtils():getWritablePath()) == 'string' and 'ok'
    end, 'ok'},

    -- Structure: parents, batch nodes, atlases, programs.
    {'parent named by hand', function()
        local c = CCNode:create()
        c:setParent(CCNode:create())
    end, 'setParent: the node is not a child of that parent'},
    {'node added to itself', function()
        local n = CCNode:create()
        n:addChild(n)
    end, 'addChild: the child is this node or one of its parents'},
    {'node added below its own child', function()
        local a, b = CCNode:create(), CCNode:create()
        a:addChild(b)
        b:addChild(a)
    end, 'addChild: the child is this node or one of its parents'},
    {'batch node named by a stranger sprite', function()
        local s = CCSprite:create('stripe.png')
        s:setBatchNode(CCSpriteBatchNode:create('stripe.png'))
    end, 'setBatchNode: the sprite is not in that batch node'},
    {'sprite of another batch node removed from the atlas', function()
        local b1 = batch('stripe.png')
        local _, s2 = batch('stripe.png')
        b1:removeSpriteFromAtlas(s2)
    end, 'removeSpriteFromAtlas: the sprite is not in this batch node'},
    {'atlas index of a stranger', function()
        local b = batch('stripe.png')
        b:atlasIndexForChild(CCSprite:create('stripe.png'), 5)
    end, 'atlasIndexForChild: the sprite is not in this batch node'},
    {'batch node without its atlas', function()
        local b = batch('stripe.png')
        b:setTextureAtlas(nil)
        return b:getTexture()
    end, 'setTextureAtlas: a batch node needs a texture atlas'},
    {'batch node with sprites given another atlas', function()
        local b = batch('stripe.png')
        b:setTextureAtlas(CCTextureAtlas:create('stripe.png', 4))
    end, "setTextureAtlas: the batch node's sprites draw from its atlas"},
    {'sprite given an atlas it does not draw from', function()
        local b = batch('stripe.png')
        local s = CCSprite:create('stripe.png')
        s:setTextureAtlas(b:getTextureAtlas())
    end, "setTextureAtlas: a sprite draws from its batch node's atlas only"},
    {'batch node with sprites made again', function()
        local b, s = batch('stripe.png')
        local again = b:init()
        assert(s:getParent() == b and s:getTextureAtlas() == b:getTextureAtlas(), 'the sprite lost its batch node')
        return again
    end, 'initWithTexture: the batch node already has sprites'},
    {'node made with new and never initialised, drawn', function()
        local s = CCSprite:new()
        scene:addChild(s)
        s:release()
        local l = CCLayerColor:new()
        scene:addChild(l)
        l:release()
        return 'ok'
    end, 'ok'},
    {'append of a sprite from elsewhere', function()
        local b = batch('stripe.png')
        b:appendChild(CCSprite:create('stripe.png'))
    end, 'appendChild: the sprite is not below this batch node'},
    {'insert at an index past the end', function()
        local b, s = batch('stripe.png')
        local t = CCSprite:createWithTexture(b:getTexture())
        s:addChild(t)
        b:insertChild(CCSprite:create('stripe.png'), 1000)
    end, 'insertChild: the sprite or the index does not fit this batch node'},
    {'sprite without a shader program', function()
        local s = CCSprite:create('stripe.png')
        scene:addChild(s)
        s:setShaderProgram(nil)
    end, 'setShaderProgram: a node needs a shader program'},

    -- Enumerations take any number a script passes; the unknown ones are
    -- refused where they arrive.
    {'unknown resolution policy', function()
        CCEGLView:sharedOpenGLView():setDesignResolutionSize(640, 960, 5)
    end, 'should set resolutionPolicy: unknown policy 5'},
    {'resolution policy past the integers', function()
        CCEGLView:sharedOpenGLView():setDesignResolutionSize(640, 960, 2^31)
    end, 'should set resolutionPolicy: unknown policy 2147483647'},
    {'unknown touch mode', function() CCLayer:create():setTouchMode(-7) end,
     'setTouchMode: unknown touch mode -7'},
    {'unknown projection', function() CCDirector:sharedDirector():setProjection(2^40) end,
     'setProjection: unknown projection 2147483647'},

    {'atlas never initialised, resized and drawn', function()
        local a = CCTextureAtlas:new()
        a:resizeCapacity(4)
        a:increaseTotalQuadsWith(2)
        a:drawNumberOfQuads(2)
        a:release()
        return 'ok'
    end, 'ok'},

    -- Pixels are a byte string of exactly the texture's size: a handle's
    -- bytes are an engine address, which a texture would draw.
    {'texture from a handle', function()
        local t = CCTexture2D:new()
        local ok, err = pcall(t.initWithData, t, CCNode:create(), kCCTexture2DPixelFormat_A8, 8, 1, CCSize(8, 1))
        t:release()
        error(err)
    end, "argument #2 is 'CCNode'; 'string' expected"},
    {'texture from a value record', function()
        local t = CCTexture2D:new()
        local ok, err = pcall(t.initWithData, t, CCPoint(1, 2), kCCTexture2DPixelFormat_A8, 8, 1, CCSize(8, 1))
        t:release()
        error(err)
    end, "argument #2 is 'CCPoint'; 'string' expected"},
    {'texture from nil', function()
        local t = CCTexture2D:new()
        local ok, err = pcall(t.initWithData, t, nil, kCCTexture2DPixelFormat_A8, 8, 1, CCSize(8, 1))
        t:release()
        error(err)
    end, 'initWithData: the pixel data must be a string of bytes'},
    {'texture from too few bytes', function()
        local t = CCTexture2D:new()
        local ok, err = pcall(t.initWithData, t, ('\255'):rep(15), kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2))
        t:release()
        error(err)
    end, 'initWithData: 2 x 2 pixels of format 0 take 16 bytes, not 15'},
    {'texture from too many bytes', function()
        local t = CCTexture2D:new()
        local ok, err = pcall(t.initWithData, t, ('\255'):rep(13), kCCTexture2DPixelFormat_RGB888, 2, 2, CCSize(2, 2))
        t:release()
        error(err)
    end, 'initWithData: 2 x 2 pixels of format 1 take 12 bytes, not 13'},
    {'texture from its bytes, drawn', function()
        for _, c in ipairs({{kCCTexture2DPixelFormat_RGBA8888, 16}, {kCCTexture2DPixelFormat_RGB888, 12},
                            {kCCTexture2DPixelFormat_A8, 4}}) do
            local t = CCTexture2D:new()
            assert(t:initWithData(('\255'):rep(c[2]), c[1], 2, 2, CCSize(2, 2)), 'refused')
            scene:addChild(CCSprite:createWithTexture(t))
            t:release()
        end
        return 'ok'
    end, 'ok'},

    -- The collector frees only what the script made with new: a shared
    -- object is refused where it is handed over.
    {'shared audio facade given to the collector', function()
        tolua.takeownership(SimpleAudioEngine:sharedEngine())
        collectgarbage('collect')
        return 'ok'
    end, 'tolua.takeownership: only a value the script made with new'},

    -- Containers that contain themselves.
    {'array whose last reference is itself, emptied', function()
        local a = CCArray:create()
        a:retain()
        a:addObject(a)
        a:release()
        a:removeAllObjects()
        return 'ok'
    end, 'ok'},
    {'dictionary whose last reference is itself, emptied', function()
        local d = CCDictionary:create()
        d:retain()
        d:setObject(d, 'self')
        d:release()
        d:removeObjectForKey('self')
        return 'ok'
    end, 'ok'},
    {'array holding itself copied', function()
        local a = CCArray:create()
        a:addObject(a)
        local ok, err = pcall(a.copy, a)
        a:removeAllObjects()
        error(err)
    end, 'copy: the container contains itself'},
    {'array holding itself through a dictionary copied', function()
        local a = CCArray:create()
        local d = CCDictionary:create()
        d:setObject(a, 'a')
        a:addObject(d)
        local ok, err = pcall(d.copy, d)
        a:removeAllObjects()
        error(err)
    end, 'copy: the container contains itself'},
    {'dictionary holding itself written', function()
        local d = CCDictionary:create()
        d:setObject(d, 'self')
        local ok, err = pcall(d.writeToFile, d, 'self.plist')
        d:removeAllObjects()
        error(err)
    end, 'writeToFile: the container contains itself'},
}

for _, case in ipairs(cases) do
    local name, fn, expected = case[1], case[2], case[3]
    local ok, got = pcall(fn)
    if expected == 'ok' then
        if not ok then failures[#failures + 1] = name .. ': raised ' .. tostring(got)
        elseif got ~= 'ok' then failures[#failures + 1] = name .. ': answered ' .. tostring(got) end
    elseif ok then
        failures[#failures + 1] = name .. ': no error'
    elseif not tostring(got):find(expected, 1, true) then
        failures[#failures + 1] = name .. ': error "' .. tostring(got) .. '", expected "' .. expected .. '"'
    end
    collectgarbage()
end

hostileFailures = table.concat(failures, '\n')
