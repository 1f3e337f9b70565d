-- The root object: reference counts and the read-only registry fields.
local o = CCObject:new()
print("count", o:retainCount(), o:isSingleReference())
o:retain()
print("count", o:retainCount(), o:isSingleReference())
o:release()
print("id set", o.m_uID > 0, o.m_nLuaID == o.m_uID)
print(pcall(function() o.m_uID = 5 end))
print(pcall(function() o.m_nLuaID = 5 end))
-- The engine's fields are untouched; what a script writes stays in its
-- own handle.
print("engine id kept", o:retainCount() == 1)
print("equal", o:isEqual(o))
print(pcall(o.retain))
print(pcall(o.isEqual, o, 5))
o:release()
-- The handle outlives the object and refuses calls.
print(pcall(o.retainCount, o))
print("type", tolua.type(o))
local l = CCObject()
print("local", l:retainCount())
