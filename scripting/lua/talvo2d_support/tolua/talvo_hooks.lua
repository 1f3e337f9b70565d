-- Hooks for the tolua++ generator, loaded with -L before the package is
-- read. The generated file is never edited by hand: the two engine
-- specific points and the integer conversions are applied here.

-- Every engine object (anything derived from CCObject) is pushed through
-- the script registry, so that one object always has one handle and the
-- handle is cut loose when the object dies.
_base_push_functions['CCObject'] = 'talvo_push_ccobject'

-- Script functions handed to the engine become handler ids; a table
-- argument reaches the engine as its stack position.
_is_functions['LUA_FUNCTION'] = 'toluafix_isfunction'
_to_functions['LUA_FUNCTION'] = 'toluafix_ref_function'
_is_functions['LUA_TABLE'] = 'toluafix_istable'
_to_functions['LUA_TABLE'] = 'toluafix_totable'

-- C types that receive a Lua number through a cast in the generated code.
-- A plain cast of an out-of-range double is undefined; these go through
-- the saturating conversion instead.
local integer_types = {}
for _, t in ipairs({
    'int', 'unsigned int', 'unsigned', 'signed', 'short', 'unsigned short',
    'char', 'unsigned char', 'signed char', 'long', 'unsigned long',
    'long long', 'unsigned long long', 'bool',
    'GLint', 'GLuint', 'GLenum', 'GLsizei', 'GLshort', 'GLushort', 'GLubyte',
    'GLbyte', 'GLbitfield', 'GLboolean',
    'int8_t', 'uint8_t', 'int16_t', 'uint16_t', 'int32_t', 'uint32_t',
    'int64_t', 'uint64_t', 'size_t', 'ssize_t', 'intptr_t', 'uintptr_t',
}) do integer_types[t] = true end

local function saturate(cast, call)
    local t = cast:gsub('^%s+', ''):gsub('%s+$', ''):gsub('%s+', ' ')
    t = t:gsub('^const ', '')
    if integer_types[t] then
        return '(talvo_lua_int(' .. t .. ', tolua_tonumber' .. call .. '))'
    end
    return nil
end

local function rewrite(text)
    -- Registry pushes: the typed helper reads m_uID and m_nLuaID.
    text = text:gsub('talvo_push_ccobject%(tolua_S,%(void%*%)', 'toluafix_push_ccobject(tolua_S,')
    -- A by-value copy owned by Lua is a plain handle, not a registry entry.
    text = text:gsub('talvo_push_ccobject%(tolua_S,tolua_obj,', 'tolua_pushusertype(tolua_S,tolua_obj,')
    text = text:gsub('talvo_push_ccobject%(', 'toluafix_push_ccobject(')

    -- Handler ids and table positions are plain ints, not user types.
    for _, t in ipairs({'LUA_FUNCTION', 'LUA_TABLE'}) do
        text = text:gsub('%s*tolua_usertype%(tolua_S,"' .. t .. '"%);', '')
        text = text:gsub('%*%(%(' .. t .. '%*%)%s*', '(')
    end

    -- Every type name the package's scripts may meet is declared, also
    -- those of families that are not bound yet or appear only as
    -- argument types, so that type tests know all of them.
    local list = _extra_parameters and _extra_parameters['usertypes']
    if list then
        local declared = {}
        for name in text:gmatch('tolua_usertype%(tolua_S,"([^"]+)"%);') do declared[name] = true end
        local extra = {}
        for line in io.lines(list) do
            if line ~= '' and not declared[line] then
                extra[#extra + 1] = ' tolua_usertype(tolua_S,"' .. line .. '");'
            end
        end
        if #extra > 0 then
            text = text:gsub('(static void tolua_reg_types %(lua_State%* tolua_S%)\n{\n)', function(head)
                return head .. table.concat(extra, '\n') .. '\n'
            end, 1)
        end
    end

    -- Package constants that are not GL enumerants come from the
    -- package's own table of values.
    text = text:gsub('tolua_constant%(tolua_S,"([%w_]+)",([%w_]+)%)', function(name, value)
        if name == value and not name:match('^GL_') then
            return 'tolua_constant(tolua_S,"' .. name .. '",talvo_lua_pkg::pkg_' .. name .. ')'
        end
    end)

    -- Integer conversions.
    text = text:gsub('%(([%w_ ]+)%)%s*tolua_tonumber(%b())', function(cast, call)
        return saturate(cast, call)
    end)
    return text
end

function post_output_hook(package)
    local name = flags and flags['o']
    if not name then return end
    -- The generator's own handle is still open: write out what it holds
    -- before the file is read back and replaced.
    if _OUTPUT then _OUTPUT:flush() end
    local f = assert(io.open(name, 'rb'))
    local text = f:read('*a')
    f:close()
    text = rewrite(text)
    f = assert(io.open(name, 'wb'))
    f:write(text)
    f:close()
end
