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

-- The script-overridable wrapper classes --------------------------------
-- Their declarations are expanded from the wrapper table into one file
-- (-E wrappers=...); the package includes each class where it belongs
-- with `$ifile "<that file>", Lua__CCNode`, which lands here.
local engine_include_file_hook = include_file_hook
function include_file_hook(t, filename, name)
    if not (name and name:match('^Lua__[%w_]+$')) then
        return engine_include_file_hook(t, filename, name)
    end
    local block = ('\n' .. t.code):match('\n(class%s+' .. name .. '%s*:[^{]*%b{}%s*;)')
    if not block then
        error('#no wrapper class ' .. name .. ' in ' .. filename)
    end
    -- A base call tests self as the wrapper type, also where the engine
    -- operation is const.
    block = block:gsub('%)%s*const%s*;', ');')
    t.code = '\n$#include "wrappers/' .. name .. '.h"\n$#include "wrappers/LuaWrapperBinding.h"\n' ..
        block .. '\n'
    -- A wrapper made by a script is a plain handle: no registry id, so
    -- nothing cuts it loose behind the script's back.
    _push_functions[name] = 'tolua_pushusertype'
end

-- What the wrapper classes' bindings do beyond the generator's pattern:
-- self is checked to really be a wrapper (a retyped engine object has no
-- room for the binding); the binding operation needs its value; objects
-- handed to Lua's collector are remembered by the wrapper, and the
-- collector gives back the reference that creation gave. A wrapper class
-- without constructors has no objects: its base calls act on the engine
-- class part of what they are given.
local function rewrite_wrappers(text, prefix)
    local engine = {}
    for w, x in text:gmatch('tolua_cclass%(tolua_S,"(Lua__[%w_]+)","[%w_]+","([%w_]+)"') do
        engine[w] = x
    end
    for w, x in pairs(engine) do
        local creatable = text:find(prefix .. w .. '_new00', 1, true) ~= nil
        local self_line = w .. '%* self = %(' .. w .. '%*%)%s*tolua_tousertype%(tolua_S,1,0%);'
        text = text:gsub('(static int ' .. prefix .. w .. '_([%w_]+)%(lua_State%* tolua_S%)\n)(%b{})',
            function(head, fname, body)
                if fname == 'tolua__set_instance00' then
                    body = body:gsub('(\n%s*)(!tolua_isnoobj%(tolua_S,3,&tolua_err%))',
                        '%1!tolua_isvalue(tolua_S,2,0,&tolua_err) ||%1%2', 1)
                end
                if creatable or fname == 'tolua__set_instance00' then
                    body = body:gsub(self_line, function()
                        return w .. '* self = talvo_lua_wrap::checkedSelf<' .. w .. '>(tolua_S,1);'
                    end)
                else
                    body = body:gsub(self_line, function()
                        return x .. '* self = talvo_lua_wrap::checkedSelf<' .. x .. '>(tolua_S,1);'
                    end)
                    body = body:gsub('self%->' .. x .. '__([%w_]+)%(', 'self->' .. x .. '::%1(')
                end
                if fname:match('^new%d%d_local$') then
                    body = body:gsub('tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);', function()
                        return 'talvo_lua_wrap::registerCollected(tolua_S,lua_gettop(tolua_S),tolua_ret);'
                    end)
                end
                return head .. body
            end)
        text = text:gsub('(static int tolua_collect_' .. w .. ' %(lua_State%* tolua_S%)\n)(%b{})',
            function(head, body)
                return head .. body:gsub('Mtolua_delete%(self%);', 'talvo_lua_wrap::collectWrapper(self);')
            end)
    end
    return text
end

local function rewrite(text)
    text = rewrite_wrappers(text, 'tolua_' .. ((flags and flags['n']) or 'Talvo2d') .. '_')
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

    -- A value type without a class block of its own (ccGLServerState) still
    -- has bindings that return it by value: the copy is made with new, so
    -- its collector must delete it. tolua++ would otherwise free it with
    -- its default collector, which matches no allocation of ours.
    local registered = {}
    for col in text:gmatch('tolua_cclass%(tolua_S,"[^"]+","[^"]+","[^"]*",(tolua_collect_[%w_]+)%)') do
        registered[col] = true
    end
    local collectors = {}
    for type in text:gmatch('static int tolua_collect_([%w_]+) %(lua_State%* tolua_S%)') do
        if not registered['tolua_collect_' .. type] then
            collectors[#collectors + 1] = ' talvo_lua_set_collector(tolua_S,"' .. type ..
                '",tolua_collect_' .. type .. ');'
        end
    end
    if #collectors > 0 then
        text = text:gsub('(\n tolua_reg_types%(tolua_S%);\n)', function(call)
            return call .. table.concat(collectors, '\n') .. '\n'
        end, 1)
    end

    -- Class tables look up base-class functions as handles do.
    local opener = 'int tolua_' .. ((flags and flags['n']) or 'Talvo2d') .. '_open %(lua_State%* tolua_S%)\n{'
    text = text:gsub('(' .. opener .. '.-\n tolua_endmodule%(tolua_S%);\n)( return 1;\n})', function(body, tail)
        return body .. ' toluafix_follow_base_classes(tolua_S);\n' .. tail
    end, 1)

    -- Package constants: their values are written beside their names in
    -- the constants files ("#define kCCNodeOnShow 5"); several are spelled
    -- or valued differently from the engine's enumerators, and some names
    -- are macros of engine headers, so the value itself is registered.
    local values = {}
    local master = flags and flags['f']
    if master then
        for line in io.lines(master) do
            local file = line:match('^%$pfile%s+"([^"]+)"')
            if file then
                for l in io.lines(file) do
                    local name, value = l:match('^#define%s+([%w_]+)%s+(%S+)')
                    if name then values[name] = value end
                end
            end
        end
    end
    text = text:gsub('tolua_constant%(tolua_S,"([%w_]+)",([%w_]+)%)', function(name, value)
        if name == value and values[name] then
            return 'tolua_constant(tolua_S,"' .. name .. '",' .. values[name] .. ')'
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
