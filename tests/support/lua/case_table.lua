-- Runs a table of binding cases and answers the rows that failed, one per
-- line (empty when all passed). A row is a name, a function and the
-- expected result; an expected text beginning "error:" wants the call to
-- raise an error containing the rest. The package writes "#f" or "#v"
-- before its argument complaints; the raised text has the complaint in
-- its place, so such a prefix is dropped from the expectation.
local function text(v)
    if type(v) == 'table' then
        local parts = {}
        for i = 1, #v do parts[#parts + 1] = text(v[i]) end
        return '{' .. table.concat(parts, ',') .. '}'
    end
    return tostring(v)
end

function runCases(cases)
    local failures = {}
    for _, case in ipairs(cases) do
        local name, fn, expected = case[1], case[2], case[3]
        local ok, got = pcall(fn)
        if type(expected) == 'string' and expected:sub(1, 6) == 'error:' then
            local want = expected:sub(7):gsub('^#[fv]', '')
            if ok then
                failures[#failures + 1] = name .. ': no error, got ' .. text(got)
            elseif not tostring(got):find(want, 1, true) then
                failures[#failures + 1] = name .. ': error "' .. tostring(got) .. '", expected "' .. want .. '"'
            end
        elseif not ok then
            failures[#failures + 1] = name .. ': raised ' .. tostring(got)
        elseif text(got) ~= text(expected) then
            failures[#failures + 1] = name .. ': got ' .. text(got) .. ', expected ' .. text(expected)
        end
    end
    return table.concat(failures, '\n')
end
