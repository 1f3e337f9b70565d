-- The demo scene as a wallpaper script loads it. The proxy's reader reads
-- the script-controlled file with the proxy as its owner; the script
-- finds its nodes by their outlet names, wires the menu item and the
-- button to its handlers (handlerId, the host's, turns a function into an
-- id of the host's handler registry), attaches a function to the
-- timeline's callback keyframe and starts the auto-play sequence.

taps, presses, elapsed = 0, 0, 0
-- The script's clock at each callback keyframe it was called for.
keyframeTimes = {}

function onTap()
    taps = taps + 1
    print("demo: tap")
end

function onPress()
    presses = presses + 1
    print("demo: press")
end

proxy = CCBProxy:create()
proxy:retain()
reader = proxy:createCCBreader()
reader:retain()
root = proxy:readCCBFromFile("demo_script", reader, true)
manager = reader:getAnimationManager()

local function outlet(name)
    local names, nodes = manager:getDocumentOutletNames(), manager:getDocumentOutletNodes()
    for i = 0, names:count() - 1 do
        if tolua.cast(names:objectAtIndex(i), "CCString"):getCString() == name then
            return tolua.cast(nodes:objectAtIndex(i), "CCNode")
        end
    end
end

proxy:setCallback(outlet("button"), handlerId(onTap))
proxy:setCallback(outlet("push"), handlerId(onPress))

-- The time the timeline has run, kept by the script itself.
root:scheduleUpdateWithPriorityLua(function(dt) elapsed = elapsed + dt end, 0)

local keyframeCallbacks = manager:getKeyframeCallbacks()
for i = 0, keyframeCallbacks:count() - 1 do
    local key = tolua.cast(keyframeCallbacks:objectAtIndex(i), "CCString"):getCString()
    manager:setCallFunc(CCCallFunc:create(function()
        keyframeTimes[#keyframeTimes + 1] = elapsed
        print(string.format("demo: %s at %.3f s", key, elapsed))
    end), key)
end

manager:runAnimationsForSequenceIdTweenDuration(manager:getAutoPlaySequenceId(), 0)
