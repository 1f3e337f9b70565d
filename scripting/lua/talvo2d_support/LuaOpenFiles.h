#ifndef SCRIPTING_LUA_LUAOPENFILES_H
#define SCRIPTING_LUA_LUAOPENFILES_H

// The files a package's scripts opened through the io library, recorded
// as they are opened, so that the package's close can close every one
// still open once its last finalizer has run: a file opened by a
// finalizer while the interpreter closes is one the runtime never
// finalizes, and would keep its descriptor for the life of the process.
// (The files' finalizer itself is out of the scripts' reach, see
// LuaSandbox: a dropped handle is closed when it is collected.)

struct lua_State;

namespace talvo_lua {
namespace LuaOpenFiles {

// Records the file the io library just handed out at index: a file
// handle (io.open, io.input, io.output), or the iterator of io.lines,
// whose first upvalue is its file. Anything else is left alone.
void track(lua_State* L, int index);

// Closes every recorded file still open (the close of the package);
// returns how many were.
int closeAll(lua_State* L);

}  // namespace LuaOpenFiles
}  // namespace talvo_lua

#endif
