#ifndef SCRIPTING_LUA_LUASANDBOX_H
#define SCRIPTING_LUA_LUASANDBOX_H

// Package scripts are downloaded input, not trusted code. The sandbox
// trims the standard libraries down to the pure ones and makes every
// library call that names a file go through the process's one path policy
// (sdk/Foundation/PathPolicy.h): reads reach the roots the host fixed, writes
// only the package's writable folder.
// Precompiled chunks (which Lua 5.1 loads without any check) are refused
// unless a setting allows them. The files a package holds open at once
// are bounded (LuaOpenFiles.h).

#include <functional>
#include <string>
#include <vector>

struct lua_State;

namespace talvo_lua {

class LuaSandbox {
public:
    // Opens the standard libraries and then removes or wraps everything
    // that reaches the host: processes, arbitrary files, native modules.
    static void openLibraries(lua_State* L);

    // How a relative name given to io.open/dofile/loadfile becomes a path
    // (the engine's file search once it is up). Without one, the engine's
    // file search is asked; names it does not find are taken below the
    // first read root.
    static void setRelativeResolver(std::function<std::string(const std::string&)> resolver);

    static void setBytecodeAllowed(bool allowed);
    static bool isBytecodeAllowed();

    // The resolved absolute path when the name may be opened, else empty:
    // a name that leads to anything but a file (a pipe, a device, a
    // folder) is refused.
    static std::string checkPath(const std::string& name, bool forWriting);
    // The same for a name require's searchers try to read, when it is a
    // file the path policy opens, else empty: a name that is not there is
    // a step of the search, not a missing file, and is said in trace
    // lines only.
    static std::string checkSearchedPath(const std::string& name);

    // luaL_loadbuffer with the byte-code rule applied; a refused chunk
    // leaves an error message like a failed load does.
    static int loadBuffer(lua_State* L, const char* data, size_t size, const char* chunkName);
    // luaL_loadfile on a checked path with the byte-code rule applied; the
    // chunk is named by chunkNameOf(path).
    static int loadFile(lua_State* L, const char* path);
    // A file's name in the interpreter's messages: its path from the
    // packages root when it lies there ("7301/star.qjm"), else its path.
    static std::string chunkNameOf(const std::string& path);
    // The text at index was read from the file (named as chunkNameOf names
    // it): loadstring of that text with no chunk name of its own names the
    // chunk after the file, so that its errors say where they are
    // ("7301/star.qjm:24: ..."). The table that hands the text to a script
    // carries nothing more.
    static void nameChunk(lua_State* L, int index, const std::string& file);
    // Line n (from 1) of the text named after file ("7301/star.qjm") by
    // nameChunk, or "" (no such text or line). It reads the registry,
    // which may need Lua's memory: call it where an error is caught.
    static std::string chunkLine(lua_State* L, const std::string& file, long n);
    // The error value at index as a log line: a text in its author's words
    // (LuaErrorWords: with its place where its own text has none); any
    // other value (error{code = 42}, error()) named with the file and line
    // of the error call that raised it.
    static std::string errorText(lua_State* L, int index);

private:
    static std::string checkedPath(const std::string& name, bool forWriting, bool searched);
};

}  // namespace talvo_lua

#endif
