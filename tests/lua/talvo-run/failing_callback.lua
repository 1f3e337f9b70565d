-- A scheduled function that fails every third call; the frames go on.
local s = CCDirector:sharedDirector():getScheduler()
local n = 0
s:scheduleScriptFunc(function(dt)
    n = n + 1
    if n % 3 == 0 then error("tick " .. n .. " failed") end
    print("tick", n)
end, 0, false)
