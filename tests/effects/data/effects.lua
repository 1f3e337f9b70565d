-- Effect nodes from a script: a render texture painted over frames and
-- read back, grid vertices and tiles as copies, a progress timer and a
-- motion streak. Each check adds a line to `results`.
results = {}
local function check(name, ok)
    results[#results + 1] = name .. (ok and " ok" or " FAILED")
end

local rt = CCRenderTexture:create(32, 16)
check("render texture", rt ~= nil)
rt:beginWithClear(0, 0, 1, 1)
rt:endToLua()
rt:clear(1, 0, 0, 1)
local image = rt:newCCImage()
check("image size", image:getWidth() == 32 and image:getHeight() == 16)
local bytes = image:getData()
check("image red", bytes:byte(1) == 255 and bytes:byte(3) == 0)
image:release()
check("end without begin is a script error", not pcall(rt["end"], rt))
check("five numbers fit no create", not pcall(CCRenderTexture.create, CCRenderTexture, 1, 2, 3, 4, 5))
check("over budget refused", not pcall(CCRenderTexture.create, CCRenderTexture, 100000, 100000))
check("clear flags", (function() rt:setClearFlags(16384) return rt:getClearFlags() == 16384 end)())

local grid = CCGrid3D:create(CCSizeMake(2, 2))
local v = grid:vertex(ccp(1, 1))
v.z = 5
check("vertex is a copy", grid:vertex(ccp(1, 1)).z == 0)
grid:setVertex(ccp(1, 1), v)
check("setVertex writes", grid:vertex(ccp(1, 1)).z == 5 and grid:originalVertex(ccp(1, 1)).z == 0)
check("half position refused", not pcall(grid.vertex, grid, ccp(1.5, 0)))
check("outside refused", not pcall(grid.vertex, grid, ccp(3, 0)))
local tiled = CCTiledGrid3D:create(CCSizeMake(2, 1))
local q = tiled:tile(ccp(1, 0))
check("tile corners", q.tr.x == 128 and q.bl.x == 64)
check("huge grid refused", not pcall(CCGrid3D.create, CCGrid3D, CCSizeMake(1000, 1000)))

local sprite = CCSprite:create("white.png")
local timer = CCProgressTimer:create(sprite)
timer:setType(kCCProgressTimerTypeBar)
timer:setPercentage(150)
check("percentage clamped", timer:getPercentage() == 100 and timer:getType() == 1)
check("setSprite(nil) refused", not pcall(timer.setSprite, timer, nil))
check("timer without sprite", CCProgressTimer:create(nil) ~= nil)

local streak = CCMotionStreak:create(0.5, -1, 10, ccc3(255, 0, 0), "white.png")
check("streak", streak ~= nil and streak:isFastMode())
check("streak fade 0 refused", not pcall(CCMotionStreak.create, CCMotionStreak, 0, 1, 1, ccc3(1, 1, 1), "white.png"))
