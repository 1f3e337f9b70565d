#!/usr/bin/env python3
"""Cuts the generated binding file into translation units that compile in
parallel: one holds the collectors, the type registration and the open
function, the others share the binding functions out by size.

The generated file is one three-megabyte unit that took minutes to compile
alone, at the end of the build, while the other cores had nothing left to
do. Its text is not changed beyond two points: each unit starts with the
file's own includes, and the binding functions lose `static` (each unit
declares them all, hidden to other libraries) so that an overload calling
the one before it, or the open function, finds it in another unit.

usage: SplitBindings.py GENERATED.cpp PARTS OUT_PREFIX
writes OUT_PREFIX_open.cpp and OUT_PREFIX_1.cpp .. OUT_PREFIX_<PARTS>.cpp,
each only when its text changed (so an unchanged unit is not compiled again).
"""
import os
import re
import sys


def fail(message):
    sys.stderr.write('SplitBindings: %s\n' % message)
    sys.exit(1)


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8', newline='') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path + '.tmp', 'w', encoding='utf-8', newline='') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


def main():
    if len(sys.argv) != 4:
        fail('usage: SplitBindings.py GENERATED.cpp PARTS OUT_PREFIX')
    source, parts, prefix = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(source, encoding='utf-8', newline='') as f:
        text = f.read()

    # The includes end where the collectors begin; the binding functions
    # lie between the type registration and the open function.
    prologue_end = text.find('/* function to release collected object via destructor */')
    types = text.find('static void tolua_reg_types (lua_State* tolua_S)')
    open_start = text.find('/* Open function */')
    if min(prologue_end, types, open_start) < 0:
        fail('%s has not the layout of a generated package' % source)
    types_end = text.find('\n}\n', types)
    if types_end < 0:
        fail('%s: the type registration has no end' % source)
    region_start = types_end + 3
    prologue = text[:prologue_end]

    # One block per binding function: its comment, its guard, its body.
    block = re.compile(
        r'/\* [^\n]*\*/\n#ifndef TOLUA_DISABLE_(\w+)\nstatic int (\w+)\(lua_State\* tolua_S\)\n\{\n.*?\n\}\n'
        r'#endif //#ifndef TOLUA_DISABLE\n', re.S)
    kept = []        # text that stays with the open function, in order
    moved = []       # (name, text) of each binding function
    pos = region_start
    for m in block.finditer(text, region_start, open_start):
        if m.group(1) != m.group(2):
            continue
        kept.append(text[pos:m.start()])
        moved.append((m.group(2), text[m.start():m.end()]))
        pos = m.end()
    kept.append(text[pos:open_start])
    if not moved:
        fail('%s: no binding function found' % source)

    names = [name for name, _ in moved]
    word = re.compile(r'\btolua_\w+')

    def declarations(body):
        # The binding functions the unit names, wherever they are defined.
        used = set(word.findall(body))
        return '/* The binding functions this unit names. */\n' + ''.join(
            '__attribute__((visibility("hidden"))) int %s(lua_State* tolua_S);\n' % n
            for n in names if n in used)
    unstatic = re.compile(r'^static int (\w+)\(lua_State\* tolua_S\)$', re.M)

    def exported(body):
        return unstatic.sub(r'int \1(lua_State* tolua_S)', body, count=1)

    header = ('// Written by the build from the generated package (SplitBindings.py), '
              'not to be edited.\n')
    # The functions go out in order, each unit taking about an equal share
    # of the text.
    total = sum(len(body) for _, body in moved)
    share = total / parts
    units = [[] for _ in range(parts)]
    done = 0
    for name, body in moved:
        index = min(int(done / share), parts - 1)
        units[index].append(exported(body))
        done += len(body)
    for i, unit in enumerate(units, 1):
        body = ''.join(unit)
        write_if_changed('%s_%d.cpp' % (prefix, i), header + prologue + declarations(body) + '\n' + body)
    rest = ''.join(kept) + text[open_start:]
    write_if_changed('%s_open.cpp' % prefix, header + text[:region_start] + declarations(rest) + rest)


if __name__ == '__main__':
    main()
