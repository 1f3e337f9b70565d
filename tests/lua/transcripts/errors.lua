-- A failing observer is logged and the caller goes on.
local nc = CCNotificationCenter:new()
local t = CCObject:new()
nc:registerScriptObserver(t, function() error("observer failed") end, "boom")
nc:postNotification("boom")
print("after the failure")
function __G__TRACKBACK__(msg) print("handled: " .. tostring(msg)) end
nc:postNotification("boom")
__G__TRACKBACK__ = nil
print(pcall(error, "plain"))
nc:release()
t:release()
