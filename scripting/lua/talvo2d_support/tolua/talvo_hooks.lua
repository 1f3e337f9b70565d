-- Hooks for the tolua++ generator, loaded with -L before the package is
-- read. The generated file is never edited by hand: the two engine
-- specific points and the integer conversions are applied here.

-- Every engine object (anything derived from CCObject) is pushed through
-- the script registry, so that one object always has one handle and the
-- handle is cut loose when the object dies.
_base_push_functions['CCObject'] = 'talvo_push_ccobject'
-- Engine objects whose own family is bound later in the package (or not
-- yet) are still engine objects where another family returns them.
for _, t in ipairs({'CCAnimation'}) do _push_functions[t] = 'talvo_push_ccobject' end

-- Script functions handed to the engine become handler ids; a table
-- argument reaches the engine as its stack position.
_is_functions['LUA_FUNCTION'] = 'toluafix_isfunction'
_to_functions['LUA_FUNCTION'] = 'toluafix_ref_function'
_is_functions['LUA_TABLE'] = 'toluafix_istable'
_to_functions['LUA_TABLE'] = 'toluafix_totable'

-- A text the engine takes as a string object by reference comes back as
-- one more result after the call's own, one per such parameter in
-- parameter order (setObject returns its key, objectForKey the value and
-- then the key); scripts written for the engine read them. Such a call
-- passed straight into another is wrapped in parentheses to hand on its
-- first value only: arr:addObject((CCString:create(s))).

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
    -- The generator writes a const parameter's type with the qualifier
    -- where the typedef put it ("unsigned const char" for const GLubyte):
    -- it is dropped wherever it stands.
    local words = {}
    for w in cast:gmatch('%S+') do
        if w ~= 'const' then words[#words + 1] = w end
    end
    local t = table.concat(words, ' ')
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
                    -- Nothing is handed to the collector of a closing
                    -- interpreter: refused before the object is made.
                    body = body:gsub('(\n%s*)(' .. w .. '%* tolua_ret = %(' .. w .. '%*%)%s*Mtolua_new)',
                        '%1if (!talvo_lua_wrap::bindingInterpreter(tolua_S)) return 0;%1%2', 1)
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

-- Scripts hold engine objects through handles, not references. What a
-- script may give back is counted per object (LuaOwnership.h): the
-- reference of an object it made with new or copy, and every retain it
-- made. A table of the engine classes lets tolua.cast ask the object
-- itself what it is; a purge of a singleton that is no counted object
-- cuts its handles loose.
local function rewrite_ownership(text, prefix, package)
    local bases = {}
    for name, base in text:gmatch('tolua_cclass%(tolua_S,"[^"]+","([^"]+)","([^"]*)"') do
        bases[name] = base
    end
    local function engine_class(name)
        local seen = {}
        while name and name ~= '' and not seen[name] do
            if name == 'CCObject' then return true end
            seen[name] = true
            name = bases[name]
        end
        return false
    end
    local classes = {}
    for name in pairs(bases) do
        if engine_class(name) then classes[#classes + 1] = name end
    end
    table.sort(classes)

    text = text:gsub('(static int ' .. prefix .. '([%w_]+)%(lua_State%* tolua_S%)\n)(%b{})', function(head, fname, body)
        local class, method
        for _, c in ipairs(classes) do
            if fname:sub(1, #c + 1) == c .. '_' then
                local m = fname:sub(#c + 2)
                if m:match('^[%w]+%d%d$') or m:match('^[%w]+%d%d_local$') then
                    if not class or #c > #class then class, method = c, m end
                end
            end
        end
        if class then
            if method:match('^release%d%d$') then
                body = body:gsub('self%->release%(%);', 'talvo_lua_own::release(tolua_S,self);')
            elseif method:match('^delete%d%d$') then
                -- A script gives back only a reference it holds itself.
                body = body:gsub('Mtolua_delete%(self%);', 'talvo_lua_own::release(tolua_S,self);')
            elseif method:match('^retain%d%d$') then
                body = body:gsub('self%->retain%(%);', 'talvo_lua_own::retain(tolua_S,self);')
            elseif method:match('^autorelease%d%d$') then
                body = body:gsub('self%->autorelease%(%)', 'talvo_lua_own::autorelease(tolua_S,self)')
            elseif method:match('^new%d%d$') then
                body = body:gsub('(tolua_ret = %([%w_:]+%*%)%s*Mtolua_new%b();\n[^\n]*push[^\n]*;)', '%1\n   talvo_lua_own::adopt(tolua_S,tolua_ret);')
            elseif method:match('^newCCImage%d%d$') then
                -- A read-back image is the script's own, like a copy.
                body = body:gsub('(tolua_ret = %([%w_:]+%*%)%s*self%->newCCImage%b();\n[^\n]*push[^\n]*;)', '%1\n   talvo_lua_own::adopt(tolua_S,tolua_ret);')
            elseif method:match('^createWithContentsOfFileThreadSafe%d%d$') then
                -- The thread-safe readers hand out a reference of their
                -- own (not autoreleased): it is the script's, given back
                -- with release or at the package's end.
                body = body:gsub('(tolua_ret = %([%w_:]+%*%)%s*[%w_]+::createWithContentsOfFileThreadSafe%b();\n[^\n]*push[^\n]*;)', '%1\n   talvo_lua_own::adopt(tolua_S,tolua_ret);')
            elseif method:match('^copy%d%d$') or method:match('^mutableCopy%d%d$') then
                body = body:gsub('(tolua_ret = %([%w_:]+%*%)%s*self%->[%w]+%(%);\n[^\n]*push[^\n]*;)', '%1\n   talvo_lua_own::adopt(tolua_S,tolua_ret);')
            end
            return head .. body
        end
        -- A purge of a singleton that is no engine object frees what the
        -- handles point at.
        body = body:gsub('\n(%s*)([%w_]+)::(purge[%w]*)%(%);', function(indent, owner, purge)
            if bases[owner] and not engine_class(owner) then
                return '\n' .. indent .. owner .. '::' .. purge .. '();\n' .. indent ..
                    'talvo_lua_own::invalidateHandles(tolua_S,"' .. owner .. '");'
            end
        end)
        return head .. body
    end)

    -- An object a script makes with new of a class that is no engine
    -- object (a value, a facade) is handed over through the guarded push
    -- (LuaTypeCache.h): when Lua refuses an allocation on the way (the
    -- package's memory cap), the object is destroyed before the error
    -- goes on instead of being lost. The collected form first: the plain
    -- pattern is its beginning.
    local function guarded_new(collect)
        return function(indent, t, args, name)
            if engine_class(t) then return nil end
            return '\n' .. indent .. t .. '* tolua_ret = (' .. t .. '*)  Mtolua_new((' .. t .. ')' .. args .. ');\n' ..
                indent .. ' talvo_lua_push_new<' .. t .. '>(tolua_S,tolua_ret,"' .. name .. '",' .. collect .. ');'
        end
    end
    local made = '\n(%s*)([%w_:]+)%* tolua_ret = %(%2%*%)%s*Mtolua_new%(%(%2%)(%b())%);\n%s*' ..
        'tolua_pushusertype%(tolua_S,%(void%*%)tolua_ret,"([^"]+)"%);'
    text = text:gsub(made .. '\n%s*tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);', guarded_new('true'))
    text = text:gsub(made, guarded_new('false'))

    -- A value returned by reference lives inside its engine object: a
    -- handle of its address would outlive the object. The script gets a
    -- copy of its own instead, as for values returned by copy.
    text = text:gsub('\n(%s*)const ([%w_]+)& tolua_ret = %(const %2&%)%s*([^;]+);\n%s*tolua_pushusertype%(tolua_S,%(void%*%)&tolua_ret,"const %2"%);',
        function(indent, t, call)
            if engine_class(t) then return nil end
            return '\n' .. indent .. 'const ' .. t .. '& tolua_ret = (const ' .. t .. '&)  ' .. call .. ';\n' ..
                indent .. '{\n' .. indent .. ' void* tolua_obj = Mtolua_new((' .. t .. ')(tolua_ret));\n' ..
                indent .. ' tolua_pushusertype(tolua_S,tolua_obj,"const ' .. t .. '");\n' ..
                indent .. ' tolua_register_gc(tolua_S,lua_gettop(tolua_S));\n' .. indent .. '}'
        end)

    local rows = {}
    for _, c in ipairs(classes) do
        rows[#rows + 1] = '  {"' .. c .. '", talvo_lua_own::toObject<' .. c .. '>, talvo_lua_own::fromObject<' .. c .. '>},'
    end
    local table_text = '\n/* engine classes, for checked casts */\nstatic const talvo_lua_own::EngineClass tolua_' ..
        package .. '_engine_classes[] = {\n' .. table.concat(rows, '\n') .. '\n  {nullptr, nullptr, nullptr}};\n\n'

    -- The classes of values (no engine object) whose collector deletes
    -- them: a value the script made with new and never handed to the
    -- collector is charged to its package by its size, and destroyed as
    -- the collector would when the package's interpreter closes.
    local lua_names = {}
    for lname, col in text:gmatch('tolua_cclass%(tolua_S,"([^"]+)","[^"]+","[^"]*",tolua_collect_([%w_]+)%)') do
        lua_names[col] = lname
    end
    local value_rows = {}
    for col, body in text:gmatch('static int tolua_collect_([%w_]+) %(lua_State%* tolua_S%)\n(%b{})') do
        local t = body:match('\n%s*([%w_:]+)%* self = %(%1%*%)')
        local name = lua_names[col] or col
        if t and body:find('Mtolua_delete(self);', 1, true) and not engine_class(name) then
            value_rows[#value_rows + 1] = '  {"' .. name .. '", sizeof(' .. t .. '), talvo_lua_own::destroyValue<' .. t .. '>},'
        end
    end
    table.sort(value_rows)
    table_text = table_text .. '/* value classes, for the values scripts make */\nstatic const talvo_lua_own::ValueClass tolua_' ..
        package .. '_value_classes[] = {\n' .. table.concat(value_rows, '\n') .. '\n  {nullptr, 0, nullptr}};\n\n'
    text = text:gsub('(\n/%* Open function %*/\n)', function(h) return table_text .. h end, 1)
    -- After the types are registered, before any class: the checked
    -- module functions and the table of engine classes.
    text = text:gsub('(TOLUA_API int tolua_' .. package .. '_open %(lua_State%* tolua_S%)\n{\n tolua_open%(tolua_S%);\n tolua_reg_types%(tolua_S%);\n)',
        function(head)
            return head .. ' talvo_lua_own::open(tolua_S,tolua_' .. package .. '_engine_classes);\n' ..
                ' talvo_lua_own::openValues(tolua_S,tolua_' .. package .. '_value_classes);\n'
        end, 1)
    return text
end

-- Overloads are tried from the last one registered, each handing the
-- call to the one before when its tests fail. A call whose number of
-- values one overload cannot take (getPosition() beside getPosition(x, y))
-- used to run that overload's tests before moving on; it moves on at
-- once. Only tests that surely fail without their value bound the count:
-- one with no default whose position is past the values given, and the
-- test that no value follows the last; the overload chosen is the same.
local fails_when_missing = {
    '!tolua_isnumber%(tolua_S,(%d+),0,&tolua_err%)',
    '!tolua_isstring%(tolua_S,(%d+),0,&tolua_err%)',
    '!tolua_isboolean%(tolua_S,(%d+),0,&tolua_err%)',
    '!tolua_istable%(tolua_S,(%d+),0,&tolua_err%)',
    '!tolua_isvalue%(tolua_S,(%d+),0,&tolua_err%)',
    '!talvo_literal_tolua_isusertype%(tolua_S,(%d+),"[^"]+",0,&tolua_err%)',
    '!talvo_literal_tolua_isusertable%(tolua_S,(%d+),"[^"]+",0,&tolua_err%)',
    '!talvo_literal_tolua_isvaluearg%(tolua_S,(%d+),"[^"]+",&tolua_err%)',
}
local function dispatch_by_count(text, prefix)
    return (text:gsub('(static int ' .. prefix .. '[%w_]+%(lua_State%* tolua_S%)\n)(%b{})', function(head, body)
        local previous = body:match('\ntolua_lerror:\n return (' .. prefix .. '[%w_]+)%(tolua_S%);\n}$')
        local opening, tests = body:match('^({\n tolua_Error tolua_err;\n)( if %(\n.-\n %)\n  goto tolua_lerror;)')
        if not previous or not opening then return nil end
        local least, most = 0, nil
        for line in tests:gmatch('[^\n]+') do
            local past = line:match('^%s*!tolua_isnoobj%(tolua_S,(%d+),&tolua_err%)')
            if past then most = tonumber(past) - 1 end
            for _, pattern in ipairs(fails_when_missing) do
                local at = line:match('^%s*' .. pattern)
                if at then least = math.max(least, tonumber(at)) end
            end
        end
        local checks = {}
        if least > 0 then checks[#checks + 1] = 'tolua_count < ' .. least end
        if most then checks[#checks + 1] = 'tolua_count > ' .. most end
        if #checks == 0 then return nil end
        return head .. opening .. ' {\n  const int tolua_count = talvo_lua_gettop(tolua_S);\n  if (' ..
            table.concat(checks, ' || ') .. ') return ' .. previous .. '(tolua_S);\n }\n' ..
            body:sub(#opening + 1)
    end))
end

-- A whole number a script gives for a typed value enters through the one
-- conversion (LuaWholeNumber.h), which takes it as written or says, at
-- the script's line, what it took: each conversion learns the name the
-- script calls, how it was called and the value's name in the binding.
local function take_whole_numbers(text)
    return (text:gsub('(/%* ([^\n]-) %*/\n#ifndef TOLUA_DISABLE_[%w_]+\nstatic int [%w_]+ ?%(lua_State%* tolua_S%)\n)(%b{})',
        function(head, comment, body)
            if not body:find('talvo_lua_int(', 1, true) then return nil end
            local form, call
            local field = comment:match('^set function: ([%w_]+)')
            local method, class = comment:match('^method: ([%w_]+) of class%s+([%w_]+)$')
            local lua_name = body:match("#ferror in function '([^']+)'")
            if field then
                form, call = 'field', field
            elseif method then
                call = lua_name or method
                if body:find('talvo_literal_tolua_isusertable(tolua_S,1,', 1, true) then
                    form, call = 'classFunction', class .. ':' .. call
                else
                    form = 'method'
                end
            else
                form, call = 'function', lua_name or comment:match('^function: ([%w_]+)') or 'the call'
            end
            body = body:gsub('[^\n]+', function(line)
                local name = line:match('([%w_]+) = %(') or 'value'
                return (line:gsub('talvo_lua_int%(([%w_ ]+), (talvo_tolua_tonumber%b())%)', function(t, read)
                    return 'talvo_lua_take(' .. t .. ', tolua_S, ' .. read .. ', "' .. call .. '", "' .. name ..
                        '", ' .. form .. ')'
                end))
            end)
            return head .. body
        end))
end

local function rewrite(text)
    local package = (flags and flags['n']) or 'Talvo2d'
    -- A class's collector is a field of its class, which scripts reach:
    -- it frees only what the runtime's collector hands it (LuaOwnership.h).
    text = text:gsub('(static int tolua_collect_([%w_]+) %(lua_State%* tolua_S%)\n{\n)', function(head, class)
        return head .. ' if (!talvo_lua_own::collectorMayFree(tolua_S,"' .. class .. '")) return 0;\n'
    end)
    -- A variable's getter and setter are fields of its class too: called
    -- by a script on a value of another type they read or wrote that
    -- value's memory as their own. The handle's type is tested first; the
    -- const name takes the class, its const twin and classes derived.
    text = text:gsub('(static int tolua_[gs]et_[%w_]+ ?%(lua_State%* tolua_S%)\n%b{})', function(f)
        return (f:gsub('([%w_]+)%* self = %(%1%*%)%s*tolua_tousertype%(tolua_S,1,0%)',
            '%1* self = talvo_lua_own::isSelf(tolua_S,"const %1") ? (%1*) tolua_tousertype(tolua_S,1,0) : NULL'))
    end)
    text = rewrite_wrappers(text, 'tolua_' .. package .. '_')
    text = rewrite_ownership(text, 'tolua_' .. package .. '_', package)
    -- A value field read from a record is a view that keeps its record.
    text = text:gsub('(static int tolua_get_[%w_]+%(lua_State%* tolua_S%)\n%b{})', function(f)
        return (f:gsub('(tolua_pushusertype%(tolua_S,%(void%*%)&self%->[%w_]+,"[^"]+"%);)', '%1\n   talvo_lua_views::keepOwner(tolua_S,1);'))
    end)
    text = text:gsub('(CCArray%* tolua_ret = %(CCArray%*%)%s*)(self%->[%w_:]*get(%u%l+)%(%));', function(head, call, what)
        if what == 'Children' or what == 'Descendants' then
            return head .. 'talvo_lua_own::listCopy(' .. call .. ');'
        end
    end)
    -- A value or reference argument is read through its pointer: a handle
    -- whose object is gone is refused like nil.
    text = text:gsub('tolua_isvaluenil%(tolua_S,', 'talvo_lua_own::isValueNil(tolua_S,')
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

    -- A value returned by value lives inside its handle (LuaTypeCache.h).
    text = text:gsub('void%* tolua_obj = Mtolua_new%(%(([%w_:]+)%)%(tolua_ret%)%);%s*' ..
        'tolua_pushusertype%(tolua_S,tolua_obj,"([^"]+)"%);%s*' ..
        'tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);', function(t, name)
            return 'talvo_lua_push_value<' .. t .. '>(tolua_S,tolua_ret,"' .. name .. '");'
        end)

    -- Type tests of handles and class tables compare metatables by
    -- address where they can (LuaTypeCache.h); the answers are tolua++'s.
    -- The names are the generated code's literals.
    text = text:gsub('([^%w_])tolua_isusertype%(tolua_S,', '%1talvo_literal_tolua_isusertype(tolua_S,')
    text = text:gsub('([^%w_])tolua_isusertable%(tolua_S,', '%1talvo_literal_tolua_isusertable(tolua_S,')
    -- A value or reference argument is tested in one call (LuaTypeCache.h).
    text = text:gsub('%(talvo_lua_own::isValueNil%(tolua_S,(%d+),&tolua_err%) || ' ..
        '!talvo_literal_tolua_isusertype%(tolua_S,%1,("[^"]+"),0,&tolua_err%)%)',
        '!talvo_literal_tolua_isvaluearg(tolua_S,%1,%2,&tolua_err)')
    -- A handle's pointer is read from its slot at once (LuaTypeCache.h).
    text = text:gsub('([^%w_])tolua_tousertype%(tolua_S,', '%1talvo_tolua_tousertype(tolua_S,')
    -- Handles are pushed through the checked push (LuaTypeCache.h).
    text = text:gsub('([^%w_])tolua_pushusertype%(tolua_S,', '%1talvo_tolua_pushusertype(tolua_S,')
    text = dispatch_by_count(text, 'tolua_' .. package .. '_')
    -- The tests that no argument follows and that one is a number, and
    -- the read of a number, answer in place (LuaTypeCache.h).
    text = text:gsub('([^%w_])tolua_isnoobj%(tolua_S,', '%1talvo_tolua_isnoobj(tolua_S,')
    text = text:gsub('([^%w_])tolua_isnumber%(tolua_S,', '%1talvo_tolua_isnumber(tolua_S,')
    text = text:gsub('([^%w_])tolua_tonumber%(tolua_S,', '%1talvo_tolua_tonumber(tolua_S,')
    text = take_whole_numbers(text)
    -- The runtime's pushes of a number and a boolean only call the
    -- interpreter's: the bindings call it themselves, one call fewer.
    text = text:gsub('([^%w_])tolua_pushnumber%(tolua_S,', '%1lua_pushnumber(tolua_S,')
    text = text:gsub('([^%w_])tolua_pushboolean%(tolua_S,', '%1lua_pushboolean(tolua_S,')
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
