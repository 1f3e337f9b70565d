-- A refusal inside a coroutine is the coroutine's: its resume answers
-- false and the message with the refused call's line, a pcall inside it
-- catches it, and the file goes on to its end with no error of its own.
local points = CCPointArray:create(1)
local function refuse() points:insertControlPoint(ccp(0, 0), 5) end

print("resume", coroutine.resume(coroutine.create(function() refuse() end)))
print("wrap", pcall(coroutine.wrap(function() refuse() end)))
print("pcall inside", coroutine.resume(coroutine.create(function()
  local ok, message = pcall(refuse)
  return "caught", ok, message
end)))
local co = coroutine.create(function()
  coroutine.yield(pcall(refuse))
  refuse()
end)
print("first", coroutine.resume(co))
print("second", coroutine.resume(co))
print("then", coroutine.status(co), coroutine.resume(co))
print("nested", coroutine.resume(coroutine.create(function()
  return coroutine.resume(coroutine.create(refuse))
end)))
print("wrapped values", coroutine.wrap(function(a, b) return a + b, "sum" end)(1, 2))

-- An observer a coroutine posts runs on the main thread: its refusal is
-- that call's error, and the coroutine goes on.
local nc = CCNotificationCenter:new()
local target = CCObject:new()
nc:registerScriptObserver(target, function() refuse() end, "boom")
print("posted", coroutine.resume(coroutine.create(function()
  nc:postNotification("boom")
  return "after the post"
end)))

-- A traceback handler that refuses too is called once for the error, and
-- its failure is one line.
local calls = 0
function __G__TRACKBACK__(msg) calls = calls + 1 refuse() end
print("posted again", coroutine.resume(coroutine.create(function()
  nc:postNotification("boom")
  return "after the post"
end)))
print("handler calls", calls)
-- One that resumes a refusing coroutine handles the error itself.
function __G__TRACKBACK__(msg) print("handled", msg, coroutine.resume(coroutine.create(refuse))) end
nc:postNotification("boom")
__G__TRACKBACK__ = nil
nc:release()
target:release()
print("done")
