-- The slide record.
local s = SlideScreen:new()
tolua.takeownership(s)
print(s.m_offsetX, s.m_offsetY, s.m_stepX, s.m_stepY, s.m_pixelX, s.m_pixelY)
local t = SlideScreen()
print(t.m_offsetX, t.m_pixelY)
t.m_offsetX = 0.1
print(string.format("%.17g", t.m_offsetX))
t.m_stepY = "3"
print(t.m_stepY)
print(pcall(function() t.m_pixelX = true end))
