#ifndef SCRIPTING_LUA_LUAOPENFILES_H
#define SCRIPTING_LUA_LUAOPENFILES_H

// The files a package's scripts hold open through the io library, one
// record per interpreter. A descriptor a package holds is one the host
// cannot use: a package that kept every descriptor open left none to
// read the next package's configuration with. At most
// lua.open_file_limit files (settings file, default 64) are
// open at once; an open past it is refused (nil and a message, or a Lua
// error where the library raises one) with a log line.
//
// Every close the io library makes (file:close, io.close, the end of
// io.lines, the collector) goes through the library's own close
// function, which it finds in a table scripts cannot reach; the record
// watches that function, so a file is counted until it is really closed,
// whatever a script did to the files' metatable. A file whose finalizer
// a script took away stays open after lua_close: closeRemaining closes
// those.

#include <cstddef>

struct lua_State;

namespace talvo_lua {

class LuaOpenFiles {
public:
    // Starts the record of the interpreter L (its main state, libraries
    // open, before any script runs) and reads the limit. A record left by
    // an interpreter that was closed at the same address is closed first.
    static void watch(lua_State* L);

    // Whether one more file may be opened in L's interpreter: false, with
    // a log line naming the call and the file, once the limit is reached.
    static bool admit(lua_State* L, const char* call, const char* name);
    // Records the io library's file at index (nil or a closed file is
    // skipped) as open.
    static void opened(lua_State* L, int index);

    // Files L's interpreter holds open now (0 when it is not watched).
    static size_t count(lua_State* L);
    // The limit L's interpreter was started with.
    static size_t limit(lua_State* L);

    // After lua_close(main): closes the files the interpreter still held
    // (whose handles lost their finalizer) and forgets its record. Answers
    // how many it closed. Never while the interpreter lives: its handles
    // would then hold closed files.
    static size_t closeRemaining(lua_State* main);
    // The same from the interpreter's last finalizer, once no script runs
    // again (files a finalizer opened during the close are never
    // finalized): the record is also taken out of L's registry.
    static size_t closeAtLastFinalizer(lua_State* L);
};

}  // namespace talvo_lua

#endif
