-- Hooks for the SWF node's package: the engine package's hooks, then what
-- this package needs beyond them. Its classes derive from engine classes
-- that the generator does not see here, so it is told how they are pushed
-- and where they belong.
local here = debug.getinfo(1, 'S').source:gsub('^@', ''):match('^(.*)/[^/]*$') or '.'
dofile(here .. '/../tolua/talvo_hooks.lua')

-- Engine objects go through the script registry; the script-overridable
-- class is a plain handle, as the engine's own wrappers are.
_push_functions['ZUZAVNode'] = 'talvo_push_ccobject'
_push_functions['CCString'] = 'talvo_push_ccobject'
_push_functions['Lua__ZUZAVNode'] = 'tolua_pushusertype'

-- The engine hooks find engine classes by their bases in the generated
-- text; the chain above this package's classes is stated for them while
-- they run, then taken out again.
local chain = '/* talvo2dIOS bases\ntolua_cclass(tolua_S,"CCSprite","CCSprite","CCNodeRGBA",NULL);\n' ..
    'tolua_cclass(tolua_S,"CCNodeRGBA","CCNodeRGBA","CCNode",NULL);\n' ..
    'tolua_cclass(tolua_S,"CCNode","CCNode","CCObject",NULL);\ntalvo2dIOS bases */\n'

local engine_post_output_hook = post_output_hook
function post_output_hook(package)
    local name = flags and flags['o']
    if _OUTPUT then _OUTPUT:flush() end
    if name then
        local f = assert(io.open(name, 'rb'))
        local text = f:read('*a')
        f:close()
        f = assert(io.open(name, 'wb'))
        f:write(chain .. text)
        f:close()
    end
    engine_post_output_hook(package)
    if not name then return end
    local f = assert(io.open(name, 'rb'))
    local text = f:read('*a')
    f:close()
    text = text:gsub('/%* talvo2dIOS bases\n.-talvo2dIOS bases %*/\n', '', 1)
    -- The node reads the value argument of these two itself: an absent
    -- value is read as none, not refused.
    for _, fname in ipairs({'transParam00', 'callback00'}) do
        text = text:gsub('(static int tolua_talvo2dIOS_ZUZAVNode_' .. fname .. '%(lua_State%* tolua_S%)\n)(%b{})',
            function(head, body)
                return head .. body:gsub('\n%s*!tolua_isvalue%(tolua_S,%d,0,&tolua_err%) ||', '', 1)
            end)
    end
    f = assert(io.open(name, 'wb'))
    f:write(text)
    f:close()
end
