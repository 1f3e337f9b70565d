#!/usr/bin/env python3
"""tools/check-door fails on a call that starts or raises script code, or
reads a value in a way that can run a script's metamethod, added outside
the door into a package's Lua without a marker at its site, however it is
spelt, and lets the tree's own kinds of code through: each row lays one
source file in an empty tree, runs the check on it with the tree's
allow-list, and compares the exit code (and, for a failure, that the file
and line are named). Then allow-lists that name a line's text, a whole
file, or give no reason are refused.

    check_door_cases.py TOOL
"""

import os
import subprocess
import sys
import tempfile

# (where the file lies, what it holds, whether the check must fail)
ROWS = [
    ("talvo2d/CCNewScheduler.cpp", "lua_pcall(L, 1, 0, 0);", True),
    ("scripting/lua/talvo2d_support/NewCaller.cpp", "lua_call(L, nargs, nresults);", True),
    ("zuzav/swfplayer/node/NewBridge.cpp", "int status = lua_resume(co, 1);", True),
    ("scripting/lua/talvo2d_support/NewFinalizers.cpp", "lua_cpcall(L, drain, budget);", True),
    ("Common/Classes/Talvo/Engine/NewClose.cpp", "lua_close(L);", True),
    ("talvo2d/support/NewRaise.cpp", "return luaL_error(L, \"refused\");", True),
    ("scripting/lua/talvo2d_support/NewError.h", "inline int fail(lua_State* L) { return lua_error(L); }", True),
    ("talvo2d/platform/NewRefusal.cpp", "talvo_lua::raiseRefusal(L, message);", True),
    ("talvo2d/platform/NewDo.cpp", "luaL_dostring(L, code);", True),
    # Spellings a line-at-a-time reading let through: a call broken over
    # lines as a formatter breaks a long one, the global name, one taken as
    # a value.
    ("talvo2d/actions/NewBroken.cpp", "const int status =\n    lua_pcall\n    (L, nargs, 1, handler);", True),
    ("talvo2d/actions/NewGlobal.cpp", "::lua_pcall(L, 0, 0, 0);", True),
    ("talvo2d/actions/NewValue.cpp", "int (*call)(lua_State*, int, int, int) = &lua_pcall;", True),
    # The door's own calls, and the programs no package reaches.
    ("scripting/lua/talvo2d_support/LuaDoor.cpp", "return lua_pcall(m_state, nargs, nresults, handler);", False),
    ("tests/lua/test_new.cpp", "lua_pcall(L, 0, 0, 0);", False),
    ("bench/lua/bench_new.cpp", "lua_call(L, 0, 0);", False),
    # A call marked at its site with why it needs no door, and the same call
    # on another line without the marker: lines, not text.
    ("scripting/lua/talvo2d_support/LuaSandbox.cpp",
     "    lua_call(L, 2, LUA_MULTRET);  // door: io.open, Lua's own, from a script's call", False),
    ("scripting/lua/talvo2d_support/LuaSandbox.cpp",
     "    lua_call(L, 2, LUA_MULTRET);  // door: io.open, Lua's own, from a script's call\n"
     "    lua_call(L, 2, LUA_MULTRET);", True),
    ("scripting/lua/talvo2d_support/NewBroken.cpp",
     "    lua_call(L,\n             2, 0);  // door: the marker on the call's last line", False),
    # A marker without a reason, or on the line above, allows nothing.
    ("scripting/lua/talvo2d_support/NewEmpty.cpp", "    lua_call(L, 0, 0);  // door:", True),
    ("scripting/lua/talvo2d_support/NewAbove.cpp", "    // door: said on the line above\n    lua_call(L, 0, 0);", True),
    # Reads and writes that can run a script's metamethod outside a door.
    ("talvo2d/NewRead.cpp", "lua_getfield(L, -1, \"position\");", True),
    ("talvo2d/NewIndex.cpp", "lua_gettable(L, -2);", True),
    ("talvo2d/NewGlobal2.cpp", "lua_getglobal(L, \"tolua\");", True),
    ("talvo2d/NewWrite.cpp", "lua_setfield(L, -2, \"x\");\nlua_settable(L, 1);\nlua_setglobal(L, \"g\");", True),
    ("talvo2d/NewCompare.cpp", "if (lua_equal(L, 1, 2) || lua_lessthan(L, 1, 2)) lua_concat(L, 2);", True),
    ("scripting/lua/talvo2d_support/wrappers/NewTake.h",
     "T* p = static_cast<T*>(tolua_tousertype(L, idx, nullptr));", True),
    ("scripting/lua/talvo2d_support/wrappers/NewCheck.h", "if (tolua_isusertype(L, idx, \"CCNode\", 0, &err)) {}", True),
    # Raw reads and tolua's plain type tests run nothing.
    ("talvo2d/NewRaw.cpp", "lua_rawget(L, LUA_REGISTRYINDEX);\nlua_rawset(L, -3);\nif (tolua_istable(L, 1, 0, &err)) {}",
     False),
    # Comments, strings, includes and longer names are no calls.
    ("zuzav/swfplayer/script/NewPlayer.cpp",
     "#include \"lua_pcall.h\"\n"
     "// lua_pcall(L, 0, 0, 0) would run the script here\n"
     "/* lua_resume(co, 1); */\n"
     "log_msg(\"lua_error(L) refused\");\n"
     "typedef as_value (*lua_callback)(void* user_data, const char* key, as_value value);\n"
     "m_lua_callback(m_lua_callback_data, key, val);\n"
     "player->lua_call_count(3);\n",
     False),
]


def run_check(tool, root, allow):
    return subprocess.run([sys.executable, tool, "--root", root, "--allow", allow], capture_output=True, text=True)


def main(tool):
    allow = os.path.join(os.path.dirname(os.path.abspath(tool)), "check-door.allow")
    failures = 0
    rows = 0
    for where, text, fails in ROWS:
        rows += 1
        with tempfile.TemporaryDirectory(prefix="check-door-") as root:
            path = os.path.join(root, where)
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as f:
                f.write(text + "\n")
            run = run_check(tool, root, allow)
            named = (where + ":") in run.stdout
            ok = run.returncode == (1 if fails else 0) and (named or not fails)
            print("%s %s: exit %d%s" % ("ok  " if ok else "FAIL", where, run.returncode,
                                        "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
    # An allow-list entry that names a line's text is refused: a line is
    # allowed by a marker at its site.
    with tempfile.TemporaryDirectory(prefix="check-door-") as root:
        allow_file = os.path.join(root, "allow")
        with open(allow_file, "w") as f:
            f.write("talvo2d/CCGone.cpp : lua_pcall(L, 0, 0, 0);  # a line named by its text\n")
        run = run_check(tool, root, allow_file)
        ok = run.returncode == 2 and "marker" in run.stderr
        print("%s an entry naming a line: exit %d%s" % ("ok  " if ok else "FAIL", run.returncode,
                                                       "" if ok else "\n" + run.stdout + run.stderr))
        failures += not ok
        rows += 1
    # An allow-list that names a whole file, gives no reason, or allows
    # every line of the product is refused as a bad argument.
    for entry in ("scripting/lua/talvo2d_support/LuaSandbox.cpp\n",
                  "scripting/lua/talvo2d_support/LuaSandbox.cpp : lua_call(L, 2, LUA_MULTRET);\n",
                  "scripting/* : *  # a folder of the product allowed whole\n"):
        with tempfile.TemporaryDirectory(prefix="check-door-") as root:
            allow_file = os.path.join(root, "allow")
            with open(allow_file, "w") as f:
                f.write(entry)
            run = run_check(tool, root, allow_file)
            ok = run.returncode == 2
            print("%s allow-list entry %r: exit %d%s" % ("ok  " if ok else "FAIL", entry.strip(), run.returncode,
                                                         "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
            rows += 1
    # It answers --help as the other tools do, and looks at nothing.
    run = subprocess.run([sys.executable, tool, "--help"], capture_output=True, text=True)
    ok = run.returncode == 0 and run.stdout.startswith("tools/check-door [--root DIR]")
    print("%s --help: exit %d" % ("ok  " if ok else "FAIL", run.returncode))
    failures += not ok
    rows += 1
    print("%d of %d rows as expected" % (rows - failures, rows))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_door_cases.py TOOL\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
