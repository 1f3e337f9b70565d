#include "LuaSandbox.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LuaBudget.h"
#include "LuaErrorLog.h"
#include "LuaErrorWords.h"
#include "LuaOpenFiles.h"
#include "LuaRefusal.h"
#include "lua.hpp"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptPanic.h"
#include "support/InputCheck.h"

namespace talvo_lua {

namespace {

std::function<std::string(const std::string&)>& relativeResolver()
{
    static std::function<std::string(const std::string&)> resolver;
    return resolver;
}
bool s_bytecodeAllowed = false;

bool isWriteMode(const char* mode)
{
    return mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+'));
}

// The absolute path a script's name stands for, before any check; "" for
// no name or one holding a NUL. A relative name to read is what the
// engine's file search finds under it, else the name below the first read
// root (the package's folder); a relative name to write is taken inside
// the writable folder.
// A searched name that is not there says nothing (a step of a search);
// another is said missing only when the package's folder lacks it too,
// since the file search's miss is no miss when the name lies there.
std::string absoluteName(const std::string& name, bool forWriting, bool searched = false)
{
    if (name.empty() || name.find('\0') != std::string::npos) return std::string();
    if (name[0] == '/') return name;
    talvo2d::CCFileUtils* utils = talvo2d::CCFileUtils::sharedFileUtils();
    std::string resolved;
    if (!forWriting && relativeResolver())
        resolved = relativeResolver()(name);
    else if (!forWriting)
        resolved = utils->fullPathForKey(name.c_str());
    if (resolved.empty() || resolved[0] != '/') {
        const std::vector<std::string> roots = talvo2d::CCFileUtils::fixedReadRoots();
        const std::string base = forWriting || roots.empty() ? utils->getWritablePath() : roots.front() + "/";
        resolved = base + name;
        if (!forWriting && !searched && !relativeResolver() && !utils->isFileExist(resolved))
            utils->fullPathForFilename(name.c_str());  // says the name is missing, with the line that asked
    }
    return resolved;
}

// The path the name leads to when the path policy lets it be read (or
// written), else "".
std::string checkedName(const std::string& name, bool forWriting, bool searched = false)
{
    const std::string path = absoluteName(name, forWriting, searched);
    if (path.empty()) return path;
    talvo2d::CCFileUtils* utils = talvo2d::CCFileUtils::sharedFileUtils();
    return forWriting ? utils->writablePath(path) : utils->readablePath(path);
}

// A refused open, said with the package and the script's line that asked,
// and why in an author's words; a cause said beside the script's error
// that may follow (on the file it did not get).
void sayRefused(const char* what, const char* name, bool writing)
{
    const std::string why =
        writing ? "a package writes only into its data folder, " +
                      talvo2d::CCFileUtils::sharedFileUtils()->getWritablePath() +
                      " (a name without a folder is there: io.open(\"notes.txt\", \"w\"))"
                : std::string("a package reads only its own files, the shared script folder and its data folder");
    std::string place = talvo2d::authorPlace();
    if (place.size() >= 2) place = " (" + place.substr(0, place.size() - 2) + ")";
    talvo2d::CCLog("[LUA SANDBOX] refused %s of \"%s\"%s: %s", what, name, place.c_str(), why.c_str());
    talvo2d::noteAuthorMishap((std::strcmp(what, "open") == 0 ? std::string("io.open") : std::string(what)) +
                                  " was refused " + name + ": " + why,
                              "");
}

int refuse(lua_State* L, const char* what, const char* name, bool writing = false)
{
    sayRefused(what, name, writing);
    lua_pushnil(L);
    lua_pushfstring(L, "%s: access outside the package refused", name);
    return 2;
}

// The C stream of the io file at index, or null when the value is none
// (or is closed).
FILE* streamAt(lua_State* L, int index)
{
    void* p = lua_touserdata(L, index);
    if (!p || !lua_getmetatable(L, index)) return nullptr;
    luaL_getmetatable(L, "FILE*");
    const bool file = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return file ? *static_cast<FILE**>(p) : nullptr;
}

// The io library's standard output and error files and its own io.output,
// kept in the registry as the interpreter opens: what a write is checked
// against is what the library made, never what a script's io table holds
// now (io.stdout = f would make every write of f look like the host's
// output).
const char kKeptStdout = 0;
const char kKeptStderr = 0;
const char kKeptOutput = 0;

void pushKept(lua_State* L, const char& key)
{
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void keep(lua_State* L, const char& key, int index)
{
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_pushvalue(L, index);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool isStandardStream(lua_State* L, int index)
{
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    bool standard = false;
    for (const char* key : {&kKeptStdout, &kKeptStderr}) {
        pushKept(L, *key);
        standard = standard || (!lua_isnil(L, -1) && lua_rawequal(L, -1, index));
        lua_pop(L, 1);
    }
    return standard;
}

// What writing bytes bytes to stream adds to the data folder: what they
// take past the end the file will have once the stream is flushed (the
// bytes the stream buffers end at its position: the C library flushes
// at every seek), the gap a position past that end leaves included.
// Every byte of a stream that appends.
uint64_t growthOf(FILE* stream, uint64_t bytes)
{
    const int fd = fileno(stream);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return bytes;
    const int flags = fcntl(fd, F_GETFL);
    // A file open for reading only takes no byte.
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) return 0;
    if (flags < 0 || (flags & O_APPEND)) return bytes;
    const long position = ftell(stream);
    if (position < 0) return bytes;
    uint64_t end = uint64_t(st.st_size);
    if (__fpending(stream) > 0) end = std::max(end, uint64_t(position));
    const uint64_t last = uint64_t(position) + bytes;
    return last > end ? last - end : 0;
}

// The bytes the values from index first on write.
uint64_t bytesToWrite(lua_State* L, int first)
{
    uint64_t bytes = 0;
    for (int i = first; i <= lua_gettop(L); ++i) {
        if (lua_type(L, i) == LUA_TSTRING) bytes += lua_objlen(L, i);
        else bytes += 32;  // a number's text at most
    }
    return bytes;
}

// How a write goes: written, refused over the quota, or dropped (a
// standard stream's, over the package's share of the host's log).
enum class Write { Room, Refused, Dropped };

// A write to a standard stream: the host's log, held to the package's
// share of it as its print lines are.
Write standardWrite(lua_State* L, int first)
{
    return LuaErrorLog::admitStreamBytes(size_t(std::min<uint64_t>(bytesToWrite(L, first), SIZE_MAX))) ? Write::Room
                                                                                                      : Write::Dropped;
}

// Whether the values from index first on may be written to the file at
// index file (0: the default output) within the quota; the data folder's
// count takes what they add when they may.
Write roomToWrite(lua_State* L, int file, int first)
{
    FILE* stream = nullptr;
    if (file == 0) {
        // The library's own io.output answers its default output, which
        // only it holds.
        pushKept(L, kKeptOutput);
        if (!lua_iscfunction(L, -1)) {
            lua_pop(L, 1);
            return Write::Room;
        }
        lua_call(L, 0, 1);  // door: the io library's own io.output, kept at set-up (no script runs)
        const bool standard = isStandardStream(L, lua_gettop(L));
        stream = streamAt(L, lua_gettop(L));
        lua_pop(L, 1);
        if (standard) return standardWrite(L, first);
    } else {
        if (isStandardStream(L, file)) return standardWrite(L, first);
        stream = streamAt(L, file);
    }
    // A closed file: the write itself says so.
    if (!stream) return Write::Room;
    const uint64_t bytes = bytesToWrite(L, first);
    if (!talvo2d::platform::writableStreamGrows(growthOf(stream, bytes))) {
        // Said at the script's line that wrote.
        std::string place = scriptPosition(L);
        if (!place.empty()) place += ": ";
        LuaErrorLog::errorf("%sthe data folder's quota of %.0f bytes is reached; a write of %.0f bytes refused",
                            place.c_str(), double(talvo2d::platform::writableQuota()), double(bytes));
        return Write::Refused;
    }
    return Write::Room;
}

int refuseWrite(lua_State* L)
{
    lua_pushnil(L);
    lua_pushstring(L, "the data folder's quota is reached");
    return 2;
}

// A write dropped as a print line over the share is: it answers as one
// written does.
int droppedWrite(lua_State* L)
{
    lua_pushboolean(L, 1);
    return 1;
}

// file:write(...) and io.write(...) within the quota.
int sandbox_file_write(lua_State* L)
{
    const Write write = roomToWrite(L, 1, 2);
    if (write == Write::Refused) return refuseWrite(L);
    if (write == Write::Dropped) return droppedWrite(L);
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);  // door: file:write, io.write, io.lines: Lua's own, from a script's call
    return lua_gettop(L);
}

int sandbox_io_write(lua_State* L)
{
    const Write write = roomToWrite(L, 0, 1);
    if (write == Write::Refused) return refuseWrite(L);
    if (write == Write::Dropped) return droppedWrite(L);
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);  // door: file:write, io.write, io.lines: Lua's own, from a script's call
    return lua_gettop(L);
}

// The open(2) flags of a C library mode, read as the C library reads it:
// "r", "w" or "a" first, then up to six more characters, of which "+"
// opens for reading and writing and "x" refuses a file that is there
// ("b" and the rest change nothing here). False for a mode the library
// refuses.
bool openFlags(const char* mode, int* flags)
{
    int access = O_RDONLY, made = 0;
    switch (mode[0]) {
    case 'r': break;
    case 'w': access = O_WRONLY; made = O_CREAT | O_TRUNC; break;
    case 'a': access = O_WRONLY; made = O_CREAT | O_APPEND; break;
    default: return false;
    }
    for (int i = 1; i < 7 && mode[i] != '\0' && mode[i] != ','; ++i) {
        if (mode[i] == '+') access = O_RDWR;
        else if (mode[i] == 'x') made |= O_EXCL;
    }
    *flags = access | made;
    return true;
}

// A closed file of the io library on the stack, to be given a stream: its
// close is found where the library's own files find it, in the
// environment of the library function at index.
FILE** newFile(lua_State* L, int library)
{
    FILE** slot = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
    *slot = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    lua_getfenv(L, library);
    lua_setfenv(L, -2);
    return slot;
}

// A stream on the open descriptor, in the file at the top of the stack; 0,
// or the error with the descriptor closed.
int giveStream(lua_State* L, FILE** slot, int fd, const char* mode, int flags)
{
    // The C library's own open of an appending mode starts at the end.
    if ((flags & O_APPEND) && (flags & O_ACCMODE) == O_WRONLY) ::lseek(fd, 0, SEEK_END);
    FILE* stream = ::fdopen(fd, mode);
    if (!stream) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    *slot = stream;
    LuaOpenFiles::opened(L, -1);
    return 0;
}

// How an open of a script's file ended.
enum class Opened { File, Refused, NotAFile, Limit, Quota, Failed };

// Opens name with mode (whose flags are flags) as a file of the io
// library at the top of the stack, the file's own checks made on what was
// opened: the path policy (for writing when the mode says so), an
// ordinary file only, the package's limit of open files, and for writing
// the data folder's quota. The opens wait for nothing and follow no link
// past the check. *path is the path checked, *error the system's error
// of an open that failed.
Opened openChecked(lua_State* L, int library, const char* call, const char* name, const char* mode, int flags,
                   std::string* path, int* error)
{
    FILE** slot = newFile(L, library);
    int fd = -1;
    if (!isWriteMode(mode)) {
        const talvo2d::platform::ReadableFile file =
            talvo2d::platform::openReadable(absoluteName(name, false));
        *path = file.path;
        if (file.folder) return Opened::NotAFile;
        if (file.path.empty()) return Opened::Refused;
        if (!LuaOpenFiles::admit(L, call, name)) {
            if (file.fd >= 0) ::close(file.fd);
            return Opened::Limit;
        }
        if (file.fd < 0) {
            *error = file.error;
            return Opened::Failed;
        }
        fd = file.fd;
    } else {
        *path = checkedName(name, true);
        if (path->empty()) return Opened::Refused;
        if (!LuaOpenFiles::admit(L, call, name)) return Opened::Limit;
        fd = talvo2d::platform::writableStreamOpen(*path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            *error = errno;
            if (*error == EDQUOT) return Opened::Quota;
            // A pipe without a reader, a socket, a folder: no file.
            struct stat st;
            if (::lstat(path->c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
                return Opened::NotAFile;
            return Opened::Failed;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Opened::NotAFile;
        }
    }
    *error = giveStream(L, slot, fd, mode, flags);
    return *error == 0 ? Opened::File : Opened::Failed;
}

// io.open(name [, mode]) of a checked file.
int sandbox_io_open(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    int flags = 0;
    if (!openFlags(mode, &flags)) {
        // A mode the library refuses, as it refuses it, once the name is
        // checked.
        std::string path = LuaSandbox::checkPath(name, isWriteMode(mode));
        if (path.empty()) return refuse(L, "open", name, isWriteMode(mode));
        if (!LuaOpenFiles::admit(L, "io.open", name)) {
            lua_pushnil(L);
            lua_pushfstring(L, "%s: the package holds as many open files as it may", name);
            return 2;
        }
        const int base = lua_gettop(L);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushstring(L, path.c_str());
        lua_pushstring(L, mode);
        lua_call(L, 2, LUA_MULTRET);  // door: io.open: Lua's own on the checked path, from a script's call
        return lua_gettop(L) - base;
    }
    std::string path;
    int error = 0;
    switch (openChecked(L, lua_upvalueindex(1), "io.open", name, mode, flags, &path, &error)) {
    case Opened::File: return 1;
    case Opened::NotAFile: talvo2d::CCLog("[LUA SANDBOX] refused \"%s\": not a file", name); return refuse(L, "open", name);
    case Opened::Refused: return refuse(L, "open", name, isWriteMode(mode));
    case Opened::Limit:
        lua_pushnil(L);
        lua_pushfstring(L, "%s: the package holds as many open files as it may", name);
        return 2;
    case Opened::Quota: return refuseWrite(L);
    case Opened::Failed: break;
    }
    // As the library answers a failed open.
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", path.c_str(), strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

// io.lines / io.input / io.output: a file name argument is checked, a
// file handle or no argument goes straight through. A file opened by
// name is counted: io.input and io.output answer it, io.lines keeps it
// as its iterator's first upvalue. io.output opens the file itself, as
// io.open does, and hands the library the file.
int sandbox_io_named(lua_State* L, const char* call, bool forWriting, bool iterates)
{
    int n = lua_gettop(L);
    // Lua takes a number for a file name too (io.output(5) opens "5"): it
    // is checked like any other name.
    const bool named = n >= 1 && (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER);
    if (named && forWriting) {
        const char* name = lua_tostring(L, 1);
        std::string path;
        int error = 0;
        int flags = 0;
        openFlags("w", &flags);
        switch (openChecked(L, lua_upvalueindex(1), call, name, "w", flags, &path, &error)) {
        case Opened::File: break;
        case Opened::NotAFile: talvo2d::CCLog("[LUA SANDBOX] refused \"%s\": not a file", name); /* fall through */
        case Opened::Refused:
            sayRefused("open", name, true);
            return luaL_error(L, "%s: access outside the package refused", name);  // door: a path refused, raised on the script that named it
        case Opened::Limit: return luaL_error(L, "%s: the package holds as many open files as it may", name);  // door: the open files' limit, raised on the script's call
        case Opened::Quota: return luaL_error(L, "%s: the data folder's quota is reached", name);  // door: the quota, raised on the script's call
        case Opened::Failed:
            // As the library's own open by name fails.
            return luaL_error(L, "bad argument #1 to '?' (%s: %s)", path.c_str(), strerror(error));  // door: io.lines on a file that does not open, as Lua's own says
        }
        lua_replace(L, 1);
    } else if (named) {
        const char* name = lua_tostring(L, 1);
        std::string path = LuaSandbox::checkPath(name, forWriting);
        if (path.empty()) {
            sayRefused("open", name, forWriting);
            return luaL_error(L, "%s: access outside the package refused", name);  // door: a path refused, raised on the script that named it
        }
        if (!LuaOpenFiles::admit(L, call, name))
            return luaL_error(L, "%s: the package holds as many open files as it may", name);  // door: the open files' limit, raised on the script's call
        lua_pushstring(L, path.c_str());
        lua_replace(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);  // door: file:write, io.write, io.lines: Lua's own, from a script's call
    if (named && !forWriting && lua_gettop(L) >= 1) {
        if (!iterates) {
            LuaOpenFiles::opened(L, 1);
        } else if (lua_iscfunction(L, 1) && lua_getupvalue(L, 1, 1)) {
            LuaOpenFiles::opened(L, -1);
            lua_pop(L, 1);
        }
    }
    return lua_gettop(L);
}
int sandbox_io_lines(lua_State* L) { return sandbox_io_named(L, "io.lines", false, true); }
int sandbox_io_input(lua_State* L) { return sandbox_io_named(L, "io.input", false, false); }
int sandbox_io_output(lua_State* L) { return sandbox_io_named(L, "io.output", true, false); }

int sandbox_loadfile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    std::string path = LuaSandbox::checkPath(name, false);
    if (path.empty()) return refuse(L, "loadfile", name);
    if (LuaSandbox::loadFile(L, path.c_str()) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

int sandbox_dofile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    std::string path = LuaSandbox::checkPath(name, false);
    if (path.empty()) {
        sayRefused("dofile", name, false);
        return luaL_error(L, "%s: access outside the package refused", name);  // door: a path refused, raised on the script that named it
    }
    int base = lua_gettop(L);
    if (LuaSandbox::loadFile(L, path.c_str()) != 0) return lua_error(L);  // door: dofile's load error and error(), raised on the script that called them
    lua_call(L, 0, LUA_MULTRET);  // door: dofile: the checked chunk, run inside the script's call
    return lua_gettop(L) - base;
}

// Registry table: a text read from a file -> its chunk name ("@7301/star.qjm").
const char* const kChunkNames = "talvo_chunk_names";

// loadstring(s [, name]) with the byte-code rule; a text read from a file
// and given no name is named after the file.
// The base library's error, which adds no place to a value that is not a
// text: the value cannot carry one, so the place of the last such raise
// is kept beside it for the log line. A raise at level 0 (a handler that
// passes a caught error on) keeps the place of the first.
// Their registry keys are light user data: the log's line reads them
// outside the script's protected call, where a read that needed Lua's
// memory (a key's text) could be refused at the package's cap.
const char kOddErrorValue = 0;
const char kOddErrorPlace = 0;

// A text raised with no place of its own (level 0, or a level that names
// a C function) is given, for its log line only, the place of the error
// call (LuaErrorWords).
int sandbox_error(lua_State* L) {
    const int level = luaL_optint(L, 2, 1);
    lua_settop(L, 1);
    if (lua_isstring(L, 1)) {
        if (level > 0) luaL_where(L, level);
        if (level <= 0 || lua_objlen(L, -1) == 0) {
            luaL_where(L, 1);
            LuaErrorWords::noteRaisedWithoutPlace(L, 1, lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        if (level > 0) {
            lua_pushvalue(L, 1);
            lua_concat(L, 2);  // door: error()'s message, as Lua's own, inside the script's call
        }
    } else if (level > 0) {
        lua_pushlightuserdata(L, const_cast<char*>(&kOddErrorValue));
        lua_pushvalue(L, 1);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_pushlightuserdata(L, const_cast<char*>(&kOddErrorPlace));
        luaL_where(L, level);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    return lua_error(L);  // door: dofile's load error and error(), raised on the script that called them
}

int sandbox_loadstring(lua_State* L)
{
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* chunk = luaL_optstring(L, 2, s);
    if (lua_isnoneornil(L, 2)) {
        lua_getfield(L, LUA_REGISTRYINDEX, kChunkNames);  // door: the registry, which no script reaches
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 1);
            lua_rawget(L, -2);
            // The registry keeps the name: the pointer outlives the pops.
            if (lua_type(L, -1) == LUA_TSTRING) chunk = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    if (LuaSandbox::loadBuffer(L, s, len, chunk) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

// load(func [, name]): the pieces are collected first so that the
// byte-code rule sees the start of the chunk.
int sandbox_load(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunk = luaL_optstring(L, 2, "=(load)");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (true) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);  // door: file:seek and load's reader: Lua's own, from a script's call
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");  // door: load's reader, as Lua's own says
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    if (LuaSandbox::loadBuffer(L, s, len, chunk) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

// The Lua-file searcher over package.path, restricted to the roots.
int sandbox_lua_searcher(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_getfield(L, LUA_GLOBALSINDEX, "package");  // door: require's searcher, as Lua's own, inside the script's call
    lua_getfield(L, -1, "path");  // door: require's searcher, as Lua's own, inside the script's call
    const char* pathTemplates = lua_tostring(L, -1);
    if (!pathTemplates) return luaL_error(L, "'package.path' must be a string");  // door: require's searcher, as Lua's own says
    std::string module = name;
    for (char& c : module)
        if (c == '.') c = '/';
    std::string templates = pathTemplates;
    std::string misses;
    size_t i = 0;
    while (i <= templates.size()) {
        size_t j = templates.find(';', i);
        if (j == std::string::npos) j = templates.size();
        std::string t = templates.substr(i, j - i);
        i = j + 1;
        if (t.empty()) continue;
        std::string file;
        for (char c : t) {
            if (c == '?') file += module; else file += c;
        }
        const std::string path = LuaSandbox::checkSearchedPath(file);
        if (path.empty()) {
            misses += "\n\tno file '" + file + "'";
            continue;
        }
        if (LuaSandbox::loadFile(L, path.c_str()) != 0)
            return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s",
                              lua_tostring(L, 1), file.c_str(), lua_tostring(L, -1));  // door: require's searcher, as Lua's own says
        return 1;
    }
    lua_pushstring(L, misses.c_str());
    return 1;
}

// The standard input a package's scripts see: a stream that is at its
// end from the start. The host's own standard input (a terminal, a pipe
// nobody writes to) would hold a read there for good without using any
// CPU time, where no budget sees it. One stream serves every interpreter:
// it holds nothing, and the io library never closes a standard file.
FILE* emptyInput()
{
    static FILE* const empty = [] {
        cookie_io_functions_t functions{};
        functions.read = [](void*, char*, size_t) -> ssize_t { return 0; };
        return fopencookie(nullptr, "r", functions);
    }();
    return empty;
}

// io.stdin, which is also the io library's default input (io.read,
// io.lines() and io.input() read it), reads the empty stream instead.
void emptyStandardInput(lua_State* L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "io");  // door: the interpreter's set-up, before any script runs
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "stdin");  // door: the interpreter's set-up, before any script runs
        FILE** slot = static_cast<FILE**>(lua_touserdata(L, -1));
        FILE* empty = emptyInput();
        if (slot && *slot == stdin && empty) *slot = empty;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void setNil(lua_State* L, const char* table, const char* field)
{
    lua_getfield(L, LUA_GLOBALSINDEX, table);  // door: the interpreter's set-up, before any script runs
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -2, field);  // door: the interpreter's set-up, before any script runs
    }
    lua_pop(L, 1);
}

// coroutine.yield, which says where it cannot yield, and why, at the
// line that called it: Lua's own refusal names no place. On the main
// thread (every call the engine makes into the package runs there) and
// below a C function of the coroutine (a pcall, a bound call that called
// back) there is nothing to yield to. A metamethod or a for loop's
// iterator in between is left to Lua's own refusal.
int sandbox_yield(lua_State* L)
{
    if (lua_pushthread(L))
        return luaL_error(L, "coroutine.yield outside a coroutine: the set-up, scheduled functions and handlers run "
                             "on the main thread, and only a function that coroutine.create or coroutine.wrap runs "
                             "can yield");  // door: coroutine.yield refused, on the script that called it
    lua_pop(L, 1);
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "S", &ar) && std::strcmp(ar.what, "C") == 0)
            return luaL_error(L, "coroutine.yield inside a pcall or an engine call that the coroutine made: a "
                                 "coroutine yields only from its own Lua functions, not through a C function");  // door: coroutine.yield refused, on the script that called it
    }
    return lua_yield(L, lua_gettop(L));
}

// pcall and xpcall: Lua's own (the upvalue), called as they are. A
// protected call takes any exception for its error, the panic's throw
// too, which goes on to its landing once the call returns.
int sandbox_protected_call(lua_State* L)
{
    const lua_CFunction own = lua_tocfunction(L, lua_upvalueindex(1));
    const int answers = own(L);
    talvo2d::platform::passScriptPanicOn();
    return answers;
}

// xpcall's handler (upvalue 1), called through this guard: the error of a
// call over its budget is raised again from the hook at every instruction,
// where the interpreter runs no hook, so a handler called for it could run
// for ever; it goes on as it is.
int guardedHandler(lua_State* L)
{
    if (LuaBudget::callOverBudget(L)) return lua_gettop(L) > 0 ? 1 : 0;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);  // door: xpcall's handler, inside the script's call that asked for it
    return 1;
}

// xpcall: Lua's own (the upvalue), a handler of Lua guarded (one of C,
// debug.traceback the usual one, is given as it is and runs no script of
// its own), a panic passed on as pcall's is.
int sandbox_xpcall(lua_State* L)
{
    if (lua_gettop(L) >= 2 && lua_type(L, 2) == LUA_TFUNCTION && !lua_iscfunction(L, 2)) {
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, guardedHandler, 1);
        lua_replace(L, 2);
    }
    return sandbox_protected_call(L);
}

// Replaces table.field by fn with the old value as its one upvalue.
void wrap(lua_State* L, const char* table, const char* field, lua_CFunction fn)
{
    lua_getfield(L, LUA_GLOBALSINDEX, table);  // door: the interpreter's set-up, before any script runs
    lua_getfield(L, -1, field);  // door: the interpreter's set-up, before any script runs
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, field);  // door: the interpreter's set-up, before any script runs
    lua_pop(L, 1);
}

// The io library's files share one metatable that is its own __index,
// so that any handle reaches it, and its __gc is what closes a dropped
// file: a script that took it off would keep every descriptor it drops
// for the life of the process. The methods move to a table of their own,
// which handles index and getmetatable answers (scripts see and change
// the methods as before); the metatable itself, with the finalizer, is
// out of their reach. The library finds it in the registry as before.
void guardFileMetatable(lua_State* L, int mt)
{
    lua_newtable(L);
    const int methods = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, mt) != 0) {
        const bool finalizer = lua_type(L, -2) == LUA_TSTRING && strcmp(lua_tostring(L, -2), "__gc") == 0;
        const bool self = lua_rawequal(L, -1, mt);
        if (!finalizer && !self) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, methods);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pushvalue(L, methods);
    lua_setfield(L, mt, "__index");  // door: the interpreter's set-up, before any script runs
    lua_pushvalue(L, methods);
    lua_setfield(L, mt, "__metatable");  // door: the interpreter's set-up, before any script runs
    lua_pop(L, 1);
}

}  // namespace

void LuaSandbox::setRelativeResolver(std::function<std::string(const std::string&)> resolver)
{
    relativeResolver() = std::move(resolver);
}
void LuaSandbox::setBytecodeAllowed(bool allowed) { s_bytecodeAllowed = allowed; }
bool LuaSandbox::isBytecodeAllowed() { return s_bytecodeAllowed; }

std::string LuaSandbox::checkPath(const std::string& name, bool forWriting)
{
    return checkedPath(name, forWriting, false);
}

std::string LuaSandbox::checkSearchedPath(const std::string& name)
{
    const std::string path = checkedPath(name, false, true);
    // Tried as the policy opens it: a name it would not open is a miss.
    const talvo2d::platform::ReadableFile probe =
        path.empty() ? talvo2d::platform::ReadableFile() : talvo2d::platform::openReadable(path);
    if (probe.fd < 0) return std::string();
    ::close(probe.fd);
    return path;
}

std::string LuaSandbox::checkedPath(const std::string& name, bool forWriting, bool searched)
{
    const std::string path = checkedName(name, forWriting, searched);
    // Only a file is read or written: opening a pipe waits for its other
    // end, and a read of a device may wait for good, without using the
    // CPU time a budget counts. (A stat of either does not wait.)
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        talvo2d::CCLog("[LUA SANDBOX] refused \"%s\": not a file", name.c_str());
        return std::string();
    }
    return path;
}

int LuaSandbox::loadBuffer(lua_State* L, const char* data, size_t size, const char* chunkName)
{
    if (size > 0 && data[0] == LUA_SIGNATURE[0] && !s_bytecodeAllowed) {
        talvo2d::CCLog("[LUA SANDBOX] refused precompiled chunk %s", chunkName ? chunkName : "?");
        lua_pushfstring(L, "%s: precompiled chunks are not allowed", chunkName ? chunkName : "?");
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, chunkName);
}

int LuaSandbox::loadFile(lua_State* L, const char* path)
{
    // Read as the policy opens it; the Lua memory budget bounds what a
    // chunk may hold long before this bound does.
    std::vector<uint8_t> bytes;
    if (!talvo2d::platform::readReadableFile(path, bytes, size_t(1) << 30)) {
        lua_pushfstring(L, "cannot open %s", path);
        return LUA_ERRFILE;
    }
    const std::string data(bytes.begin(), bytes.end());
    // A first line starting with '#' is skipped, as the standard loader does.
    size_t start = 0;
    if (!data.empty() && data[0] == '#') {
        start = data.find('\n');
        if (start == std::string::npos) start = data.size();
    }
    std::string chunk = std::string("@") + chunkNameOf(path);
    return loadBuffer(L, data.data() + start, data.size() - start, chunk.c_str());
}

void LuaSandbox::nameChunk(lua_State* L, int index, const std::string& file)
{
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_getfield(L, LUA_REGISTRYINDEX, kChunkNames);  // door: the registry, which no script reaches
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kChunkNames);  // door: the registry, which no script reaches
    }
    lua_pushvalue(L, index);
    lua_pushstring(L, ("@" + file).c_str());
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

std::string LuaSandbox::chunkLine(lua_State* L, const std::string& file, long n)
{
    if (n <= 0) return "";
    std::string line;
    bool found = false;
    lua_getfield(L, LUA_REGISTRYINDEX, kChunkNames);  // door: the registry, which no script reaches
    if (lua_istable(L, -1)) {
        const std::string name = "@" + file;
        lua_pushnil(L);
        while (!found && lua_next(L, -2) != 0) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING && name == lua_tostring(L, -1)) {
                found = true;
                size_t length = 0;
                const char* text = lua_tolstring(L, -2, &length);
                size_t from = 0;
                for (long at = 1; at < n && from <= length; ++at) {
                    const void* end = std::memchr(text + from, '\n', length - from);
                    from = end ? size_t(static_cast<const char*>(end) - text) + 1 : length + 1;
                }
                if (from <= length) {
                    const void* end = std::memchr(text + from, '\n', length - from);
                    line.assign(text + from, end ? size_t(static_cast<const char*>(end) - text) - from : length - from);
                }
            }
            lua_pop(L, 1);
        }
        if (found) lua_pop(L, 1);  // the key the walk stopped at
    }
    lua_pop(L, 1);
    return line;
}

std::string LuaSandbox::errorText(lua_State* L, int index) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    if (lua_isstring(L, index)) return LuaErrorWords::forAuthor(L, lua_tostring(L, index));
    std::string place;
    lua_pushlightuserdata(L, const_cast<char*>(&kOddErrorValue));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_rawequal(L, -1, index)) {
        lua_pushlightuserdata(L, const_cast<char*>(&kOddErrorPlace));
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_isstring(L, -1)) place = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // The place is luaL_where's "file:line: ".
    if (lua_isnil(L, index))
        return place + "an error was raised with no message (error() or error(nil)): error takes a text, "
                       "error(\"...\")";
    const std::string kind = lua_typename(L, lua_type(L, index));
    return place + "the error raised is a " + kind + " value, not a message (error takes a text: error(\"...\"))";
}

std::string LuaSandbox::chunkNameOf(const std::string& path)
{
    // The interpreter keeps the last 60 characters of a chunk's name in
    // its messages: a file of the packages root is named as its package
    // names it ("7301/star.qjm:24: ..."), not by a path that is cut short
    // before its package's folder.
    std::string root = talvo2d::platform::packagesRoot();
    for (int pass = 0; pass < 2; ++pass) {
        if (!root.empty() && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
            path[root.size()] == '/')
            return path.substr(root.size() + 1);
        // The checked path has its links followed: so must the root's.
        char* real = ::realpath(root.c_str(), nullptr);
        root = real ? real : "";
        std::free(real);
    }
    return path;
}

void LuaSandbox::openLibraries(lua_State* L)
{
    // A new interpreter: an error the one before wrote is no repeat here.
    LuaErrorLog::sayRepeats();
    luaL_openlibs(L);
    // Every file the io library opens is counted until it is closed.
    LuaOpenFiles::watch(L);

    // Processes, the environment, the C locale and file-system changes.
    for (const char* f : {"execute", "exit", "remove", "rename", "tmpname", "getenv", "setlocale"})
        setNil(L, "os", f);
    for (const char* f : {"popen", "tmpfile"}) setNil(L, "io", f);
    // A package has no standard input.
    emptyStandardInput(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "io");  // door: the interpreter's set-up, before any script runs
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "stdout");  // door: the interpreter's set-up, before any script runs
        keep(L, kKeptStdout, -1);
        lua_getfield(L, -2, "stderr");  // door: the interpreter's set-up, before any script runs
        keep(L, kKeptStderr, -1);
        lua_getfield(L, -3, "output");  // door: the interpreter's set-up, before any script runs
        keep(L, kKeptOutput, -1);
        lua_pop(L, 3);
    }
    lua_pop(L, 1);
    wrap(L, "io", "open", sandbox_io_open);
    wrap(L, "io", "lines", sandbox_io_lines);
    wrap(L, "io", "input", sandbox_io_input);
    wrap(L, "io", "output", sandbox_io_output);
    wrap(L, "io", "write", sandbox_io_write);
    // The files' own write method, on every handle io gives out.
    luaL_getmetatable(L, "FILE*");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "write");  // door: the interpreter's set-up, before any script runs
        lua_pushcclosure(L, sandbox_file_write, 1);
        lua_setfield(L, -2, "write");  // door: the interpreter's set-up, before any script runs
        guardFileMetatable(L, lua_gettop(L));
    }
    lua_pop(L, 1);

    lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");  // door: the interpreter's set-up, before any script runs
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, sandbox_yield);
        lua_setfield(L, -2, "yield");  // door: the interpreter's set-up, before any script runs
    }
    lua_pop(L, 1);
    for (const char* name : {"pcall", "xpcall"}) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);  // door: the interpreter's set-up, before any script runs
        if (lua_iscfunction(L, -1)) {
            lua_pushcclosure(L, std::strcmp(name, "xpcall") == 0 ? sandbox_xpcall : sandbox_protected_call, 1);
            lua_setfield(L, LUA_GLOBALSINDEX, name);  // door: the interpreter's set-up, before any script runs
        } else {
            lua_pop(L, 1);
        }
    }
    lua_register(L, "error", sandbox_error);
    lua_register(L, "dofile", sandbox_dofile);
    lua_register(L, "loadfile", sandbox_loadfile);
    lua_register(L, "loadstring", sandbox_loadstring);
    lua_register(L, "load", sandbox_load);

    // Native modules: no loadlib, no C searchers; the Lua-file searcher
    // is replaced by one that stays inside the roots.
    setNil(L, "package", "loadlib");
    lua_getfield(L, LUA_GLOBALSINDEX, "package");  // door: the interpreter's set-up, before any script runs
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");  // door: the interpreter's set-up, before any script runs
    // The default path names system folders; relative templates resolve
    // below the package instead: a plain script first, then the disguised
    // name the package's other scripts lie under.
    lua_pushstring(L, "?.lua;?.qjm");
    lua_setfield(L, -2, "path");  // door: the interpreter's set-up, before any script runs
    lua_getfield(L, -1, "loaders");  // door: the interpreter's set-up, before any script runs
    lua_pushcfunction(L, sandbox_lua_searcher);
    lua_rawseti(L, -2, 2);
    lua_pushnil(L);
    lua_rawseti(L, -2, 4);
    lua_pushnil(L);
    lua_rawseti(L, -2, 3);
    lua_pop(L, 2);

    // The debug library can reach the registry and every upvalue; scripts
    // keep only the traceback their error handlers use.
    lua_getfield(L, LUA_GLOBALSINDEX, "debug");  // door: the interpreter's set-up, before any script runs
    lua_getfield(L, -1, "traceback");  // door: the interpreter's set-up, before any script runs
    lua_newtable(L);
    lua_insert(L, -2);
    lua_setfield(L, -2, "traceback");  // door: the interpreter's set-up, before any script runs
    lua_setfield(L, LUA_GLOBALSINDEX, "debug");  // door: the interpreter's set-up, before any script runs
    lua_pop(L, 1);
    lua_getfield(L, LUA_GLOBALSINDEX, "package");  // door: the interpreter's set-up, before any script runs
    lua_getfield(L, -1, "loaded");  // door: the interpreter's set-up, before any script runs
    lua_getfield(L, LUA_GLOBALSINDEX, "debug");  // door: the interpreter's set-up, before any script runs
    lua_setfield(L, -2, "debug");  // door: the interpreter's set-up, before any script runs
    lua_pop(L, 2);
}

}  // namespace talvo_lua
