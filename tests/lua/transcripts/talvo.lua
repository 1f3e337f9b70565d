-- The makers' module.
print(Talvo:lazyload("scene", 5))
print(pcall(Talvo.lazyload, "scene", 5))
local f = function() end
print(Talvo:registerCallback(f) == f, Talvo:unregisterCallback(f) == f)
